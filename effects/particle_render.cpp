// The device half of CParticleSystem: the texture and the drawing of the living particles.
#include "effects/billboard.h"
#include "effects/effect_states.h"
#include "effects/effect_texture.h"
#include "effects/particle_system.h"

namespace {

// The strip's corners, in the order the constructor lays them out.
constexpr float kCornerSigns[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

}  // namespace

// May be called again: the old texture is released first. The pointer must be null before the
// load, because a failed load leaves it untouched and it would otherwise still name the released
// texture. A failure is not reported; the particles are then drawn without a texture.
HRESULT CParticleSystem::InitDeviceObjects(IDirect3DDevice8* device) {
  if (texture) {
    texture->Release();
    texture = nullptr;
  }
  LoadEffectTexture(loader, device, textureFile, &texture);
  return S_OK;
}

HRESULT CParticleSystem::DeleteDeviceObjects() {
  if (texture) texture->Release();
  texture = nullptr;
  return 0;
}

// Packs to ARGB, truncating: 0.5 · 255 = 127.5 becomes 127. Components must lie in 0 to 1, since
// the mask wraps instead of clamping: 1.01 gives 257, which is stored as 1.
D3DCOLOR CParticleSystem::PackColour(const Particle& p) {
  const auto byte = [](float value) { return static_cast<DWORD>(static_cast<int>(value * 255.0f)) & 0xFFu; };
  return (byte(p.alpha) << 24) | (byte(p.colour.r) << 16) | (byte(p.colour.g) << 8) | byte(p.colour.b);
}

// Additive blending with depth writes off: the order of the quads does not change the
// picture, so they are drawn in pool order without sorting.
void CParticleSystem::Render(IDirect3DDevice8* device) {
  D3DXMATRIX world, view;
  device->GetTransform(D3DTS_WORLD, &world);
  device->GetTransform(D3DTS_VIEW, &view);
  // Facing the camera whatever turn the placement carries (a fireplace's frame may be turned).
  D3DXMATRIX facing = CameraFacingRotation(view, world);

  DWORD lighting = 0, depthTest = 0, alphaTest = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  device->GetRenderState(D3DRS_ZENABLE, &depthTest);
  device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);

  device->SetRenderState(D3DRS_ZENABLE, TRUE);
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device->SetRenderState(D3DRS_DITHERENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  SetAdditiveEffectStates(device);
  device->SetTextureStageState(0, D3DTSS_MINFILTER, D3DTEXF_LINEAR);
  device->SetTextureStageState(0, D3DTSS_MAGFILTER, D3DTEXF_LINEAR);
  device->SetVertexShader(kEffectVertexFvf);
  device->SetTexture(0, texture);

  for (const Particle& p : particles) {
    if (!p.alive) continue;
    const D3DCOLOR colour = PackColour(p);
    D3DXVECTOR3 at = p.position;
    if (Swirls(p)) at += p.swirlOffset * p.swirlRadius;
    facing._41 = at.x;
    facing._42 = at.y;
    facing._43 = at.z;
    const D3DXMATRIX placed = facing * world;
    device->SetTransform(D3DTS_WORLD, &placed);
    const float h = p.size / 2.0f;
    for (int i = 0; i < 4; ++i) {
      quad[i].colour = colour;
      quad[i].x = kCornerSigns[i][0] * h;
      quad[i].y = kCornerSigns[i][1] * h;
    }
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(EffectVertex));
  }

  device->SetTransform(D3DTS_WORLD, &world);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device->SetRenderState(D3DRS_DITHERENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, lighting);
  device->SetRenderState(D3DRS_ZENABLE, depthTest);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
}
