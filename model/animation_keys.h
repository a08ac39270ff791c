// Animation key records as loaded from an X file's AnimationKey objects. Times are in ticks,
// 4800 per second.
#pragma once

#include <cstdint>

#include "platform/d3dx8.h"

struct RotationKey {
  uint32_t time;
  D3DXQUATERNION rotation;  // x, y, z, w
};

struct VectorKey {
  uint32_t time;
  D3DXVECTOR3 value;  // scale or position
};

struct MatrixKey {
  uint32_t time;
  D3DXMATRIX matrix;
};
