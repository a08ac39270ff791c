#include "tools/roomgen/lightmap.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <thread>

#include "tools/roomgen/furniture.h"
#include "tools/roomgen/room_layout.h"
#include "tools/roomgen/world_mesh.h"

namespace roomgen {

// Inverts the transform that takes a unit box to the mesh box in the world, then turns the thin
// axis onto w. For a wall box of 400 x 200 x 10 in its own frame, z is thin: u runs 0 to 1 over
// the 400, v over the 200, and w stays in box units because that extent is replaced by 1.
Mat4 LightMapMatrix(const Box& box, const Mat4& world) {
  Vec3 size = box.max - box.min;
  Vec3 centre = box.min + size * 0.5f;
  // Thin axis: the smaller of x and y (y on a tie), unless z is smaller still (or equal).
  int thin;
  float m;
  if (size.x < size.y) {
    m = size.x;
    thin = 0;
  } else {
    m = size.y;
    thin = 1;
  }
  if (!(m < size.z)) {
    thin = 2;
    m = size.z;
  }
  // The rotation is picked while size still holds the real extents; the next statement overwrites
  // the thin one.
  Mat4 r = m == size.y ? Mat4::RotationX(kPi / 2) : m == size.x ? Mat4::RotationY(kPi / 2) : Mat4::RotationZ(0);
  (thin == 0 ? size.x : thin == 1 ? size.y : size.z) = 1.0f;
  // The negative height makes v grow downwards: the top edge of an upright box gets v = 0,
  // matching images stored top row first.
  size.y = -size.y;
  Mat4 a = Inverse(Mat4::Scaling(size) * Mat4::Translation(centre) * world);
  return a * r * Mat4::Translation({0.5f, 0.5f, 0});
}

namespace {

struct Light {
  Vec3 pos;
  Vec3 colour;
  float radius;  // soft-shadow source radius
  float reach;   // distance at which the light falls to a quarter
  bool sky;      // a downward cone from the oculus
  // The light's strength in each flicker state, relative to its mean.
  std::array<float, kFlickerStates> flicker{};
};

// A flame's strength over the flicker states. The saver walks the states one step each
// 0.1 s, mostly right across from one end to the other: strengths that rose with the
// state number made the whole room swell and fade as one, like breathing. Instead every
// flame gets its own jagged sequence, each step a clear jump up or down, so a walk
// through the states flickers each flame on its own, as torchlight does, while the
// room as a whole keeps its brightness.
std::array<float, kFlickerStates> FlameFlicker(float amplitude, const std::function<float()>& rnd) {
  std::array<float, kFlickerStates> wave{};
  float w = 2 * rnd() - 1;
  for (int k = 0; k < kFlickerStates; ++k) {
    wave[k] = 1 + amplitude * w;
    float next = w + (rnd() < 0.5f ? -1.f : 1.f) * (0.6f + 0.6f * rnd());
    if (next > 1) next = 2 - next;    // reflected back into [-1, 1]
    if (next < -1) next = -2 - next;
    w = next;
  }
  return wave;
}

constexpr int kSamples = 12;

// Fixed, well-spread points in the unit ball (golden-angle spiral).
std::vector<Vec3> BallSamples() {
  std::vector<Vec3> s;
  for (int i = 0; i < kSamples; ++i) {
    float y = 1 - 2 * (i + 0.5f) / kSamples, r = std::sqrt(1 - y * y), a = 2.3999632f * i;
    // 7 and 12 share no factor, so i * 7 % 12 takes each value from 0 to 11 once. The radii thus
    // spread from 0.35 to about 0.95 of the ball in shuffled order instead of growing with i.
    float k = 0.35f + 0.65f * float((i * 7) % kSamples) / kSamples;
    s.push_back(Vec3{r * std::cos(a), y, r * std::sin(a)} * k);
  }
  return s;
}

bool StartsWith(const std::string& s, const char* p) { return s.rfind(p, 0) == 0; }

bool WallHung(const std::string& n) {
  return StartsWith(n, "arches") || n.find("Shield") != std::string::npos || StartsWith(n, "s_shield") ||
         StartsWith(n, "Swords");
}

}  // namespace

struct LightMapBaker::Impl {
  const RoomModel& model;
  std::vector<Light> lights;
  std::unique_ptr<WorldMesh> occluders, wallOccluders;
  std::vector<Vec3> samples = BallSamples();

  explicit Impl(const RoomModel& m) : model(m) {
    // The dragon moves (it breathes, sways and flexes its wings): a shadow baked under it
    // would lie as a still dark smear on the hoard, so it casts none into the maps.
    auto common = [](const std::string& n) {
      return !(n.find("torch") != std::string::npos || StartsWith(n, "banner") || StartsWith(n, "giantgem") ||
               n == "light_hole" || n == "ceil_cage" || StartsWith(n, "fireplace") || n == "Draco");
    };
    occluders = std::make_unique<WorldMesh>(m, common);
    wallOccluders = std::make_unique<WorldMesh>(m, [&](const std::string& n) { return common(n) && !WallHung(n); });
    FindLights();
  }

