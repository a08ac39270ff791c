// The simulation half of CParticleSystem: configuration, births and the per-frame step.
// Plain data only; nothing here touches the device.
#include "effects/particle_system.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "effects/random.h"

namespace {

constexpr float kTwoPi = 6.2831855f;

// v turned about axis (normalised by the matrix builder) by angle, row-vector convention.
D3DXVECTOR3 Rotated(const D3DXVECTOR3& v, const D3DXVECTOR3& axis, float angle) {
  D3DXMATRIX rotation;
  D3DXMatrixRotationAxis(&rotation, &axis, angle);
  D3DXVECTOR3 out;
  D3DXVec3TransformCoord(&out, &v, &rotation);
  return out;
}

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v) {
  D3DXVECTOR3 out;
  D3DXVec3Normalize(&out, &v);
  return out;
}

// base ± range with one fresh draw.
float Vary(float base, float range) { return base + SymmetricRandom() * range; }

float ColourByte(DWORD colour, int shift) { return static_cast<float>((colour >> shift) & 0xFFu) / 255.0f; }

ParticleColour ColourFromBytes(DWORD colour) {
  return {ColourByte(colour, 0), ColourByte(colour, 8), ColourByte(colour, 16), ColourByte(colour, 24)};
}

}  // namespace

CParticleSystem::CParticleSystem(const char* name) : particles(kDefaultParticleCount, Particle{}) {
  textureFile[0] = '\0';
  if (name) {
    std::strncpy(textureFile, name, kTextureFileCapacity - 1);
    textureFile[kTextureFileCapacity - 1] = '\0';
  }
  FillEffectQuad(quad, 0x40FFFFFFu);
}

CParticleSystem::~CParticleSystem() {
  if (texture) texture->Release();
}

void CParticleSystem::SetLifetime(float base, float range) {
  lifetimeBase = base;
  lifetimeRange = range;
}

void CParticleSystem::SetSpeed(float base, float range) {
  speedBase = base;
  speedRange = range;
}

void CParticleSystem::SetSwirlRate(float start, float end, float range) {
  swirlRateStart = start;
  swirlRateEnd = end;
  swirlRateRange = range;
}

void CParticleSystem::SetSwirlRadius(float start, float end, float range) {
  swirlRadiusStart = start;
  swirlRadiusEnd = end;
  swirlRadiusRange = range;
}

void CParticleSystem::SetSize(float start, float end, float range) {
  sizeStart = start;
  sizeEnd = end;
  sizeRange = range;
}

void CParticleSystem::SetAlpha(float start, float end, float range) {
  alphaStart = start;
  alphaEnd = end;
  alphaRange = range;
}

void CParticleSystem::SetColours(DWORD start, DWORD end, float range) {
  colourStart = ColourFromBytes(start);
  colourEnd = ColourFromBytes(end);
  colourRange = range;
}

void CParticleSystem::SetGravity(const D3DXVECTOR3& vector, float start, float end, float range) {
  gravity = vector;
  gravityStart = start;
  gravityEnd = end;
  gravityRange = range;
}

void CParticleSystem::SetParticleCount(unsigned count) { particles.resize(count, Particle{}); }

// The spread axis is the direction crossed with a vector made from it by moving its largest
// component into the place of its smallest: never parallel to the direction, so the cross
// product is a usable perpendicular.
void CParticleSystem::SetDirection(const D3DXVECTOR3& vector, float angle) {
  direction = Normalised(vector);
  spreadAngle = angle;
  float t[3] = {direction.x, direction.y, direction.z};
  int hi = t[2] >= std::max(t[0], t[1]) ? 2 : (t[0] > t[1] ? 0 : 1);
  int lo = t[2] <= std::min(t[0], t[1]) ? 2 : (t[1] <= t[0] ? 1 : 0);
  if (std::fabs(t[lo]) >= std::fabs(t[hi])) std::swap(hi, lo);
  t[lo] = t[hi];
  t[hi] = 0.0f;
  const D3DXVECTOR3 moved(t[0], t[1], t[2]);
  D3DXVECTOR3 cross;
  D3DXVec3Cross(&cross, &moved, &direction);
  spreadAxis = Normalised(cross);
}

unsigned CParticleSystem::CountAlive() const {
  return static_cast<unsigned>(std::count_if(particles.begin(), particles.end(), [](const Particle& p) { return p.alive; }));
}

