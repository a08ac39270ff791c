// The particle simulation without a device: births and their cadence, deaths, the pool,
// the clamps at birth, the ring, the spread axis and the swirl.
#include "effects/particle_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effects/random.h"

namespace {

constexpr float kSixtieth = 1.0f / 60.0f;

// An emitter whose particles live long and keep still unless a test says otherwise.
void Quiet(CParticleSystem& s) {
  // Call this before a test's own settings, because it overwrites them. Speed and gravity factors
  // of zero keep particles where they were born, and a lifetime of 10 is the longest a birth can
  // get, so short runs see no deaths.
  s.SetDirection(D3DXVECTOR3(0, 1, 0), 0.5f);
  s.SetLifetime(10.0f, 0.0f);
  s.SetSpeed(0.0f, 0.0f);
  s.SetGravity(D3DXVECTOR3(0, -1, 0), 0.0f, 0.0f, 0.0f);
  s.SetAlpha(1.0f, 0.0f, 0.0f);
  s.SetColours(0xFFFFFFFFu, 0xFFFFFFFFu, 0.0f);
}

float Distance(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
  const D3DXVECTOR3 d = a - b;
  return D3DXVec3Length(&d);
}

TEST(ParticleSystem, ConstructionGivesADeadPoolOfAThousand) {
  CParticleSystem s("flame.tga");
  EXPECT_STREQ("flame.tga", s.GetTextureFile());
  ASSERT_EQ(1000u, s.GetParticles().size());
  EXPECT_EQ(0u, s.CountAlive());
  EXPECT_EQ(nullptr, s.GetTexture());

  // A null file name is stored as an empty string, and a long one is cut: 700 characters go in and
  // 511 come back.
  CParticleSystem unnamed(nullptr);
  EXPECT_STREQ("", unnamed.GetTextureFile());
  const std::string longName(700, 'x');
  CParticleSystem cut(longName.c_str());
  EXPECT_EQ(511u, std::strlen(cut.GetTextureFile()));
}

TEST(ParticleSystem, FortyPerSecondAtSixtyFramesBornTwoInEveryThree) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  s.SetSpawnRate(40.0f);
  crt::srand(7);
  std::vector<unsigned> births;
  unsigned before = 0;
  for (int frame = 0; frame < 90; ++frame) {
    s.FrameMove(kSixtieth);
    // The difference in live counts equals the births only because nothing dies here: the run
    // lasts 1.5 s and the particles live 10 s. A death would also let this unsigned subtraction
    // wrap.
    births.push_back(s.CountAlive() - before);
    before = s.CountAlive();
    EXPECT_LT(s.GetSpawnCarry(), 1.0f);
  }
  for (size_t i = 0; i < births.size(); i += 3) {
    SCOPED_TRACE(i);
    EXPECT_LE(births[i], 1u);
    EXPECT_EQ(2u, births[i] + births[i + 1] + births[i + 2]);
  }
  // 90 frames are 1.5 s, and 1.5 times 40 is 60, so no fraction was lost on the way.
  EXPECT_EQ(60u, s.CountAlive());
}

TEST(ParticleSystem, ZeroTimeStepChangesNothing) {
  CParticleSystem s("flame.tga");
  s.SetDirection(D3DXVECTOR3(0, 1, 0), 0.5f);
  s.SetLifetime(2.0f, 0.5f);
  s.SetGravity(D3DXVECTOR3(0, 9.8f, 0), -0.04f, 0.1f, 0.0f);
  s.SetSwirlRate(6.0f, 3.0f, 0.7f);
  s.SetSwirlRadius(0.1f, 0.05f, 0.02f);
  s.SetSpawnRate(40.0f);
  crt::srand(3);
  for (int i = 0; i < 10; ++i) s.FrameMove(kSixtieth);
  ASSERT_GT(s.CountAlive(), 0u);
  // This must be a copy of the pool, not a reference, or the comparison below would set the
  // particles against themselves.
  const std::vector<Particle> before = s.GetParticles();
  const float carry = s.GetSpawnCarry();
  s.FrameMove(0.0f);
  ASSERT_EQ(before.size(), s.GetParticles().size());
  // The comparisons are exact on purpose: a step of zero must add nothing to a value, not even a
  // rounding error. For dead slots only the flag is compared, since their other values carry no
  // meaning here.
  for (size_t i = 0; i < before.size(); ++i) {
    SCOPED_TRACE(i);
    const Particle& a = before[i];
    const Particle& b = s.GetParticles()[i];
    ASSERT_EQ(a.alive, b.alive);
    if (!a.alive) continue;
    EXPECT_EQ(a.position, b.position);
    EXPECT_EQ(a.velocity, b.velocity);
    EXPECT_EQ(a.age, b.age);
    EXPECT_EQ(a.size, b.size);
    EXPECT_EQ(a.alpha, b.alpha);
    EXPECT_EQ(a.colour.g, b.colour.g);
    EXPECT_EQ(a.gravityFactor, b.gravityFactor);
    EXPECT_EQ(a.swirlOffset, b.swirlOffset);
    EXPECT_EQ(a.swirlRate, b.swirlRate);
    EXPECT_EQ(a.swirlRadius, b.swirlRadius);
  }
  EXPECT_EQ(carry, s.GetSpawnCarry());
}

