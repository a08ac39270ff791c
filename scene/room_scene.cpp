#include "scene/room_scene.h"

#include <cmath>
#include <cstdlib>
#include <ctime>

#include "effects/random.h"
#include "effects/smoke.h"
#include "platform/d3dx8.h"
#include "scene/pass_profile.h"

namespace {

constexpr char kRoomModelName[] = "velmora_room.X";
constexpr int kLastLight = 24;

// A cell box as GetCellBox gives it: the local box (6 floats), then eight world corners.
const float (*CellCorners(const float* cellBox))[3] { return reinterpret_cast<const float(*)[3]>(cellBox + 6); }

}  // namespace

CRoomScene::CRoomScene() {
  roomScene = new CXFileScene();
  torches = new CTorches();
  camera = new CCamera(1.3333334f, 0.7853982f, 10.0f, 1500.0f);
  roomScene->SetTextureLoader(LoadSceneTexture);
  torches->SetTextureLoader(LoadSceneTexture);
  for (CParticleSystem& plume : smoke) plume.SetTextureLoader(LoadSceneTexture);
  crt::srand(static_cast<unsigned int>(std::time(nullptr)));
}

CRoomScene::~CRoomScene() {
  delete roomScene;
  roomScene = nullptr;
  delete torches;
  torches = nullptr;
  delete camera;
  camera = nullptr;
}

HRESULT CRoomScene::InitDeviceObjects(IDirect3DDevice8* target) {
  device = target;
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  maxActiveLights = static_cast<int>(caps.MaxActiveLights);

  HRESULT hr = roomScene->InitDeviceObjects(device);
  if (FAILED(hr)) return hr;
  // Without the model the room stays empty; the rest still initialises.
  BYTE* bytes = nullptr;
  DWORD size = 0;
  if (ExtractSceneFile(kRoomModelName, &bytes, &size)) {
    roomScene->LoadFromMemory(bytes, size);
    std::free(bytes);
  }
  roomScene->CollectMeshes(allMeshes, nullptr);

  // Large meshes are cut into cells of half the room's radius so they cull piecewise.
  // Every material reflects the lights' ambient in full, so the ambient tints the room.
  const float cellSize = roomScene->GetRadius() / 2;
  cellCount = 0;
  for (CFrameMesh& object : allMeshes) {
    object.Partition(cellSize);
    cellCount += object.GetCellCount();
    for (int i = 0; i < object.GetMaterialCount(); ++i) {
      D3DCOLORVALUE& ambient = object.GetMaterial(i)->Ambient;
      ambient.r = ambient.g = ambient.b = 1.0f;
    }
  }

  // The torches' results are not acted on: without the halo texture the flames still burn.
  torches->InitDeviceObjects(device);
  torches->FindMeshes(allMeshes);

  camera->SetDevice(device);

  BuildModelGroups();
  LoadLightMaps();
  BuildLightMappedGroups();
  for (CParticleSystem& plume : smoke) {
    hr = plume.InitDeviceObjects(device);
    if (FAILED(hr)) return hr;
  }
  ConfigureSmoke(smoke[0], smoke[1], roomScene->GetRadius());
  BuildRestGroup();
  return 0;
}

HRESULT CRoomScene::FrameMove(float dt) {
  time += dt;
  if (time > kSceneClockWrap) time -= kSceneClockWrap;
  roomScene->FrameMove(dt);
  torches->FrameMove(dt);
  for (CFrameMesh& object : allMeshes) object.RefreshCells();
  UpdateFlicker(dt);
  for (CParticleSystem& plume : smoke) plume.FrameMove(dt);
  return 0;
}

unsigned CRoomScene::ParticleCount() const {
  return torches->CountParticles() + smoke[0].CountAlive() + smoke[1].CountAlive();
}

float CRoomScene::Light1Intensity() const {
  return 0.02f * std::sin(3.0f * time) + 0.02f * std::sin(7.0f * time) + std::fabs(0.02f * std::sin(5.0f * time)) +
         0.5f;
}

