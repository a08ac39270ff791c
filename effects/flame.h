// CFlame: one fire made of two particle systems, a dense main flame of small particles and
// a sparse core of a few large dark ones, every parameter derived from one size.
#pragma once

#include "effects/particle_system.h"

class CFlame {
 public:
  CFlame();

  void SetSize(float flameSize);
  void SetPosition(const D3DXVECTOR3& vector);
  void SetDirection(const D3DXVECTOR3& vector);
  void SetTextureLoader(TextureLoader loader);

  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  HRESULT DeleteDeviceObjects();
  HRESULT FrameMove(float dt);
  // Draws main, then core, at the world transform that is current.
  HRESULT Render();

  float GetSize() const { return size; }
  CParticleSystem& Main() { return main; }
  CParticleSystem& Core() { return core; }
  const CParticleSystem& Main() const { return main; }
  const CParticleSystem& Core() const { return core; }

 private:
  void Configure();

  IDirect3DDevice8* device = nullptr;
  CParticleSystem main;
  CParticleSystem core;
  float size = 0.0f;
  D3DXVECTOR3 position{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 direction{0.0f, 1.0f, 0.0f};
};