TEST(ParticleSystem, ADyingParticleIsNotMovedAndItsSlotIsReusedAtOnce) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  s.SetLifetime(0.0f, 0.0f);  // clamped to 0.1
  s.SetSpeed(5.0f, 0.0f);
  s.SetPosition(D3DXVECTOR3(1, 2, 3));
  // With a pool of one, each birth has to use the same slot, so the test can follow that slot
  // through death and reuse.
  s.SetParticleCount(1);
  s.SetSpawnRate(10.0f);  // one birth per 0.1 s update
  crt::srand(11);
  s.FrameMove(0.1f);
  ASSERT_EQ(1u, s.CountAlive());
  EXPECT_FLOAT_EQ(0.1f, s.GetParticles()[0].lifetime);

  // Without a birth to take the slot, the dead particle keeps the place where it died.
  s.SetSpawnRate(0.0f);
  s.FrameMove(0.05f);
  const D3DXVECTOR3 moved = s.GetParticles()[0].position;
  // Speed 5 for 0.05 s is a path of 0.25, whatever direction the launch took within the cone.
  EXPECT_NEAR(0.25f, Distance(moved, D3DXVECTOR3(1, 2, 3)), 1e-5f);
  s.FrameMove(0.05f);
  EXPECT_EQ(0u, s.CountAlive());
  // The second 0.05 s brings the age to the lifetime of 0.1. The particle dies before the move,
  // otherwise it would stand 0.5 from the emitter instead of 0.25.
  EXPECT_EQ(moved, s.GetParticles()[0].position);

  // A death and a birth in one update: the slot comes back new, at the emitter.
  s.SetSpawnRate(10.0f);
  // The first update fills the empty slot and the second ages that particle to 0.1 and kills it.
  // One particle alive afterwards shows that deaths are handled before births; the other way
  // round, the birth would find the pool full and be lost.
  s.FrameMove(0.1f);
  s.FrameMove(0.1f);
  ASSERT_EQ(1u, s.CountAlive());
  EXPECT_EQ(0.0f, s.GetParticles()[0].age);
  EXPECT_EQ(D3DXVECTOR3(1, 2, 3), s.GetParticles()[0].position);
}

TEST(ParticleSystem, AFullPoolLosesItsBirthsAndKeepsTheFraction) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  s.SetParticleCount(3);
  s.SetSpawnRate(25.0f);
  crt::srand(5);
  s.FrameMove(0.1f);  // 2.5 due: two born
  EXPECT_EQ(2u, s.CountAlive());
  EXPECT_FLOAT_EQ(0.5f, s.GetSpawnCarry());
  // The carried 0.5 plus 2.5 makes 3 due. The two births that find no slot are dropped rather than
  // added to the carry, so a full pool never builds up a burst for later.
  s.FrameMove(0.1f);  // 3 due, one slot free
  EXPECT_EQ(3u, s.CountAlive());
  EXPECT_FLOAT_EQ(0.0f, s.GetSpawnCarry());
  s.FrameMove(0.1f);  // 2.5 due, no slot: all lost
  EXPECT_EQ(3u, s.CountAlive());
  EXPECT_FLOAT_EQ(0.5f, s.GetSpawnCarry());
}

