// The fires in the real room: every torch and fireplace found, the flames culled one by
// one against the view, the plumes burning beside them.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/random.h"
#include "scene/room_scene.h"
#include "tests/support/test_device.h"
#include "tests/scene/room_view.h"

namespace {

TEST(RoomFires, EveryTorchAndFireplaceBurnsAndOnlyThoseInSightAreDrawn) {
  VELMORA_REQUIRE_DEVICE(t);
  CRoomScene scene;
  ASSERT_EQ(scene.InitDeviceObjects(t.device), 0);
  int torches = 0, fireplaces = 0;
  const CFrameMesh* torch = nullptr;
  for (const CFrameMesh& mesh : scene.AllMeshes()) {
    if (!mesh.GetName()) continue;
    if (std::strstr(mesh.GetName(), "torch")) {
      ++torches;
      if (!torch) torch = &mesh;
    }
    if (std::strstr(mesh.GetName(), "fireplace")) ++fireplaces;
  }
  ASSERT_GT(torches, 0);
  ASSERT_GT(fireplaces, 0);
  EXPECT_EQ(torches + fireplaces, scene.Torches().FlameCount());
  EXPECT_GT(scene.Torches().GetFlame().GetSize(), 0.0f);

  crt::srand(12);
  for (int i = 0; i < 60; ++i) scene.FrameMove(1.0f / 30.0f);
  EXPECT_GT(scene.ParticleCount(), scene.Torches().CountParticles());  // the plumes have puffs too
  EXPECT_GT(scene.Smoke(0).CountAlive(), 0u);
  EXPECT_GT(scene.Smoke(1).CountAlive(), 0u);

  // Close in front of the first torch, looking at it: some fires in sight, not all.
  const D3DXMATRIX& world = torch->GetWorldMatrix();
  const D3DXVECTOR3 at(world._41, world._42 + 20, world._43);
  D3DXVECTOR3 inward = D3DXVECTOR3(0, at.y, 0) - at;
  D3DXVec3Normalize(&inward, &inward);
  velmora::test::DrawRoomFrom(t, scene, at + inward * 120.0f, at);
  EXPECT_GE(scene.VisibleFlameCount(), 1);
  EXPECT_LT(scene.VisibleFlameCount(), scene.Torches().FlameCount());
  // Looking straight up from the floor's middle into the dome: no fire in sight, and the
  // flame stops while the plumes go on.
  velmora::test::DrawRoomFrom(t, scene, D3DXVECTOR3(0, 20, 0), D3DXVECTOR3(0.01f, 600, 0));
  EXPECT_EQ(0, scene.VisibleFlameCount());
  const float age = scene.Torches().GetFlame().Main().GetParticles()[0].age;
  scene.FrameMove(1.0f / 30.0f);
  EXPECT_EQ(age, scene.Torches().GetFlame().Main().GetParticles()[0].age);
  scene.DeleteDeviceObjects();
}

}  // namespace
