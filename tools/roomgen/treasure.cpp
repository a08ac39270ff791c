#include "tools/roomgen/treasure.h"

#include <cmath>

#include "tools/roomgen/materials.h"
#include "tools/roomgen/mesh_builder.h"

namespace roomgen {

namespace {

// Small deterministic generator (the room must come out the same every build).
struct Rng {
  uint32_t s;
  float Next() {
    s = s * 1664525u + 1013904223u;
    return float(s >> 8) / float(1u << 24);
  }
};

float HeapShape(const Heap& h, float x, float z) {
  float dx = x - h.centre.x, dz = z - h.centre.z;
  float r = std::sqrt(dx * dx + dz * dz) / h.radius;
  if (r >= 1) return 0;
  float a = std::atan2(dz, dx);
  // A mound with a rounded top; slides and ripples break the outline, and the
  // edge thins to a scatter of coins.
  float lump = 0.10f * std::sin(5 * a + 3 * r) + 0.06f * std::sin(11 * a - 7 * r) + 0.05f * std::sin(17 * r + a) +
               0.03f * std::sin(23 * a + 13 * r);
  float base = std::pow(1 - r * r, 1.3f);
  return h.centre.y + h.height * std::fmax(0.f, base * (1 + lump));
}

}  // namespace

float GoldHeight(const std::vector<Heap>& heaps, float x, float z) {
  float y = 0;
  for (const Heap& h : heaps) y = std::fmax(y, HeapShape(h, x, z));
  return y;
}

Mesh BuildGold(const std::vector<Heap>& heaps, int looseCoins, uint32_t seed) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("Gold2.jpg", {1.0f, 0.88f, 0.55f, 1}));
  for (const Heap& h : heaps) {
    // Polar grid over the heap, its rim tucked just under the ground it rests on.
    int rings = h.radius > 80 ? 26 : 9, seg = h.radius > 80 ? 72 : 22;
    size_t first = b.VertexCount();
    b.GridFacing(seg, rings, [&](float s, float t) {
      float a = 2 * kPi * s, r = h.radius * (1 - t) * 1.001f;
      float x = h.centre.x + r * std::cos(a), z = h.centre.z + r * std::sin(a);
      float y = t == 0 ? h.centre.y - 1 : std::fmax(HeapShape(h, x, z), h.centre.y - 1);
      return Vec3{x, y, z};
    }, 1, 1, {h.centre.x, h.centre.y + 1000, h.centre.z});
    // Coins seen from above: planar texture across the heap, slightly skewed by height
    // so that the steep flanks do not smear.
    b.ProjectUV(first, {0, 0, 0}, Vec3{1, 0.35f, 0} * (1 / 36.f), Vec3{0, 0.35f, 1} * (1 / 36.f));
  }
  // Loose coins: flat octagons lying on the floor around the heaps.
  Rng rng{seed};
  for (int i = 0; i < looseCoins; ++i) {
    const Heap& h = heaps[i % heaps.size()];
    float a = 2 * kPi * rng.Next(), r = h.radius * (0.95f + 0.6f * rng.Next());
    Vec3 c{h.centre.x + r * std::cos(a), h.centre.y + 0.4f, h.centre.z + r * std::sin(a)};
    float cr = 2.6f, tilt = 0.3f * (rng.Next() - 0.5f), spin = 2 * kPi * rng.Next();
    b.SetTransform(Mat4::RotationY(spin) * Mat4::RotationX(tilt) * Mat4::Translation(c));
    uint32_t centre = b.Vertex({0, 0.5f, 0}, {0, 1, 0}, 0.5f, 0.5f);
    uint32_t ring[8];
    for (int k = 0; k < 8; ++k) {
      float t = 2 * kPi * k / 8;
      ring[k] = b.Vertex({cr * std::cos(t), 0.5f, cr * std::sin(t)}, {0, 1, 0}, 0.5f + 0.08f * std::cos(t),
                         0.5f + 0.08f * std::sin(t));
    }
    for (int k = 0; k < 8; ++k) b.Triangle(centre, ring[(k + 1) % 8], ring[k]);
  }
  // Stacks of coins on the floor and loose jewels in the heaps.
  b.SetTransform(Mat4::Identity());
  for (int i = 0; i < 28; ++i) {
    const Heap& h = heaps[i % heaps.size()];
    float a = 2 * kPi * rng.Next(), r = h.radius * (1.02f + 0.35f * rng.Next());
    Vec3 c{h.centre.x + r * std::cos(a), h.centre.y, h.centre.z + r * std::sin(a)};
    float tall = 2 + 9 * rng.Next();
    b.SetTransform(Mat4::Translation(c));
    b.Lathe({{0, 0}, {2.7f, 0}, {2.7f, tall}, {0, tall}}, 10, 1 / 20.f, 0.5f);
  }
  uint32_t jewels[2] = {b.AddMaterial(GemMaterial("giantgem.dds", {1, 0.3f, 0.3f, 1})),
                        b.AddMaterial(GemMaterial("giantgem_green.dds", {0.3f, 1, 0.4f, 1}))};
  for (int i = 0; i < 36; ++i) {
    const Heap& h = heaps[i % 3];
    float a = 2 * kPi * rng.Next(), r = h.radius * 0.85f * std::sqrt(rng.Next());
    float x = h.centre.x + r * std::cos(a), z = h.centre.z + r * std::sin(a);
    Vec3 c{x, GoldHeight(heaps, x, z) + 0.8f, z};
    b.Use(jewels[i % 2]);
    b.SetTransform(Mat4::RotationY(a) * Mat4::Translation(c));
    const float s = 2.2f + 1.2f * rng.Next();
    Vec3 top{0, s, 0}, bottom{0, -s, 0}, ring[4] = {{s, 0, 0}, {0, 0, s}, {-s, 0, 0}, {0, 0, -s}};
    for (int k = 0; k < 4; ++k) {
      Vec3 p = ring[k], q = ring[(k + 1) % 4];
      b.Facet(top, q, p, {0.5f, 0}, {1, 1}, {0, 1});
      b.Facet(bottom, p, q, {0.5f, 1}, {0, 0}, {1, 0});
    }
  }
  b.Use(0);
  return b.Build();
}