TEST(ParticleSystem, BirthValuesAreClamped) {
  struct Case {
    const char* name;
    // Runs after Quiet, so each case changes one group of settings and the rest stay still. The
    // lambdas capture nothing, which lets them convert to these plain function pointers.
    void (*configure)(CParticleSystem&);
    void (*check)(const Particle&);
  } const cases[] = {
      {"short lifetime", [](CParticleSystem& s) { s.SetLifetime(0.01f, 0.0f); },
       [](const Particle& p) { EXPECT_FLOAT_EQ(0.1f, p.lifetime); }},
      {"long lifetime", [](CParticleSystem& s) { s.SetLifetime(50.0f, 0.0f); },
       [](const Particle& p) { EXPECT_FLOAT_EQ(10.0f, p.lifetime); }},
      {"tiny and huge sizes", [](CParticleSystem& s) { s.SetSize(-3.0f, 5000.0f, 0.0f); },
       [](const Particle& p) {
         EXPECT_FLOAT_EQ(0.01f, p.size);
         // The end size of 5000 is held to 1000 before the rate of change is worked out, and the
         // rate is spread over the 10 s lifetime set by Quiet.
         EXPECT_FLOAT_EQ((1000.0f - 0.01f) / 10.0f, p.sizeDelta);
       }},
      {"alpha beyond 0..1", [](CParticleSystem& s) { s.SetAlpha(2.0f, -1.0f, 0.0f); },
       [](const Particle& p) {
         EXPECT_FLOAT_EQ(1.0f, p.alpha);
         // The start alpha of 2 becomes 1 and the end alpha of -1 becomes 0, so the change is (0 -
         // 1) / 10 = -0.1 per second.
         EXPECT_FLOAT_EQ(-0.1f, p.alphaDelta);
       }},
      {"fast launch", [](CParticleSystem& s) { s.SetSpeed(1000.0f, 0.0f); },
       [](const Particle& p) { EXPECT_NEAR(250.0f, D3DXVec3Length(&p.velocity), 1e-3f); }},
      {"negative speed", [](CParticleSystem& s) { s.SetSpeed(-5.0f, 0.0f); },
       [](const Particle& p) { EXPECT_EQ(0.0f, D3DXVec3Length(&p.velocity)); }},
      {"gravity factors beyond 5",
       [](CParticleSystem& s) { s.SetGravity(D3DXVECTOR3(0, 1, 0), 9.0f, -9.0f, 0.0f); },
       [](const Particle& p) {
         EXPECT_FLOAT_EQ(5.0f, p.gravityFactor);
         // Both ends are limited to 5 either way: from 5 down to -5 over 10 s is -1 per second.
         EXPECT_FLOAT_EQ(-1.0f, p.gravityFactorDelta);
       }},
      {"colour shade pushes past white and black",
       [](CParticleSystem& s) { s.SetColours(0x0000FF80u, 0x000000FFu, 3.0f); },
       [](const Particle& p) {
         // The start colour already has green at 1 and blue at 0, so a shade in either direction
         // would leave the range without the clamp.
         for (float c : {p.colour.r, p.colour.g, p.colour.b}) {
           EXPECT_GE(c, 0.0f);
           EXPECT_LE(c, 1.0f);
         }
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CParticleSystem s("flame.tga");
    Quiet(s);
    c.configure(s);
    s.SetSpawnRate(100.0f);
    crt::srand(21);
    // 100 per second for 0.5 s gives 50 births in a single update. They have not been stepped yet,
    // so the checks see the values exactly as birth set them.
    s.FrameMove(0.5f);
    ASSERT_EQ(50u, s.CountAlive());
    for (const Particle& p : s.GetParticles())
      if (p.alive) c.check(p);
  }
}

TEST(ParticleSystem, ColoursAreTakenFromTheLowByteUp) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  // The low byte is red, then green, then blue: 0x3CFF reads as red 0xFF = 255 and green 0x3C =
  // 60. This is the reverse of the D3DCOLOR that PackColour returns, where red sits above green
  // and blue.
  s.SetColours(0x00003CFFu, 0x0064C8FFu, 0.0f);  // (255, 60, 0) to (255, 200, 100)
  s.SetLifetime(2.0f, 0.0f);
  s.SetSpawnRate(1.0f);
  crt::srand(1);
  s.FrameMove(1.0f);
  const Particle& p = s.GetParticles()[0];
  ASSERT_TRUE(p.alive);
  EXPECT_FLOAT_EQ(1.0f, p.colour.r);
  EXPECT_FLOAT_EQ(60.0f / 255.0f, p.colour.g);
  EXPECT_FLOAT_EQ(0.0f, p.colour.b);
  EXPECT_FLOAT_EQ(0.0f, p.colourDelta.r);
  // Green goes from 60 to 200 in a lifetime of 2 s, hence 140/255 divided by 2 per second.
  EXPECT_FLOAT_EQ(140.0f / 255.0f / 2.0f, p.colourDelta.g);
  EXPECT_FLOAT_EQ(100.0f / 255.0f / 2.0f, p.colourDelta.b);
}

// Each channel is multiplied by 255 and cut, not rounded: 0.999 gives 254.7 and so 0xFE, 0.5 gives
// 127.5 and so 0x7F, 0.1 gives 25.5 and so 0x19. Rounding would make these 0xFF, 0x80 and 0x1A.
TEST(ParticleSystem, PackedColourTruncatesEachChannel) {
  Particle p{};
  struct Case {
    float alpha, r, g, b;
    D3DCOLOR expected;
  } const cases[] = {
      {1.0f, 1.0f, 60.0f / 255.0f, 0.0f, 0xFFFF3C00u},
      {0.999f, 0.5f, 0.25f, 0.1f, 0xFE7F3F19u},
      {-0.001f, 1.0001f, 0.0f, 0.0f, 0x00FF0000u},  // just past the ends, from rounding in the step
  };
  for (const Case& c : cases) {
    p.alpha = c.alpha;
    p.colour = {c.r, c.g, c.b, 0.0f};
    EXPECT_EQ(c.expected, CParticleSystem::PackColour(p)) << std::hex << c.expected;
  }
}

TEST(ParticleSystem, RingPutsBirthsOnItsCircumference) {
  for (float diameter : {0.0f, 3.0f}) {
    SCOPED_TRACE(diameter);
    CParticleSystem s("flame.tga");
    Quiet(s);
    const D3DXVECTOR3 emitter(4, -2, 7);
    // Already of unit length (0.36 + 0.64 = 1), so the dot product below is the true distance out
    // of the ring's plane.
    const D3DXVECTOR3 direction(0, 0.6f, 0.8f);
    s.SetPosition(emitter);
    s.SetDirection(direction, 0.3f);
    s.SetEmitRing(diameter);
    s.SetSpawnRate(200.0f);
    crt::srand(99);
    s.FrameMove(0.5f);
    ASSERT_EQ(100u, s.CountAlive());
    for (const Particle& p : s.GetParticles()) {
      if (!p.alive) continue;
      const D3DXVECTOR3 offset = p.position - emitter;
      if (diameter == 0.0f) {
        EXPECT_EQ(emitter, p.position);
      } else {
        // The setting is a diameter: 3 puts births 1.5 from the emitter.
        EXPECT_NEAR(diameter / 2.0f, D3DXVec3Length(&offset), 1e-5f);
        EXPECT_NEAR(0.0f, D3DXVec3Dot(&offset, &direction), 1e-5f);  // in the plane across the direction
      }
      // The previous position must start at the birth place too, or a reused slot would seem to
      // have jumped there from where its last particle died.
      EXPECT_EQ(p.position, p.prevPosition);
    }
  }
}

// The number of draws per birth is fixed: Quiet sets many variations to zero, yet their numbers
// are still drawn. Drawing more or fewer would shift the sequence for every later birth under the
// same seed.
TEST(ParticleSystem, BirthDrawsThirtyFourNumbersAndTwoMoreOnARing) {
  for (float diameter : {0.0f, 1.0f}) {
    SCOPED_TRACE(diameter);
    CParticleSystem s("flame.tga");
    Quiet(s);
    s.SetEmitRing(diameter);
    s.SetSpawnRate(1.0f);
    crt::srand(1234);
    s.FrameMove(1.0f);
    const int next = crt::rand();
    crt::srand(1234);
    // Skips the draws one birth should have used; the next number must then equal the one drawn
    // after the real birth.
    for (int i = 0; i < (diameter > 0.0f ? 36 : 34); ++i) crt::rand();
    EXPECT_EQ(crt::rand(), next);
  }
}

TEST(ParticleSystem, SpreadAxisIsAUnitPerpendicular) {
  struct Case {
    D3DXVECTOR3 direction;
    D3DXVECTOR3 axis;  // expected, or zero to check only perpendicular and unit
  } const cases[] = {
      {{0, 1, 0}, {-1, 0, 0}},
      {{0, 5, 0}, {-1, 0, 0}},
      {{1, 0, 0}, {0, 1, 0}},
      {{0, 0, -1}, {1, 0, 0}},
      {{0, 1, 1}, {0, 0, 0}},
      {{0, 1, -1}, {0, 0, 0}},
      {{1, 2, 3}, {0, 0, 0}},
      {{-3, -1, -2}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.direction.x << "," << c.direction.y << "," << c.direction.z);
    CParticleSystem s("flame.tga");
    // The setter normalises the direction, so (0, 5, 0) must give the same axis as (0, 1, 0).
    s.SetDirection(c.direction, 0.5f);
    const D3DXVECTOR3 axis = s.GetSpreadAxis();
    EXPECT_NEAR(1.0f, D3DXVec3Length(&axis), 1e-6f);
    EXPECT_NEAR(0.0f, D3DXVec3Dot(&axis, &s.GetDirection()), 1e-6f);
    EXPECT_NEAR(1.0f, D3DXVec3Length(&s.GetDirection()), 1e-6f);
    if (D3DXVec3Length(&c.axis) > 0.0f) {
      EXPECT_FLOAT_EQ(c.axis.x, axis.x);
      EXPECT_FLOAT_EQ(c.axis.y, axis.y);
      EXPECT_FLOAT_EQ(c.axis.z, axis.z);
    }
  }
}

TEST(ParticleSystem, LaunchStaysInsideTheCone) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  const D3DXVECTOR3 direction(0, 1, 0);
  s.SetDirection(direction, 0.5f);
  s.SetSpeed(2.0f, 0.0f);
  s.SetSpawnRate(400.0f);
  crt::srand(8);
  s.FrameMove(0.5f);
  float widest = 0.0f;
  for (const Particle& p : s.GetParticles()) {
    if (!p.alive) continue;
    // Velocity has length 2, so dividing the dot product by 2 gives the cosine of the angle to the
    // direction. Rounding can push it just above 1, where acos returns NaN, hence the fmin.
    const float angle = std::acos(std::fmin(1.0f, D3DXVec3Dot(&p.velocity, &direction) / 2.0f));
    widest = std::fmax(widest, angle);
  }
  EXPECT_LE(widest, 0.5f + 1e-4f);
  // Guards against a launch that ignores the spread: among 200 particles some must leave the
  // middle half of the cone.
  EXPECT_GT(widest, 0.25f);
}

