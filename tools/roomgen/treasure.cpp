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

// A coin face: the golden plate's picture (rim, beading, rings and boss) shrunk onto
// the disc, u and v from the point's offset on the disc of radius r.
Vec2 CoinFace(float dx, float dz, float r) { return {0.5f + 0.5f * dx / r, 0.5f + 0.5f * dz / r}; }

bool KeptOut(const std::vector<KeepOut>& keepOut, Vec3 p, float margin) {
  for (const KeepOut& k : keepOut)
    if (std::hypot(p.x - k.centre.x, p.z - k.centre.z) < k.radius + margin) return true;
  return false;
}

}  // namespace

float GoldHeight(const std::vector<Heap>& heaps, float x, float z) {
  float y = 0;
  for (const Heap& h : heaps) y = std::fmax(y, HeapShape(h, x, z));
  return y;
}

Mesh BuildGold(const std::vector<Heap>& heaps, int looseCoins, uint32_t seed, const std::vector<KeepOut>& keepOut) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("Gold2.jpg", {1.0f, 0.88f, 0.55f, 1}));
  // Single coins show one coin's face, not a patch of the heap's picture.
  const uint32_t coin = b.AddMaterial(MetalMaterial("golden_plate.jpg", {1.0f, 0.88f, 0.55f, 1}));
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
  // Spill only round the heaps on the floor: those in the open chests keep theirs inside.
  std::vector<const Heap*> floorHeaps;
  for (const Heap& h : heaps)
    if (h.centre.y == 0) floorHeaps.push_back(&h);
  Rng rng{seed};
  // Loose coins: flat octagons lying on the floor around the heaps.
  b.Use(coin);
  for (int i = 0; i < looseCoins; ++i) {
    const Heap& h = *floorHeaps[i % floorHeaps.size()];
    float a = 2 * kPi * rng.Next(), r = h.radius * (0.95f + 0.6f * rng.Next());
    Vec3 c{h.centre.x + r * std::cos(a), h.centre.y + 0.4f, h.centre.z + r * std::sin(a)};
    float cr = 2.6f, tilt = 0.3f * (rng.Next() - 0.5f), spin = 2 * kPi * rng.Next();
    if (KeptOut(keepOut, c, cr)) continue;
    b.SetTransform(Mat4::RotationY(spin) * Mat4::RotationX(tilt) * Mat4::Translation(c));
    const Vec2 mid = CoinFace(0, 0, cr);
    uint32_t centre = b.Vertex({0, 0.5f, 0}, {0, 1, 0}, mid.x, mid.y);
    uint32_t ring[8];
    for (int k = 0; k < 8; ++k) {
      float t = 2 * kPi * k / 8, dx = cr * std::cos(t), dz = cr * std::sin(t);
      const Vec2 uv = CoinFace(dx, dz, cr);
      ring[k] = b.Vertex({dx, 0.5f, dz}, {0, 1, 0}, uv.x, uv.y);
    }
    for (int k = 0; k < 8; ++k) b.Triangle(centre, ring[(k + 1) % 8], ring[k]);
  }
  // Stacks of coins on the floor: a milled side, coin by coin (the picture's beaded
  // rim running round it, its dark edge between the coins), and a coin face on top.
  for (int i = 0; i < 28; ++i) {
    const Heap& h = *floorHeaps[i % floorHeaps.size()];
    float a = 2 * kPi * rng.Next(), r = h.radius * (1.02f + 0.35f * rng.Next());
    Vec3 c{h.centre.x + r * std::cos(a), h.centre.y, h.centre.z + r * std::sin(a)};
    const int coins = 2 + int(6 * rng.Next());
    const float cr = 2.7f, thick = 1.5f, tall = coins * thick;
    if (KeptOut(keepOut, c, cr)) continue;
    b.SetTransform(Mat4::Translation(c));
    const int seg = 10;
    std::vector<uint32_t> rows;
    for (int j = 0; j <= 2 * coins; ++j) {
      // Between two coins the side dips to the picture's dark outer edge.
      const float y = tall * j / (2 * coins), ring = j % 2 ? 0.86f : 0.98f;
      for (int k = 0; k <= seg; ++k) {
        float t = 2 * kPi * k / seg;
        uint32_t v = b.Vertex({cr * std::cos(t), y, cr * std::sin(t)}, {std::cos(t), 0, std::sin(t)},
                              0.5f + 0.5f * ring * std::cos(t), 0.5f + 0.5f * ring * std::sin(t));
        if (k == 0) rows.push_back(v);
      }
    }
    for (int j = 0; j < 2 * coins; ++j)
      for (int k = 0; k < seg; ++k) {
        uint32_t p = rows[j] + k, q = rows[j] + k + 1, u = rows[j + 1] + k + 1, w = rows[j + 1] + k;
        b.Triangle(p, w, u);
        b.Triangle(p, u, q);
      }
    const Vec2 mid = CoinFace(0, 0, cr);
    uint32_t top = b.Vertex({0, tall, 0}, {0, 1, 0}, mid.x, mid.y), rim = 0;
    for (int k = 0; k <= seg; ++k) {
      float t = 2 * kPi * k / seg, dx = cr * std::cos(t), dz = cr * std::sin(t);
      const Vec2 uv = CoinFace(dx, dz, cr);
      uint32_t v = b.Vertex({dx, tall, dz}, {0, 1, 0}, uv.x, uv.y);
      if (k == 0) rim = v;
    }
    for (int k = 0; k < seg; ++k) b.Triangle(top, rim + k + 1, rim + k);
  }
  // Loose jewels in the largest heaps.
  b.SetTransform(Mat4::Identity());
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
  // A round brilliant standing on its point: an octagonal table, star and kite facets
  // on the crown, upper girdle facets, the girdle band, and the pavilion's lower girdle
  // and main facets down to the culet. Every facet is flat with its own normal, so each
  // catches the light at its own angle, and maps into its own cell of the gem picture's
  // 8 x 8 grid of tones.
  const int n = 8;
  const float rg = 24, yg = 30, band = 3, rm = 19.5f, ym = 38, rt = 13, yt = 44, rp = 12, yp = 14;
  auto at = [](float a, float r, float y) { return Vec3{r * std::cos(a), y, r * std::sin(a)}; };
  const float step = kPi / n;  // half a main direction: 16 girdle points
  int count = 0;
  auto facet = [&](Vec3 p, Vec3 q, Vec3 w) {
    // The cell: a scattered pick, so that neighbouring facets differ.
    const uint32_t k = (uint32_t(count++) * 37u + 11u) % 64u;
    const float cu = (k % 8 + 0.5f) / 8, cv = (k / 8 + 0.5f) / 8, e = 0.36f / 8;
    const Vec2 tp{cu - e, cv + e}, tq{cu + e, cv + e}, tw{cu, cv - e};
    const Vec3 out = (p + q + w) * (1.f / 3) - Vec3{0, yg, 0};
    if (Dot(Cross(q - p, w - p), out) > 0)
      b.Facet(p, q, w, tp, tq, tw);
    else
      b.Facet(p, w, q, tp, tw, tq);
  };
  const Vec3 table{0, yt, 0}, culet{0, 0, 0};
  for (int j = 0; j < n; ++j) {
    const float a = 2 * j * step;
    const Vec3 m0 = at(a, rm, ym), m1 = at(a + 2 * step, rm, ym);
    const Vec3 t0 = at(a + step, rt, yt), t1 = at(a + 3 * step, rt, yt);
    const Vec3 g0 = at(a, rg, yg + band), g1 = at(a + step, rg, yg + band), g2 = at(a + 2 * step, rg, yg + band);
    const Vec3 l0 = at(a, rg, yg), l1 = at(a + step, rg, yg), l2 = at(a + 2 * step, rg, yg);
    const Vec3 p0 = at(a, rp, yp), p1 = at(a + 2 * step, rp, yp);
    facet(table, t0, t1);                     // table
    facet(t0, t1, m1);                        // star
    facet(m0, t0, m1);                        // kite, upper and lower half
    facet(m0, g1, m1);
    facet(m0, g0, g1);                        // upper girdle
    facet(m1, g1, g2);
    facet(g0, l0, l1);                        // girdle band
    facet(g0, l1, g1);
    facet(g1, l1, l2);
    facet(g1, l2, g2);
    facet(p0, l0, l1);                        // lower girdle
    facet(p1, l1, l2);
    facet(p0, l1, p1);                        // pavilion main, upper and lower part
    facet(p0, p1, culet);
  }
  return b.Build();
}

Mesh BuildKnight() {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("knight.jpg", Shade(kSteelMetal, 0.8f)));
  uint32_t mail = b.AddMaterial(MetalMaterial("knight2.jpg", Shade(kSteelMetal, 0.66f)));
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
