#include "tools/roomgen/dragon.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "tools/roomgen/materials.h"
#include "tools/roomgen/mesh_builder.h"

namespace roomgen {

namespace {

// Bind pose, in the dragon's own coordinates (belly on y = 0, head towards -z).
struct Bone {
  const char* name;
  // Index into the same table, or -1 for the root. A parent must stand before its children,
  // because the frame tree is linked in one pass.
  int parent;
  Vec3 joint;
};
const Bone kBones[kDragonBones] = {
    {"Bone00", -1, {0, 22, 15}},    // hips
    {"Bone01", 0, {0, 27, -22}},    // chest
    {"Bone02", 1, {0, 34, -38}},    // neck
    {"Bone03", 2, {0, 72, -56}},    // head
    {"Bone04", 0, {20, 15, 36}},    // tail, three links
    {"Bone05", 4, {52, 10, 58}},
    {"Bone06", 5, {72, 7, 92}},
    {"Bone07", 1, {-14, 40, -14}},  // wings
    {"Bone08", 1, {14, 40, -14}},
    {"Bone09", 3, {0, 69, -64}},    // jaw
};

// Spine from the tail tip to the snout: point and radius.
struct SpinePoint {
  Vec3 p;
  float r;
};
const SpinePoint kSpine[] = {
    {{58, 5, 122}, 1.2f}, {{76, 6, 100}, 3},   {{72, 8, 74}, 5},     {{52, 10, 54}, 8},   {{26, 14, 38}, 11},
    {{8, 19, 25}, 15},    {{0, 23, 10}, 18},   {{0, 25, -6}, 20},    {{0, 27, -22}, 18},  {{0, 31, -34}, 11.5f},
    {{0, 42, -44}, 8.5f}, {{0, 56, -50}, 7},   {{0, 68, -53}, 6.5f}, {{0, 74, -58}, 9}, {{0, 75, -65}, 8.5f},
    {{0, 73, -72}, 6.5f}, {{0, 71, -80}, 5},   {{0, 70, -88}, 3.5f}, {{0, 69, -92}, 1.2f},
};
// The chain of bones the spine runs through, tail tip first.
const int kChain[] = {6, 5, 4, 0, 1, 2, 3};

// Gives b at t = 0 and c at t = 1; a and d only shape the tangents, so the curve passes through
// the spine points.
Vec3 CatmullRom(Vec3 a, Vec3 b, Vec3 c, Vec3 d, float t) {
  float t2 = t * t, t3 = t2 * t;
  return (b * 2 + (c - a) * t + (a * 2 - b * 5 + c * 4 - d) * t2 + (b * 3 - a - c * 3 + d) * t3) * 0.5f;
}

// The two weights add up to 1. A vertex that follows one bone rigidly names it twice, with weights
// 1 and 0.
struct Influence {
  int bone[2];
  float weight[2];
};

// Projects p on each link of the chain and blends the two bones of the nearest one by the position
// along it. For {0, 30, -30} the chest-neck link is nearest with t = 149 / 305, about 0.49, giving
// chest 0.51 and neck 0.49. Clamping gives points past an end wholly to that joint. Neighbouring
// joints must differ, since the squared length divides.
Influence SpineInfluence(Vec3 p) {
  float best = 1e30f;
  Influence inf{{3, 3}, {1, 0}};
  for (size_t k = 0; k + 1 < std::size(kChain); ++k) {
    Vec3 a = kBones[kChain[k]].joint, b = kBones[kChain[k + 1]].joint;
    Vec3 ab = b - a;
    float t = std::clamp(Dot(p - a, ab) / Dot(ab, ab), 0.f, 1.f);
    float d = Length(a + ab * t - p);
    if (d < best) {
      best = d;
      inf = {{kChain[k], kChain[k + 1]}, {1 - t, t}};
    }
  }
  return inf;
}

float Wave(float phase) { return std::sin(2 * kPi * phase); }

}  // namespace

void AddDragon(Frame* parent, Vec3 at, std::vector<FrameAnimation>* animations) {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("draco.jpg", {0.85f, 0.9f, 0.8f, 1}, 20, {0.5f, 0.5f, 0.4f, 1}));
  uint32_t horn = b.AddMaterial(TexturedMaterial("draco.jpg", {0.9f, 0.82f, 0.6f, 1}));
  uint32_t membrane = b.AddMaterial(TexturedMaterial("draco.jpg", {0.62f, 0.3f, 0.22f, 1}));
  std::vector<Influence> infl;
  auto tag = [&](Influence f) {
    while (infl.size() < b.VertexCount()) infl.push_back(f);
  };
  auto fixed = [](int bone) { return Influence{{bone, bone}, {1, 0}}; };