// The swirl offset turns only for a rate or a rate change above 0; a particle that has not
// moved turns it about the emitter's direction.
TEST(ParticleSystem, SwirlTurnsOnlyForwardRatesAboutTheDirectionWhenStill) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  const D3DXVECTOR3 direction(0, 0, 1);
  s.SetDirection(direction, 0.5f);
  s.SetSwirlRate(2.0f, 2.0f, 0.5f);
  s.SetSwirlRadius(1.0f, 1.0f, 0.0f);
  s.SetSpawnRate(200.0f);
  crt::srand(17);
  s.FrameMove(1.0f);
  const std::vector<Particle> born = s.GetParticles();
  const float dt = 0.1f;
  // This update also gives birth to 20 more particles. They land in slots that were dead in the
  // copy, so the loop skips them.
  s.FrameMove(dt);
  int turned = 0, held = 0, backwardWithRisingRate = 0;
  for (size_t i = 0; i < born.size(); ++i) {
    const Particle& before = born[i];
    if (!before.alive) continue;
    const Particle& after = s.GetParticles()[i];
    EXPECT_EQ(before.position, after.position);
    if (CParticleSystem::Swirls(before)) {
      ++turned;
      if (before.swirlRate < 0.0f) ++backwardWithRisingRate;
      EXPECT_NEAR(0.0f, D3DXVec3Dot(&after.swirlOffset, &direction), 1e-6f);  // turned about +z
      // The signed angle between the old and new offsets in the xy plane, from the z part of their
      // cross product and their dot product. Keeping the sign lets backward turns be checked as
      // well.
      const float angle = std::atan2(before.swirlOffset.x * after.swirlOffset.y - before.swirlOffset.y * after.swirlOffset.x,
                                     D3DXVec3Dot(&before.swirlOffset, &after.swirlOffset));
      // The turn uses the rate from before the step, and only then does the rate advance: a rate
      // of 2 turns 0.2 radians in 0.1 s.
      EXPECT_NEAR(before.swirlRate * dt, angle, 1e-5f);
      EXPECT_FLOAT_EQ(before.swirlRate + before.swirlRateDelta * dt, after.swirlRate);
    } else {
      ++held;
      EXPECT_LT(before.swirlRate, 0.0f);
      EXPECT_LE(before.swirlRateDelta, 0.0f);
      EXPECT_EQ(before.swirlOffset, after.swirlOffset);
      EXPECT_EQ(before.swirlRate, after.swirlRate);
    }
  }
  // About one particle in eight turns backwards; with equal start and end rates half of
  // those still swirl, because their end rate rises.
  EXPECT_GT(turned, 150);
  EXPECT_GT(held, 0);
  EXPECT_GT(backwardWithRisingRate, 0);
}

