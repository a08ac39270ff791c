/*
 * Turns a vertex format code into byte offsets by walking the elements in their fixed order, with
 * a running offset that ends as the vertex size.
 */
#include "platform/d3d8/vertex_layout.h"

namespace platform::d3d8 {

bool VertexLayout::Parse(DWORD code) {
  *this = {};
  fvf = code;
  int offset = 0;
  switch (code & D3DFVF_POSITION_MASK) {
    case 0: break;
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
      pretransformed = true;
      offset = 16;
      break;
    default:
      // Blend position codes go up in steps of two: XYZB2 is one step past XYZB1, so betas is 2
      // and the offset 12 + 8 = 20.
      betas = static_cast<int>(((code & D3DFVF_POSITION_MASK) - D3DFVF_XYZB1) / 2 + 1);
      offset = 12 + 4 * betas;
      break;
  }
  if (code & D3DFVF_NORMAL) {
    normal = offset;
    offset += 12;
  }
  if (code & D3DFVF_PSIZE) {
    pointSize = offset;
    offset += 4;
  }
  if (code & D3DFVF_DIFFUSE) {
    diffuse = offset;
    offset += 4;
  }
  if (code & D3DFVF_SPECULAR) {
    specular = offset;
    offset += 4;
  }
  texCount = static_cast<int>((code & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT);
  if (texCount > 8) return false;
  for (int i = 0; i < texCount; ++i) {
    static constexpr int kSizes[4] = {2, 3, 4, 1};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
    // Two bits per set, from bit 16 up; zero bits mean two floats.
    texSize[static_cast<size_t>(i)] = kSizes[(code >> (16 + 2 * i)) & 3];
    texOffset[static_cast<size_t>(i)] = offset;
    offset += 4 * texSize[static_cast<size_t>(i)];
  }
  size = static_cast<UINT>(offset);
  return (code & D3DFVF_POSITION_MASK) != 0;
}

}  // namespace platform::d3d8
