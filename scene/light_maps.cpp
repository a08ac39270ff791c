// The light-mapped surfaces: walls, arches, the shields on the walls, floor with the
// gold pile, and the dome are drawn unlit and multiplied on stage 1 by a pre-baked
// light map. The map is not carried by texture coordinates: each surface's map is
// projected from its mesh box by a texture transform on camera-space positions, so
// the two large axes of the box run over u and v and the map falls straight through
// the thin axis. All four sets show the same image number, which flickers.
#include <cmath>
#include <cstdio>

#include "platform/d3dx8.h"
#include "scene/light_map_flicker.h"
#include "scene/room_scene.h"

void CRoomScene::LoadLightMaps() {
  struct LightMapSet {
    const char* pattern;
    int firstSlot;
  };
  const LightMapSet sets[] = {{"floor_IL%04d.jpg", kFloorLightMaps},
                              {"ceiling_IL%04d.jpg", kCeilingLightMaps},
                              {"wall1_IL%04d.jpg", kWall1LightMaps},
                              {"wall2_IL%04d.jpg", kWall2LightMaps}};
  // Image by image, set by set; the first image that fails to load ends the loading.
  for (int image = 0; image < kLightMapImages; ++image) {
    for (const LightMapSet& set : sets) {
      char name[32];
      std::snprintf(name, sizeof name, set.pattern, image + 1);
      if (FAILED(sources.loadTexture(device, name, &lightMaps[set.firstSlot + image]))) return;
    }
  }
}

void CRoomScene::UpdateFlicker(float dt) { UpdateLightMapFlicker(dt, lightMapFrame, flickerClock, lightMapTarget); }

void LightMapTextureMatrix(const float box[6], const D3DXMATRIX& world, const D3DXMATRIX& view, D3DXMATRIX* out) {
  D3DXMATRIX inverseView;
  D3DXMatrixInverse(&inverseView, nullptr, &view);
  D3DXVECTOR3 size(box[3] - box[0], box[4] - box[1], box[5] - box[2]);
  const D3DXVECTOR3 centre(box[0] + size.x / 2, box[1] + size.y / 2, box[2] + size.z / 2);

  // The thin axis: the smaller of x and y (y on a tie), unless z is not larger still.
  float* thin = size.x < size.y ? &size.x : &size.y;
  if (!(*thin < size.z)) thin = &size.z;
  // The turn that brings the thin axis onto w; the comparisons go by value, so a box
  // whose thin size equals another axis's size takes the first match in y, x, z order.
  D3DXMATRIX turn;
  if (*thin == size.y)
    D3DXMatrixRotationX(&turn, D3DX_PI / 2);
  else if (*thin == size.x)
    D3DXMatrixRotationY(&turn, D3DX_PI / 2);
  else
    D3DXMatrixRotationZ(&turn, 0.0f);
  *thin = 1.0f;
  size.y = -size.y;  // image rows run downwards

  D3DXMATRIX scaling, translation, boxFrame, toBox, offset;
  D3DXMatrixScaling(&scaling, size.x, size.y, size.z);
  D3DXMatrixTranslation(&translation, centre.x, centre.y, centre.z);
  boxFrame = scaling * translation * world;
  D3DXMatrixInverse(&toBox, nullptr, &boxFrame);
  D3DXMatrixTranslation(&offset, 0.5f, 0.5f, 0.0f);
  *out = inverseView * toBox * turn * offset;
}

void CRoomScene::SetLightMapProjection(const CFrameMesh& object) {
  D3DXMATRIX view, texture;
  device->GetTransform(D3DTS_VIEW, &view);
  LightMapTextureMatrix(object.GetMeshBox(), object.GetWorldMatrix(), view, &texture);
  device->SetTransform(D3DTS_TEXTURE1, &texture);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_COUNT3);
  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, D3DTSS_TCI_CAMERASPACEPOSITION);
  device->SetTextureStageState(1, D3DTSS_ADDRESSU, D3DTADDRESS_BORDER);
  device->SetTextureStageState(1, D3DTSS_ADDRESSV, D3DTADDRESS_BORDER);
}

namespace {

void DrawAtItsFrame(IDirect3DDevice8* device, CFrameMesh& object) {
  device->SetTransform(D3DTS_WORLD, &object.GetWorldMatrix());
  object.DrawSubsets(device, true, true, nullptr);
}

}  // namespace

HRESULT CRoomScene::RenderLightMapped() {
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(1, D3DTSS_COLORARG2, D3DTA_CURRENT);
  device->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
  device->SetTextureStageState(1, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(1, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);

  // Walls 3, 2 and 1 share the first wall set, wall 0 has its own. An arch and the
  // shields of a wall keep the wall's projection: they take the part of its light map
  // that lies behind them. What stands in front goes first (the shields, the arch, then
  // the wall behind them; the gold pile before the floor under it), so the hidden parts
  // of the wall and the floor fail the depth test before they are textured.
  device->SetTexture(1, lightMaps[kWall1LightMaps + lightMapFrame]);
  for (int wall = 3; wall >= 0; --wall) {
    if (static_cast<size_t>(wall) >= wallGroup.size() || static_cast<size_t>(wall) >= archGroup.size()) continue;
    SetLightMapProjection(*wallGroup[wall]);
    if (wall == 0) device->SetTexture(1, lightMaps[kWall2LightMaps + lightMapFrame]);
    for (CFrameMesh* shield : wallShieldGroups[wall]) roomScene->RenderMesh(*shield);
    DrawAtItsFrame(device, *archGroup[wall]);
    DrawAtItsFrame(device, *wallGroup[wall]);
  }

  // The gold pile takes the floor's projection, as it lies on the floor.
  const struct {
    const MeshGroup* group;
    int firstSlot;
  } surfaces[] = {{&floorGroup, kFloorLightMaps}, {&domeGroup, kCeilingLightMaps}};
  for (const auto& surface : surfaces) {
    device->SetTexture(1, lightMaps[surface.firstSlot + lightMapFrame]);
    if (surface.group->empty()) continue;
    SetLightMapProjection(*surface.group->front());
    for (auto object = surface.group->rbegin(); object != surface.group->rend(); ++object)
      DrawAtItsFrame(device, **object);
  }

  device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 0);
  device->SetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  return 0;
}
