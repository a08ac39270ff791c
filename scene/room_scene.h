// CRoomScene: everything drawn in the room. It owns the room model and the mesh
// objects built from it, sorts them by name into the groups the passes draw, keeps
// the forty flickering light maps, the two room lights and the culling camera, and
// draws one frame with the view the application set on the device.
#pragma once

#include <memory>
#include <vector>

#include "effects/banner.h"
#include "effects/light_rays.h"
#include "effects/particle_system.h"
#include "effects/torches.h"
#include "model/frame_mesh.h"
#include "model/texture_loader.h"
#include "model/xfile_scene.h"
#include "platform/d3d8.h"
#include "scene/camera.h"
#include "scene/glow.h"

class PassProfile;

// Pointers into the scene's allMeshes, in the order they were matched; not owning.
typedef std::vector<CFrameMesh*> MeshGroup;

// Light-map sets, ten images each, at these slot offsets in lightMaps.
inline constexpr int kLightMapImages = 10;
inline constexpr int kFloorLightMaps = 0;
inline constexpr int kWall1LightMaps = 10;
inline constexpr int kWall2LightMaps = 20;
inline constexpr int kCeilingLightMaps = 30;
inline constexpr int kLightMapSlots = 40;

// The scene clock wraps here (the single-precision value nearest 2000 pi seconds).
inline constexpr float kSceneClockWrap = 6283.1855f;

// A file by name in a malloc'ed buffer the caller frees; false when it cannot be had.
typedef bool (*SceneFileReader)(const char* name, BYTE** data, DWORD* size);

// A texture made from the file `read` gives for fileName. E_FAIL, with *texture
// untouched, when there is no such file.
HRESULT LoadTextureFrom(SceneFileReader read, IDirect3DDevice8* device, const char* fileName,
                        IDirect3DTexture8** texture);

// The scene's TextureLoader: a texture made from a member of the scene archive
// (MediaData 469). E_FAIL, with *texture untouched, when the member cannot be had.
HRESULT LoadSceneTexture(IDirect3DDevice8* device, const char* fileName, IDirect3DTexture8** texture);

// A member of the scene archive in a malloc'ed buffer the caller frees; false when the
// archive lacks it or it does not unpack.
bool ExtractSceneFile(const char* name, BYTE** data, DWORD* size);

// Where the scene's files come from: the room model by name, and every texture the model,
// the light maps and the effects name. The saver's scene reads the scene archive; the
// room preview reads the folder the media tools generate.
struct SceneSources {
  SceneFileReader readFile = ExtractSceneFile;
  TextureLoader loadTexture = LoadSceneTexture;
};

class CRoomScene {
 public:
  // Seeds the C run-time generator with the calendar time: the one seeding of a run.
  explicit CRoomScene(const SceneSources& sources = SceneSources());
  ~CRoomScene();
  CRoomScene(const CRoomScene&) = delete;
  CRoomScene& operator=(const CRoomScene&) = delete;

  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  // dt in seconds, already capped at 0.2 and never 0.
  HRESULT FrameMove(float dt);
  // Before the first frame, once the device objects exist: the flames, the smoke and the
  // banner are advanced until they look as they do in a running room (the fires and puffs
  // over their whole lives, the cloth hung out), so that the room does not start cold.
  // The scene clock, the model's animation and the light maps are not moved.
  void StartWarm();
  // Draws the room; between BeginScene and EndScene, after the clear.
  HRESULT Render();
  HRESULT DeleteDeviceObjects();
  // Around a device reset: what lives in the default pool or depends on device state.
  HRESULT InvalidateDeviceObjects();
  HRESULT RestoreDeviceObjects();

  void SetupLights();
  void DrawGroup(const MeshGroup& group, bool ownMaterials, bool ownTextures,
                 const D3DMATERIAL8* material = nullptr);

  // The light maps (light_maps.cpp).
  void LoadLightMaps();
  void UpdateFlicker(float dt);
  void SetLightMapProjection(const CFrameMesh& object);
  HRESULT RenderLightMapped();
  // Sets the flicker state, for tests that start it from a known place.
  void SetFlickerState(int frame, int target, float clock) {
    lightMapFrame = frame, lightMapTarget = target, flickerClock = clock;
  }