  // Body: a tube along the smoothed spine.
  std::vector<Vec3> path;
  std::vector<float> radius;
  const size_t n = std::size(kSpine);
  for (size_t i = 0; i + 1 < n; ++i)
    for (int k = 0; k < 4; ++k) {
      float t = k / 4.f;
      Vec3 a = kSpine[i == 0 ? 0 : i - 1].p, p = kSpine[i].p, q = kSpine[i + 1].p,
           d = kSpine[std::min(i + 2, n - 1)].p;
      path.push_back(CatmullRom(a, p, q, d, t));
      radius.push_back(kSpine[i].r + (kSpine[i + 1].r - kSpine[i].r) * t);
    }
  path.push_back(kSpine[n - 1].p);
  radius.push_back(kSpine[n - 1].r);
  size_t first = b.VertexCount();
  const size_t bodyFaces0 = b.FaceCount();
  b.Tube(path, radius, 14, 1 / 40.f);
  const size_t bodyFaces1 = b.FaceCount();
  for (size_t v = first; v < b.VertexCount(); ++v) {
    // Each ring follows its spine point; the lower head goes with the jaw.
    size_t ring = (v - first) / 15;
    Influence f = SpineInfluence(path[ring]);
    infl.push_back(f);
  }
  {
    Mesh tmp = b.Build();
    for (size_t v = first; v < tmp.positions.size(); ++v)
      if (tmp.positions[v].z < -62 && tmp.positions[v].y < 70) infl[v] = Influence{{9, 3}, {0.5f, 0.5f}};
  }
  // Legs: hind legs on the hips, fore legs on the chest.
  for (float s : {-1.f, 1.f}) {
    b.Tube({{s * 12, 20, 20}, {s * 22, 12, 14}, {s * 20, 6, 4}, {s * 22, 1.5f, 0}, {s * 23, 1.5f, -8}},
           {8, 6, 4, 3.5f, 2}, 8, 1 / 30.f);
    tag(fixed(0));
    b.Tube({{s * 10, 24, -24}, {s * 17, 12, -30}, {s * 17, 4, -34}, {s * 18, 1.5f, -38}, {s * 19, 1.5f, -45}},
           {6.5f, 5, 3.5f, 3, 1.6f}, 8, 1 / 30.f);
    tag(fixed(1));
  }
  // Lower jaw, a little open, and glowing eyes.
  b.Tube({{0, 67, -60}, {0, 65, -70}, {0, 63, -80}, {0, 62, -88}}, {5.5f, 4.5f, 3.2f, 1.2f}, 10, 1 / 30.f);
  tag(Influence{{9, 9}, {1, 0}});
  uint32_t eye = b.AddMaterial([] {
    Material m = TexturedMaterial("draco.jpg", {1, 0.8f, 0.2f, 1});
    m.emissive = {0.9f, 0.6f, 0.1f, 1};
    return m;
  }());
  b.Use(eye);
  for (float s : {-1.f, 1.f}) b.Sphere({s * 6.2f, 78, -66}, {1.8f, 1.8f, 1.8f}, 4, 6);
  tag(Influence{{3, 3}, {1, 0}});
  // Horns and brow ridges.
  b.Use(horn);
  for (float s : {-1.f, 1.f}) {
    b.Tube({{s * 4, 80, -60}, {s * 7, 86, -50}, {s * 9, 90, -40}}, {2.6f, 1.6f, 0.2f}, 6, 1 / 20.f);
    tag(fixed(3));
  }
  // Dorsal spikes along the back.
  for (size_t i = 8; i + 12 < path.size(); i += 3) {
    Vec3 p = path[i], q = path[i + 2];
    float r = radius[i + 1];
    Vec3 top = (p + q) * 0.5f + Vec3{0, r + r * 0.5f + 2, 0};
    Vec3 a = p + Vec3{0, r * 0.9f, 0}, c = q + Vec3{0, r * 0.9f, 0};
    b.Facet(a, top, c, {0, 1}, {0.5f, 0}, {1, 1});
    b.Facet(a, c, top, {0, 1}, {1, 1}, {0.5f, 0});
    tag(SpineInfluence(top));
  }
  // Wings: arm bones as thin tubes, membranes as two-sided fans.
  for (int side = 0; side < 2; ++side) {
    float s = side == 0 ? -1.f : 1.f;
    int bone = side == 0 ? 7 : 8;
    Vec3 root{s * 12, 40, -14}, elbow{s * 50, 76, 0}, wrist{s * 78, 72, 20};
    Vec3 tips[4] = {{s * 104, 50, 36}, {s * 88, 32, 54}, {s * 62, 30, 56}, {s * 34, 34, 46}};
    Vec3 back{s * 8, 34, 30};
    b.Use(horn);
    b.Tube({root, elbow, wrist}, {3, 2.4f, 2}, 6, 1 / 30.f);
    for (Vec3 t : tips) b.Tube({wrist, t}, {1.6f, 0.5f}, 5, 1 / 30.f);
    tag(fixed(bone));
    b.Use(membrane);
    std::vector<Vec3> rim = {root, elbow, wrist, tips[0], tips[1], tips[2], tips[3], back};
    Vec3 hub = (wrist + root + tips[2]) * (1 / 3.f);
    for (size_t i = 0; i + 1 < rim.size(); ++i) {
      Vec3 p = rim[i], q = rim[i + 1];
      // Sag the membrane between the fingers.
      Vec3 mid = (p + q) * 0.5f + (hub - (p + q) * 0.5f) * 0.25f;
      // One planar mapping over the whole membrane, the scales drawn out along the span
      // into veined leather; each fan piece mapping on its own made a starburst.
      auto skin = [](Vec3 p) { return Vec2{p.x / 40, p.z / 130 + p.y / 260}; };
      for (auto [a, c] : {std::pair{p, mid}, std::pair{mid, q}}) {
        b.Facet(hub, a, c, skin(hub), skin(a), skin(c));
        b.Facet(hub, c, a, skin(hub), skin(c), skin(a));
      }
    }
    tag(fixed(bone));
    b.Use(0);
  }

