/*
 * Turns the first mesh container of a frame into separately drawable cells and draws those
 * switched on. Partition writes cell numbers into the mesh's attribute buffer, so that subset i is
 * cell i, and sizes the container's arrays to match; DrawSubsets then walks those arrays. Boxes
 * and corners live in this object, while visibility flags and subset materials live in the
 * container, shared by every CFrameMesh on the same frame. RefreshCells must run after the frame's
 * combined matrix changes and before the corners are read.
 */
#include "model/frame_mesh.h"

#include <cstring>
#include <utility>

#include "model/mesh_container.h"

CFrameMesh::CFrameMesh(XFrame* f) : frame(f) {
  EmptyBox(meshBox);
  D3DXMatrixIdentity(&cachedMatrix);
}

bool CFrameMesh::IsEmpty() const {
  const XMeshContainer* c = Container();
  // A container with just a skin mesh counts as filled, so GetMesh may return null even when
  // IsEmpty is false.
  return !c || (!c->mesh && !c->skinMesh);
}

bool CFrameMesh::IsSkinned() const {
  const XMeshContainer* c = Container();
  return c && c->skinMesh;
}

ID3DXMesh* CFrameMesh::GetMesh() const { return IsEmpty() ? nullptr : Container()->mesh; }

int CFrameMesh::GetMaterialCount() const {
  const XMeshContainer* c = Container();
  return c ? static_cast<int>(c->materialCount) : 0;
}

const D3DMATERIAL8* CFrameMesh::GetMaterial(int i) const {
  const XMeshContainer* c = Container();
  if (!c || i < 0 || static_cast<DWORD>(i) >= c->materialCount) return nullptr;
  return &c->materials[i];
}

D3DMATERIAL8* CFrameMesh::GetMaterial(int i) {
  return const_cast<D3DMATERIAL8*>(std::as_const(*this).GetMaterial(i));
}

const float* CFrameMesh::GetCellBox(int cell) const {
  if (cell < 0 || cell >= GetCellCount()) return nullptr;
  // The pointer also reaches the corners, which follow the box inside MeshCell. A later successful
  // Partition replaces the vector and leaves it dangling.
  return cells[cell].box;
}

void CFrameMesh::SetSubsetVisible(int subset, bool visible) {
  XMeshContainer* c = Container();
  if (c && subset >= 0 && static_cast<size_t>(subset) < c->visible.size()) c->visible[subset] = visible ? 1 : 0;
}

void CFrameMesh::SetAllSubsetsVisible(bool visible) {
  if (XMeshContainer* c = Container())
    for (int& v : c->visible) v = visible ? 1 : 0;
}

bool CFrameMesh::AnySubsetVisible() const {
  if (const XMeshContainer* c = Container())
    for (int v : c->visible)
      if (v) return true;
  return false;
}

void CFrameMesh::RefreshCells() {
  // An unmoved frame costs one memcmp. Skipping is right because Partition stores the matrix it
  // computed the corners with.
  if (!frame || std::memcmp(&frame->combined, &cachedMatrix, sizeof cachedMatrix) == 0) return;
  cachedMatrix = frame->combined;
  for (MeshCell& cell : cells) ComputeCellCorners(&cell, cachedMatrix);
}

HRESULT CFrameMesh::DrawSubsets(IDirect3DDevice8* device, bool ownMaterials, bool ownTextures,
                                const D3DMATERIAL8* material) {
  // 1 is not a FAILED code, so a caller testing with FAILED sees a skipped mesh as success.
  if (IsEmpty() || IsSkinned() || !device) return 1;
  XMeshContainer* c = Container();
  for (DWORD i = 0; i < c->subsetCount; ++i) {
    const int m = c->subsetMaterial[i];
    const bool known = m >= 0 && static_cast<DWORD>(m) < c->materialCount;
    if (ownMaterials) {
      // Without a valid material the device keeps the previous one, whereas the texture below is
      // cleared to null.
      if (known) device->SetMaterial(&c->materials[m]);
    } else if (material) {
      device->SetMaterial(material);
    }
    if (ownTextures) device->SetTexture(0, known ? c->textures[m] : nullptr);
    if (c->visible[i]) {
      const HRESULT hr = c->mesh->DrawSubset(i);
      if (FAILED(hr)) return hr;
    }
  }
  return 0;
}

