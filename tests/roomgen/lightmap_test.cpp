// The baker's light maps must land where the saver samples them. The saver maps a
// camera-space position through Vinv x A x R x T(0.5, 0.5, 0) (see below); here that
// transform is rebuilt on its own and fed the world points the baker lit.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>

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

double Mean(const RgbImage& img) {
  double sum = 0;
  for (uint8_t c : img.rgb) sum += c;
  return sum / img.rgb.size();
}

// Red of a small patch, the mean over texels within `r` of (x, y).
double Patch(const RgbImage& img, int x, int y, int r) {
  double sum = 0;
  int n = 0;
  for (int py = std::max(0, y - r); py <= std::min(img.height - 1, y + r); ++py)
    for (int px = std::max(0, x - r); px <= std::min(img.width - 1, x + r); ++px, ++n)
      sum += img.rgb[(size_t(py) * img.width + px) * 3];
  return sum / n;
}

// Torchlight, not breathing: the saver walks the flicker states one step each 0.1 s, so
// near a flame every step must be a clear jump of its own, while the set as a whole
// keeps its brightness from state to state.
void ExpectTorchlightFlicker(const std::vector<RgbImage>& set, const char* name) {
  ASSERT_EQ(set.size(), 10u);
  std::vector<double> means;
  for (const RgbImage& img : set) means.push_back(Mean(img));
  const double average = std::accumulate(means.begin(), means.end(), 0.0) / means.size();
  for (int k = 0; k < 10; ++k) EXPECT_NEAR(means[k] / average, 1, 0.1) << name << " state " << k;
  // The patch that flickers most: most of its steps change it by 6 % or more.
  const RgbImage& first = set[0];
  double widest = -1;
  int bx = 0, by = 0;
  for (int y = 0; y < first.height; y += 2)
    for (int x = 0; x < first.width; x += 2) {
      double lo = 1e9, hi = 0;
      for (const RgbImage& img : set) {
        lo = std::min(lo, Patch(img, x, y, 1));
        hi = std::max(hi, Patch(img, x, y, 1));
      }
      if (lo > 30 && hi / lo > widest) {
        widest = hi / lo;
        bx = x;
        by = y;
      }
    }
  int jumps = 0;
  for (int k = 0; k + 1 < 10; ++k) {
    const double a = Patch(set[k], bx, by, 1), b = Patch(set[k + 1], bx, by, 1);
    jumps += std::fabs(a - b) / std::max(a, b) >= 0.06;
  }
  EXPECT_GE(jumps, 6) << name << " at texel " << bx << ", " << by;
}

TEST(LightMaps, FlickerIsTorchlightAndBakingIsDeterministic) {
  RoomModel room = BuildRoom();
  LightMapBaker baker(room);
  LightMapJob job = LightMapBaker::RoomJobs()[3];  // wall 0, small
  job.width = 64;
  job.height = 16;
  std::vector<RgbImage> a = baker.Bake(job), b = baker.Bake(job);
  ASSERT_EQ(a.size(), 10u);
  for (int k = 0; k < 10; ++k) EXPECT_EQ(a[k].rgb, b[k].rgb);
  ExpectTorchlightFlicker(a, "wall2");
  // Torchlight: the wall is brighter beside a torch than in the chimney's shadow.
  const RgbImage& img = a[5];
  auto at = [&](float u, float v) {
    int x = int(u * img.width), y = int(v * img.height);
    return img.rgb[(size_t(y) * img.width + x) * 3];
  };
  EXPECT_GT(at(0.5f + 235 / 832.f, 0.45f), at(0.01f, 0.5f) + 40);
}

// The look: torchlight pools by the walls and leaves the floor's middle ring
// and the vault darker.
TEST(LightMaps, TorchlightPoolsAndFlickers) {
  RoomModel room = BuildRoom();
  LightMapBaker baker(room);
  auto red = [](const RgbImage& img, float u, float v) {
    return double(img.rgb[(size_t(v * img.height) * img.width + size_t(u * img.width)) * 3]);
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

  ExpectTorchlightFlicker(f, "floor");
  ExpectTorchlightFlicker(c, "ceiling");
}

}  // namespace
}  // namespace roomgen