  void FindLights() {
    // Torches: one light between the two heads of each bracket, where the flames burn.
    std::vector<std::pair<const Frame*, Mat4>> torches, fires;
    ForEachFrame(model.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
      if (!f.mesh) return;
      if (f.name.find("torch") != std::string::npos) torches.push_back({&f, w});
      if (f.name.find("fireplace") != std::string::npos) fires.push_back({&f, w});
    });
    Vec3 centre;
    for (auto& t : torches) centre = centre + TranslationOf(t.second) * (1.f / torches.size());
    uint32_t seed = 12345;
    auto rnd = [&] {
      seed = seed * 1664525u + 1013904223u;
      return float(seed >> 8) / float(1u << 24);
    };
    for (auto& [f, w] : torches) {
      Vec3 p[2];
      TorchFlamePoints(*f->mesh, TranslationOf(w), centre, p);
      Vec3 mid = TransformPoint((p[0] + p[1]) * 0.5f + Vec3{0, 9, 0}, w);
      lights.push_back({mid, Vec3{1.0f, 0.66f, 0.36f} * 2.6f, 13, 130, false, FlameFlicker(0.3f + 0.08f * rnd(), rnd)});
    }
    for (auto& [f, w] : fires) {
      // Above the logs, a little towards the room the hearth opens to.
      Vec3 hearth = TranslationOf(w);
      Vec3 p = hearth + Vec3{0, 26, 0} + Normalize(Vec3{-hearth.x, 0, -hearth.z}) * 12;
      lights.push_back({p, Vec3{1.0f, 0.56f, 0.26f} * 3.6f, 20, 160, false, FlameFlicker(0.34f + 0.08f * rnd(), rnd)});
    }
    Light sky{{0, 580, 0}, Vec3{0.95f, 0.88f, 0.74f} * 0.55f, 60, 0, true};
    sky.flicker.fill(1);  // daylight through the grate holds steady
    lights.push_back(sky);
  }

  // Light arriving at p (normal n) from each light, unflickered.
  void Gather(Vec3 p, Vec3 n, const WorldMesh& occ, std::vector<Vec3>* out) const {
    out->assign(lights.size(), Vec3{});
    // Starting slightly off the surface keeps the shadow rays from hitting the very triangle being
    // lit.
    Vec3 from = p + n * 0.6f;
    for (size_t l = 0; l < lights.size(); ++l) {
      const Light& L = lights[l];
      Vec3 d = L.pos - from;
      float dist = Length(d);
      Vec3 dir = d * (1 / dist);
      float lambert = Dot(n, dir);
      if (lambert <= 0) continue;
      float strength;
      if (L.sky) {
        // dir.y is the cosine of the angle between the light's direction and the vertical. The
        // 30th power narrows it to a cone: about 0.63 remains at 10 degrees off the axis, and
        // about 0.01 at 30.
        float cone = std::pow(std::fmax(0.f, dir.y), 30.f);
        strength = lambert * cone;
      } else {
        // Falls off faster than with the square of the distance: the light pools
        // near its flame and leaves the room's middle and its corners dark.
        float q = dist / L.reach;
        // At dist equal to reach, q is 1 and f is 0.5, so f * f leaves the quarter promised by the
        // field; at twice the reach only 1/25 is left.
        const float f = 1 / (1 + q * q);
        strength = lambert * f * f;
      }
      // Drops contributions too faint to matter before paying for the shadow rays.
      if (strength < 0.002f) continue;
      // Soft shadow: the visible share of the light's ball, four probes first.
      int seen = 0, tried = 0;
      for (int i = 0; i < kSamples; ++i) {
        Vec3 target = L.pos + samples[i] * L.radius;
        Vec3 sd = target - from;
        float sl = Length(sd);
        if (!occ.Blocked(from, sd * (1 / sl), sl - 0.5f)) ++seen;
        ++tried;
        // Four agreeing probes settle the answer as fully dark or fully lit. A mixed result such
        // as 2 of 4 goes on to all twelve, and vis divides by the number really tried.
        if (tried == 4 && (seen == 0 || seen == 4)) break;
      }
      float vis = float(seen) / tried;
      (*out)[l] = L.colour * (strength * vis);
    }
  }
};

LightMapBaker::LightMapBaker(const RoomModel& model) : impl_(new Impl(model)) {}
LightMapBaker::~LightMapBaker() { delete impl_; }