Mesh BuildGem(const char* texture, Color tint) {
  MeshBuilder b;
  b.AddMaterial(GemMaterial(texture, tint));
  // A brilliant cut standing on its point: pavilion, girdle, crown facets and table.
  const int n = 8;
  const float rg = 24, yg = 30, rc = 15, yc = 42, yt = 44;
  auto at = [](float a, float r, float y) { return Vec3{r * std::cos(a), y, r * std::sin(a)}; };
  Vec3 tip{0, 0, 0}, table{0, yt, 0};
  for (int i = 0; i < n; ++i) {
    float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n, am = (a0 + a1) / 2;
    Vec3 g0 = at(a0, rg, yg), g1 = at(a1, rg, yg), g0b = at(a0, rg, yg + 4), g1b = at(a1, rg, yg + 4);
    Vec3 c0 = at(am - kPi / n, rc, yc), c1 = at(am + kPi / n, rc, yc);
    Vec2 t0{float(i) / n, 1}, t1{float(i + 1) / n, 1}, tm{(i + 0.5f) / n, 0};
    auto facet = [&](Vec3 a, Vec3 p, Vec3 q, Vec2 ta, Vec2 tp, Vec2 tq) {
      Vec3 out = (a + p + q) * (1.f / 3) - Vec3{0, yg, 0};
      if (Dot(Cross(p - a, q - a), out) > 0)
        b.Facet(a, p, q, ta, tp, tq);
      else
        b.Facet(a, q, p, ta, tq, tp);
    };
    facet(tip, g0, g1, tm, t0, t1);
    facet(g0, g1, g1b, t0, t1, tm);
    facet(g0, g1b, g0b, t0, tm, tm);
    facet(g0b, g1b, c1, t0, t1, tm);
    facet(g0b, c1, c0, t0, tm, tm);
    facet(c0, c1, table, t0, t1, tm);
  }
  return b.Build();
}

Mesh BuildKnight() {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("knight.jpg", {0.6f, 0.6f, 0.66f, 1}));
  uint32_t mail = b.AddMaterial(MetalMaterial("knight2.jpg", {0.5f, 0.5f, 0.55f, 1}));
  uint32_t dark = b.AddMaterial(TexturedMaterial("knight2.jpg", {0.12f, 0.1f, 0.1f, 1}));
  // Lying on his back: body axis along +x (head at +x), front up (+y), left side +z.
  auto tube = [&](std::vector<Vec3> path, std::vector<float> radius) { b.Tube(path, radius, 10, 1 / 25.f); };
  // Mail skirt, and the flattened plate cuirass over it.
  b.Use(mail);
  tube({{-10, 8, 0}, {-2, 8.5f, 0}, {6, 9, 0}}, {10.5f, 11, 10});
  b.Use(0);
  b.SetTransform(Mat4::Scaling({1, 0.72f, 1}) * Mat4::Translation({0, 2.8f, 0}));
  tube({{4, 9, 0}, {12, 9.5f, 0}, {24, 10, 0}, {36, 10, 0}, {42, 9, 0}}, {10, 11.5f, 13, 13.5f, 11});
  // Great helm: a cylinder along x with a domed crown and a dark eye slit.
  b.SetTransform(Mat4::RotationZ(-kPi / 2) * Mat4::Translation({45, 9, 0}));
  b.Lathe({{0, -1}, {8, 0}, {8.6f, 4}, {8.6f, 12}, {7.5f, 15}, {4.5f, 17.5f}, {0, 18.2f}}, 14, 1 / 20.f, 2);
  b.SetTransform(Mat4::Identity());
  b.Use(dark);
  b.Box({55, 15.5f, -6}, {59.5f, 17.8f, 6}, 1 / 10.f, 4);
  b.Use(0);
  for (float s : {-1.f, 1.f}) {
    // Arms: the right one flung out, the left across the body.
    b.Sphere({39, 10, s * 13.5f}, {8, 6, 7.5f}, 5, 10);
    if (s > 0) {
      tube({{38, 7, 17}, {28, 5, 25}, {18, 4, 31}}, {4.5f, 4, 3.8f});
      b.Sphere({28, 5, 25}, {4.6f, 4.6f, 4.6f}, 4, 8);
      b.Box({8, 1, 29}, {17, 7, 36}, 1 / 10.f);
    } else {
      tube({{38, 7, -17}, {28, 7, -21}, {20, 12, -12}}, {4.5f, 4, 3.8f});
      b.Sphere({28, 7, -21}, {4.6f, 4.6f, 4.6f}, 4, 8);
      b.Box({12, 10, -12}, {20, 16, -4}, 1 / 10.f);
    }
    // Legs with knee cops, sabatons pointing up.
    tube({{-8, 7, s * 6}, {-26, 6, s * 9}, {-46, 5, s * 11}, {-56, 5, s * 12}}, {6.5f, 5.8f, 4.6f, 4.2f});
    b.Sphere({-27, 7, s * 9}, {5.5f, 5.5f, 5.5f}, 4, 8);
    b.Box({-62, 0, s * 12 - 4.5f}, {-54, 15, s * 12 + 4.5f}, 1 / 10.f, 4);
  }
  return b.Build();
}

}  // namespace roomgen
