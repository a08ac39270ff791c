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

}  // namespace

CRoomScene::CRoomScene(const SceneSources& sceneSources) : sources(sceneSources) {
  roomScene = std::make_unique<CXFileScene>();
  torches = std::make_unique<CTorches>();
  banner = std::make_unique<CBanner>();
  lightRays = std::make_unique<CLightRays>("ray.jpg");
  glow = std::make_unique<CGlowEffect>();
  camera = std::make_unique<CCamera>(1.3333334f, 0.7853982f, 10.0f, 1500.0f);
  roomScene->SetTextureLoader(sources.loadTexture);
  lightRays->SetTextureLoader(sources.loadTexture);
  torches->SetTextureLoader(sources.loadTexture);
  for (CParticleSystem& plume : smoke) plume.SetTextureLoader(sources.loadTexture);
  crt::srand(static_cast<unsigned int>(std::time(nullptr)));
  glow->SetPassCount(2);
}

// The sub-objects go first, in this order; the mesh arrays and then the two smoke plumes
// follow as members.
CRoomScene::~CRoomScene() {
  roomScene.reset();
  torches.reset();
  banner.reset();
  lightRays.reset();
  camera.reset();
  glow.reset();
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
  if (sources.readFile(kRoomModelName, &bytes, &size)) {
    roomScene->LoadFromMemory(bytes, size);
    std::free(bytes);
  }
  roomScene->CollectMeshes(allMeshes, nullptr);

  // Large meshes are cut into cells of half the room's radius so they cull piecewise.
  const float cellSize = roomScene->GetRadius() / 2;
  cellCount = 0;
  for (CFrameMesh& object : allMeshes) {
    object.Partition(cellSize);
    cellCount += object.GetCellCount();
    // The model's materials carry no ambient colour of their own (the X-file material
    // has none): each reflects the ambient light in its diffuse colour, so a shaded side
    // keeps the material's hue instead of taking the light's.
    for (int i = 0; i < object.GetMaterialCount(); ++i) {
      D3DMATERIAL8& material = *object.GetMaterial(i);
      material.Ambient.r = material.Diffuse.r;
      material.Ambient.g = material.Diffuse.g;
      material.Ambient.b = material.Diffuse.b;
    }
  }

  // The torches' results are not acted on: without the halo texture the flames still burn.
  torches->InitDeviceObjects(device);
  torches->FindMeshes(allMeshes);
  banner->FindBanners(allMeshes);
  lightRays->InitDeviceObjects(device);
  lightRays->FindCage(allMeshes);

  camera->SetDevice(device);

  hr = glow->InitDeviceObjects(device);
  if (FAILED(hr)) return hr;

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
  // One subtraction is enough because dt is at most 0.2. The wrap is a whole number of turns for
  // the sines in Light1Intensity, whose rates 3, 5 and 7 are integers, so the light does not jump.
  if (time > kSceneClockWrap) time -= kSceneClockWrap;
  roomScene->FrameMove(dt);
  torches->FrameMove(dt);
  banner->FrameMove(dt);
  // The cells are refreshed after the model has moved, ready for CullCells to read their boxes in
  // the next Render.
  for (CFrameMesh& object : allMeshes) object.RefreshCells();
  UpdateFlicker(dt);
  for (CParticleSystem& plume : smoke) plume.FrameMove(dt);
  return 0;
}

void CRoomScene::StartWarm() {
  // A frame's step at the usual rate. Flames live up to 2.5 s and puffs 4.1 s; the cloth
  // takes some 18 s to sag from its modelled pose to where the draught holds it.
  constexpr float kStep = 1.0f / 30.0f;
  constexpr int kFireSteps = 150, kClothSteps = 540;
  for (int i = 0; i < kFireSteps; ++i) {
    torches->FrameMove(kStep);
    for (CParticleSystem& plume : smoke) plume.FrameMove(kStep);
  }
  for (int i = 0; i < kClothSteps; ++i) banner->FrameMove(kStep);
}

unsigned CRoomScene::ParticleCount() const {
  return torches->CountParticles() + smoke[0].CountAlive() + smoke[1].CountAlive();
}