// An empty hitFrames makes each surface its own target, which lets wall1 average three walls. The
// floor also accepts hits on the gold, so the hoard lying on it gets its light from the same map.
std::vector<LightMapJob> LightMapBaker::RoomJobs() {
  return {
      {"floor", 256, 256, {"floor"}, {"floor", "gold"}, false},
      {"ceiling", 124, 124, {"dome"}, {"dome"}, false, 2.6f, 1, 0.5f},
      {"wall1", 512, 124, {"wall02", "wall03", "wall04"}, {}, true, 1, 2},
      {"wall2", 512, 124, {"wall01"}, {"wall01"}, true, 1, 2},
  };
}

// Runs the texel's centre back through the inverse matrix at two far values of w and casts along
// that line. BakeGrid repeats these steps, so both must change together if this is to report the
// points that were really lit.
bool LightMapBaker::TexelPoint(const LightMapJob& job, const std::string& surface, int x, int y, Vec3* point,
                               Vec3* normal) const {
  const Frame* f = FindFrame(impl_->model.root, surface);
  if (!f || !f->mesh) return false;
  Mat4 world = Mat4::Identity();
  ForEachFrame(impl_->model.root, Mat4::Identity(), [&](const Frame& g, const Mat4& w) {
    if (&g == f) world = w;
  });
  Mat4 toWorld = Inverse(LightMapMatrix(MeshBox(*f->mesh), world));
  float u = (x + 0.5f) / job.width, v = (y + 0.5f) / job.height;
  Vec3 a = TransformPoint({u, v, -2000}, toWorld), b = TransformPoint({u, v, 2000}, toWorld);
  // Come from the side of the room's middle.
  Vec3 middle{0, 160, 0};
  // After the swap b is the end nearer to the room's middle, and the ray runs from b outwards; it
  // therefore meets the inner face first.
  if (Length(a - middle) < Length(b - middle)) std::swap(a, b);
  std::vector<std::string> hits = job.hitFrames.empty() ? std::vector<std::string>{surface} : job.hitFrames;
  WorldMesh target(impl_->model, [&](const std::string& n) {
    return std::find(hits.begin(), hits.end(), n) != hits.end();
  });
  RayHit h;
  Vec3 dir = Normalize(a - b);
  if (!target.Cast(b, dir, Length(a - b), &h)) return false;
  *point = b + dir * h.t;
  *normal = Dot(h.normal, dir) > 0 ? -h.normal : h.normal;
  return true;
}

// With coarse 2, a 512 x 124 job is baked at 256 x 62, a quarter of the texels, and the finished
// bytes are then interpolated up.
std::vector<RgbImage> LightMapBaker::Bake(const LightMapJob& job) const {
  if (job.coarse <= 1) return BakeGrid(job);
  LightMapJob small = job;
  small.width = std::max(1, job.width / job.coarse);
  small.height = std::max(1, job.height / job.coarse);
  std::vector<RgbImage> coarse = BakeGrid(small);
  // Bilinear resampling, texel centres to texel centres.
  std::vector<RgbImage> out(coarse.size());
  for (size_t k = 0; k < coarse.size(); ++k) {
    const RgbImage& c = coarse[k];
    RgbImage& img = out[k];
    img.width = job.width;
    img.height = job.height;
    img.rgb.resize(size_t(img.width) * img.height * 3);
    for (int y = 0; y < img.height; ++y)
      for (int x = 0; x < img.width; ++x) {
        // Going from 256 to 512 wide, x = 1 gives fx = 0.25: three quarters of texel 0 and one
        // quarter of texel 1. At x = 0, fx is -0.25, and the clamps below repeat the edge texel.
        float fx = (x + 0.5f) * c.width / img.width - 0.5f, fy = (y + 0.5f) * c.height / img.height - 0.5f;
        int x0 = std::clamp(int(std::floor(fx)), 0, c.width - 1), y0 = std::clamp(int(std::floor(fy)), 0, c.height - 1);
        int x1 = std::min(x0 + 1, c.width - 1), y1 = std::min(y0 + 1, c.height - 1);
        float ax = std::clamp(fx - x0, 0.f, 1.f), ay = std::clamp(fy - y0, 0.f, 1.f);
        for (int ch = 0; ch < 3; ++ch) {
          auto at = [&](int px, int py) { return float(c.rgb[(size_t(py) * c.width + px) * 3 + ch]); };
          float v = (at(x0, y0) * (1 - ax) + at(x1, y0) * ax) * (1 - ay) + (at(x0, y1) * (1 - ax) + at(x1, y1) * ax) * ay;
          img.rgb[(size_t(y) * img.width + x) * 3 + ch] = uint8_t(std::lround(v));
        }
      }
  }
  return out;
}

