// Torches and fireplaces without a device: which frames carry fire, their culling boxes, the
// flame points on a bracket, the flame's configuration and the flicker.
#include "effects/torches.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "effects/random.h"
#include "model/xfile_scene.h"

namespace {

// A box mesh from (0, 0, 0) to (sx, sy, sz) inside a frame translated to (tx, ty, tz).
std::string BoxFrame(const char* name, float sx, float sy, float sz, float tx, float ty, float tz) {
  char text[1024];
  std::snprintf(text, sizeof text, R"(
Frame %s {
  FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, %g,%g,%g,1;; }
  Mesh {
    8; 0;0;0;, %g;0;0;, %g;%g;0;, 0;%g;0;, 0;0;%g;, %g;0;%g;, %g;%g;%g;, 0;%g;%g;;
    12; 3;0,1,2;, 3;0,2,3;, 3;4,6,5;, 3;4,7,6;, 3;0,4,5;, 3;0,5,1;,
        3;1,5,6;, 3;1,6,2;, 3;2,6,7;, 3;2,7,3;, 3;3,7,4;, 3;3,4,0;;
  }
}
)",
                name, tx, ty, tz, sx, sx, sy, sy, sz, sx, sz, sx, sy, sz, sy, sz);
  return text;
}

// A small room: two torches either side of the middle, a fireplace, a frame named with both
// words, and one whose capital T keeps it out.
struct Room {
  CXFileScene model;
  std::vector<CFrameMesh> meshes;

  explicit Room(const std::string& frames) {
    const std::string file = "xof 0303txt 0032\n" + frames;
    model.LoadFromMemory(file.data(), file.size());
    model.CollectMeshes(meshes, nullptr);
    for (CFrameMesh& mesh : meshes) mesh.Partition(1000.0f);
  }
};

std::string StandardRoom() {
  return BoxFrame("torch01", 2, 4, 6, 100, 0, 0) + BoxFrame("Torch_unlit", 1, 1, 1, 0, 0, 0) +
         BoxFrame("fireplace", 10, 8, 4, 0, 0, 50) + BoxFrame("torch02", 2, 4, 6, -100, 0, 0) +
         BoxFrame("old_torch_fireplace", 3, 3, 3, 0, 20, 0);
}

TEST(Torches, CountsTorchesThenFireplacesAndANameWithBothAsEach) {
  Room room(StandardRoom());
  ASSERT_EQ(5u, room.meshes.size());
  CTorches torches;
  EXPECT_EQ(0, torches.FlameCount());
  EXPECT_EQ(nullptr, torches.GetFlameVolume(0));

  EXPECT_EQ(3, torches.FindMeshes(room.meshes));
  EXPECT_EQ(5, torches.FlameCount());
  EXPECT_EQ(5, torches.CountVisibleFlames());  // new flags start set
  EXPECT_FLOAT_EQ(6.0f / 2.4f, torches.GetFlame().GetSize());  // the first torch's longest side
  // Indices 3 and 4 are the fireplaces in the array's order; they are lifted, not grown.
  std::vector<float> widths;
  for (const CFrameMesh& mesh : room.meshes)
    if (std::strstr(mesh.GetName(), "fireplace")) widths.push_back(mesh.GetMeshBox()[3]);
  ASSERT_EQ(2u, widths.size());
  for (int j = 3; j < 5; ++j) {
    ASSERT_NE(nullptr, torches.GetFlameVolume(j));
    EXPECT_FLOAT_EQ(0.0f, torches.GetFlameVolume(j)->boxMin[0]);
    EXPECT_FLOAT_EQ(widths[j - 3], torches.GetFlameVolume(j)->boxMax[0]);
  }
  EXPECT_EQ(nullptr, torches.GetFlameVolume(5));
  EXPECT_EQ(nullptr, torches.GetFlameVolume(-1));

  // Finding again keeps the flags already set and the lists start over.
  torches.SetFlameVisible(1, 0);
  torches.SetFlameVisible(7, 0);  // past the end: ignored
  EXPECT_EQ(3, torches.FindMeshes(room.meshes));
  EXPECT_EQ(4, torches.CountVisibleFlames());
}

