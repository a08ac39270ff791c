// CXFileScene's per-frame work: hierarchy updates, animation time, drawing.
#include "model/xfile_scene.h"

#include <cmath>
#include <cstring>

// Drives a loaded scene from frame to frame. FrameMove advances the clock and lets the keys write
// the frames' local transforms, UpdateFrames turns those into combined matrices, and RenderMesh
// draws with the combined matrices, so the three have to run in that order. The records own the
// frames and meshes, while the selected pointers merely point into them. The device is borrowed:
// it is stored and cleared without reference counting, and must stay valid until
// DeleteDeviceObjects.
CXFileScene::~CXFileScene() { delete records; }

HRESULT CXFileScene::InitDeviceObjects(IDirect3DDevice8* d) {
  device = d;
  return S_OK;
}

int CXFileScene::LoadFromMemory(const void* data, size_t size) {
  const HRESULT hr = LoadHierarchy(data, size);
  if (SUCCEEDED(hr)) {
    D3DXMATRIX identity;
    UpdateFrames(*D3DXMatrixIdentity(&identity));
  }
  return hr;
}

void CXFileScene::UpdateFrames(const D3DXMATRIX& parent) {
  for (XFileRecord* r = records; r; r = r->next)
    if (r->root) r->root->Update(parent);
}

void CXFileScene::UpdateFramesFromWorld() {
  if (!device) return;
  D3DXMATRIX world;
  if (FAILED(device->GetTransform(D3DTS_WORLD, &world))) return;
  UpdateFrames(world);
}

XFrame* CXFileScene::FindFrame(const char* name, bool exact) const {
  return selectedFrame && name ? selectedFrame->Find(name, exact) : nullptr;
}

namespace {

void Collect(XFrame* frame, const char* filter, std::vector<CFrameMesh>& out) {
  for (; frame; frame = frame->nextSibling) {
    const XMeshContainer* c = frame->meshList;
    if (c && c->mesh && (!filter || (frame->name && std::strstr(frame->name, filter)))) out.emplace_back(frame);
    Collect(frame->firstChild, filter, out);
  }
}

}  // namespace

int CXFileScene::CollectMeshes(std::vector<CFrameMesh>& meshes, const char* filter) const {
  meshes.clear();
  if (records) Collect(records->root, filter, meshes);
  return static_cast<int>(meshes.size());
}

void CXFileScene::FrameMove(float elapsed) {
  for (XFileRecord* r = records; r; r = r->next) {
    // elapsed is in seconds: at 4800 ticks per second, half a second adds 2400 ticks.
    r->time += elapsed * kTicksPerSecond;
    if (r->time > 1e15f) r->time = 0.0f;
    for (XFrame* a = r->animated; a; a = a->nextAnimated) a->ApplyKeys(r->time);
  }
}

HRESULT CXFileScene::RenderMesh(const CFrameMesh& object) {
  XFrame* frame = object.GetFrame();
  if (!device || !frame || !frame->meshList) return S_OK;
  device->SetTransform(D3DTS_WORLD, &frame->combined);
  return DrawContainer(frame->meshList);
}

HRESULT CXFileScene::DrawContainer(XMeshContainer* c) {
  if (!c->skinMesh) {
    if (!c->mesh) return S_OK;
    for (DWORD i = 0; i < c->subsetCount; ++i) {
      const int m = c->subsetMaterial[i];
      // A subset without a valid material draws with whatever was set before it.
      if (m >= 0 && static_cast<DWORD>(m) < c->materialCount) {
        device->SetMaterial(&c->materials[m]);
        device->SetTexture(0, c->textures[m]);
      }
      if (c->visible[i]) {
        const HRESULT hr = c->mesh->DrawSubset(i);
        if (FAILED(hr)) return hr;
      }
    }
    return S_OK;
  }

  // Converts again when the method has changed or when there is no converted mesh, as after
  // InvalidateSkinnedMeshes.
  if (c->conversionMethod != skinningMethod || !c->mesh) {
    const HRESULT hr = c->ConvertSkin(skinningMethod);
    if (FAILED(hr)) return hr;
  }
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  // A device with fewer blend matrices than the mesh needs blends in software.
  const bool software = caps.MaxVertexBlendMatrices < c->maxFaceInfluences;
  if (software) device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, TRUE);
  // The render state counts stored weights, one fewer than the matrices, because the last weight
  // is whatever remains to 1. Three influences give 2.
  device->SetRenderState(D3DRS_VERTEXBLEND, c->maxFaceInfluences - 1);
  const auto* combos = static_cast<const D3DXBONECOMBINATION*>(c->boneCombinations->GetBufferPointer());
  const DWORD bones = c->BoneCount();
  HRESULT result = S_OK;
  for (DWORD g = 0; g < c->subsetCount; ++g) {
    for (DWORD k = 0; k < c->maxFaceInfluences; ++k) {
      const DWORD b = combos[g].BoneId[k];
      // An id of 0xFFFFFFFF marks an unused slot of the combination.
      if (b == 0xFFFFFFFFu || b >= bones || !c->boneMatrices[b]) continue;
      // Slot k still holds this bone's matrix from the previous group, so setting it again is
      // saved.
      if (g > 0 && combos[g - 1].BoneId[k] == b) continue;
      D3DXMATRIX world;
      D3DXMatrixMultiply(&world, &c->boneOffsetMatrices[b], c->boneMatrices[b]);
      device->SetTransform(D3DTS_WORLDMATRIX(k), &world);
    }
    const DWORD m = combos[g].AttribId;
    if ((g == 0 || combos[g - 1].AttribId != m) && m < c->materialCount) {
      device->SetMaterial(&c->materials[m]);
      device->SetTexture(0, c->textures[m]);
    }
    result = c->mesh->DrawSubset(g);
    // Breaking out instead of returning lets the render states below be restored.
    if (FAILED(result)) break;
  }
  device->SetRenderState(D3DRS_VERTEXBLEND, D3DVBF_DISABLE);
  if (software) device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, FALSE);
  return result;
}

namespace {

void ReleaseConvertedMeshes(XFrame* frame) {
  for (; frame; frame = frame->nextSibling) {
    for (XMeshContainer* c = frame->meshList; c; c = c->next)
      if (c->skinMesh) c->ReleaseConverted();
    ReleaseConvertedMeshes(frame->firstChild);
  }
}

}  // namespace

void CXFileScene::InvalidateSkinnedMeshes() {
  for (XFileRecord* r = records; r; r = r->next) ReleaseConvertedMeshes(r->root);
}

// Drops all frames and meshes with the device, so a file must be loaded again before anything can
// be drawn. The selected pointers are cleared because they pointed into the deleted records.
HRESULT CXFileScene::DeleteDeviceObjects() {
  device = nullptr;
  delete records;
  records = nullptr;
  selectedRecord = nullptr;
  selectedFrame = nullptr;
  selectedContainer = nullptr;
  return 0;
}
