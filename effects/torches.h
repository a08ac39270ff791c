// CTorches: fire on every torch bracket and fireplace of the room model. One CFlame is
// simulated once a frame and drawn twice at every torch and once, stretched, in every
// fireplace; a flickering glow halo is drawn over each, and each keeps a box for culling.
//
// A torch's or fireplace's index is its place among the torches, or the torch count plus
// its place among the fireplaces.
#pragma once

#include <memory>
#include <vector>

#include "effects/effect_vertex.h"
#include "effects/flame.h"
#include "effects/torch_layout.h"
#include "model/frame_mesh.h"
#include "model/texture_loader.h"
#include "platform/d3d8.h"

class CTorches {
 public:
  CTorches();
  ~CTorches();
  CTorches(const CTorches&) = delete;
  CTorches& operator=(const CTorches&) = delete;

  void SetTextureLoader(TextureLoader textureLoader);
  // A halo texture that fails to load is returned; the flame is initialised all the
  // same (it then burns untextured when its own textures are missing too).
  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  HRESULT DeleteDeviceObjects();

  // Keeps pointers to the meshes whose frame names contain "torch" or "fireplace" (a name
  // with both counts as each) and sizes the flame from the first torch. Returns the number
  // of torches. The array must outlive this object's use of it.
  int FindMeshes(std::vector<CFrameMesh>& meshes);

  // Advances the flame only while some fire is visible; the flicker always runs.
  HRESULT FrameMove(float dt);
  // Draws the flames of the visible fires; 1 when there is no device.
  HRESULT Render();
  // Draws a halo over every fire, visible or not, inside the glow pass.
  HRESULT RenderHalos();

  int FlameCount() const { return static_cast<int>(torchMeshes.size() + fireplaceMeshes.size()); }
  // Null for an index past the last fire.
  const FlameVolume* GetFlameVolume(int index) const;
  void SetFlameVisible(int index, int value);
  int CountVisibleFlames() const;
  // Live particles of the one flame (main and core), however often it is drawn.
  unsigned CountParticles() const;

  float GetTime() const { return time; }
  float GetFlicker() const { return flicker; }
  const CFlame& GetFlame() const { return *flame; }

 private:
  void BuildFlameVolumes();
  D3DXVECTOR3 TorchCentre() const;

  float time = 0.0f;
  float flicker = 0.0f;
  TextureLoader loader = nullptr;
  std::unique_ptr<CFlame> flame;
  EffectVertex haloQuad[4];
  std::vector<CFrameMesh*> torchMeshes;
  std::vector<CFrameMesh*> fireplaceMeshes;
  std::vector<FlameVolume> flameVolumes;
  std::vector<int> visible;
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* haloTexture = nullptr;
};
