/*
 * Converts between a mesh's raw index bytes and 32-bit values, one entry or a whole array at a
 * time. Positions count entries, not bytes, and nothing here checks bounds, so callers must stay
 * inside the data.
 */
#include "platform/d3dx8/mesh_indices.h"

#include <cstring>

namespace platform::d3dx8 {

DWORD ReadMeshIndex(const BYTE* indices, UINT indexSize, size_t i) {
  if (indexSize == 4) {
    DWORD v;
    // memcpy works for a byte pointer of any alignment.
    std::memcpy(&v, indices + i * 4, 4);
    return v;
  }
  WORD v;
  std::memcpy(&v, indices + i * 2, 2);
  return v;
}

void WriteMeshIndex(BYTE* indices, UINT indexSize, size_t i, DWORD value) {
  if (indexSize == 4) {
    std::memcpy(indices + i * 4, &value, 4);
  } else {
    // Keeps the low 16 bits: 0x12345 would be stored as 0x2345.
    const WORD v = static_cast<WORD>(value);
    std::memcpy(indices + i * 2, &v, 2);
  }
}

std::vector<DWORD> ReadMeshIndices(const BYTE* indices, UINT indexSize, size_t count) {
  std::vector<DWORD> out(count);
  if (indexSize == 4) {
    // An empty vector may have a null data pointer, which memcpy must not receive.
    if (count != 0) std::memcpy(out.data(), indices, count * 4);
  } else {
    for (size_t i = 0; i < count; ++i) out[i] = ReadMeshIndex(indices, 2, i);
  }
  return out;
}

void WriteMeshIndices(BYTE* indices, UINT indexSize, const std::vector<DWORD>& values) {
  for (size_t i = 0; i < values.size(); ++i) WriteMeshIndex(indices, indexSize, i, values[i]);
}

}  // namespace platform::d3dx8
