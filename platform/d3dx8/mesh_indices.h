// Reading and writing a mesh's index data as locked from its index buffer: entries are 16
// bits wide, or 32 bits when the mesh was made with D3DXMESH_32BIT.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/d3d8.h"
#include "platform/d3dx8/mesh.h"

namespace platform::d3dx8 {

// The width in bytes (2 or 4) of the indices of a mesh made with these options.
inline UINT MeshIndexSize(DWORD meshOptions) { return (meshOptions & D3DXMESH_32BIT) ? 4u : 2u; }

// Entry i of index data whose entries are indexSize (2 or 4) bytes wide.
DWORD ReadMeshIndex(const BYTE* indices, UINT indexSize, size_t i);
void WriteMeshIndex(BYTE* indices, UINT indexSize, size_t i, DWORD value);

// The first count entries, widened to 32 bits.
std::vector<DWORD> ReadMeshIndices(const BYTE* indices, UINT indexSize, size_t count);
// Stores values as the first entries (narrowed to 16 bits when indexSize is 2).
void WriteMeshIndices(BYTE* indices, UINT indexSize, const std::vector<DWORD>& values);

}  // namespace platform::d3dx8