  // Per-pass figures for the benchmark; null (the default) measures nothing.
  void SetPassProfile(PassProfile* profile) {
    passProfile = profile;
    glow->SetPassProfile(profile);
  }

  // Read access for the trace, the benchmark and tests.
  float Time() const { return time; }
  int LightMapFrame() const { return lightMapFrame; }
  // Light 1's intensity at the scene clock (0.46 .. 0.56).
  float Light1Intensity() const;
  int CellCount() const { return cellCount; }
  // Cells that passed the last frame's culling.
  int VisibleCellCount() const { return visibleCellCount; }
  const std::vector<CFrameMesh>& AllMeshes() const { return allMeshes; }
  const MeshGroup& RestGroup() const { return restGroup; }
  const MeshGroup& GoldGroup() const { return goldGroup; }
  const MeshGroup& OccluderGroup() const { return occluderGroup; }
  const MeshGroup& GemGroup() const { return gemGroup; }
  const MeshGroup& DragonGroup() const { return dragonGroup; }
  const MeshGroup& WallGroup() const { return wallGroup; }
  const MeshGroup& ArchGroup() const { return archGroup; }
  const MeshGroup& FloorGroup() const { return floorGroup; }
  const MeshGroup& DomeGroup() const { return domeGroup; }
  const MeshGroup& WallShieldGroup(int wall) const { return wallShieldGroups[wall]; }
  IDirect3DTexture8* LightMap(int slot) const { return lightMaps[slot]; }
  const CTorches& Torches() const { return *torches; }
  const CParticleSystem& Smoke(int plume) const { return smoke[plume]; }
  // Torch and fireplace flames whose visible flag the last frame set.
  int VisibleFlameCount() const { return torches->CountVisibleFlames(); }
  // Live particles of every system: the flame's main and core and the two plumes.
  unsigned ParticleCount() const;
  const CBanner& Banner() const { return *banner; }
  const CLightRays& LightRays() const { return *lightRays; }
  const CGlowEffect& Glow() const { return *glow; }

 private:
  void BuildModelGroups();
  void BuildLightMappedGroups();
  void BuildRestGroup();
  void CullCells();
  void RenderGlowPass();

  SceneSources sources;
  IDirect3DDevice8* device = nullptr;
  float time = 0.0f;
  std::unique_ptr<CXFileScene> roomScene;
  std::unique_ptr<CTorches> torches;
  // The two smoke plumes, A then B (effects/smoke.h).
  CParticleSystem smoke[2]{CParticleSystem("flame.tga"), CParticleSystem("flame.tga")};
  std::unique_ptr<CBanner> banner;
  std::unique_ptr<CLightRays> lightRays;
  std::unique_ptr<CGlowEffect> glow;
  std::unique_ptr<CCamera> camera;
  IDirect3DTexture8* lightMaps[kLightMapSlots] = {};
  int lightMapFrame = 0;
  float flickerClock = 0.0f;
  int lightMapTarget = 0;
  int maxActiveLights = 0;
  std::vector<CFrameMesh> allMeshes;
  MeshGroup goldGroup;
  MeshGroup occluderGroup;
  MeshGroup gemGroup;
  MeshGroup dragonGroup;
  MeshGroup wallGroup;
  MeshGroup archGroup;
  MeshGroup domeGroup;
  MeshGroup floorGroup;
  MeshGroup wallShieldGroups[4];
  MeshGroup lightMappedGroup;
  MeshGroup restGroup;

  int cellCount = 0;
  int visibleCellCount = 0;
  PassProfile* passProfile = nullptr;
};

// The texture transform of the light-map projection: camera-space positions through
// the inverse view into the box's normalised frame (the object's mesh box `box`,
// placed by `world`), turned so its thin axis runs along w, then shifted so the two
// large axes cover u and v from 0 to 1.
void LightMapTextureMatrix(const float box[6], const D3DXMATRIX& world, const D3DXMATRIX& view, D3DXMATRIX* out);

// The scene archive's password ("ZK" unless the settings name another); the saver sets
// it from the settings before anything is loaded.
void SetSceneArchiveKey(const char* key);
