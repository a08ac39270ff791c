/*
 * Describes a vertex format as byte offsets and uses two such descriptions to move a vertex from
 * one format to another. DescribeFvf adds up element sizes in storage order, so a field's offset
 * is the size reached before it; CopyVertexElements then pairs the offsets of both layouts.
 */
#include "platform/d3dx8/fvf.h"

#include <algorithm>
#include <cstring>

namespace platform::d3dx8 {

FvfLayout DescribeFvf(DWORD fvf) {
  FvfLayout l;
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: l.size = 12; break;
    case D3DFVF_XYZRHW: l.size = 16; break;
    case D3DFVF_XYZB1: l.size = 12; l.weightCount = 1; break;
    case D3DFVF_XYZB2: l.size = 12; l.weightCount = 2; break;
    case D3DFVF_XYZB3: l.size = 12; l.weightCount = 3; break;
    case D3DFVF_XYZB4: l.size = 12; l.weightCount = 4; break;
    case D3DFVF_XYZB5: l.size = 12; l.weightCount = 5; break;
    default: break;
  }
  // Set even without weights, so weightCount tells whether any are there.
  l.weightsOffset = 12;
  l.size += 4 * l.weightCount;
  if (fvf & D3DFVF_NORMAL) { l.normalOffset = static_cast<int>(l.size); l.size += 12; }
  if (fvf & D3DFVF_PSIZE) { l.psizeOffset = static_cast<int>(l.size); l.size += 4; }
  if (fvf & D3DFVF_DIFFUSE) { l.diffuseOffset = static_cast<int>(l.size); l.size += 4; }
  if (fvf & D3DFVF_SPECULAR) { l.specularOffset = static_cast<int>(l.size); l.size += 4; }
  // Clamped because the offset and size arrays hold eight entries.
  l.texCount = std::min<UINT>((fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT, 8);
  for (UINT i = 0; i < l.texCount; ++i) {
    static const UINT kFloats[4] = {2, 3, 4, 1};  // D3DFVF_TEXTUREFORMAT2, 3, 4, 1
    l.texOffset[i] = l.size;
    l.texSize[i] = 4 * kFloats[(fvf >> (16 + 2 * i)) & 3];
    l.size += l.texSize[i];
  }
  return l;
}

DWORD BlendPositionFvf(UINT weights) {
  static const DWORD kPositions[6] = {D3DFVF_XYZ, D3DFVF_XYZB1, D3DFVF_XYZB2, D3DFVF_XYZB3, D3DFVF_XYZB4, D3DFVF_XYZB5};
  // More than five weights give the five-weight format.
  return kPositions[std::min<UINT>(weights, 5)];
}

void CopyVertexElements(const FvfLayout& from, const BYTE* src, const FvfLayout& to, BYTE* dst) {
  std::memcpy(dst, src, 12);
  auto copy = [&](int a, int b, size_t n) {
    // An element the source lacks leaves the destination bytes as they were, so the caller must
    // fill them beforehand if they matter.
    if (a >= 0 && b >= 0) std::memcpy(dst + b, src + a, n);
  };
  copy(from.normalOffset, to.normalOffset, 12);
  copy(from.psizeOffset, to.psizeOffset, 4);
  copy(from.diffuseOffset, to.diffuseOffset, 4);
  copy(from.specularOffset, to.specularOffset, 4);
  // A three-float set copied into a two-float one loses its third; the other way round, the extra
  // float is left unwritten.
  for (UINT i = 0; i < std::min(from.texCount, to.texCount); ++i)
    std::memcpy(dst + to.texOffset[i], src + from.texOffset[i], std::min(from.texSize[i], to.texSize[i]));
}

}  // namespace platform::d3dx8