void CRoomScene::SetupLights() {
  D3DXVECTOR3 direction(0.0f, -1.0f, 0.1f);
  D3DXVec3Normalize(&direction, &direction);
  const D3DXVECTOR3 centre = roomScene->GetCenter();

  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Specular = {1.0f, 1.0f, 1.0f, 1.0f};
  light.Ambient = {0.3f, 0.3f, 0.0f, 1.0f};
  light.Direction = direction;
  light.Position = {centre.x, centre.y + 800.0f, centre.z};
  light.Range = 10000.0f;
  light.Falloff = 1.0f;
  light.Attenuation0 = 1.0f;
  light.Theta = 0.44879895f;
  light.Phi = 1.0471976f;
  device->SetLight(0, &light);
  device->LightEnable(0, TRUE);

  // The flickering torchlight at the room's centre, from the same record.
  const float intensity = Light1Intensity();
  light.Type = D3DLIGHT_POINT;
  light.Position = centre;
  light.Diffuse = {intensity, intensity, intensity, 1.0f};
  light.Ambient = {intensity, 0.0f, 0.0f, 1.0f};
  device->SetLight(1, &light);
  device->LightEnable(1, TRUE);

  for (DWORD i = 2; i <= kLastLight; ++i) device->LightEnable(i, FALSE);
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, maxActiveLights < 2 ? TRUE : FALSE);
}

void CRoomScene::DrawGroup(const MeshGroup& group, bool ownMaterials, bool ownTextures,
                           const D3DMATERIAL8* material) {
  if (ownMaterials && ownTextures) {
    for (CFrameMesh* object : group) roomScene->RenderMesh(*object);
    return;
  }
  for (CFrameMesh* object : group) {
    device->SetTransform(D3DTS_WORLD, &object->GetWorldMatrix());
    object->DrawSubsets(device, ownMaterials, ownTextures, material);
  }
}

void CRoomScene::CullCells() {
  visibleCellCount = 0;
  for (CFrameMesh& object : allMeshes) {
    for (int i = 0; i < object.GetCellCount(); ++i) {
      const bool visible = camera->IsBoxVisible(CellCorners(object.GetCellBox(i))) != 0;
      object.SetSubsetVisible(i, visible);
      visibleCellCount += visible ? 1 : 0;
    }
  }
}

HRESULT CRoomScene::Render() {
  D3DXMATRIX savedWorld, savedView;
  device->GetTransform(D3DTS_WORLD, &savedWorld);
  device->GetTransform(D3DTS_VIEW, &savedView);

  {
    ProfiledPass pass(passProfile, "cull");
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_ZENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    device->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    roomScene->UpdateFramesFromWorld();
    camera->Update();
    CullCells();
    SetupLights();
  }
  {
    ProfiledPass pass(passProfile, "lightmapped");
    RenderLightMapped();
  }
  {
    ProfiledPass pass(passProfile, "plain");
    DrawGroup(restGroup, true, true);
  }
  {
    ProfiledPass pass(passProfile, "dragon");
    SetupLights();
    DrawGroup(dragonGroup, true, true);
    SetupLights();
  }
  {
    ProfiledPass pass(passProfile, "gems");
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawGroup(gemGroup, true, true);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  // The effects draw here, in order: banner, flames, smoke, light rays, then the glow
  // pass and its composite.
  {
    ProfiledPass pass(passProfile, "flames");
    // One flame simulation, drawn only at the torches and fireplaces the camera may see.
    for (int j = 0; j < torches->FlameCount(); ++j)
      torches->SetFlameVisible(j, camera->IsBoxVisible(torches->GetFlameVolume(j)->corners));
    torches->Render();
  }
  {
    ProfiledPass pass(passProfile, "smoke");
    const D3DXVECTOR3 at = roomScene->GetCenter() + D3DXVECTOR3(kSmokeOffset[0], kSmokeOffset[1], kSmokeOffset[2]);
    D3DXMATRIX placement;
    D3DXMatrixTranslation(&placement, at.x, at.y, at.z);
    device->SetTransform(D3DTS_WORLD, &placement);
    for (CParticleSystem& plume : smoke) plume.Render(device);
  }

  device->SetTransform(D3DTS_WORLD, &savedWorld);
  device->SetTransform(D3DTS_VIEW, &savedView);
  return 0;
}

HRESULT CRoomScene::DeleteDeviceObjects() {
  roomScene->DeleteDeviceObjects();
  for (IDirect3DTexture8*& lightMap : lightMaps) {
    if (lightMap != nullptr) lightMap->Release();
    lightMap = nullptr;
  }
  torches->DeleteDeviceObjects();
  for (CParticleSystem& plume : smoke) plume.DeleteDeviceObjects();
  return 0;
}

HRESULT CRoomScene::InvalidateDeviceObjects() {
  roomScene->InvalidateSkinnedMeshes();
  return 0;
}

HRESULT CRoomScene::RestoreDeviceObjects() { return 0; }