TEST(ParticleSystem, PoolShrinksAndGrowsInPlace) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  s.SetParticleCount(10);
  s.SetSpawnRate(60.0f);
  crt::srand(4);
  s.FrameMove(0.1f);
  ASSERT_EQ(6u, s.CountAlive());
  // Copied by value, because resizing the pool may move its storage and leave a reference
  // dangling.
  const Particle third = s.GetParticles()[2];

  s.SetParticleCount(4);  // the live particles in slots 4 and 5 go
  EXPECT_EQ(4u, s.GetParticles().size());
  EXPECT_EQ(4u, s.CountAlive());

  s.SetParticleCount(8);  // four dead slots appended; the first four are untouched
  ASSERT_EQ(8u, s.GetParticles().size());
  EXPECT_EQ(4u, s.CountAlive());
  EXPECT_EQ(third.position, s.GetParticles()[2].position);
  EXPECT_EQ(third.swirlOffset, s.GetParticles()[2].swirlOffset);
  EXPECT_EQ(third.lifetime, s.GetParticles()[2].lifetime);
  for (size_t i = 4; i < 8; ++i) EXPECT_FALSE(s.GetParticles()[i].alive);

  // An empty pool loses every birth and never fails.
  s.SetParticleCount(0);
  s.FrameMove(0.1f);
  EXPECT_EQ(0u, s.CountAlive());
  EXPECT_LT(s.GetSpawnCarry(), 1.0f);
}

