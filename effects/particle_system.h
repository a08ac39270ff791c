// CParticleSystem: a fixed pool of additive, camera-facing textured quads born at an
// emitter. Positions are in the emitter's own space; the caller places the system with the
// world transform, and may draw one simulation at several places in a frame.
//
// Every randomised value is base + SymmetricRandom() × range, drawn from the process-wide
// crt::rand() in a fixed order, so that a seed reproduces a run exactly.
#pragma once

#include <vector>

#include "effects/effect_vertex.h"
#include "model/texture_loader.h"
#include "platform/d3d8.h"
#include "platform/d3dx8.h"

struct ParticleColour {
  float r, g, b, a;  // 0..1; a is carried but unused
};

struct Particle {
  D3DXVECTOR3 prevPosition;
  D3DXVECTOR3 position;  // emitter space
  D3DXVECTOR3 velocity;  // units per second
  ParticleColour colour;
  ParticleColour colourDelta;  // per second
  float age;                   // seconds since birth
  float lifetime;              // seconds, 0.1 .. 10
  unsigned char alive;
  float size;  // edge length of the quad
  float sizeDelta;
  float alpha;  // opacity 0..1
  float alphaDelta;
  float gravityFactor;  // multiplier of the emitter's gravity vector
  float gravityFactorDelta;
  D3DXVECTOR3 swirlOffset;  // unit direction of the swirl displacement
  float swirlRate;          // radians per second, signed
  float swirlRateDelta;
  float swirlRadius;
  float swirlRadiusDelta;
};

class CParticleSystem {
 public:
  static constexpr unsigned kDefaultParticleCount = 1000;
  static constexpr size_t kTextureFileCapacity = 512;

  // textureFile may be null; a longer name is cut to 511 characters.
  explicit CParticleSystem(const char* textureFile);
  ~CParticleSystem();
  CParticleSystem(const CParticleSystem&) = delete;
  CParticleSystem& operator=(const CParticleSystem&) = delete;

  void SetTextureLoader(TextureLoader textureLoader) { loader = textureLoader; }
  // Always S_OK: a texture that fails to load leaves the particles untextured.
  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  HRESULT DeleteDeviceObjects();

  // Ages, moves and swirls the living particles, then gives birth at spawnRate.
  bool FrameMove(float dt);
  // Draws every living particle with the world transform found on the device as the
  // emitter's placement, and puts that transform back.
  void Render(IDirect3DDevice8* device);

  void SetLifetime(float base, float range);
  void SetSpeed(float base, float range);
  void SetSwirlRate(float start, float end, float range);
  void SetSwirlRadius(float start, float end, float range);
  void SetSize(float start, float end, float range);
  void SetAlpha(float start, float end, float range);
  void SetSpawnRate(float rate) { spawnRate = rate; }
  void SetEmitRing(float diameter) { ringDiameter = diameter; }
  // direction = normalised vector; also derives the spread axis perpendicular to it.
  void SetDirection(const D3DXVECTOR3& vector, float angle);
  void SetPosition(const D3DXVECTOR3& vector) { position = vector; }
  // New slots are dead and appended; shrinking drops the slots past the end, live or not.
  void SetParticleCount(unsigned count);
  // Colours are 0xAABBGGRR (red in the low byte); the alpha byte is stored but unused.
  void SetColours(DWORD start, DWORD end, float range);
  void SetGravity(const D3DXVECTOR3& vector, float start, float end, float range);

  const std::vector<Particle>& GetParticles() const { return particles; }
  unsigned CountAlive() const;
  float GetSpawnCarry() const { return spawnCarry; }
  const D3DXVECTOR3& GetDirection() const { return direction; }
  const D3DXVECTOR3& GetSpreadAxis() const { return spreadAxis; }
  IDirect3DTexture8* GetTexture() const { return texture; }
  const char* GetTextureFile() const { return textureFile; }

  // True when the particle's swirl is advanced and drawn: a rate or a rate change above 0.
  static bool Swirls(const Particle& p) { return p.swirlRate > 0.0f || p.swirlRateDelta > 0.0f; }
  // The quad colour: alpha and r, g, b × 255, each truncated and masked to 8 bits, as ARGB.
  static D3DCOLOR PackColour(const Particle& p);

 private:
  void Birth(Particle& p);

  TextureLoader loader = nullptr;
  char textureFile[kTextureFileCapacity];
  std::vector<Particle> particles;
  EffectVertex quad[4];
  IDirect3DTexture8* texture = nullptr;
  float spawnRate = 0.0f;
  float ringDiameter = 0.0f;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 direction{0.0f, 1.0f, 0.0f};
  D3DXVECTOR3 spreadAxis{-1.0f, 0.0f, 0.0f};  // as SetDirection derives it for +y
  D3DXVECTOR3 gravity{0.0f, -1.0f, 0.0f};
  // Left unset by the original construction; every emitter sets them before its first
  // update. These values give a plain white puff that keeps still.
  float gravityStart = 0.0f, gravityRange = 0.0f, gravityEnd = 0.0f;
  float sizeStart = 0.2f, sizeRange = 0.05f, sizeEnd = 0.2f;
  float alphaStart = 1.0f, alphaRange = 0.0f, alphaEnd = 0.0f;
  ParticleColour colourStart{1.0f, 1.0f, 1.0f, 1.0f};
  ParticleColour colourEnd{1.0f, 1.0f, 1.0f, 1.0f};
  float colourRange = 0.0f;
  float speedBase = 0.5f, speedRange = 0.1f;
  float swirlRateStart = 0.0f, swirlRateEnd = 0.0f, swirlRateRange = 0.0f;
  float swirlRadiusStart = 0.0f, swirlRadiusEnd = 0.0f, swirlRadiusRange = 0.0f;
  float lifetimeBase = 5.0f, lifetimeRange = 1.0f;
  float spreadAngle = 0.7853982f;
  float spawnCarry = 0.0f;
};
