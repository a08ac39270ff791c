// CCloth: a mass-spring cloth advanced by one explicit step per call. Plain data and
// arithmetic, no device: the banner feeds it a mesh's vertices and edges and writes the
// particles' positions back into that mesh.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3dx8.h"

struct ClothParticle {
  D3DXVECTOR3 position;
  D3DXVECTOR3 velocity;
  D3DXVECTOR3 force;
  float mass;
  int32_t pinned;  // a pinned particle never moves
};

struct ClothSpring {
  int32_t a;
  int32_t b;
  float restLength;
  float stiffness;
  float damping;
};

class CCloth {
 public:
  CCloth() = default;
  virtual ~CCloth() = default;

  void Clear();
  // A free particle at rest.
  void AddParticle(const D3DXVECTOR3& position, float mass);
  // A spring between two particles, at rest at their present distance.
  void AddSpring(int32_t a, int32_t b, float stiffness, float damping);
  // One step of dt seconds: forces from wind, gravity, drag and springs, then Integrate.
  void Step(float dt);
  // Moves the free particles by their forces over dt seconds.
  virtual void Integrate(float dt);

  D3DXVECTOR3 wind{0.0f, 0.0f, 0.0f};
  D3DXVECTOR3 gravity{0.0f, -2.0f, 0.0f};  // scaled by each particle's mass
  float damping = 0.5f;                    // drag on each particle's velocity
  std::vector<ClothSpring> springs;
  std::vector<ClothParticle> particles;

 private:
  void AccumulateForces();
  void AccumulateSprings();
};