  // A spade at the tail's tip.
  {
    Vec3 tip = kSpine[0].p, back = kSpine[1].p;
    Vec3 d = Normalize(tip - back), side = Normalize(Cross({0, 1, 0}, d));
    Vec3 a = tip + d * 9, l = tip + d * 2 + side * 5, r = tip + d * 2 - side * 5, c = tip - d * 1;
    b.Use(horn);
    for (auto [p, q, t] : {std::tuple{a, l, c}, std::tuple{a, c, r}}) {
      b.Facet(p, q, t, {0.5f, 0}, {0, 1}, {1, 1});
      b.Facet(p, t, q, {0.5f, 0}, {1, 1}, {0, 1});
    }
    tag(fixed(6));
    b.Use(0);
  }
  uint32_t belly = b.AddMaterial(TexturedMaterial("draco.jpg", {1.0f, 0.86f, 0.6f, 1}));

  // Move everything to the dragon's place.
  Mesh mesh = b.Build();
  // Paler scales under the belly, neck and tail.
  for (size_t f = bodyFaces0; f < bodyFaces1; ++f) {
    const Vec3 &p0 = mesh.positions[mesh.indices[3 * f]], &p1 = mesh.positions[mesh.indices[3 * f + 1]],
               &p2 = mesh.positions[mesh.indices[3 * f + 2]];
    if (Normalize(Cross(p1 - p0, p2 - p0)).y < -0.45f) mesh.faceMaterial[f] = belly;
  }
  for (Vec3& p : mesh.positions) p = p + at;
  std::vector<std::vector<std::pair<uint32_t, float>>> perBone(kDragonBones);
  for (size_t v = 0; v < mesh.positions.size(); ++v) {
    const Influence& f = infl[v];
    if (f.bone[0] == f.bone[1] || f.weight[1] <= 0.001f) {
      perBone[f.bone[0]].push_back({uint32_t(v), 1.f});
    } else {
      perBone[f.bone[0]].push_back({uint32_t(v), f.weight[0]});
      perBone[f.bone[1]].push_back({uint32_t(v), f.weight[1]});
    }
  }
  Vec3 world[kDragonBones];
  for (int i = 0; i < kDragonBones; ++i) world[i] = kBones[i].joint + at;
  for (int i = 0; i < kDragonBones; ++i) {
    SkinWeights w;
    w.bone = kBones[i].name;
    for (auto [v, wt] : perBone[i]) {
      w.vertices.push_back(v);
      w.weights.push_back(wt);
    }
    w.offset = Mat4::Translation(-world[i]);
    mesh.skin.push_back(std::move(w));
  }

