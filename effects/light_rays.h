// CLightRays: the shafts of light below the ceiling grate. A 6 × 6 grid of tall textured
// trapezoids, blended additively, hangs from the top of the grate's box; each shaft turns
// about the vertical to face the camera but stays upright. The shafts never change.
#pragma once

#include <vector>

#include "effects/effect_vertex.h"
#include "model/frame_mesh.h"
#include "model/texture_loader.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

// The rotation that turns a quad in its x-y plane towards the camera of `view` as far as
// it can while the quad's own y axis stays on the world's y axis.
void UprightFacingRotation(const D3DXMATRIX& view, D3DXMATRIX* out);

class CLightRays {
 public:
  explicit CLightRays(const char* textureFileName);
  ~CLightRays();
  CLightRays(const CLightRays&) = delete;
  CLightRays& operator=(const CLightRays&) = delete;

  void SetTextureLoader(TextureLoader textureLoader) { loader = textureLoader; }
  HRESULT InitDeviceObjects(IDirect3DDevice8* d3dDevice);
  HRESULT DeleteDeviceObjects();
  // Binds the first mesh object whose frame name contains "ceil_cage"; 1 when found.
  int FindCage(std::vector<CFrameMesh>& meshList);
  HRESULT Render();

  const CFrameMesh* Cage() const { return cage; }

  static constexpr int kGrid = 6;  // shafts along x and along z

 private:
  TextureLoader loader = nullptr;
  IDirect3DDevice8* device = nullptr;  // not owned
  char textureFile[512] = {};
  IDirect3DTexture8* texture = nullptr;
  const CFrameMesh* cage = nullptr;  // not owned
  EffectVertex quad[4];
};
