// Byte layout of a flexible vertex format, for copying vertex elements between formats.
#pragma once

#include "platform/d3d8.h"

namespace platform::d3dx8 {

struct FvfLayout {
  UINT size = 0;           // bytes per vertex
  UINT weightCount = 0;    // blend weights after the position (XYZB1..XYZB5)
  UINT weightsOffset = 0;  // first weight
  int normalOffset = -1;   // -1 when absent
  int psizeOffset = -1;
  int diffuseOffset = -1;
  int specularOffset = -1;
  UINT texCount = 0;
  UINT texOffset[8] = {};
  UINT texSize[8] = {};  // bytes of each coordinate set
};

FvfLayout DescribeFvf(DWORD fvf);

// The position FVF bits for a blended vertex with `weights` weights (0 gives D3DFVF_XYZ).
DWORD BlendPositionFvf(UINT weights);

// Copies every element present in both layouts (position, normal, point size, colours,
// coordinate sets up to the smaller count); weights are left to the caller.
void CopyVertexElements(const FvfLayout& from, const BYTE* src, const FvfLayout& to, BYTE* dst);

}  // namespace platform::d3dx8