// The first two sines swing between -0.04 and 0.04 together, while the absolute value only adds,
// from 0 to 0.02. Around the base of 0.5 that gives 0.46 to 0.56; at time 0 the result is exactly
// 0.5.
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
  // A directional light uses only its direction and colours. Range and Attenuation0 matter for
  // light 1, which reuses the record as a point light: with the other attenuation terms 0, it does
  // not fade with distance inside its range.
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
  // Only red is set, so the flicker shifts the hue of the shadows. At intensity 0.5 the two lights
  // together give an ambient of (0.8, 0.3, 0), which the materials reflect in full.
  light.Ambient = {intensity, 0.0f, 0.0f, 1.0f};
  device->SetLight(1, &light);
  device->LightEnable(1, TRUE);

  for (DWORD i = 2; i <= kLastLight; ++i) device->LightEnable(i, FALSE);
  device->SetRenderState(D3DRS_SOFTWAREVERTEXPROCESSING, maxActiveLights < 2 ? TRUE : FALSE);
}

// With both flags set the scene renders each mesh and `material` is ignored. Otherwise the meshes
// are drawn directly, so the world matrix has to be set here for each one; it is left changed
// afterwards, and Render restores it at the end of the frame.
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

// Cell i and subset i of a mesh are the same piece, so the result of the box test goes straight to
// the subset's flag. The camera must have been updated for this frame first.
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
    // Translucent by the material's alpha times the texture's, from the first frame on;
    // the far facets first, seen through the near ones, and every facet catching the
    // lights' highlights.
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CW);
    DrawGroup(gemGroup, true, true);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
    DrawGroup(gemGroup, true, true);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  }
  {
    ProfiledPass pass(passProfile, "banner");
    banner->CullSubsets(*camera);
    banner->Render(device);
  }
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
  {
    ProfiledPass pass(passProfile, "rays");
    lightRays->Render();
  }
  RenderGlowPass();
  {
    ProfiledPass pass(passProfile, "compose");
    glow->Compose();
  }

  device->SetTransform(D3DTS_WORLD, &savedWorld);
  device->SetTransform(D3DTS_VIEW, &savedView);
  return 0;
}

// Gold, gems and halos lit with a bright specular material into the glow target; the
// occluders and the dragon go in depth only, so that they hide what glows behind them.
void CRoomScene::RenderGlowPass() {
  {
    ProfiledPass pass(passProfile, "glow");
    if (FAILED(glow->Begin())) return;
    // A warm highlight, orange more than yellow and tighter than a broad sheen: added over
    // the bright gold, a near-white one clipped it to yellow-white.
    D3DMATERIAL8 material{};
    material.Diffuse = material.Ambient = {0.1f, 0.0f, 0.0f, 1.0f};
    material.Specular = {0.45f, 0.18f, 0.03f, 1.0f};
    material.Power = 30.0f;
    device->SetMaterial(&material);
    device->SetTexture(0, nullptr);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
    DrawGroup(occluderGroup, false, false, &material);
    SetupLights();
    DrawGroup(dragonGroup, true, true);

    device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    DrawGroup(goldGroup, false, false, &material);
    // The first gem glints green, every later one red.
    material.Specular = {0.5f, 0.99f, 0.5f, 1.0f};
    for (CFrameMesh* gem : gemGroup) {
      device->SetTransform(D3DTS_WORLD, &gem->GetWorldMatrix());
      gem->DrawSubsets(device, false, false, &material);
      material.Specular = {0.99f, 0.5f, 0.5f, 1.0f};
    }
    torches->RenderHalos();
  }
  glow->End();
}

HRESULT CRoomScene::DeleteDeviceObjects() {
  roomScene->DeleteDeviceObjects();
  for (IDirect3DTexture8*& lightMap : lightMaps) {
    if (lightMap != nullptr) lightMap->Release();
    // Clearing the slot keeps a second call from releasing the same texture again.
    lightMap = nullptr;
  }
  torches->DeleteDeviceObjects();
  lightRays->DeleteDeviceObjects();
  glow->DeleteDeviceObjects();
  for (CParticleSystem& plume : smoke) plume.DeleteDeviceObjects();
  return 0;
}

HRESULT CRoomScene::InvalidateDeviceObjects() {
  roomScene->InvalidateSkinnedMeshes();
  glow->InvalidateDeviceObjects();
  return 0;
}

HRESULT CRoomScene::RestoreDeviceObjects() {
  glow->RestoreDeviceObjects();  // without its target the glow pass is skipped
  return 0;
}
