// The cloth step on hand-made particles and springs: the forces of one step against
// figures worked by hand, the pinned end, and a spring of zero length.
#include <gtest/gtest.h>

#include <cmath>

#include "effects/cloth.h"

namespace {

// A free particle hanging 2 below a pinned one on a spring of rest length 1.
CCloth HangingPair() {
  CCloth cloth;
  cloth.AddParticle({0, 0, 0}, 1.0f);
  cloth.AddParticle({0, -2, 0}, 1.0f);
  cloth.particles[0].pinned = 1;
  cloth.AddSpring(0, 1, 15.0f, 0.1f);
  cloth.springs[0].restLength = 1.0f;
  return cloth;
}

TEST(Cloth, FreeEndOfAPinnedSpringTakesTheWholeForce) {
  CCloth cloth = HangingPair();
  cloth.Step(0.1f);
  // Gravity -2; spring (2 - 1) × 15 / 2 = 7.5 upwards, counted twice against the pinned end.
  const ClothParticle& free = cloth.particles[1];
  EXPECT_FLOAT_EQ(13.0f, free.force.y);
  EXPECT_FLOAT_EQ(1.3f, free.velocity.y);
  EXPECT_FLOAT_EQ(-1.87f, free.position.y);
  // The pinned particle keeps its place whatever pulls at it.
  const ClothParticle& pinned = cloth.particles[0];
  EXPECT_EQ(0.0f, pinned.position.y);
  EXPECT_EQ(0.0f, pinned.velocity.y);
}

TEST(Cloth, WindDragAndSpringDampingBetweenFreeParticles) {
  CCloth cloth;
  cloth.AddParticle({0, 0, 0}, 1.0f);
  cloth.AddParticle({3, 0, 0}, 1.0f);
  cloth.AddSpring(0, 1, 15.0f, 0.1f);
  EXPECT_FLOAT_EQ(3.0f, cloth.springs[0].restLength);  // at rest: no Hooke force
  cloth.particles[0].velocity = {0, 0, 0};
  cloth.particles[1].velocity = {2, 0, 0};
  cloth.wind = {1, 0, 0.5f};
  cloth.Step(0.1f);
  // Damping: dot((2, 0, 0), (3, 0, 0)) × 0.1 / 3 = 0.2 pulling the two together; drag of the
  // moving one -0.5 × 2.
  EXPECT_FLOAT_EQ(1.0f + 0.2f, cloth.particles[0].force.x);
  EXPECT_FLOAT_EQ(1.0f - 1.0f - 0.2f, cloth.particles[1].force.x);
  EXPECT_FLOAT_EQ(0.5f, cloth.particles[0].force.z);
  EXPECT_FLOAT_EQ(-2.0f, cloth.particles[1].force.y);
  // Integration uses the new velocity for the move.
  EXPECT_FLOAT_EQ(2.0f + (-0.2f) * 0.1f, cloth.particles[1].velocity.x);
  EXPECT_FLOAT_EQ(3.0f + cloth.particles[1].velocity.x * 0.1f, cloth.particles[1].position.x);
}

TEST(Cloth, SpringBetweenCoincidentParticlesExertsNoForce) {
  CCloth cloth, lone;
  cloth.AddParticle({1, 1, 1}, 1.0f);
  cloth.AddParticle({1, 1, 1}, 1.0f);
  cloth.AddSpring(0, 1, 15.0f, 0.1f);
  cloth.springs[0].restLength = 0.5f;  // stretched or not, a zero length has no direction
  lone.AddParticle({1, 1, 1}, 1.0f);
  for (int i = 0; i < 100; ++i) {
    cloth.Step(0.1f);
    lone.Step(0.1f);
  }
  // Both fall exactly as a particle without the spring does.
  for (const ClothParticle& p : cloth.particles) {
    ASSERT_TRUE(std::isfinite(p.position.y));
    EXPECT_EQ(lone.particles[0].position, p.position);
    EXPECT_EQ(lone.particles[0].velocity, p.velocity);
  }
}

}  // namespace
