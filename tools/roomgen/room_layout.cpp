// Places every piece of the hall and names its frame. The frame names are the
// vocabulary the saver groups and decorates meshes by.
#include "tools/roomgen/room_layout.h"

#include <cmath>
#include <cstdio>

#include "tools/roomgen/dragon.h"
#include "tools/roomgen/furniture.h"
#include "tools/roomgen/materials.h"
#include "tools/roomgen/treasure.h"

namespace roomgen {

namespace {

class Placer {
 public:
  explicit Placer(RoomModel* m) : model_(m) {}

  Frame* Add(const std::string& name, const Mat4& transform, Mesh mesh) {
    auto f = std::make_unique<Frame>();
    f->name = name;
    f->transform = transform;
    f->mesh = std::make_unique<Mesh>(std::move(mesh));
    Frame* raw = f.get();
    model_->root.children.push_back(std::move(f));
    return raw;
  }
  // A piece hung on wall `wall` at (x, y) of the wall frame, `out` units into the room.
  Frame* OnWall(const std::string& name, int wall, float x, float y, float out, Mesh mesh) {
    return Add(name, Mat4::Translation({x, y, -out}) * WallFrame(wall), std::move(mesh));
  }

 private:
  RoomModel* model_;
};

Mat4 Yaw(float a, Vec3 at) { return Mat4::RotationY(a) * Mat4::Translation(at); }

// Turn so that local -z (a chest's front) looks at the room's middle.
float FacingCentre(Vec3 p) { return std::atan2(p.x, p.z); }

// Loose and heaped gold on the floor and in the open chests.
std::vector<Heap> Hoard() {
  return {{{0, 0, 0}, 155, 86},      {{-135, 0, 150}, 58, 26}, {{-175, 0, -115}, 60, 28},
          {{125, 0, 165}, 50, 22},   {{290, 26, 195}, 21, 13}, {{300, 26, -190}, 21, 13},
          {{-40, 0, -215}, 42, 16},  {{110, 0, -150}, 34, 12}};
}

}  // namespace

RoomModel BuildRoom() {
  RoomModel model;
  model.root.name = "Scene_Root";
  Placer put(&model);

  // The light-mapped shell first: walls and arches in wall order.
  const std::vector<float> bannerX[4] = {{-235, -78, 0, 78, 235}, {-78, 78}, {-78, 78}, {-78, 78}};
  for (int w = 0; w < 4; ++w) put.Add("wall0" + std::to_string(w + 1), WallFrame(w), BuildWall(w));
  for (int w = 0; w < 4; ++w) put.Add("arches0" + std::to_string(w + 1), WallFrame(w), BuildArches(bannerX[w]));
  put.Add("floor", Mat4::Identity(), BuildFloor());
  put.Add("dome", Mat4::Identity(), BuildDome());
  put.Add("light_hole", Mat4::Identity(), BuildLightHole());
  put.Add("ceil_cage", Mat4::Identity(), BuildCage());

  std::vector<Heap> heaps = Hoard();
  auto onGold = [&](float x, float z) { return Vec3{x, GoldHeight(heaps, x, z), z}; };
  // Chests around the hoard, fronts to the middle; two stand open with gold.
  struct ChestSpot {
    const char* name;
    Vec3 at;
    bool open, iron;
  };
  const ChestSpot chests[] = {
      {"chest08", {-290, 0, 200}, false, false}, {"chest14", {290, 0, 195}, true, false},
      {"chest17", {-300, 0, -185}, false, true}, {"chest20", {300, 0, -190}, true, false},
      {"chest24", {-120, 0, -305}, false, false}, {"Chest_t2", {130, 0, -300}, false, true},
  };
  struct CupSpot {
    const char* name;
    Vec3 at;
    float scale;
    int style;
  };
  const CupSpot cups[] = {
      {"Cup04", onGold(52, 55) - Vec3{0, 4, 0}, 1.2f, 0}, {"Cup08", {-232, 0, -40}, 1.0f, 0},
      {"Cup09", onGold(-70, -95) - Vec3{0, 3, 0}, 1.0f, 1}, {"Cup11", {-118, 0, 300}, 1.1f, 0},
      {"Cup13", {245, 0, 95}, 1.0f, 1},                      {"Cup16", {-30, 0, 255}, 1.3f, 0},
  };
  // Spilled coins keep off the floor under the chests, pedestals, the plate's stand and
  // the cups standing on the floor, so that none pokes through them.
  std::vector<KeepOut> keepOut = {{{-205, 0, 40}, 30}, {{205, 0, 40}, 30}, {{-150, 0, 322}, 28}};
  for (const ChestSpot& c : chests) keepOut.push_back({c.at, 46});
  for (const CupSpot& c : cups)
    if (c.at.y == 0) keepOut.push_back({c.at, 11 * c.scale});
  put.Add("gold", Mat4::Identity(), BuildGold(heaps, 260, 7, keepOut));

  // Torches: on the outer pilasters and in the middle of walls 1-3; wall 0 has its two
  // on the inner pilasters, either side of the swords.
  static const char* const torchNames[] = {"torch",   "torch01", "torch02", "torch03", "torch04", "torch05",
                                           "torch07", "torch08", "torch10", "torch12", "torch19"};
  int t = 0;
  for (int w = 0; w < 4; ++w) {
    std::vector<std::pair<float, float>> spots = {{-235, kPilasterDepth}, {0, 0}, {235, kPilasterDepth}};
    if (w == 0) spots = {{-78, kPilasterDepth}, {78, kPilasterDepth}};
    for (auto [x, depth] : spots)
      put.Add(torchNames[t++], Mat4::Translation(WallPoint(w, {x, 130, -depth})), BuildTorch(WallAngle(w)));
  }

  // Fireplaces in the four corners, the fire bed on the hearth at the frame origin. The
  // frames only move the pieces there; the turn towards the room is in the meshes.
  for (int c = 0; c < 4; ++c) {
    float a = WallAngle(c) + kPi / 4;
    Mat4 frame = Mat4::Translation(TransformPoint({0, 0, kHalf * std::sqrt(2.f) - 95}, Mat4::RotationY(a)));
    std::string n = std::to_string(c + 1);
    put.Add("fireplace0" + n, frame, BuildFireLogs(a));
    put.Add("chimney0" + n, frame, BuildChimney(a));
  }

  // Banners over the arcade; the first one is the simulated cloth.
  int bn = 1;
  for (int w = 0; w < 4; ++w)
    for (float x : bannerX[w]) {
      char name[32];
      std::snprintf(name, sizeof name, "banner%02d", bn++);
      put.Add(name, Mat4::Translation(WallPoint(w, {x, kBannerTop - 2, kBannerZ})), BuildBanner(WallAngle(w)));
    }

  // Shields. Walls 1 and 3 carry four pairs each, wall 2 one pair (not light-mapped).
  static const char* const bigTex[] = {"big_shield.jpg", "big_shield2.jpg", "big_shield3.jpg"};
  static const char* const roundTex[] = {"round_shield.jpg", "round_shield2.jpg", "round_shield3.jpg"};
  struct Pair {
    const char* big;
    const char* round;
    int wall;
    float x;
  };
  const Pair pairs[] = {
      {"BigShield13", "RoundShield14", 1, -156}, {"BigShield17", "RoundShield17", 1, -40},
      {"BigShield21", "RoundShield21", 1, 40},   {"BigShield22", "RoundShield22", 1, 156},
      {"BigShield25", "RoundShield25", 2, 156},  {"BigShield26", "RoundShield26", 3, -156},
      {"BigShield27", "RoundShield27", 3, -40},  {"BigShield28", "RoundShield28", 3, 40},
      {"BigShield29", "RoundShield29", 3, 156},
  };
  int k = 0;
  for (const Pair& p : pairs) {
    put.OnWall(p.big, p.wall, p.x, 122, 0, BuildBigShield(bigTex[k % 3], 1));
    put.OnWall(p.round, p.wall, p.x, 80, 5, BuildRoundShield(roundTex[(k + 1) % 3], 18));
    ++k;
  }
  // Wall 0: crossed swords either side of a small shield, another below.
  put.OnWall("s_shield01", 0, 0, 128, 3, BuildRoundShield("s_shield.jpg", 19));
  put.OnWall("s_shield", 0, 0, 72, 4, BuildRoundShield("s_shield.jpg", 13));
  put.OnWall("Swords01", 0, -46, 125, 0, BuildCrossedSwords());
  put.OnWall("Swords02", 0, 46, 125, 0, BuildCrossedSwords());

  for (const ChestSpot& c : chests) put.Add(c.name, Yaw(FacingCentre(c.at), c.at), BuildChest(c.open, c.iron));

  // The giant gems on their pedestals; the first glints green, the second red.
  put.Add("pedestal01", Mat4::Translation({-205, 0, 40}), BuildPedestal(82));
  put.Add("pedestal02", Mat4::Translation({205, 0, 40}), BuildPedestal(82));
  put.Add("giantgem", Yaw(0.3f, {-205, 80, 40}), BuildGem("giantgem_green.dds", {0.4f, 1.0f, 0.55f, 0.6f}));
  put.Add("giantgem01", Yaw(0.1f, {205, 80, 40}), BuildGem("giantgem.dds", {1.0f, 0.35f, 0.35f, 0.6f}));

  // The golden plate on its stand before wall 0.
  put.Add("golden_plate_base01", Mat4::Translation({-150, 0, 322}), BuildPlateBase());
  put.Add("golden_plate", Mat4::RotationX(0.22f) * Mat4::Translation({-150, 125, 326}), BuildPlate());

  // Treasure on and around the hoard.
  put.Add("crown", Mat4::RotationX(0.25f) * Yaw(0.6f, onGold(-42, -60) - Vec3{0, 3, 0}), BuildCrown());
  for (const CupSpot& c : cups) put.Add(c.name, Yaw(0, c.at), BuildCup(c.scale, c.style));
  // A sword thrust into the hoard, and the fallen knight's own beside him.
  put.Add("sword", Mat4::RotationZ(-kPi / 2) * Mat4::RotationY(0.4f) * Mat4::Translation(onGold(62, -62) + Vec3{0, 52, 0}),
          BuildSword(90));
  put.Add("dead_knight01", Yaw(2.3f, {215, 0, -80}), BuildKnight());
  put.Add("sword01", Mat4::RotationX(kPi / 2) * Yaw(1.2f, {175, 1, -125}), BuildSword(85));

  AddDragon(&model.root, onGold(0, 12) - Vec3{0, 14, 0}, &model.animations);

  // The smoking brazier stands where the plumes rise: the model's bounding-sphere
  // centre + (28, 7, 206). The centre moves a little with the brazier, so settle it.
  Frame* brazier = put.Add("brazier01", Mat4::Identity(), BuildBrazier(60));
  for (int i = 0; i < 6; ++i) {
    Vec3 c;
    float r;
    BoundingSphere(model, &c, &r);
    Vec3 smoke = c + Vec3{28, 7, 206};
    *brazier->mesh = BuildBrazier(smoke.y);
    brazier->transform = Mat4::Translation({smoke.x, 0, smoke.z});
  }

  // Every frame holds still under the animation set except the dragon's bones.
  std::vector<FrameAnimation> still;
  ForEachFrame(model.root, Mat4::Identity(), [&](const Frame& f, const Mat4&) {
    if (&f == &model.root || f.name.rfind("Bone", 0) == 0) return;
    still.push_back({f.name, {{0, f.transform}, {16160, f.transform}}});
  });
  still.insert(still.end(), model.animations.begin(), model.animations.end());
  model.animations = std::move(still);
  return model;
}

}  // namespace roomgen
