// The room scene on the real room of the scene archive: its groups, its light maps,
// a frame drawn, and the sources the scene reads through.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "scene/room_scene.h"
#include "tests/support/test_device.h"
#include "tests/scene/room_view.h"

namespace {

std::set<std::string> Names(const MeshGroup& group) {
  std::set<std::string> names;
  for (const CFrameMesh* mesh : group) names.insert(mesh->GetName() != nullptr ? mesh->GetName() : "");
  return names;
}

bool HasNameContaining(const std::set<std::string>& names, const char* part) {
  return std::any_of(names.begin(), names.end(), [&](const std::string& n) { return n.find(part) != n.npos; });
}

// Draws one frame from a point inside the room looking at `at`; returns the share of
// pixels that are not black.
double DrawnShare(velmora::test::TestDevice& t, CRoomScene& scene, const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
  velmora::test::DrawRoomFrom(t, scene, eye, at);
  int lit = 0;
  for (int y = 4; y < 64; y += 8)
    for (int x = 4; x < 64; x += 8) lit += (t.Pixel(x, y) & 0xFFFFFF) != 0 ? 1 : 0;
  return lit / 64.0;
}

TEST(RoomSceneTest, GroupsOfTheRealRoom) {
  VELMORA_REQUIRE_DEVICE(t);
  CRoomScene scene;
  ASSERT_EQ(scene.InitDeviceObjects(t.device), 0);
  ASSERT_FALSE(scene.AllMeshes().empty());

  const std::set<std::string> rest = Names(scene.RestGroup());
  for (const char* absent : {"wall", "arches", "giantgem", "Draco"})
    EXPECT_FALSE(HasNameContaining(rest, absent)) << absent;
  for (const char* absent : {"floor", "gold", "dome", "s_shield01", "Swords01", "RoundShield14", "BigShield29"})
    EXPECT_EQ(rest.count(absent), 0u) << absent;
  for (const char* present : {"BigShield25", "RoundShield25"}) EXPECT_EQ(rest.count(present), 1u) << present;
  for (const char* present : {"torch", "fireplace", "chest", "Cup", "crown"})
    EXPECT_TRUE(HasNameContaining(rest, present)) << present;

  // Four walls and four arches in file order; wall 2 hangs nothing.
  ASSERT_EQ(scene.WallGroup().size(), 4u);
  ASSERT_EQ(scene.ArchGroup().size(), 4u);
  EXPECT_STREQ(scene.WallGroup()[0]->GetName(), "wall01");
  EXPECT_STREQ(scene.WallGroup()[3]->GetName(), "wall04");
  EXPECT_TRUE(scene.WallShieldGroup(2).empty());
  EXPECT_EQ(scene.WallShieldGroup(1).size(), 8u);
  // "gold" is light-mapped with the floor and glows with the gold.
  ASSERT_EQ(scene.FloorGroup().size(), 2u);
  EXPECT_STREQ(scene.FloorGroup()[1]->GetName(), "gold");
  EXPECT_STREQ(scene.GoldGroup()[0]->GetName(), "gold");
  // Case-sensitive substrings: "sword" finds the knight's swords, not the wall's "Swords01".
  const std::set<std::string> occluders = Names(scene.OccluderGroup());
  EXPECT_EQ(occluders.count("Swords01"), 0u);
  EXPECT_TRUE(HasNameContaining(occluders, "sword"));
  EXPECT_EQ(scene.GemGroup().size(), 2u);
  EXPECT_EQ(scene.DragonGroup().size(), 1u);

  for (int slot = 0; slot < kLightMapSlots; ++slot) EXPECT_NE(scene.LightMap(slot), nullptr) << slot;
  EXPECT_GT(scene.CellCount(), static_cast<int>(scene.AllMeshes().size()));

  // Each material takes the ambient light in its own colour: steel stays grey, gold gold.
  for (const CFrameMesh& object : scene.AllMeshes())
    for (int i = 0; i < object.GetMaterialCount(); ++i) {
      const D3DMATERIAL8& m = *object.GetMaterial(i);
      EXPECT_EQ(m.Ambient.r, m.Diffuse.r) << (object.GetName() ? object.GetName() : "");
      EXPECT_EQ(m.Ambient.g, m.Diffuse.g);
      EXPECT_EQ(m.Ambient.b, m.Diffuse.b);
    }

  // From the middle of the room every view shows something, and culling drops cells
  // behind the eye.
  const D3DXVECTOR3 centre(0, 60, 0);
  EXPECT_GT(DrawnShare(t, scene, centre, D3DXVECTOR3(0, 60, 100)), 0.9);
  EXPECT_GT(scene.VisibleCellCount(), 0);
  EXPECT_LT(scene.VisibleCellCount(), scene.CellCount());
  scene.DeleteDeviceObjects();
  for (int slot = 0; slot < kLightMapSlots; ++slot) EXPECT_EQ(scene.LightMap(slot), nullptr) << slot;
}

TEST(RoomSceneClock, LightOneStaysInItsRangeAndTheClockWrapsOnce) {
  CRoomScene scene;  // no device: the clock and the light need none
  float lowest = 1.0f, highest = 0.0f;
  while (scene.Time() <= kSceneClockWrap - 0.2f) {
    scene.FrameMove(0.2f);
    lowest = std::min(lowest, scene.Light1Intensity());
    highest = std::max(highest, scene.Light1Intensity());
  }
  EXPECT_GE(lowest, 0.46f);
  EXPECT_LE(highest, 0.56f);
  EXPECT_GT(highest - lowest, 0.06f);  // it flickers
  const float before = scene.Time();
  scene.FrameMove(0.2f);
  scene.FrameMove(0.2f);
  EXPECT_NEAR(scene.Time(), before + 0.4f - kSceneClockWrap, 1e-3f);
}

// Sources that hand on to the scene archive's and keep every name the scene asks for.
std::vector<std::string> g_asked;

bool ReadRecorded(const char* name, BYTE** data, DWORD* size) {
  g_asked.push_back(name);
  return ExtractSceneFile(name, data, size);
}

HRESULT LoadRecorded(IDirect3DDevice8* device, const char* name, IDirect3DTexture8** texture) {
  g_asked.push_back(name);
  return LoadSceneTexture(device, name, texture);
}

bool ReadNothing(const char*, BYTE**, DWORD*) { return false; }
HRESULT LoadNothing(IDirect3DDevice8*, const char*, IDirect3DTexture8**) { return E_FAIL; }

TEST(RoomSceneSources, TheSceneReadsThroughTheSourcesItIsGivenAndNothingElse) {
  VELMORA_REQUIRE_DEVICE(t);
  g_asked.clear();
  {
    CRoomScene scene(SceneSources{ReadRecorded, LoadRecorded});
    ASSERT_EQ(scene.InitDeviceObjects(t.device), 0);
    EXPECT_FALSE(scene.AllMeshes().empty());
    for (int slot = 0; slot < kLightMapSlots; ++slot) EXPECT_NE(scene.LightMap(slot), nullptr) << slot;
    const std::set<std::string> asked(g_asked.begin(), g_asked.end());
    for (const char* name : {"velmora_room.X", "ray.jpg", "flame.tga", "draco.jpg"})
      EXPECT_EQ(asked.count(name), 1u) << name;
    EXPECT_GT(DrawnShare(t, scene, D3DXVECTOR3(0, 60, 0), D3DXVECTOR3(0, 60, 100)), 0.9);
    scene.DeleteDeviceObjects();
  }
  // This program carries the scene archive, yet sources that have nothing leave the room empty.
  CRoomScene scene(SceneSources{ReadNothing, LoadNothing});
  ASSERT_EQ(scene.InitDeviceObjects(t.device), 0);
  EXPECT_TRUE(scene.AllMeshes().empty());
  for (int slot = 0; slot < kLightMapSlots; ++slot) EXPECT_EQ(scene.LightMap(slot), nullptr) << slot;
  scene.DeleteDeviceObjects();
}

}  // namespace
