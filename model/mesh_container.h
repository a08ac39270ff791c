// A mesh of a loaded X file with its materials, textures and, for a skinned mesh, the skin
// data and the vertex-blended mesh it is drawn with.
#pragma once

#include <vector>

#include "platform/d3d8.h"
#include "platform/d3dx8.h"

struct XMeshContainer {
  ID3DXMesh* mesh = nullptr;  // drawn; for a skinned container the blended mesh
  // Halves of the blended mesh for devices with just two blend matrices (unused here: such
  // devices draw the whole blended mesh with software vertex processing instead).
  ID3DXMesh* hardwareMesh = nullptr;
  ID3DXMesh* softwareMesh = nullptr;
  D3DMATERIAL8* materials = nullptr;     // materialCount entries
  IDirect3DTexture8** textures = nullptr;  // materialCount entries, each may be null
  DWORD subsetCount = 0;                 // drawable subsets
  DWORD materialCount = 0;
  DWORD splitIndex = 0;
  std::vector<int> visible;        // one flag per drawable subset
  std::vector<int> subsetMaterial; // material of each drawable subset
  XMeshContainer* next = nullptr;  // owned
  char* name = nullptr;            // owned, may be null

  ID3DXSkinMesh* skinMesh = nullptr;  // null without bones
  D3DXATTRIBUTERANGE* attributeTable = nullptr;
  D3DXMATRIX** boneMatrices = nullptr;  // per bone: the bone frame's combined matrix
  ID3DXBuffer* boneNames = nullptr;
  ID3DXBuffer* boneOffsets = nullptr;
  D3DXMATRIX* boneOffsetMatrices = nullptr;  // inside boneOffsets
  DWORD* adjacency = nullptr;                // 3 per face of the skin mesh
  DWORD maxFaceInfluences = 0;
  ID3DXBuffer* boneCombinations = nullptr;
  int conversionMethod = -1;  // skinning method the blended mesh was made for; -1 none

  XMeshContainer() = default;
  // Releases meshes, textures, skin data and buffers, then the next container.
  ~XMeshContainer();
  XMeshContainer(const XMeshContainer&) = delete;
  XMeshContainer& operator=(const XMeshContainer&) = delete;

  DWORD BoneCount() const { return skinMesh ? skinMesh->GetNumBones() : 0; }
  // Drops any converted meshes and converts the skin mesh for non-indexed vertex blending.
  HRESULT ConvertSkin(int method);
  // Drops the converted meshes only (they are rebuilt by ConvertSkin).
  void ReleaseConverted();
};
