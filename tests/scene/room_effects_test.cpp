// The banner, the light shafts and the glow in the real room: every banner bound and kept
// out of the plain pass, the grate found, gold in view lighting the glow image, and the
// glow pass coming back after a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <string>

#include "scene/room_scene.h"
#include "tests/support/test_device.h"
#include "tests/scene/room_view.h"

namespace {

// The glow target is 128 × 128 on the main depth buffer, which must be at least as large.
constexpr int kSize = 256;

long GlowSum(const CRoomScene& scene) {
  const GlowPlanes& p = scene.Glow().Planes();
  long sum = 0;
  for (const auto& plane : p.plane) sum = std::accumulate(plane, plane + kGlowPlaneBytes, sum);
  return sum;
}

const CFrameMesh* Named(const CRoomScene& scene, const char* name) {
  for (const CFrameMesh& mesh : scene.AllMeshes())
    if (mesh.GetName() && std::strcmp(mesh.GetName(), name) == 0) return &mesh;
  return nullptr;
}

TEST(RoomEffects, BannersShaftsAndGlowInTheRealRoom) {
  velmora::test::TestDevice t(kSize, kSize);
  if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
  CRoomScene scene;
  ASSERT_EQ(0, scene.InitDeviceObjects(t.device));

  size_t bannerFrames = 0;
  for (const CFrameMesh& mesh : scene.AllMeshes())
    bannerFrames += mesh.GetName() && std::strstr(mesh.GetName(), "banner") ? 1 : 0;
  ASSERT_GT(bannerFrames, 1u);
  EXPECT_EQ(bannerFrames, scene.Banner().Banners().size());
  for (const CFrameMesh* mesh : scene.RestGroup())
    EXPECT_EQ(nullptr, mesh->GetName() ? std::strstr(mesh->GetName(), "banner") : nullptr) << mesh->GetName();
  EXPECT_EQ(scene.Banner().Banners()[0]->GetMesh()->GetNumVertices(), scene.Banner().Cloth().particles.size());
  ASSERT_NE(nullptr, scene.LightRays().Cage());
  EXPECT_NE(nullptr, std::strstr(scene.LightRays().Cage()->GetName(), "ceil_cage"));

  // The golden plate in view fills the glow image; straight up at the dome nothing glows.
  const CFrameMesh* plate = Named(scene, "golden_plate");
  ASSERT_NE(nullptr, plate);
  const D3DXMATRIX& world = plate->GetWorldMatrix();
  const D3DXVECTOR3 at(world._41, world._42 + 40, world._43);
  D3DXVECTOR3 inward = D3DXVECTOR3(0, at.y, 0) - at;
  D3DXVec3Normalize(&inward, &inward);
  const D3DXVECTOR3 eye = at + inward * 150.0f;
  const D3DXVECTOR3 centre(0, 250, 0), dome(0.1f, 480, 0);
  for (int i = 0; i < 3; ++i) scene.FrameMove(1.0f / 30.0f);
  velmora::test::DrawRoomFrom(t, scene, eye, at);
  const long gold = GlowSum(scene);
  EXPECT_GT(gold, 0);
  velmora::test::DrawRoomFrom(t, scene, centre, dome);
  EXPECT_LT(GlowSum(scene), gold / 10);

  // A reset: the default-pool glow target goes with InvalidateDeviceObjects, and after
  // the restore the glow pass runs again.
  D3DPRESENT_PARAMETERS pp = velmora::test::PresentParameters(kSize, kSize);
  EXPECT_EQ(0, scene.InvalidateDeviceObjects());
  ASSERT_EQ(D3D_OK, t.device->Reset(&pp));
  EXPECT_EQ(0, scene.RestoreDeviceObjects());
  velmora::test::DrawRoomFrom(t, scene, eye, at);
  EXPECT_GT(GlowSum(scene), gold / 2);
  scene.DeleteDeviceObjects();
}

}  // namespace
