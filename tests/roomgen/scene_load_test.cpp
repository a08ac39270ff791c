// The generated room read back through the saver's own loader: the groups come out
// in the order the scene relies on, the dragon is skinned, and the boxes and bounds
// the effects and light maps use are the ones the generator planned with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/xfile_scene.h"
#include "tools/roomgen/room_layout.h"
#include "tools/roomgen/x_output.h"

namespace roomgen {
namespace {

TEST(RoomThroughTheLoader, GroupsBoxesAndBoundsMatchTheGenerator) {
  RoomModel room = BuildRoom();
  std::vector<uint8_t> file = WriteRoomX(room);
  CXFileScene scene;
  ASSERT_GE(scene.LoadFromMemory(file.data(), file.size()), 0);
  std::vector<CFrameMesh> meshes;
  scene.CollectMeshes(meshes, nullptr);
  ASSERT_FALSE(meshes.empty());

  std::vector<std::string> walls, arches, gems, banners, torches;
  for (CFrameMesh& m : meshes) {
    std::string n = m.GetName() ? m.GetName() : "";
    if (n.find("wall") != n.npos) walls.push_back(n);
    if (n.find("arches") != n.npos) arches.push_back(n);
    if (n.find("giantgem") != n.npos) gems.push_back(n);
    if (n.find("banner") != n.npos) banners.push_back(n);
    if (n.find("torch") != n.npos) torches.push_back(n);
    EXPECT_EQ(m.IsSkinned(), n == "Draco") << n;
    if (!m.IsSkinned()) m.Partition(scene.GetRadius() / 2);
  }
  EXPECT_EQ(walls, (std::vector<std::string>{"wall01", "wall02", "wall03", "wall04"}));
  EXPECT_EQ(arches, (std::vector<std::string>{"arches01", "arches02", "arches03", "arches04"}));
  EXPECT_EQ(gems, (std::vector<std::string>{"giantgem", "giantgem01"}));
  ASSERT_FALSE(banners.empty());
  EXPECT_EQ(banners[0], "banner01");
  ASSERT_FALSE(torches.empty());
  EXPECT_EQ(torches[0], "torch");

  // The mesh boxes the saver projects light maps through are the baker's.
  for (CFrameMesh& m : meshes) {
    std::string n = m.GetName();
    if (n != "floor" && n != "dome" && n.rfind("wall", 0) != 0) continue;
    const Frame* f = FindFrame(room.root, n);
    Box b = MeshBox(*f->mesh);
    const float* box = m.GetMeshBox();
    EXPECT_NEAR(box[0], b.min.x, 1e-3) << n;
    EXPECT_NEAR(box[1], b.min.y, 1e-3) << n;
    EXPECT_NEAR(box[2], b.min.z, 1e-3) << n;
    EXPECT_NEAR(box[3], b.max.x, 1e-3) << n;
    EXPECT_NEAR(box[4], b.max.y, 1e-3) << n;
    EXPECT_NEAR(box[5], b.max.z, 1e-3) << n;
  }
  // The smoke rises from the brazier placed at the bounding-sphere centre + (28, 7, 206).
  Vec3 c;
  float r;
  BoundingSphere(room, &c, &r);
  D3DXVECTOR3 centre = scene.GetCenter();
  EXPECT_NEAR(centre.x, c.x, 0.05);
  EXPECT_NEAR(centre.y, c.y, 0.05);
  EXPECT_NEAR(centre.z, c.z, 0.05);
  EXPECT_NEAR(scene.GetRadius(), r, 0.05);
  const Frame* brazier = FindFrame(room.root, "brazier01");
  ASSERT_NE(brazier, nullptr);
  Vec3 rim = TranslationOf(brazier->transform) + Vec3{0, MeshBox(*brazier->mesh).max.y, 0};
  EXPECT_NEAR(rim.x, centre.x + 28, 2);
  EXPECT_NEAR(rim.y, centre.y + 7, 3);
  EXPECT_NEAR(rim.z, centre.z + 206, 2);
}

}  // namespace
}  // namespace roomgen