TEST(Torches, AModelWithoutFiresKeepsTheFlameAtSizeZero) {
  Room room(BoxFrame("chest", 1, 1, 1, 0, 0, 0));
  CTorches torches;
  EXPECT_EQ(0, torches.FindMeshes(room.meshes));
  EXPECT_EQ(0, torches.FlameCount());
  EXPECT_EQ(0.0f, torches.GetFlame().GetSize());
  std::vector<CFrameMesh> none;
  EXPECT_EQ(0, torches.FindMeshes(none));
  EXPECT_EQ(0, torches.FrameMove(0.1f));
  EXPECT_EQ(1, torches.Render());  // no device: nothing drawn
  EXPECT_EQ(0, torches.RenderHalos());
}

TEST(Torches, FlameVolumesAreLiftedAndTorchesGrown) {
  const float box[6] = {0, 0, 0, 2, 4, 1};
  D3DXMATRIX world;
  D3DXMatrixTranslation(&world, 10, 20, 30);

  const FlameVolume torch = MakeFlameVolume(box, world, true);
  const float torchMin[3] = {-0.4f, 3.2f, -0.2f}, torchMax[3] = {2.4f, 8.8f, 1.2f};
  for (int a = 0; a < 3; ++a) {
    EXPECT_FLOAT_EQ(torchMin[a], torch.boxMin[a]) << a;
    EXPECT_FLOAT_EQ(torchMax[a], torch.boxMax[a]) << a;
  }
  // Corner order: top face (max y) first, each face from (min x, min z) round.
  const float expected[8][3] = {{-0.4f, 8.8f, -0.2f}, {2.4f, 8.8f, -0.2f}, {2.4f, 8.8f, 1.2f}, {-0.4f, 8.8f, 1.2f},
                                {-0.4f, 3.2f, -0.2f}, {2.4f, 3.2f, -0.2f}, {2.4f, 3.2f, 1.2f}, {-0.4f, 3.2f, 1.2f}};
  const float offset[3] = {10, 20, 30};
  for (int i = 0; i < 8; ++i)
    for (int a = 0; a < 3; ++a) EXPECT_NEAR(expected[i][a] + offset[a], torch.corners[i][a], 1e-5f) << i << " " << a;

  const FlameVolume fireplace = MakeFlameVolume(box, world, false);
  EXPECT_FLOAT_EQ(0.0f, fireplace.boxMin[0]);
  EXPECT_FLOAT_EQ(4.0f, fireplace.boxMin[1]);
  EXPECT_FLOAT_EQ(8.0f, fireplace.boxMax[1]);
  EXPECT_FLOAT_EQ(1.0f, fireplace.boxMax[2]);
}

