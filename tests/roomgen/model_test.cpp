// The generated room: the frame names the saver and its effects look for, the
// textures its materials name, the geometry rules the effects rely on, the
// triangle budget and determinism.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>

#include "tools/roomgen/furniture.h"
#include "tools/roomgen/materials.h"
#include "tools/roomgen/room_layout.h"
#include "tools/roomgen/x_output.h"

namespace roomgen {
namespace {

const RoomModel& Room() {
  static const RoomModel room = BuildRoom();
  return room;
}

struct Named {
  const Frame* frame;
  Mat4 world;
};

// The scene's mesh objects: frames with a mesh, in the order the saver's loader
// links them (first child, then the rest in reverse of the file's order).
std::vector<Named> LoadedMeshes() {
  std::vector<Named> out;
  std::function<void(const Frame&, const Mat4&)> walk = [&](const Frame& f, const Mat4& parent) {
    Mat4 w = f.transform * parent;
    if (f.mesh) out.push_back({&f, w});
    // The model keeps children in loaded order; WriteRoomX writes the file order.
    for (const auto& c : f.children) walk(*c, w);
  };
  walk(Room().root, Mat4::Identity());
  return out;
}

std::vector<std::string> Names() {
  std::vector<std::string> n;
  for (const Named& m : LoadedMeshes()) n.push_back(m.frame->name);
  return n;
}

TEST(RoomModel, HasEveryFrameTheSceneAndEffectsLookUpWithAMesh) {
  const char* const exact[] = {
      "floor", "dome", "light_hole", "ceil_cage", "fireplace01", "fireplace02", "fireplace03", "fireplace04",
      "torch", "golden_plate", "golden_plate_base01", "dead_knight01", "Draco", "giantgem", "giantgem01",
      "crown", "gold", "wall01", "wall02", "wall03", "wall04", "arches01", "arches02", "arches03", "arches04",
      "Chest_t2", "s_shield01", "s_shield", "Swords01", "Swords02", "sword", "sword01", "BigShield25",
      "RoundShield25",
      // Wall shield lists, walls 1 and 3.
      "RoundShield14", "BigShield13", "RoundShield17", "BigShield17", "RoundShield21", "BigShield21",
      "RoundShield22", "BigShield22", "BigShield26", "RoundShield26", "BigShield27", "RoundShield27",
      "BigShield28", "RoundShield28", "BigShield29", "RoundShield29"};
  std::vector<std::string> names = Names();
  for (const char* n : exact) EXPECT_EQ(std::count(names.begin(), names.end(), n), 1) << n;
  for (int i = 1; i <= 11; ++i) {
    char b[16];
    std::snprintf(b, sizeof b, "banner%02d", i);
    EXPECT_EQ(std::count(names.begin(), names.end(), b), 1) << b;
  }
  auto countWith = [&](const char* part) {
    return std::count_if(names.begin(), names.end(), [&](const std::string& s) { return s.find(part) != s.npos; });
  };
  EXPECT_GE(countWith("chest"), 3);
  EXPECT_GE(countWith("Cup"), 2);
  EXPECT_GT(countWith("torch"), 4);
  // Substring groups the scene builds must not catch strangers.
  EXPECT_EQ(countWith("wall"), 4);
  EXPECT_EQ(countWith("arches"), 4);
  EXPECT_EQ(countWith("fireplace"), 4);
  EXPECT_EQ(countWith("banner"), 11);
  EXPECT_EQ(countWith("giantgem"), 2);
  EXPECT_EQ(countWith("ceil_cage"), 1);
  EXPECT_EQ(countWith("Draco"), 1);
  for (int b = 0; b < 10; ++b) EXPECT_NE(FindFrame(Room().root, "Bone0" + std::to_string(b)), nullptr);
}

TEST(RoomModel, GroupsComeOutInTheOrderTheLightMapsExpect) {
  std::vector<std::string> walls, arches, gems;
  for (const std::string& n : Names()) {
    if (n.find("wall") != n.npos) walls.push_back(n);
    if (n.find("arches") != n.npos) arches.push_back(n);
    if (n.find("giantgem") != n.npos) gems.push_back(n);
  }
  EXPECT_EQ(walls, (std::vector<std::string>{"wall01", "wall02", "wall03", "wall04"}));
  EXPECT_EQ(arches, (std::vector<std::string>{"arches01", "arches02", "arches03", "arches04"}));
  EXPECT_EQ(gems, (std::vector<std::string>{"giantgem", "giantgem01"}));
  // The loader's linking rule undoes the file order the writer uses.
  EXPECT_EQ(LoadedOrder(std::vector<int>{0, 4, 3, 2, 1}), (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(RoomModel, EveryMaterialNamesAnArchiveTexture) {
  std::set<std::string> members;
  for (const char* const* n = RoomTextureNames(); *n; ++n) members.insert(*n);
  for (const Named& m : LoadedMeshes()) {
    const Mesh& mesh = *m.frame->mesh;
    ASSERT_FALSE(mesh.materials.empty()) << m.frame->name;
    for (const Material& mat : mesh.materials) EXPECT_TRUE(members.count(mat.texture)) << m.frame->name << ": " << mat.texture;
    EXPECT_EQ(mesh.normals.size(), mesh.positions.size()) << m.frame->name;
    EXPECT_EQ(mesh.uvs.size(), 2 * mesh.positions.size()) << m.frame->name;
    EXPECT_EQ(mesh.faceMaterial.size(), mesh.FaceCount()) << m.frame->name;
    EXPECT_LT(mesh.positions.size(), 65536u) << m.frame->name << " needs 16-bit indices";
  }
}

TEST(RoomModel, FacesAreWoundToMatchTheirNormals) {
  // Front faces are clockwise seen from outside; the stored normals must agree, or
  // culling and lighting disagree. Two-sided pieces (membranes) carry both windings.
  for (const Named& m : LoadedMeshes()) {
    const Mesh& mesh = *m.frame->mesh;
    size_t bad = 0, faces = 0;
    for (size_t f = 0; f < mesh.FaceCount(); ++f) {
      uint32_t a = mesh.indices[3 * f], b = mesh.indices[3 * f + 1], c = mesh.indices[3 * f + 2];
      Vec3 n = Cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
      if (Length(n) < 1e-3f) continue;
      ++faces;
      if (Dot(n, mesh.normals[a] + mesh.normals[b] + mesh.normals[c]) <= 0) ++bad;
    }
    EXPECT_LE(bad, faces / 50) << m.frame->name << ": " << bad << " of " << faces << " faces wound against their normals";
  }
}

TEST(RoomModel, StaysWithinTheTriangleBudgetAndTheFarPlane) {
  EXPECT_LE(TriangleCount(Room()), 60000u);
  Box all;
  for (const Named& m : LoadedMeshes()) {
    Box b = WorldBox(*m.frame->mesh, m.world);
    all.Extend(b.min);
    all.Extend(b.max);
  }
  // Every point of the hall lies within the far plane (1500) of any eye inside it.
  EXPECT_LT(Length(all.Size()), 1500);
}

TEST(RoomModel, SurfacesAreThinSlabsForTheLightMapProjection) {
  for (const Named& m : LoadedMeshes()) {
    const std::string& n = m.frame->name;
    if (n.rfind("wall", 0) && n != "floor" && n != "dome") continue;
    Vec3 s = MeshBox(*m.frame->mesh).Size();
    float thin = std::min({s.x, s.y, s.z}), large = std::max({s.x, s.y, s.z});
    EXPECT_LT(thin * 3, large) << n;
    // Walls are thin along their own z, floor and dome along y.
    EXPECT_EQ(n.rfind("wall", 0) == 0 ? s.z : s.y, thin) << n;
  }
}

TEST(RoomModel, PlacesEffectsWhereTheSaverDrawsThem) {
  std::vector<Named> meshes = LoadedMeshes();
  Vec3 avg;
  int torches = 0;
  for (const Named& m : meshes)
    if (m.frame->name.find("torch") != std::string::npos) {
      avg = avg + TranslationOf(m.world);
      ++torches;
    }
  avg = avg * (1.f / torches);
  for (const Named& m : meshes) {
    const std::string& n = m.frame->name;
    if (n.find("torch") != std::string::npos) {
      // Unrotated frames; both flames over the bracket's cups, nearer the room than the wall.
      EXPECT_EQ(m.frame->transform.m[0][0], 1) << n;
      Vec3 f[2];
      TorchFlamePoints(*m.frame->mesh, TranslationOf(m.world), avg, f);
      Vec3 t = TranslationOf(m.world);
      for (Vec3 p : f) {
        Vec3 w = TransformPoint(p, m.world);
        EXPECT_LT(std::hypot(w.x, w.z), std::hypot(t.x, t.z)) << n;
        EXPECT_GT(Length(f[0] - f[1]), 20) << n;
      }
    }
    if (n.rfind("fireplace", 0) == 0 || n.rfind("chimney", 0) == 0) {
      // Flames and halos are drawn camera-facing times the fireplace's frame: a turn in
      // the frame would turn them away from the camera. The turn is in the mesh.
      for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(m.frame->transform.m[r][c], r == c ? 1 : 0) << n;
    }
    if (n.rfind("banner", 0) == 0) {
      // The cloth lies in front of z = 2 of the frame it is drawn in, turned by the
      // side rule of the banner; its top tenth is pinned to the rod.
      Box b = MeshBox(*m.frame->mesh);
      Vec3 t = TranslationOf(m.world);
      float angle = b.max.x >= b.max.z ? (t.z > 0 ? 0 : kPi) : (t.x > 0 ? kPi / 2 : -kPi / 2);
      Vec3 outward = TransformNormal({0, 0, 1}, Mat4::RotationY(angle));
      Vec3 wall = std::fabs(t.x) > std::fabs(t.z) ? Vec3{t.x > 0 ? 1.f : -1.f, 0, 0} : Vec3{0, 0, t.z > 0 ? 1.f : -1.f};
      EXPECT_GT(Dot(outward, wall), 0.99f) << n;
      EXPECT_EQ(m.frame->transform.m[0][0], 1) << n;
    }
  }
  const Frame* first = nullptr;
  for (const Named& m : meshes)
    if (m.frame->name.find("banner") != std::string::npos) {
      first = m.frame;
      break;
    }
  ASSERT_NE(first, nullptr);
  for (Vec3 p : first->mesh->positions) EXPECT_LE(p.z, 2.0f);
  // Light shafts hang 300 units from the top of the grate; they must stay in the air.
  for (const Named& m : meshes)
    if (m.frame->name == "ceil_cage") {
      Box b = WorldBox(*m.frame->mesh, m.world);
      EXPECT_GT(b.max.y - 300, 150);
      EXPECT_LT(b.max.y, kDomeTop + 20);
    }
}

// Gold by a chest is either on the floor outside it or inside its walls: no spilled coin
// lies under a chest or pokes out through its sides.
TEST(RoomModel, GoldStaysOutOfAndInsideTheChests) {
  std::vector<Named> meshes = LoadedMeshes();
  const Named* gold = nullptr;
  for (const Named& m : meshes)
    if (m.frame->name == "gold") gold = &m;
  ASSERT_NE(gold, nullptr);
  int chests = 0;
  for (const Named& m : meshes) {
    const std::string& n = m.frame->name;
    if (n.find("chest") == n.npos && n.find("Chest") == n.npos) continue;
    ++chests;
    const Box box = MeshBox(*m.frame->mesh);
    const Mat4 toChest = Inverse(m.world);
    auto within = [&](Vec3 q, float grow) {
      return q.x > box.min.x - grow && q.x < box.max.x + grow && q.z > box.min.z - grow && q.z < box.max.z + grow;
    };
    for (Vec3 p : gold->frame->mesh->positions) {
      const Vec3 w = TransformPoint(p, gold->world), q = TransformPoint(w, toChest);
      const bool onFloor = w.y < 3;
      if (onFloor ? within(q, 0) : within(q, 15) && !within(q, -0.5f))
        ADD_FAILURE() << n << ": gold at (" << w.x << ", " << w.y << ", " << w.z << ")";
    }
  }
  EXPECT_EQ(chests, 6);
}

TEST(RoomModel, DragonIsSkinnedOnTenBonesWithAnIdleMotion) {
  const Frame* draco = FindFrame(Room().root, "Draco");
  ASSERT_TRUE(draco && draco->mesh);
  const Mesh& m = *draco->mesh;
  ASSERT_EQ(m.skin.size(), 10u);
  std::vector<float> total(m.positions.size(), 0);
  for (const SkinWeights& s : m.skin) {
    EXPECT_NE(FindFrame(Room().root, s.bone), nullptr) << s.bone;
    for (size_t i = 0; i < s.vertices.size(); ++i) total[s.vertices[i]] += s.weights[i];
  }
  for (float t : total) EXPECT_NEAR(t, 1, 1e-4);
  int bones = 0, frames = 0;
  for (const FrameAnimation& a : Room().animations) {
    ++frames;
    if (a.frame.rfind("Bone", 0) == 0) {
      ++bones;
      EXPECT_GT(a.keys.size(), 2u);
      // A closed loop: the last key repeats the first.
      EXPECT_EQ(a.keys.front().matrix.m, a.keys.back().matrix.m) << a.frame;
    }
  }
  EXPECT_EQ(bones, 10);
  EXPECT_EQ(frames, int(LoadedMeshes().size()) + 10);
}

TEST(RoomModel, GenerationIsDeterministic) {
  EXPECT_EQ(WriteRoomX(BuildRoom()), WriteRoomX(Room()));
}

}  // namespace
}  // namespace roomgen
