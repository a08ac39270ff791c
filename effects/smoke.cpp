#include "effects/smoke.h"

namespace {

constexpr float kPi = 3.1415927f;

}  // namespace

void ConfigureSmokePlume(CParticleSystem& plume, SmokePlume which, float roomRadius) {
  const float p = roomRadius / 50.0f;
  const float q = p / 3.0f;
  const float side = which == SmokePlume::kA ? 1.0f : -1.0f;
  plume.SetEmitRing(p / 20.0f);
  plume.SetPosition(D3DXVECTOR3(0.0f, 0.0f, 5.0f * side));
  plume.SetDirection(D3DXVECTOR3(0.0f, 1.0f, side), kPi / 6.0f);
  // Grey (100, 100, 100) to a warm light grey (150, 150, 130).
  plume.SetColours(0x00646464u, 0x00829696u, 0.0f);
  plume.SetAlpha(0.15f, 0.0f, 0.02f);
  plume.SetSize(q, 4.0f * q, q / 2.0f);
  plume.SetLifetime(4.0f, 0.1f);
  // Half of this pushes up and back at birth, turning into the opposite by the puff's end.
  plume.SetGravity(D3DXVECTOR3(0.0f, 9.8f, -7.8f * side), 0.5f, -0.5f, 0.0f);
  plume.SetSpeed(p / 4.0f, p / 8.0f);
  plume.SetSwirlRadius(q / 8.0f, q / 12.0f, q / 25.0f);
  plume.SetSwirlRate(2.0f * kPi, kPi, kPi / 4.0f);
  plume.SetParticleCount(20);
  plume.SetSpawnRate(15.0f);
}

void ConfigureSmoke(CParticleSystem& plumeA, CParticleSystem& plumeB, float roomRadius) {
  ConfigureSmokePlume(plumeA, SmokePlume::kA, roomRadius);
  ConfigureSmokePlume(plumeB, SmokePlume::kB, roomRadius);
}
