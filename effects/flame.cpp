/*
 * Drives two particle systems as one fire. Each change of size, position or direction is stored
 * and then both systems are configured again in full, so no parameter can lag behind the others.
 * Device calls and frame steps are passed to main first, then core.
 */
#include "effects/flame.h"

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

// The size is still 0 here, so the lengths and speeds derived from it are 0 until SetSize is
// called.
CFlame::CFlame() : main("flame.tga"), core("flame.tga") { Configure(); }

void CFlame::SetSize(float flameSize) {
  size = flameSize;
  Configure();
}

void CFlame::SetPosition(const D3DXVECTOR3& vector) {
  position = vector;
  Configure();
}

void CFlame::SetDirection(const D3DXVECTOR3& vector) {
  direction = vector;
  Configure();
}

// Call this before InitDeviceObjects, which is where the textures are loaded.
void CFlame::SetTextureLoader(TextureLoader loader) {
  main.SetTextureLoader(loader);
  core.SetTextureLoader(loader);
}

// Main: red-orange (255, 60, 0) to pale yellow (255, 200, 100), fading out. Core: dark
// purple-red (100, 0, 50) to (55, 0, 50). Main is configured completely before core.
void CFlame::Configure() {
  const float s = size;
  // The unit for particle sizes and swirl radii: a flame of size 12 gives k = 1.5 · 12 / 8 = 2.25.
  const float k = 1.5f * s / 8.0f;
  const D3DXVECTOR3 rise(0.0f, 9.8f, 0.0f);

  main.SetPosition(position);
  main.SetEmitRing(s / 4.0f);
  main.SetDirection(direction, kPi / 6.0f);
  // These colours hold red in the lowest byte, the reverse of D3DCOLOR: 0x00003CFF is red 0xFF =
  // 255, green 0x3C = 60, blue 0.
  main.SetColours(0x00003CFFu, 0x0064C8FFu, 0.0f);
  main.SetAlpha(1.0f, 0.0f, 0.1f);
  main.SetSize(k, 3.0f * k, k / 2.0f);
  main.SetLifetime(2.0f, 0.5f);
  main.SetGravity(rise, -0.04f, 0.1f, 0.0f);
  main.SetSpeed(1.5f * s / 2.0f, 1.5f * s / 4.0f);
  main.SetSwirlRadius(k / 2.0f, k / 4.0f, k / 8.0f);
  main.SetSwirlRate(2.0f * kPi, kPi, kPi / 4.0f);
  main.SetParticleCount(1000);
  main.SetSpawnRate(40.0f);

  core.SetPosition(position);
  core.SetEmitRing(s / 5.0f);
  core.SetDirection(direction, kPi / 4.0f);
  core.SetColours(0x00320064u, 0x00320037u, 0.0f);
  core.SetAlpha(0.99f, 0.0f, 0.1f);
  core.SetSize(3.0f * k, k, k / 4.0f);
  core.SetLifetime(1.0f, 0.5f);
  core.SetGravity(rise, -0.04f, 0.1f, 0.0f);
  core.SetSpeed(1.5f * s, 1.5f * s / 4.0f);
  core.SetSwirlRadius(k / 2.0f, k / 2.0f, k / 4.0f);
  core.SetSwirlRate(2.0f * kPi, 2.0f * kPi, kPi / 4.0f);
  core.SetParticleCount(20);
  core.SetSpawnRate(20.0f);
}

HRESULT CFlame::InitDeviceObjects(IDirect3DDevice8* newDevice) {
  device = newDevice;
  main.InitDeviceObjects(device);
  core.InitDeviceObjects(device);
  return 0;
}

HRESULT CFlame::DeleteDeviceObjects() {
  main.DeleteDeviceObjects();
  core.DeleteDeviceObjects();
  return 0;
}

HRESULT CFlame::FrameMove(float dt) {
  main.FrameMove(dt);
  core.FrameMove(dt);
  return 0;
}

HRESULT CFlame::Render() {
  // Before InitDeviceObjects there is no device, and nothing is drawn.
  if (!device) return 0;
  main.Render(device);
  core.Render(device);
  return 0;
}