int CFrameMesh::Partition(float cellSize) {
  if (IsEmpty() || IsSkinned() || !Container()->mesh) return 0;
  XMeshContainer* c = Container();
  ID3DXMesh* mesh = c->mesh;
  const DWORD faces = mesh->GetNumFaces();
  // The sort gathers each material's faces into one run, which the attribute table gives as a
  // range of face numbers. The indices must therefore be read after it.
  std::vector<DWORD> adjacency(static_cast<size_t>(faces) * 3);
  if (FAILED(mesh->GenerateAdjacency(0.0f, adjacency.data())) ||
      FAILED(mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, adjacency.data(), nullptr, nullptr, nullptr)))
    return 0;
  DWORD tableSize = 0;
  if (FAILED(mesh->GetAttributeTable(nullptr, &tableSize))) return 0;
  std::vector<D3DXATTRIBUTERANGE> table(tableSize);
  if (FAILED(mesh->GetAttributeTable(table.data(), &tableSize))) return 0;

  BYTE* vertices = nullptr;
  BYTE* indexBytes = nullptr;
  DWORD* attributes = nullptr;
  if (FAILED(mesh->LockVertexBuffer(D3DLOCK_READONLY, &vertices))) return 0;
  if (FAILED(mesh->LockIndexBuffer(D3DLOCK_READONLY, &indexBytes))) {
    mesh->UnlockVertexBuffer();
    return 0;
  }
  if (FAILED(mesh->LockAttributeBuffer(0, &attributes))) {
    mesh->UnlockIndexBuffer();
    mesh->UnlockVertexBuffer();
    return 0;
  }
  const DWORD count = mesh->GetNumVertices();
  const DWORD stride = mesh->GetNumBytesPerVertex();
  std::vector<D3DXVECTOR3> positions(count);
  // Relies on the position being the first 12 bytes of each vertex.
  for (DWORD v = 0; v < count; ++v) std::memcpy(&positions[v], vertices + static_cast<size_t>(v) * stride, 12);
  const std::vector<DWORD> indices = platform::d3dx8::ReadMeshIndices(
      indexBytes, platform::d3dx8::MeshIndexSize(mesh->GetOptions()), static_cast<size_t>(faces) * 3);
  PartitionResult result = PartitionFaces(positions, indices, table, cellSize);
  std::memcpy(attributes, result.faceCells.data(), result.faceCells.size() * sizeof(DWORD));
  mesh->UnlockAttributeBuffer();
  mesh->UnlockIndexBuffer();
  mesh->UnlockVertexBuffer();
  // The attributes now hold cell numbers, so the faces are sorted again to make each cell one run.
  mesh->OptimizeInplace(D3DXMESHOPT_ATTRSORT, nullptr, nullptr, nullptr, nullptr);

  cells = std::move(result.cells);
  EmptyBox(meshBox);
  for (const MeshCell& cell : cells) UnionBox(meshBox, meshBox, cell.box);
  // DrawSubsets indexes all three with the same i, so they change together.
  c->subsetCount = static_cast<DWORD>(cells.size());
  c->visible.assign(cells.size(), 1);
  c->subsetMaterial.resize(cells.size());
  for (size_t i = 0; i < cells.size(); ++i) c->subsetMaterial[i] = cells[i].materialId;
  cachedMatrix = frame->combined;
  for (MeshCell& cell : cells) ComputeCellCorners(&cell, cachedMatrix);
  return static_cast<int>(cells.size());
}
