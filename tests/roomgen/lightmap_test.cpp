// The baker's light maps must land where the saver samples them. The saver maps a
// camera-space position through Vinv x A x R x T(0.5, 0.5, 0) (see below); here that
// transform is rebuilt on its own and fed the world points the baker lit.
#include <gtest/gtest.h>

#include <cmath>

#include "tools/roomgen/lightmap.h"
#include "tools/roomgen/room_layout.h"

namespace roomgen {
namespace {

// The saver's texture transform for one surface and one view.
Mat4 RendererTexMatrix(const Box& box, const Mat4& world, const Mat4& view) {
  Vec3 size = box.max - box.min;
  Vec3 centre = box.min + size * 0.5f;
  float* axis;
  float m = size.x < size.y ? size.x : size.y;
  axis = size.x < size.y ? &size.x : &size.y;
  if (!(m < size.z)) axis = &size.z;
  float thin = *axis;
  Mat4 rot;
  if (thin == size.y)
    rot = Mat4::RotationX(kPi / 2);
  else if (thin == size.x)
    rot = Mat4::RotationY(kPi / 2);
  else
    rot = Mat4::RotationZ(0);
  *axis = 1.0f;
  size.y = -size.y;
  Mat4 a = Inverse(Mat4::Scaling(size) * Mat4::Translation(centre) * world);
  return Inverse(view) * a * rot * Mat4::Translation({0.5f, 0.5f, 0});
}


Mat4 LookAt(Vec3 eye, Vec3 at) {
  Vec3 f = Normalize(at - eye), r = Normalize(Cross({0, 1, 0}, f)), u = Cross(f, r);
  Mat4 v = Mat4::Identity();
  v.m[0][0] = r.x; v.m[0][1] = u.x; v.m[0][2] = f.x;
  v.m[1][0] = r.y; v.m[1][1] = u.y; v.m[1][2] = f.y;
  v.m[2][0] = r.z; v.m[2][1] = u.z; v.m[2][2] = f.z;
  v.m[3][0] = -Dot(r, eye); v.m[3][1] = -Dot(u, eye); v.m[3][2] = -Dot(f, eye);
  return v;
}

struct Surface {
  const Frame* frame;
  Mat4 world;
};

Surface Find(const RoomModel& room, const std::string& name) {
  Surface s{nullptr, Mat4::Identity()};
  ForEachFrame(room.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
    if (f.name == name) s = {&f, w};
  });
  return s;
}

TEST(LightMaps, BakedTexelsAreSampledBackAtTheirWorldPoints) {
  RoomModel room = BuildRoom();
  LightMapBaker baker(room);
  const Mat4 view = LookAt({35, 140, -210}, {-20, 90, 60});
  int checked = 0;
  for (const LightMapJob& job : LightMapBaker::RoomJobs())
    for (const std::string& surface : job.surfaces) {
      Surface s = Find(room, surface);
      ASSERT_TRUE(s.frame && s.frame->mesh) << surface;
      Mat4 tex = RendererTexMatrix(MeshBox(*s.frame->mesh), s.world, view);
      const int xs[] = {0, job.width / 3, job.width / 2, job.width - 1};
      const int ys[] = {0, job.height / 4, job.height / 2 + 1, job.height - 1};
      for (int x : xs)
        for (int y : ys) {
          Vec3 p, n;
          if (!baker.TexelPoint(job, surface, x, y, &p, &n)) continue;
          Vec3 uv = TransformPoint(TransformPoint(p, view), tex);
          EXPECT_NEAR(uv.x, (x + 0.5f) / job.width, 2e-4) << surface << " texel " << x << "," << y;
          EXPECT_NEAR(uv.y, (y + 0.5f) / job.height, 2e-4) << surface << " texel " << x << "," << y;
          // The lit point faces the room: up from the floor, down from the dome, in from a wall.
          Vec3 into = surface == "floor" ? Vec3{0, 1, 0}
                      : surface == "dome" ? Vec3{0, -1, 0}
                                          : -TransformNormal({0, 0, 1}, s.world);
          EXPECT_GT(Dot(n, into), 0) << surface;
          ++checked;
        }
    }
  EXPECT_GT(checked, 60);
}

TEST(LightMaps, KnownPointsLandOnTheExpectedTexels) {
  // The floor's middle is the middle of its map; a wall's top left (seen from the
  // room) is the top left of its map; the dome's north edge is the map's top row.
  RoomModel room = BuildRoom();
  struct Case {
    const char* surface;
    Vec3 world;
    float u, v;
  };
  const float e = kHalf + 16;
  const Case cases[] = {
      {"floor", {0, 0, 0}, 0.5f, 0.5f},
      {"floor", {e, 0, e}, 1, 0},
      {"wall01", WallPoint(0, {-e, kWallHeight + 4, 0}), 0, 0},
      {"wall02", WallPoint(1, {e, 0, 0}), 1, 1},
      {"dome", {-e, kWallHeight, e}, 0, 0},
  };
  const Mat4 view = LookAt({0, 100, 0}, {1, 100, 1});
  for (const Case& c : cases) {
    Surface s = Find(room, c.surface);
    Vec3 uv = TransformPoint(TransformPoint(c.world, view), RendererTexMatrix(MeshBox(*s.frame->mesh), s.world, view));
    EXPECT_NEAR(uv.x, c.u, 1e-3) << c.surface;
    EXPECT_NEAR(uv.y, c.v, 1e-3) << c.surface;
    Vec3 same = TransformPoint(c.world, LightMapMatrix(MeshBox(*s.frame->mesh), s.world));
    EXPECT_NEAR(same.x, c.u, 1e-3) << c.surface;
    EXPECT_NEAR(same.y, c.v, 1e-3) << c.surface;
  }
}

TEST(LightMaps, FlickerStatesStepGentlyAndBakingIsDeterministic) {
  RoomModel room = BuildRoom();
  LightMapBaker baker(room);
  LightMapJob job = LightMapBaker::RoomJobs()[3];  // wall 0, small
  job.width = 32;
  job.height = 8;
  std::vector<RgbImage> a = baker.Bake(job), b = baker.Bake(job);
  ASSERT_EQ(a.size(), 10u);
  auto diff = [](const RgbImage& p, const RgbImage& q) {
    double d = 0;
    for (size_t i = 0; i < p.rgb.size(); ++i) d += std::abs(int(p.rgb[i]) - int(q.rgb[i]));
    return d / p.rgb.size();
  };
  for (int k = 0; k < 10; ++k) EXPECT_EQ(a[k].rgb, b[k].rgb);
  double extremes = diff(a[0], a[9]);
  EXPECT_GT(extremes, 2);
  for (int k = 0; k + 1 < 10; ++k) EXPECT_LT(diff(a[k], a[k + 1]), extremes / 3) << k;
  // Torchlight: the wall is brighter beside a torch than in the chimney's shadow.
  const RgbImage& img = a[5];
  auto at = [&](float u, float v) {
    int x = int(u * img.width), y = int(v * img.height);
    return img.rgb[(size_t(y) * img.width + x) * 3];
  };
  EXPECT_GT(at(0.5f + 235 / 832.f, 0.45f), at(0.01f, 0.5f) + 40);
}

// The look: torchlight pools by the walls and leaves the floor's middle ring
// and the vault darker, and the flicker's extremes differ clearly but softly.
TEST(LightMaps, TorchlightPoolsAndFlickersSoftly) {
  RoomModel room = BuildRoom();
  LightMapBaker baker(room);
  auto red = [](const RgbImage& img, float u, float v) {
    return double(img.rgb[(size_t(v * img.height) * img.width + size_t(u * img.width)) * 3]);
  };
  auto mean = [](const RgbImage& img) {
    double sum = 0;
    for (uint8_t c : img.rgb) sum += c;
    return sum / img.rgb.size();
  };
  LightMapJob floor = LightMapBaker::RoomJobs()[0];
  LightMapJob ceiling = LightMapBaker::RoomJobs()[1];
  ASSERT_EQ(floor.baseName, "floor");
  ASSERT_EQ(ceiling.baseName, "ceiling");
  floor.width = floor.height = 64;
  const std::vector<RgbImage> f = baker.Bake(floor), c = baker.Bake(ceiling);

  // Beside the middle of each wall against halfway to the hoard.
  const double byWalls = red(f[5], 0.5f, 0.05f) + red(f[5], 0.5f, 0.95f) + red(f[5], 0.05f, 0.5f) + red(f[5], 0.95f, 0.5f);
  const double ring = red(f[5], 0.5f, 0.24f) + red(f[5], 0.5f, 0.76f) + red(f[5], 0.24f, 0.5f) + red(f[5], 0.76f, 0.5f);
  EXPECT_GT(byWalls, 1.4 * ring);
  // Where the dome springs from a wall against the way up to the oculus.
  EXPECT_GT(red(c[5], 0.5f, 0.06f), 2 * red(c[5], 0.5f, 0.3f));

  for (const auto* set : {&f, &c}) {
    const double swing = mean((*set)[9]) / mean((*set)[0]) - 1;
    EXPECT_GT(swing, 0.2);
    EXPECT_LT(swing, 0.45);
  }
}

}  // namespace
}  // namespace roomgen
