// CXFileScene: everything loaded from one X file — the frame hierarchy with combined
// matrices, the meshes with materials and textures, the skinned meshes, the animation keys
// (played at 4800 ticks per second) and the model's bounding sphere.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "model/frame_mesh.h"
#include "model/mesh_container.h"
#include "model/texture_loader.h"
#include "model/xframe.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

struct IDirectXFileData;

// One loaded file.
struct XFileRecord {
  XFrame* root = nullptr;  // owned
  D3DXVECTOR3 center{0.0f, 0.0f, 0.0f};
  float radius = 1.0f;
  XFrame* animated = nullptr;  // head of the animated-frame list (linked by nextAnimated)
  XFileRecord* next = nullptr;  // owned
  float time = 0.0f;            // ticks

  XFileRecord() = default;
  ~XFileRecord();
  XFileRecord(const XFileRecord&) = delete;
  XFileRecord& operator=(const XFileRecord&) = delete;
};

class CXFileScene {
 public:
  CXFileScene() = default;
  ~CXFileScene();
  CXFileScene(const CXFileScene&) = delete;
  CXFileScene& operator=(const CXFileScene&) = delete;

  void SetTextureLoader(TextureLoader loader) { textureLoader = loader; }
  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  // Loads an X file from memory (nothing of the buffer is kept) and updates all frames with
  // the identity as parent. The result is LoadHierarchy's; callers may ignore it. Without a
  // device the hierarchy, meshes and bounds still load (textures do not), which is how the
  // inspection tool measures a file.
  int LoadFromMemory(const void* data, size_t size);
  HRESULT LoadHierarchy(const void* data, size_t size);
  // Clears `meshes` and appends one object per frame whose first container has a mesh (and
  // whose name contains `filter`, when given), depth first in file order.
  int CollectMeshes(std::vector<CFrameMesh>& meshes, const char* filter) const;
  float GetRadius() const { return selectedRecord ? selectedRecord->radius : 0.0f; }
  D3DXVECTOR3 GetCenter() const { return selectedRecord ? selectedRecord->center : D3DXVECTOR3(0, 0, 0); }
  void UpdateFramesFromWorld();
  void FrameMove(float elapsed);
  HRESULT RenderMesh(const CFrameMesh& object);
  HRESULT DeleteDeviceObjects();
  // Before a device reset: releases the blended meshes of every skinned container; each is
  // converted again at its next draw.
  void InvalidateSkinnedMeshes();

  // The selected file's root frame, for walking the hierarchy; null before a load.
  XFrame* GetRootFrame() const { return selectedFrame; }
  XFrame* FindFrame(const char* name, bool exact) const;
  void UpdateFrames(const D3DXMATRIX& parent);

  static constexpr float kTicksPerSecond = 4800.0f;

 private:
  HRESULT LoadObject(IDirectXFileData* object, XFrame* parent, XFileRecord* record);
  HRESULT LoadAnimation(IDirectXFileData* object, XFrame* parent, XFileRecord* record);
  HRESULT LoadAnimationKey(IDirectXFileData* object, XFrame* animation);
  HRESULT LoadMeshContainer(IDirectXFileData* object, XFrame* parent);
  HRESULT LinkBones(XFileRecord* record);
  HRESULT DrawContainer(XMeshContainer* container);
  void LoadMaterialTextures(XMeshContainer* container, const D3DXMATERIAL* materials);

  int skinningMethod = 0;  // non-indexed vertex blending
  XMeshContainer* selectedContainer = nullptr;
  XFrame* selectedFrame = nullptr;
  XFileRecord* selectedRecord = nullptr;
  XFileRecord* records = nullptr;
  TextureLoader textureLoader = nullptr;
  IDirect3DDevice8* device = nullptr;
  // While a file loads: the texture made for each name (null when it failed).
  // Materials that name the same file share it, each slot holding a reference,
  // instead of decoding and uploading the image again for every material.
  std::map<std::string, IDirect3DTexture8*> loadedTextures;
};

// Media-file search for a texture name: the name itself when a file of that name opens in
// the current directory; else the DirectX SDK samples' media folder from the registry when
// the file opens there; else the name as written.
std::string FindMediaFile(const char* name);