  auto draco = std::make_unique<Frame>();
  draco->name = "Draco";
  draco->mesh = std::make_unique<Mesh>(std::move(mesh));
  Frame* frames[kDragonBones];
  for (int i = 0; i < kDragonBones; ++i) {
    auto f = std::make_unique<Frame>();
    f->name = kBones[i].name;
    Vec3 rel = kBones[i].parent < 0 ? world[i] : world[i] - world[kBones[i].parent];
    f->transform = Mat4::Translation(rel);
    frames[i] = f.get();
    Frame* p = kBones[i].parent < 0 ? draco.get() : frames[kBones[i].parent];
    p->children.push_back(std::move(f));
  }

  // Idle: breathing, a swaying neck, a nodding head, a swishing tail and wings
  // that flex; a 6-second loop of 13 keys per bone.
  const int keys = 13;
  const uint32_t period = 6 * 4800;
  for (int i = 0; i < kDragonBones; ++i) {
    FrameAnimation anim;
    anim.frame = kBones[i].name;
    for (int k = 0; k < keys; ++k) {
      float ph = float(k) / (keys - 1);
      Mat4 r = Mat4::Identity();
      switch (i) {
        case 0: r = Mat4::RotationX(0.015f * Wave(ph)); break;
        case 1: r = Mat4::RotationX(-0.03f * Wave(ph)); break;
        case 2: r = Mat4::RotationY(0.16f * Wave(ph)) * Mat4::RotationX(0.05f * Wave(2 * ph)); break;
        case 3: r = Mat4::RotationX(0.12f * Wave(2 * ph + 0.25f)) * Mat4::RotationY(-0.1f * Wave(ph)); break;
        case 4: r = Mat4::RotationY(0.10f * Wave(ph + 0.1f)); break;
        case 5: r = Mat4::RotationY(0.16f * Wave(ph + 0.2f)); break;
        case 6: r = Mat4::RotationY(0.22f * Wave(ph + 0.3f)); break;
        case 7: r = Mat4::RotationZ(-0.10f * Wave(2 * ph)); break;
        case 8: r = Mat4::RotationZ(0.10f * Wave(2 * ph)); break;
        case 9: r = Mat4::RotationX(0.10f * (1 - std::cos(2 * kPi * 2 * ph)) * 0.5f); break;
      }
      // Rotate about the joint itself: the rotation comes before the joint's translation.
      anim.keys.push_back({uint32_t(period * ph), r * frames[i]->transform});
      if (k == keys - 1) anim.keys.back().matrix = anim.keys.front().matrix;  // a closed loop
    }
    animations->push_back(std::move(anim));
  }
  parent->children.push_back(std::move(draco));
}

}  // namespace roomgen