TEST(Torches, FlamesSitOnTheLongerSidePulledTowardsTheMiddle) {
  struct Case {
    const char* name;
    float box[6];
    D3DXVECTOR3 translation;
    D3DXVECTOR3 first, second;
  } const cases[] = {
      // Deeper in z: x is pulled by half the half-width, away from a positive offset.
      {"z-long, right of the middle", {0, 0, 0, 2, 4, 6}, {5, 0, 0}, {0.5f, 3.8f, 5.1f}, {0.5f, 3.8f, 0.9f}},
      {"z-long, left of the middle", {0, 0, 0, 2, 4, 6}, {-5, 0, 0}, {1.5f, 3.8f, 5.1f}, {1.5f, 3.8f, 0.9f}},
      {"z-long, at the middle leans positive", {0, 0, 0, 2, 4, 6}, {0, 0, 0}, {1.5f, 3.8f, 5.1f}, {1.5f, 3.8f, 0.9f}},
      {"x-long, beyond the middle in z", {0, 0, 0, 6, 4, 2}, {0, 0, 5}, {5.1f, 3.8f, 0.5f}, {0.9f, 3.8f, 0.5f}},
      {"x-long, at the middle leans positive", {0, 0, 0, 6, 4, 2}, {0, 0, 0}, {5.1f, 3.8f, 1.5f}, {0.9f, 3.8f, 1.5f}},
      // A square bracket counts as x-long.
      {"square", {0, 0, 0, 2, 2, 2}, {0, 0, 0}, {1.7f, 1.9f, 1.5f}, {0.3f, 1.9f, 1.5f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    D3DXVECTOR3 points[2];
    TorchFlamePoints(c.box, c.translation, D3DXVECTOR3(0, 0, 0), 0.9f, points);
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(c.first[a], points[0][a], 1e-5f) << a;
      EXPECT_NEAR(c.second[a], points[1][a], 1e-5f) << a;
    }
  }
  // The halos use the same points, higher.
  const float box[6] = {0, 0, 0, 2, 4, 6};
  D3DXVECTOR3 halos[2];
  TorchFlamePoints(box, D3DXVECTOR3(5, 0, 0), D3DXVECTOR3(0, 0, 0), 1.4f, halos);
  EXPECT_FLOAT_EQ(4.8f, halos[0].y);
}

TEST(Torches, FlameConfigurationFollowsItsSize) {
  CFlame flame;
  flame.SetSize(8.0f);  // k = 1.5
  crt::srand(77);
  for (int i = 0; i < 40; ++i) flame.FrameMove(1.0f / 60.0f);
  const auto check = [](const CParticleSystem& s, unsigned pool, float ringRadius, float sizeLo, float sizeHi) {
    EXPECT_EQ(pool, s.GetParticles().size());
    for (const Particle& p : s.GetParticles()) {
      if (!p.alive || p.age > 0.0f) continue;  // just born: still on the ring
      EXPECT_NEAR(ringRadius, D3DXVec3Length(&p.position), 1e-4f);
      EXPECT_GE(p.size, sizeLo);
      EXPECT_LE(p.size, sizeHi);
    }
  };
  check(flame.Main(), 1000, 1.0f, 0.75f, 2.25f);  // ring S/4, size k ± k/2
  check(flame.Core(), 20, 0.8f, 4.125f, 4.875f);  // ring S/5, size 3k ± k/4
  EXPECT_GT(flame.Main().CountAlive(), flame.Core().CountAlive());
  // Main flame colour at birth is (255, 60, 0), the core's (100, 0, 50).
  for (const Particle& p : flame.Main().GetParticles()) {
    if (p.alive && p.age == 0.0f) {
      EXPECT_FLOAT_EQ(60.0f / 255.0f, p.colour.g);
    }
  }
  for (const Particle& p : flame.Core().GetParticles()) {
    if (p.alive && p.age == 0.0f) {
      EXPECT_FLOAT_EQ(100.0f / 255.0f, p.colour.r);
    }
  }
}

TEST(Torches, HiddenFiresFreezeTheFlameButNotTheFlicker) {
  Room room(StandardRoom());
  CTorches torches;
  torches.FindMeshes(room.meshes);
  crt::srand(9);
  for (int i = 0; i < 30; ++i) torches.FrameMove(1.0f / 60.0f);
  const unsigned alive = torches.CountParticles();
  ASSERT_GT(alive, 0u);
  const float age = torches.GetFlame().Main().GetParticles()[0].age;
  for (int j = 0; j < torches.FlameCount(); ++j) torches.SetFlameVisible(j, 0);
  const float flicker = torches.GetFlicker();
  for (int i = 0; i < 30; ++i) torches.FrameMove(1.0f / 60.0f);
  EXPECT_EQ(alive, torches.CountParticles());
  EXPECT_EQ(age, torches.GetFlame().Main().GetParticles()[0].age);
  EXPECT_NE(flicker, torches.GetFlicker());
  torches.SetFlameVisible(4, 1);  // one fire in sight is enough
  torches.FrameMove(1.0f / 60.0f);
  EXPECT_NE(age, torches.GetFlame().Main().GetParticles()[0].age);
}

TEST(Torches, FlickerBreathesBetweenThirtyAndFiftyAndWrapsWithoutAJump) {
  float lowest = 100.0f, highest = 0.0f;
  for (float t = 0.0f; t < 10.0f; t += 0.01f) {
    lowest = std::fmin(lowest, TorchFlicker(t));
    highest = std::fmax(highest, TorchFlicker(t));
  }
  EXPECT_GE(lowest, 30.0f);
  EXPECT_LE(highest, 50.0f);
  EXPECT_LT(lowest, 32.0f);
  EXPECT_GT(highest, 48.0f);

  CTorches torches;
  const float step = 0.01f;
  torches.FrameMove(6283.1855f - step / 2.0f);
  const float before = torches.GetFlicker();
  torches.FrameMove(step);
  EXPECT_LT(torches.GetTime(), step);  // wrapped
  EXPECT_NEAR(before, torches.GetFlicker(), 0.6f);  // at most one small step's change
}

}  // namespace
