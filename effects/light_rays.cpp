#include "effects/light_rays.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string_view>

#include "effects/billboard.h"
#include "effects/effect_states.h"
#include "effects/effect_texture.h"

namespace {

constexpr D3DCOLOR kShaftColour = 0x32FAC8C8;  // alpha 50: faint, and added to the frame

}  // namespace

void UprightFacingRotation(const D3DXMATRIX& view, D3DXMATRIX* out) {
  const D3DXMATRIX facing = CameraFacingRotation(view);
  // Then turn the quad's down axis back onto the world's down axis.
  const D3DXVECTOR3 down(0.0f, -1.0f, 0.0f);
  D3DXVECTOR3 n;
  D3DXVec3TransformCoord(&n, &down, &facing);
  D3DXVECTOR3 axis;
  D3DXVec3Cross(&axis, &n, &down);
  D3DXVECTOR3 unitN;
  D3DXVec3Normalize(&unitN, &n);
  const float cosine = std::clamp(D3DXVec3Dot(&unitN, &down), -1.0f, 1.0f);
  const float angle = std::acos(cosine);
  D3DXMATRIX upright;
  if (D3DXVec3LengthSq(&axis) > 0.0f)
    D3DXMatrixRotationAxis(&upright, &axis, angle);
  else
    D3DXMatrixIdentity(&upright);  // already hanging straight
  D3DXMatrixMultiply(out, &facing, &upright);
}

CLightRays::CLightRays(const char* textureFileName) {
  if (textureFileName) std::snprintf(textureFile, sizeof textureFile, "%s", textureFileName);
  // One shaft: 40 wide at its top (y = 0), 80 at its foot 300 below; the texture's top row
  // at the top. A triangle strip facing -z.
  const float corners[4][4] = {{-40, -300, 0, 1}, {-20, 0, 0, 0}, {40, -300, 1, 1}, {20, 0, 1, 0}};
  for (int i = 0; i < 4; ++i)
    quad[i] = EffectVertex{corners[i][0], corners[i][1], 0.0f, 0.0f, 0.0f, -1.0f, kShaftColour, corners[i][2],
                           corners[i][3]};
}

CLightRays::~CLightRays() { DeleteDeviceObjects(); }

HRESULT CLightRays::InitDeviceObjects(IDirect3DDevice8* d3dDevice) {
  device = d3dDevice;
  LoadEffectTexture(loader, device, textureFile, &texture);  // untextured shafts without it
  return 0;
}

HRESULT CLightRays::DeleteDeviceObjects() {
  if (texture) texture->Release();
  texture = nullptr;
  return 0;
}

int CLightRays::FindCage(std::vector<CFrameMesh>& meshList) {
  for (const CFrameMesh& object : meshList) {
    const char* name = object.GetName();
    if (name && std::string_view(name).find("ceil_cage") != std::string_view::npos) {
      cage = &object;
      return 1;
    }
  }
  return 0;
}

HRESULT CLightRays::Render() {
  if (!device || !cage) return 0;
  D3DMATRIX saved;
  device->GetTransform(D3DTS_WORLD, &saved);
  // The shafts are sampled unfiltered; the filters found are put back afterwards, or the
  // glow composite and the next frame's room would be drawn unfiltered too.
  DWORD minFilter = D3DTEXF_LINEAR, magFilter = D3DTEXF_LINEAR;
  device->GetTextureStageState(0, D3DTSS_MINFILTER, &minFilter);
  device->GetTextureStageState(0, D3DTSS_MAGFILTER, &magFilter);

  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);  // as bright from behind
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  SetAdditiveEffectStates(device);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_NONE);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_NONE);
  device->SetVertexShader(kEffectVertexFvf);
  device->SetTexture(0, texture);

  D3DMATRIX view;
  device->GetTransform(D3DTS_VIEW, &view);
  D3DXMATRIX facing;
  UprightFacingRotation(view, &facing);

  // Hang the shafts from the centres of a 6 × 6 division of the box's top face, in the
  // grate's own coordinates.
  const float* box = cage->GetMeshBox();
  const float dx = (box[3] - box[0]) / kGrid, dz = (box[5] - box[2]) / kGrid;
  const D3DXVECTOR3 start(box[0] + dx / 2, box[4], box[2] + dz / 2);
  const D3DXMATRIX& cageWorld = cage->GetWorldMatrix();
  for (int i = 0; i < kGrid; ++i) {
    for (int j = 0; j < kGrid; ++j) {
      facing._41 = start.x + i * dx;
      facing._42 = start.y;
      facing._43 = start.z + j * dz;
      const D3DXMATRIX world = facing * cageWorld;
      device->SetTransform(D3DTS_WORLD, &world);
      device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(EffectVertex));
    }
  }

  device->SetTransform(D3DTS_WORLD, &saved);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, minFilter);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, magFilter);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_CCW);
  return 0;
}
