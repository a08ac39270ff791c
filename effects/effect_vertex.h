// The vertex of particles, glow halos and light shafts: an untransformed position with a
// normal, one diffuse colour and one texture coordinate pair, 36 bytes.
#pragma once

#include "platform/d3d8.h"

struct EffectVertex {
  float x, y, z;
  float nx, ny, nz;
  D3DCOLOR colour;  // ARGB
  float u, v;
};

inline constexpr DWORD kEffectVertexFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

static_assert(sizeof(EffectVertex) == 36, "the effects draw with a 36-byte stride");
static_assert(kEffectVertexFvf == 0x152);
