// CBanner: the room's banners waving in a gusting draught. The first banner's mesh becomes
// a mass-spring cloth pinned along its top; every frame the simulated positions are written
// back into that mesh, and the one animated mesh is drawn at the place of every banner,
// turned towards the room.
#pragma once

#include <vector>

#include "effects/cloth.h"
#include "model/frame_mesh.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"
#include "scene/camera.h"

class CBanner {
 public:
  CBanner() = default;

  // Binds every mesh object whose frame name contains "banner", in order, and builds the
  // cloth from the first one's mesh. Returns the number of banners.
  int FindBanners(std::vector<CFrameMesh>& meshList);
  // 1 when the cloth was built from the mesh; 0 (cloth unchanged) when the mesh is null,
  // a buffer will not lock or the adjacency cannot be generated.
  int BuildCloth(ID3DXMesh* clothMesh);
  // Advances the cloth by dt seconds (at most 0.1) and writes it back into the mesh; 0 when
  // there is no cloth.
  int FrameMove(float dt);
  // Flags each banner's subsets by the camera's box test. Inline, so that the effects need
  // nothing of the scene's library.
  void CullSubsets(const CCamera& camera) {
    for (CFrameMesh* banner : banners)
      for (int i = 0; i < banner->GetCellCount(); ++i)
        banner->SetSubsetVisible(i, camera.IsBoxVisible(CellCorners(banner->GetCellBox(i))) != 0);
  }
  HRESULT Render(IDirect3DDevice8* device);

  const std::vector<CFrameMesh*>& Banners() const { return banners; }
  const CCloth& Cloth() const { return cloth; }
  float Time() const { return time; }
  const D3DXVECTOR3& Wind() const { return wind; }

 private:
  void UpdateWind();
  void WriteBack();

  std::vector<CFrameMesh*> banners;  // not owned
  ID3DXMesh* mesh = nullptr;         // the simulated mesh, owned by the model
  CCloth cloth;
  float time = 0.0f;  // seconds, wraps at 2000π
  D3DXVECTOR3 wind{0.0f, 0.0f, 0.0f};
};
