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

// The unit quad the effects draw as a triangle strip: corners (-1,-1) (-1,+1) (+1,-1) (+1,+1)
// in the xy plane, facing -z, with v running down the picture.
inline void FillEffectQuad(EffectVertex quad[4], D3DCOLOR colour) {
  const float corners[4][4] = {{-1, -1, 0, 1}, {-1, 1, 0, 0}, {1, -1, 1, 1}, {1, 1, 1, 0}};
  for (int i = 0; i < 4; ++i)
    quad[i] = EffectVertex{corners[i][0], corners[i][1], 0.0f, 0.0f, 0.0f, -1.0f, colour, corners[i][2], corners[i][3]};
}