bool CParticleSystem::FrameMove(float dt) {
  for (Particle& p : particles) {
    if (!p.alive) continue;
    p.age += dt;
    if (p.age >= p.lifetime) {
      p.alive = 0;
      continue;
    }
    p.prevPosition = p.position;
    p.position += p.velocity * dt;
    p.velocity += gravity * p.gravityFactor * dt;
    p.colour.r += p.colourDelta.r * dt;
    p.colour.g += p.colourDelta.g * dt;
    p.colour.b += p.colourDelta.b * dt;
    p.alpha += p.alphaDelta * dt;
    p.size += p.sizeDelta * dt;
    p.gravityFactor += p.gravityFactorDelta * dt;
    if (Swirls(p)) {
      D3DXVECTOR3 axis = p.position - p.prevPosition;
      // A particle that has not moved swirls about the emitter's direction.
      if (axis.x == 0.0f && axis.y == 0.0f && axis.z == 0.0f) axis = direction;
      p.swirlOffset = Rotated(p.swirlOffset, axis, p.swirlRate * dt);
      p.swirlRadius += p.swirlRadiusDelta * dt;
      p.swirlRate += p.swirlRateDelta * dt;
    }
  }

  // Births fill the lowest free slots; those that find none are lost, and only the
  // fraction of a birth is carried to the next update.
  const float due = dt * spawnRate + spawnCarry;
  unsigned births = static_cast<unsigned>(due);
  spawnCarry = due - static_cast<float>(births);
  for (Particle& p : particles) {
    if (births == 0) break;
    if (p.alive) continue;
    Birth(p);
    --births;
  }
  return true;
}

// The draws happen in the order written; the lead value of each pair is drawn first.
void CParticleSystem::Birth(Particle& p) {
  p.alive = 1;
  p.age = 0.0f;
  p.lifetime = std::clamp(Vary(lifetimeBase, lifetimeRange), 0.1f, 10.0f);

  const float a0 = std::clamp(Vary(alphaStart, alphaRange), 0.0f, 1.0f);
  const float a1 = std::clamp(Vary(alphaEnd, alphaRange), 0.0f, 1.0f);
  p.alpha = a0;
  p.alphaDelta = (a1 - a0) / p.lifetime;

  const float shade = SymmetricRandom() * colourRange;
  const float starts[3] = {colourStart.r, colourStart.g, colourStart.b};
  const float ends[3] = {colourEnd.r, colourEnd.g, colourEnd.b};
  float c0[3], dc[3];
  for (int i = 0; i < 3; ++i) {
    c0[i] = std::clamp(starts[i] + shade, 0.0f, 1.0f);
    dc[i] = (std::clamp(ends[i] + shade, 0.0f, 1.0f) - c0[i]) / p.lifetime;
  }
  p.colour = {c0[0], c0[1], c0[2], 0.0f};
  p.colourDelta = {dc[0], dc[1], dc[2], 0.0f};

  const float s0 = std::clamp(Vary(sizeStart, sizeRange), 0.01f, 1000.0f);
  const float s1 = std::clamp(Vary(sizeEnd, sizeRange), 0.01f, 1000.0f);
  p.size = s0;
  p.sizeDelta = (s1 - s0) / p.lifetime;

  D3DXVECTOR3 velocity = Rotated(Normalised(direction), spreadAxis, SymmetricRandom() * spreadAngle);
  velocity = Rotated(velocity, direction, SymmetricRandom() * kTwoPi);
  p.velocity = velocity * std::clamp(Vary(speedBase, speedRange), 0.0f, 250.0f);

  const float g0 = std::clamp(Vary(gravityStart, gravityRange), -5.0f, 5.0f);
  const float g1 = std::clamp(Vary(gravityEnd, gravityRange), -5.0f, 5.0f);
  p.gravityFactor = g0;
  p.gravityFactorDelta = (g1 - g0) / p.lifetime;

  // On the ring's circumference, not inside it.
  p.position = position;
  if (ringDiameter > 0.0f)
    p.position += Rotated(Normalised(spreadAxis), direction, SymmetricRandom() * kTwoPi) * (ringDiameter / 2.0f);
  p.prevPosition = p.position;

  const float r0 = Vary(swirlRadiusStart, swirlRadiusRange);
  const float r1 = Vary(swirlRadiusEnd, swirlRadiusRange);
  p.swirlRadius = r0;
  p.swirlRadiusDelta = (r1 - r0) / p.lifetime;

  // One particle in eight turns the other way.
  const float sign = SymmetricRandom() > 0.5f ? -1.0f : 1.0f;
  const float w0 = Vary(swirlRateStart, swirlRateRange) * sign;
  const float w1 = Vary(swirlRateEnd, swirlRateRange) * sign;
  p.swirlRate = w0;
  p.swirlRateDelta = (w1 - w0) / p.lifetime;

  p.swirlOffset = Rotated(Normalised(spreadAxis), direction, SymmetricRandom() * kTwoPi);
}
