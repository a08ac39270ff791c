#include "effects/cloth.h"

#include <cmath>

void CCloth::Clear() {
  springs.clear();
  particles.clear();
}

void CCloth::AddParticle(const D3DXVECTOR3& position, float mass) {
  const D3DXVECTOR3 zero(0.0f, 0.0f, 0.0f);
  particles.push_back(ClothParticle{position, zero, zero, mass, 0});
}

void CCloth::AddSpring(int32_t a, int32_t b, float stiffness, float damping) {
  const D3DXVECTOR3 d = particles[b].position - particles[a].position;
  springs.push_back(ClothSpring{a, b, D3DXVec3Length(&d), stiffness, damping});
}

void CCloth::Step(float dt) {
  AccumulateForces();
  AccumulateSprings();
  Integrate(dt);
}

void CCloth::AccumulateForces() {
  for (ClothParticle& p : particles) {
    p.force = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
    if (p.pinned) continue;
    p.force += wind;
    p.force += gravity * p.mass;
    p.force += p.velocity * -damping;
  }
}

void CCloth::AccumulateSprings() {
  for (const ClothSpring& s : springs) {
    ClothParticle& a = particles[s.a];
    ClothParticle& b = particles[s.b];
    const D3DXVECTOR3 d = b.position - a.position;
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Two vertices at one place give no direction to pull along: such a spring exerts no
    // force rather than dividing by zero and spreading NaN through the cloth.
    if (len == 0.0f) continue;
    const float hooke = (len - s.restLength) * s.stiffness / 2.0f;
    const D3DXVECTOR3 dv = b.velocity - a.velocity;
    const float damp = D3DXVec3Dot(&dv, &d) * s.damping / len;
    const D3DXVECTOR3 f = (d / len) * -(hooke + damp);
    a.force -= f;
    b.force += f;
    // Against a pinned end the free end takes the whole spring force.
    if (a.pinned && !b.pinned) b.force += f;
    if (b.pinned && !a.pinned) a.force -= f;
  }
}

void CCloth::Integrate(float dt) {
  for (ClothParticle& p : particles) {
    if (p.pinned) continue;
    p.velocity += p.force * dt * p.mass;
    p.position += p.velocity * dt;
  }
}