TEST(ParticleSystem, GravityActsOnLivingParticlesAtOnce) {
  CParticleSystem s("flame.tga");
  Quiet(s);
  s.SetGravity(D3DXVECTOR3(0, 2, 0), 1.0f, 1.0f, 0.0f);
  s.SetSpawnRate(10.0f);
  crt::srand(2);
  s.FrameMove(0.1f);
  s.SetSpawnRate(0.0f);
  s.FrameMove(0.5f);
  // The vector's length counts: 2 times factor 1 for 0.5 s adds 1 to the velocity.
  EXPECT_FLOAT_EQ(1.0f, s.GetParticles()[0].velocity.y);
  s.SetGravity(D3DXVECTOR3(0, -4, 0), 1.0f, 1.0f, 0.0f);  // a new vector reaches it at the next step
  s.FrameMove(0.5f);
  // The new vector adds -4 times 0.5 = -2 to the earlier 1.
  EXPECT_FLOAT_EQ(-1.0f, s.GetParticles()[0].velocity.y);
  // The first step moved at 0 and the second at 1 for 0.5 s, which gives 0.5. Moving with the
  // updated velocity would give 0.5 - 0.5 = 0 instead.
  EXPECT_FLOAT_EQ(0.5f, s.GetParticles()[0].position.y);  // moved with the velocity from before the step
}

}  // namespace