std::vector<RgbImage> LightMapBaker::BakeGrid(const LightMapJob& job) const {
  const int w = job.width, h = job.height, nl = int(impl_->lights.size());
  std::vector<std::array<float, 3>> acc(size_t(w) * h * kFlickerStates, {0, 0, 0});
  std::vector<int> hits(size_t(w) * h, 0);
  const WorldMesh& occ = job.wallSet ? *impl_->wallOccluders : *impl_->occluders;

  for (const std::string& surface : job.surfaces) {
    const Frame* f = FindFrame(impl_->model.root, surface);
    if (!f || !f->mesh) continue;
    Mat4 world = Mat4::Identity();
    ForEachFrame(impl_->model.root, Mat4::Identity(), [&](const Frame& g, const Mat4& m) {
      if (&g == f) world = m;
    });
    Mat4 toWorld = Inverse(LightMapMatrix(MeshBox(*f->mesh), world));
    std::vector<std::string> names = job.hitFrames.empty() ? std::vector<std::string>{surface} : job.hitFrames;
    WorldMesh target(impl_->model, [&](const std::string& n) {
      return std::find(names.begin(), names.end(), n) != names.end();
    });
    unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
      pool.emplace_back([&, t] {
        std::vector<Vec3> gathered;
        for (int y = int(t); y < h; y += int(threads))
          for (int x = 0; x < w; ++x) {
            float u = (x + 0.5f) / w, v = (y + 0.5f) / h;
            Vec3 a = TransformPoint({u, v, -2000}, toWorld), b = TransformPoint({u, v, 2000}, toWorld);
            Vec3 middle{0, 160, 0};
            if (Length(a - middle) < Length(b - middle)) std::swap(a, b);
            Vec3 dir = Normalize(a - b);
            RayHit hit;
            if (!target.Cast(b, dir, Length(a - b), &hit)) continue;
            Vec3 p = b + dir * hit.t, n = Dot(hit.normal, dir) > 0 ? -hit.normal : hit.normal;
            impl_->Gather(p, n, occ, &gathered);
            // Heaped coins catch and throw back far more light than stone: the
            // hoard shares the floor's map but is baked brighter.
            float gain = job.bounce * (target.Frames()[target.Triangles()[hit.triangle].frame] == "gold" ? 1.7f : 1.f);
            // The vault sees the bright floor less the higher it rises: darker towards the crown.
            float rise = std::clamp((p.y - kWallHeight) / (kDomeTop - kWallHeight), 0.f, 1.f);
            gain *= 1 - job.vaultFade * rise;
            for (Vec3& g : gathered) g = g * gain;
            size_t texel = size_t(y) * w + x;
            ++hits[texel];
            for (int k = 0; k < kFlickerStates; ++k) {
              auto& c = acc[texel * kFlickerStates + k];
              for (int l = 0; l < nl; ++l) {
                float scale = impl_->lights[l].flicker[k];
                c[0] += gathered[l].x * scale;
                c[1] += gathered[l].y * scale;
                c[2] += gathered[l].z * scale;
              }
            }
          }
      });
    for (auto& th : pool) th.join();
  }

  // Texels no surface covers take their neighbours' light.
  for (int pass = 0; pass < 6; ++pass) {
    std::vector<int> next = hits;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        size_t t = size_t(y) * w + x;
        if (hits[t]) continue;
        int count = 0;
        std::array<float, 3> sum[kFlickerStates] = {};
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            int nx = x + dx, ny = y + dy;
            if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
            size_t q = size_t(ny) * w + nx;
            if (!hits[q]) continue;
            ++count;
            for (int k = 0; k < kFlickerStates; ++k)
              for (int c = 0; c < 3; ++c) sum[k][c] += acc[q * kFlickerStates + k][c] / hits[q];
          }
        if (!count) continue;
        for (int k = 0; k < kFlickerStates; ++k)
          for (int c = 0; c < 3; ++c) acc[t * kFlickerStates + k][c] = sum[k][c] / count;
        next[t] = 1;
      }
    hits = next;
  }

  const Vec3 ambient{0.045f, 0.039f, 0.036f};
  std::vector<RgbImage> images(kFlickerStates);
  for (int k = 0; k < kFlickerStates; ++k) {
    RgbImage& img = images[k];
    img.width = w;
    img.height = h;
    img.rgb.resize(size_t(w) * h * 3);
    for (size_t t = 0; t < size_t(w) * h; ++t) {
      const auto& c = acc[t * kFlickerStates + k];
      float div = hits[t] ? float(hits[t]) : 1.f;
      float amb[3] = {ambient.x, ambient.y, ambient.z};
      for (int ch = 0; ch < 3; ++ch) {
        float v = c[ch] / div + amb[ch];
        v = 1 - std::exp(-1.35f * v);  // soft shoulder instead of hard clipping
        img.rgb[t * 3 + ch] = uint8_t(std::lround(std::clamp(v, 0.f, 1.f) * 255));
      }
    }
  }
  return images;
}

}  // namespace roomgen
