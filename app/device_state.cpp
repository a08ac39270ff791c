#include "app/device_state.h"

#include "platform/d3dx8.h"

void SetDefaultRenderState(IDirect3DDevice8* device) {
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHAREF, 32);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATEREQUAL);

  device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  // The room's textures carry their mip levels: sampling the nearest one keeps distant
  // detail from crawling as the camera moves, at next to no cost (blending two levels
  // cost a fifth or more of the frame rate on the software renderer).
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_WRAP);

  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);

  D3DMATERIAL8 material{};
  material.Diffuse = material.Ambient = material.Specular = D3DCOLORVALUE{1.0f, 1.0f, 1.0f, 1.0f};
  material.Emissive = D3DCOLORVALUE{0.0f, 0.0f, 0.0f, 0.0f};
  material.Power = 50.0f;
  device->SetMaterial(&material);

  D3DXMATRIX identity;
  D3DXMatrixIdentity(&identity);
  device->SetTransform(D3DTS_WORLD, &identity);
}

void SetRoomTransforms(IDirect3DDevice8* device) {
  const D3DXVECTOR3 eye(0.0f, 0.0f, 0.0f);
  const D3DXVECTOR3 at(0.0f, 0.0f, 1.0f);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  D3DXMATRIX view;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  device->SetTransform(D3DTS_VIEW, &view);

  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  // An 800x600 viewport gives 1.333; a height of 0, which the zeroed struct holds if nothing is
  // filled in, gives 1 instead of a division by zero.
  const float aspect =
      viewport.Height != 0 ? static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height) : 1.0f;
  D3DXMATRIX projection;
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, aspect, 10.0f, 1500.0f);
  device->SetTransform(D3DTS_PROJECTION, &projection);
}
