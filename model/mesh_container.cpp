/*
 * Frees what a mesh container owns and rebuilds its blended mesh. ConvertSkin discards the
 * previous conversion before making a new one, so after a failure mesh is null and the method is
 * -1.
 */
#include "model/mesh_container.h"

void XMeshContainer::ReleaseConverted() {
  for (ID3DXMesh** m : {&mesh, &hardwareMesh, &softwareMesh})
    if (*m) {
      (*m)->Release();
      *m = nullptr;
    }
  if (boneCombinations) {
    boneCombinations->Release();
    boneCombinations = nullptr;
  }
  conversionMethod = -1;
}

XMeshContainer::~XMeshContainer() {
  ReleaseConverted();
  for (DWORD i = 0; textures && i < materialCount; ++i)
    if (textures[i]) textures[i]->Release();
  delete[] textures;
  delete[] materials;
  if (skinMesh) skinMesh->Release();
  if (boneNames) boneNames->Release();
  if (boneOffsets) boneOffsets->Release();
  delete[] attributeTable;
  delete[] boneMatrices;
  delete[] adjacency;
  delete[] name;
  // Deleting the next container runs this destructor again, so one delete frees the whole chain.
  delete next;
}

HRESULT XMeshContainer::ConvertSkin(int method) {
  ReleaseConverted();
  if (!skinMesh) return E_FAIL;
  DWORD combinations = 0;
  ID3DXMesh* blended = nullptr;
  ID3DXBuffer* table = nullptr;
  const HRESULT hr =
      skinMesh->ConvertToBlendedMesh(0, adjacency, nullptr, &combinations, &table, nullptr, nullptr, &blended);
  if (FAILED(hr)) return hr;
  mesh = blended;
  boneCombinations = table;
  subsetCount = combinations;
  const DWORD position = blended->GetFVF() & D3DFVF_POSITION_MASK;
  // XYZB1 … XYZB5 are 6, 8, … 14: one more weight per step of 2.
  maxFaceInfluences = position == D3DFVF_XYZ ? 1 : (position - D3DFVF_XYZRHW) / 2 + 1;
  conversionMethod = method;
  return S_OK;
}
