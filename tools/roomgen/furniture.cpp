/*
 * Models furnishings in code: a builder function fills a local MeshBuilder with materials, boxes,
 * lathed profiles, tubes and single facets, then returns the built mesh. The builder keeps state:
 * the transform set last and the material picked last with Use apply to the parts added next, so
 * the order of calls decides where a part lands and how it looks. In matrix products the left
 * factor acts first. Where a picture must fit a part, the vertex count is noted beforehand and the
 * texture coordinates from that index on are rewritten. BuildCrossedSwords reuses BuildSword, and
 * TorchFlamePoints measures a finished torch.
 */
#include "tools/roomgen/furniture.h"

#include <cmath>

#include "tools/roomgen/materials.h"
#include "tools/roomgen/mesh_builder.h"
#include "tools/roomgen/room_layout.h"

namespace roomgen {

namespace {


}  // namespace

Mesh BuildTorch(float angle) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("torch.jpg", kIronMetal));
  uint32_t wood = b.AddMaterial(TexturedMaterial("torch.jpg", {0.8f, 0.7f, 0.6f, 1}));
  b.SetTransform(Mat4::RotationY(angle));
  const float s = 1 / 20.f;
  b.Box({-6, -14, -3}, {6, 14, 0}, s);          // wall plate
  b.Box({-2, 14, -2}, {2, 18, 0}, s);           // finial
  // The mask 32 leaves out the face at z = -3, which lies flush against the wall plate.
  b.Box({-2, -4, -18}, {2, 0, -3}, s, 32);      // arm
  b.Box({-16, -4, -20}, {16, -1, -16}, s);      // cross bar
  for (float x : {-15.4f, 15.4f}) {
    // The head is moved out to the end of the cross bar first and turned second, so it swings
    // round with the bracket. The other order would leave both heads at the unturned place.
    Mat4 at = Mat4::Translation({x, 0, -18}) * Mat4::RotationY(angle);
    b.SetTransform(at);
    b.Use(wood);
    b.Lathe({{0, -18}, {1.6f, -17}, {2.2f, -10}, {2.2f, 8}}, 8, s);
    b.Use(0);
    b.Lathe({{2.2f, 7}, {4.6f, 11}, {5.2f, 15.5f}, {4.2f, 16.2f}, {0, 15.6f}}, 10, s);
  }
  return b.Build();
}

// Works from the mesh's bounding box alone, so changing the torch's outline moves its flames. For
// an unturned torch the half sizes are about 20.6, 18 and 11.6: the flames land at x = ±14.4 and y
// = 16.2, the top of the heads. The box is in the frame's axes while t and centre are world
// positions, so the comparison needs a frame without rotation.
void TorchFlamePoints(const Mesh& torch, Vec3 t, Vec3 centre, Vec3 out[2]) {
  Box box = MeshBox(torch);
  Vec3 c = box.Center(), h = box.max - c, d = t - centre;
  h.y *= 0.9f;
  if (h.x < h.z) {
    // Across the bracket the point moves half the half-depth towards the torches' common centre,
    // away from the wall. A torch with d.x > 0 therefore gets a negative offset.
    h.x *= d.x > 0 ? -0.5f : 0.5f;
    h.z *= 0.7f;
  } else {
    h.z *= d.z > 0 ? -0.5f : 0.5f;
    h.x *= 0.7f;
  }
  // The second flame mirrors the first along the longer side. The signed comparison still finds
  // that side, because it kept 0.7 of the larger half size while the shorter got at most 0.5 of
  // the smaller one.
  Vec3 e = h;
  if (e.x > e.z)
    e.x = -e.x;
  else
    e.z = -e.z;
  out[0] = c + h;
  out[1] = c + e;
}

Mesh BuildFireLogs(float angle) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("torch.jpg", Shade(kIronMetal, 0.7f)));
  uint32_t log = b.AddMaterial(TexturedMaterial("torch.jpg", {0.55f, 0.4f, 0.3f, 1}));
  b.SetTransform(Mat4::RotationY(angle));
  const float s = 1 / 20.f;
  // Andirons and grate.
  for (float x : {-30.f, 30.f}) {
    b.Box({x - 2, -4, -14}, {x + 2, 12, -10}, s);
    b.Box({x - 2, -4, -12}, {x + 2, -1, 14}, s);
  }
  for (int i = 0; i < 4; ++i) {
    // Four bars at z = -9, -3, 3 and 9, spanning the two andirons at x = ±30.
    float z = -9 + 6 * i;
    b.Box({-30, -1, z - 1}, {30, 1, z + 1}, s);
  }
  b.Use(log);
  b.Tube({{-32, 3, -4}, {32, 4, -2}}, {4.5f, 4.0f}, 8, s);
  b.Tube({{-28, 3, 6}, {30, 2, 4}}, {4.0f, 4.5f}, 8, s);
  // The third log lies higher and slantwise across the other two.
  b.Tube({{-18, 6, -10}, {22, 10, 10}}, {3.5f, 3.5f}, 8, s);
  return b.Build();
}

Mesh BuildChimney(float angle) {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("fireplace.jpg"));
  uint32_t soot = b.AddMaterial(TexturedMaterial("fireplace.jpg", {0.35f, 0.3f, 0.28f, 1}));
  b.SetTransform(Mat4::RotationY(angle));
  const float s = 1 / 80.f, front = -25, back = 70;
  b.Box({-74, 0, -44}, {74, 3, 20}, s, 4);                       // hearth slab, clear of the floor
  b.Box({-62, 0, front}, {-40, 118, back}, s, 4);                // jambs
  b.Box({40, 0, front}, {62, 118, back}, s, 4);
  // An arch over the fire opening: spandrel faces and the soffit under it.
  const int n = 10;
  // The arch radius equals the inner edge of the jambs (x = ±40), so the curve starts exactly on
  // them. Its crown reaches 78 + 0.8 * 40 = 110, which must stay below the mantel's underside at
  // 118.
  const float spring = 78, r = 40;
  for (int k = 0; k < n; ++k) {
    // The angle runs from pi down to 0, so the pieces go from the left jamb to the right one, and
    // neighbours share their end points.
    float a0 = kPi - kPi * k / n, a1 = kPi - kPi * (k + 1) / n;
    Vec3 p0{r * std::cos(a0), spring + 0.8f * r * std::sin(a0), front};
    Vec3 p1{r * std::cos(a1), spring + 0.8f * r * std::sin(a1), front};
    b.QuadFacing(p0, {p0.x, 118, front}, {p1.x, 118, front}, p1, {0, 0, -1}, s);
    Vec3 mid = (p0 + p1) * 0.5f;
    // The soffit strip runs 59 back from z = -25 to z = 34, where the fire back begins. Its facing
    // vector points from the strip to the arch's centre, so the underside is what shows.
    b.QuadFacing(p0, p1, p1 + Vec3{0, 0, 59}, p0 + Vec3{0, 0, 59}, Vec3{-mid.x, spring - mid.y, 0}, s);
  }
  b.Box({-72, 118, -36}, {72, 132, back}, s);                    // mantel shelf
  // Hood narrowing from the mantel to the breast.
  const float y0 = 132, y1 = 220, w0 = 62, w1 = 46, d0 = -18, d1 = -8;
  b.QuadFacing({-w0, y0, d0}, {-w1, y1, d1}, {w1, y1, d1}, {w0, y0, d0}, {0, 0.2f, -1}, s);
  b.QuadFacing({-w0, y0, d0}, {-w0, y0, back}, {-w1, y1, back}, {-w1, y1, d1}, {-1, 0.2f, 0}, s);
  b.QuadFacing({w0, y0, d0}, {w1, y1, d1}, {w1, y1, back}, {w0, y0, back}, {1, 0.2f, 0}, s);
  b.Box({-w1 - 4, y1, d1 - 4}, {w1 + 4, y1 + 10, back}, s);      // moulding
  b.Box({-w1, y1 + 10, d1}, {w1, kWallHeight - 4, back}, s, 4);  // breast up to the vault
  b.Use(soot);
  b.Box({-40, 0, 34}, {40, 118, back}, s, 4);                    // fire back
  // Firebox roof; its front would lie in the plane of the spandrels, which hide it.
  b.Box({-40, 112, front}, {40, 118, 34}, s, 8 | 16);
  return b.Build();
}

Mesh BuildBanner(float angle) {
  MeshBuilder b;
  Material m = TexturedMaterial("banner.dds");
  // Black specular keeps highlights off the cloth.
  m.specular = {0, 0, 0, 1};
  b.AddMaterial(m);
  b.SetTransform(Mat4::RotationY(angle));
  const float w = 44, h = 120;
  // Front towards -z; the cloth stays in front of z = 2 (the wall side).
  b.GridFacing(8, 16, [&](float s, float t) { return Vec3{-w / 2 + w * s, -h * t, 0}; }, 1, 1,
               TransformPoint({0, -h / 2, -100}, Mat4::RotationY(angle)));
  return b.Build();
}

Mesh BuildChest(bool open, bool ironBound) {
  MeshBuilder b;
  const char* tex = ironBound ? "chest_t2.jpg" : "chest.jpg";
  b.AddMaterial(TexturedMaterial(tex));
  uint32_t iron = b.AddMaterial(MetalMaterial(tex, kIronMetal));
  const float s = 1 / 70.f, hx = 36, hz = 22, hy = 34;
  size_t first = b.VertexCount();
  b.Box({-hx, 0, -hz}, {hx, hy, hz}, s, open ? 8 : 0);
  // Fits the picture to the body: u runs 0 to 1 across the width, v from 0 at the top edge (y =
  // 34) to 0.5 at the floor.
  b.ProjectUV(first, {-hx, hy, 0}, {0.5f / hx, 0, 0}, {0, -0.5f / hy, 0});
  // Lid: half cylinder along x, hinged at the back (+z) edge when open.
  Mat4 lid = open ? Mat4::Translation({0, -hy, -hz}) * Mat4::RotationX(-1.9f) * Mat4::Translation({0, hy, hz})
                  : Mat4::Identity();
  b.SetTransform(lid);
  first = b.VertexCount();
  // The point that marks the outside, far above the lid, goes through the lid's own matrix, so the
  // curved side faces outwards in either state.
  b.GridFacing(8, 8, [&](float u, float t) {
    float a = kPi * t;
    return Vec3{-hx + 2 * hx * u, hy + hz * 0.8f * std::sin(a), hz * std::cos(a)};
  }, 1, 1, TransformPoint({0, hy + 1000, 0}, lid));
  b.ProjectUV(first, {-hx, hy, 0}, {0.5f / hx, 0, 0}, {0, 0, 0.5f / hz});
  // Lid ends.
  for (float x : {-hx, hx}) {
    // Each end is a fan of 8 triangles round the middle of the lid's straight edge. It uses the
    // same ellipse and the same 8 steps as the grid above, so the edges meet without gaps.
    for (int k = 0; k < 8; ++k) {
      float a0 = kPi * k / 8, a1 = kPi * (k + 1) / 8;
      Vec3 c{x, hy, 0};
      Vec3 p0{x, hy + hz * 0.8f * std::sin(a0), hz * std::cos(a0)};
      Vec3 p1{x, hy + hz * 0.8f * std::sin(a1), hz * std::cos(a1)};
      Vec3 n{x, 0, 0};
      // The corners are ordered so that their cross product points away from the chest: at x = 36
      // the pair is swapped, at x = -36 it is kept. The test uses unturned points, which is enough
      // because a rotation does not change the winding.
      if (Dot(Cross(p0 - c, p1 - c), n) > 0)
        b.Facet(c, p0, p1, {0.5f, 0.5f}, {0.5f, 0.2f}, {0.6f, 0.2f});
      else
        b.Facet(c, p1, p0, {0.5f, 0.5f}, {0.6f, 0.2f}, {0.5f, 0.2f});
    }
  }
  // The iron belongs to the body, so the lid's matrix must be dropped first.
  b.SetTransform(Mat4::Identity());
  b.Use(iron);
  // Bands at x = -28, 0 and 28 stand 1 unit proud of the wood in front and behind, which keeps the
  // surfaces from coinciding.
  for (float x : {-hx + 8, 0.f, hx - 8}) b.Box({x - 2.5f, -0.5f, -hz - 1}, {x + 2.5f, hy - 2, hz + 1}, s, 4 | 8);
  b.Box({-hx - 1, -0.5f, -hz - 1}, {hx + 1, 4, hz + 1}, s, 4);
  if (!open) b.Box({-5, hy - 14, -hz - 2}, {5, hy - 2, -hz}, s, 32);  // lock plate
  return b.Build();
}

Mesh BuildRoundShield(const char* texture, float r) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial(texture, {0.95f, 0.92f, 0.88f, 1}));
  // Turns the lathe's axis from +y to -z: the flat back stays at z = 0 and the boss ends at z =
  // -8.8.
  b.SetTransform(Mat4::RotationX(-kPi / 2));
  size_t first = b.VertexCount();
  b.Lathe({{0, 0}, {r, 0}, {r, 2}, {r - 2, 3.2f}, {r * 0.55f, 4.5f}, {r * 0.25f, 5.2f}, {r * 0.2f, 7},
           {r * 0.1f, 8.5f}, {0, 8.8f}},
          16, 1);
  // Projects the picture straight onto the turned face. With r = 20, the corner (-20, 20) gets (0,
  // 0) and (20, -20) gets (1, 1).
  b.ProjectUV(first, {-r, r, 0}, {0.5f / r, 0, 0}, {0, -0.5f / r, 0});
  return b.Build();
}

Mesh BuildBigShield(const char* texture, float k) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial(texture, {0.95f, 0.92f, 0.88f, 1}));
  std::vector<Vec2> outline;
  const float w = 22 * k, top = 30 * k, side = 4 * k, bottom = -32 * k;
  outline.push_back({-w, top});
  outline.push_back({0, top + 3 * k});
  outline.push_back({w, top});
  // The right side is a quarter ellipse from (w, side) down to the point at (0, bottom). The loop
  // after it climbs the left side from i = 7, so the bottom point is not entered twice.
  for (int i = 0; i <= 8; ++i) {
    float t = float(i) / 8;
    float x = w * std::cos(t * kPi / 2), y = side + (bottom - side) * std::sin(t * kPi / 2);
    outline.push_back({x, y});
  }
  for (int i = 7; i >= 0; --i) {
    float t = float(i) / 8;
    outline.push_back({-w * std::cos(t * kPi / 2), side + (bottom - side) * std::sin(t * kPi / 2)});
  }
  // The outline runs clockwise seen from -z.
  size_t first = b.VertexCount();
  b.Extrude(outline, -4, 0, 1);
  // The height used is that of the whole outline, peak included: for k = 1, v goes from 0 at y =
  // 33 to 1 at y = -32.
  b.ProjectUV(first, {-w, top + 3 * k, 0}, {0.5f / w, 0, 0}, {0, -1 / (top + 3 * k - bottom), 0});
  return b.Build();
}

// The blade keeps its section up to 12 units before the tip, narrowing to 80% of its width, and
// then closes in four facets. len must exceed 12, or the taper would start behind the guard. For
// len = 95 the taper starts at x = 83 and the grip is 19 long.
Mesh BuildSword(float len) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("sword.jpg", kSteelMetal));
  // The texture: polished steel along u in its upper part (v 0..0.6), a gilt band
  // (v about 0.72) and the leather grip (v 0.8..1).
  // Blade along +x from the guard; a low diamond section.
  const float w = 3.2f, t = 0.8f, grip = len * 0.2f, taper = len - 12;
  Vec3 tip{len, 0, 0};
  Vec3 e[4] = {{0, w, 0}, {0, 0, -t}, {0, -w, 0}, {0, 0, t}};
  Vec3 e2[4] = {{taper, w * 0.8f, 0}, {taper, 0, -t}, {taper, -w * 0.8f, 0}, {taper, 0, t}};
  const float across[4] = {0.04f, 0.3f, 0.56f, 0.3f};
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    // The sum of two neighbouring corners points outwards between them, which gives the direction
    // for choosing the winding of both the long face and the tip facet.
    Vec3 out = Normalize(e[i] + e[j]);
    Vec2 a{0, across[i]}, c{0, across[j]}, a2{taper / len, across[i]}, c2{taper / len, across[j]};
    if (Dot(Cross(e2[i] - e[i], e2[j] - e[i]), out) > 0)
      b.Quad(e[i], e2[i], e2[j], e[j], a, a2, c2, c);
    else
      b.Quad(e[i], e[j], e2[j], e2[i], a, c, c2, a2);
    if (Dot(Cross(e2[i] - tip, e2[j] - tip), out) > 0)
      b.Facet(tip, e2[i], e2[j], {1, 0.3f}, a2, c2);
    else
      b.Facet(tip, e2[j], e2[i], {1, 0.3f}, c2, a2);
  }
  size_t first = b.VertexCount();
  b.Box({-2, -9, -2}, {1.5f, 9, 2}, 1 / 20.f);  // guard
  // A constant v holds the whole guard inside the gilt band, while u follows its length from y =
  // -9 to 9.
  b.MapUV(first, [](Vec3 p) { return Vec2{p.y / 18 + 0.5f, 0.72f}; });
  first = b.VertexCount();
  // The quarter turn lays the lathe's +y along -x, and the shift then starts the grip at the
  // guard's back face, x = -2.
  b.SetTransform(Mat4::RotationZ(kPi / 2) * Mat4::Translation({-2, 0, 0}));
  b.Lathe({{1.4f, 0}, {1.6f, grip * 0.5f}, {1.4f, grip}}, 6, 1 / 20.f);
  // The pommel's centre is given in the sword's own axes, so the grip's matrix must go first.
  b.SetTransform(Mat4::Identity());
  b.Sphere({-2 - grip - 1.5f, 0, 0}, {2.5f, 2.5f, 2.5f}, 4, 6);
  // Covers grip and pommel together, since the index was noted before both. The angle round the x
  // axis becomes v between 0.8 and 1, within the leather.
  b.MapUV(first, [&](Vec3 p) { return Vec2{-p.x / grip, 0.8f + 0.2f * (0.5f + 0.5f * std::atan2(p.y, p.z) / kPi)}; });
  return b.Build();
}

Mesh BuildCrossedSwords() {
  Mesh one = BuildSword(95);
  MeshBuilder b;
  b.AddMaterial(one.materials[0]);
  // The two swords lean 0.62 radians, about 36 degrees, to either side of upright. The shift by
  // -45 comes first, so they turn about the point 45 units up the blade, where they cross.
  for (float a : {kPi / 2 + 0.62f, kPi / 2 - 0.62f}) {
    // Hilts down, blades up, crossing at the middle; laid against the wall.
    Mat4 m = Mat4::Translation({-45, 0, 0}) * Mat4::RotationZ(a) * Mat4::Translation({0, 0, -2.5f});
    // Maps a vertex of the single sword to its index in the combined mesh. It is rebuilt for each
    // copy, as the second sword's vertices follow the first's.
    std::vector<uint32_t> map(one.positions.size());
    for (size_t i = 0; i < one.positions.size(); ++i)
      map[i] = b.Vertex(TransformPoint(one.positions[i], m), TransformNormal(one.normals[i], m), one.uvs[2 * i],
                        one.uvs[2 * i + 1]);
    for (size_t f = 0; f < one.FaceCount(); ++f)
      b.Triangle(map[one.indices[3 * f]], map[one.indices[3 * f + 1]], map[one.indices[3 * f + 2]]);
  }
  return b.Build();
}

// The profile climbs the outside, turns over the lip and descends inside to the cup's inner floor,
// so the wall has thickness. Any style other than 0 gives the second shape.
Mesh BuildCup(float k, int style) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("cup.jpg", kGoldMetal));
  std::vector<Vec2> p;
  if (style == 0)
    p = {{0, 0}, {8, 0}, {8, 1.5f}, {2.4f, 4}, {1.8f, 13}, {3, 15}, {7.5f, 19}, {9.5f, 26}, {10, 31},
         {9, 31}, {8.2f, 25}, {0, 21}};
  else
    p = {{0, 0}, {6, 0}, {6, 2}, {5, 3}, {6.5f, 12}, {7, 20}, {6.2f, 20}, {5.5f, 13}, {0, 4}};
  for (auto& q : p) q = {q.x * k, q.y * k};
  // Dividing by k cancels the scaling of the profile, so the texture repeats equally on cups of
  // any size. k must not be zero.
  b.Lathe(p, 14, 1 / (30 * k), 2);
  return b.Build();
}

Mesh BuildCrown() {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("crown.jpg", kGoldMetal));
  uint32_t gem = b.AddMaterial(GemMaterial("giantgem.dds", {0.9f, 0.2f, 0.2f, 1}));
  // The profile never touches the axis, so the band is an open ring.
  b.Lathe({{13, 0}, {15, 0}, {15.5f, 3}, {15, 9}, {16, 11}, {14.5f, 11}, {13.5f, 9}, {13, 1}}, 20, 1 / 12.f, 3);
  const int spikes = 8;
  for (int i = 0; i < spikes; ++i) {
    float a = 2 * kPi * i / spikes, a0 = a - 0.22f, a1 = a + 0.22f;
    auto at = [](float ang, float r, float y) { return Vec3{r * std::cos(ang), y, r * std::sin(ang)}; };
    // The feet of the points sit at y = 10, below the band's top at 11, which hides their open
    // undersides.
    Vec3 l = at(a0, 15.2f, 10), r = at(a1, 15.2f, 10), tip = at(a, 15.8f, 21), in = at(a, 13.6f, 10);
    Vec3 out = at(a, 1, 0);
    // Outer and inner faces of each point, a gem ball on its tip.
    if (Dot(Cross(r - l, tip - l), out) > 0)
      b.Facet(l, r, tip, {0, 1}, {1, 1}, {0.5f, 0});
    else
      b.Facet(l, tip, r, {0, 1}, {0.5f, 0}, {1, 1});
    // The two inner faces share the edge from `in` to the tip and look towards the axis, hence the
    // test against -out.
    if (Dot(Cross(in - l, tip - l), -out) > 0)
      b.Facet(l, in, tip, {0, 1}, {1, 1}, {0.5f, 0});
    else
      b.Facet(l, tip, in, {0, 1}, {0.5f, 0}, {1, 1});
    if (Dot(Cross(in - r, tip - r), -out) > 0)
      b.Facet(r, in, tip, {0, 1}, {1, 1}, {0.5f, 0});
    else
      b.Facet(r, tip, in, {0, 1}, {0.5f, 0}, {1, 1});
    b.Use(gem);
    b.Sphere(tip + Vec3{0, 1.2f, 0}, {1.6f, 1.6f, 1.6f}, 3, 5);
    // A second gem sits on the band halfway to the next point, 22.5 degrees on.
    b.Sphere(at(a + kPi / spikes, 15.6f, 5.5f), {1.5f, 1.5f, 1.5f}, 3, 5);
    // Back to gold, or the next point would be built in the gem material.
    b.Use(0);
  }
  return b.Build();
}

Mesh BuildPlate() {
  MeshBuilder b;
  // The plate faces the room's lights squarely: its face takes a darker gold, or the
  // glow on top burns its middle to pale yellow.
  b.AddMaterial(MetalMaterial("golden_plate.jpg", Shade(kGoldMetal, 0.8f)));
  const float r = 42;
  // Dish modelled with its face towards -z.
  b.SetTransform(Mat4::RotationX(-kPi / 2));
  size_t first = b.VertexCount();
  // The middle of the face is at height 2 and the rim at 5.5, which makes the hollow. After the
  // turn these heights count towards -z.
  b.Lathe({{0, 0}, {r * 0.6f, 0}, {r, 3}, {r, 5}, {r - 3, 5.5f}, {r * 0.62f, 2.5f}, {0, 2}}, 24, 1);
  b.ProjectUV(first, {-r, r, 0}, {0.5f / r, 0, 0}, {0, -0.5f / r, 0});
  return b.Build();
}

Mesh BuildPlateBase() {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("decor1.jpg"));
  uint32_t gold = b.AddMaterial(MetalMaterial("golden_plate.jpg", kGoldMetal));
  b.Lathe({{0, 0}, {24, 0}, {24, 8}, {18, 12}, {11, 16}, {9, 60}, {13, 66}, {22, 72}, {22, 78}, {0, 78}}, 16,
          1 / 40.f, 2);
  b.Use(gold);
  b.Box({-22, 78, -6}, {22, 84, 8}, 1 / 30.f);   // holder ledge
  // The rest starts at z = 4, leaving the ledge free in front of it from z = -6.
  b.Box({-4, 84, 4}, {4, 120, 8}, 1 / 30.f);     // back rest
  return b.Build();
}

Mesh BuildPedestal(float h) {
  MeshBuilder b;
  b.AddMaterial(TexturedMaterial("decor1.jpg"));
  // The foot and the head have fixed heights and only the shaft stretches: for h = 100 it runs
  // from y = 20 to 80. h must be above 40, or the profile would fold back on itself. The flat top
  // lies exactly at y = h.
  b.Lathe({{0, 0}, {26, 0}, {26, 10}, {20, 14}, {14, 20}, {12, h - 20}, {16, h - 12}, {24, h - 6}, {24, h},
           {0, h}},
          16, 1 / 40.f, 2);
  return b.Build();
}

Mesh BuildBrazier(float top) {
  MeshBuilder b;
  b.AddMaterial(MetalMaterial("torch.jpg", Shade(kIronMetal, 0.9f)));
  // Embers: glowing coals (the coin picture's dark gaps read as their cracks) among
  // coals crusted over with ash, which only smoulder.
  Material glowing = TexturedMaterial("Gold2.jpg", {0.1f, 0.04f, 0.02f, 1}, 10, {0, 0, 0, 1});
  glowing.emissive = {0.95f, 0.36f, 0.06f, 1};
  Material crusted = TexturedMaterial("rock.jpg", {0.25f, 0.2f, 0.18f, 1}, 10, {0, 0, 0, 1});
  crusted.emissive = {0.35f, 0.08f, 0.02f, 1};
  const uint32_t coals[2] = {b.AddMaterial(glowing), b.AddMaterial(crusted)};
  for (int i = 0; i < 3; ++i) {
    float a = 2 * kPi * i / 3;
    Vec3 foot{24 * std::cos(a), 0, 24 * std::sin(a)}, knee{10 * std::cos(a), top * 0.55f, 10 * std::sin(a)};
    b.Tube({foot, knee, {6 * std::cos(a), top - 12, 6 * std::sin(a)}}, {1.6f, 1.4f, 1.4f}, 6, 1 / 20.f);
  }
  // The bowl's profile is 14 high, so its rim comes out exactly at `top`. The matrix stays set for
  // the coals below, whose coordinates are therefore relative to the bowl's foot.
  b.SetTransform(Mat4::Translation({0, top - 14, 0}));
  b.Lathe({{0, 0}, {5, 0}, {12, 4}, {16, 11}, {17, 14}, {15.5f, 14}, {0, 12}}, 14, 1 / 20.f);
  // A bed of faceted coals heaped in the bowl, above its rim.
  uint32_t seed = 977;
  auto rnd = [&] {
    seed = seed * 1664525u + 1013904223u;
    // The upper 24 bits fit a float exactly, so the result is at least 0 and stays below 1.
    return float(seed >> 8) / float(1u << 24);
  };
  for (int i = 0; i < 40; ++i) {
    // Golden-ratio turns with a square-root radius spread the coals evenly without rows. The first
    // lies in the centre, the last at a radius of about 13.4, inside the bowl's rim.
    const float a = 2 * kPi * (i * 0.618034f), r = i == 0 ? 0 : 2 + 11.5f * std::sqrt(float(i) / 40);
    const float size = 1.4f + 1.2f * rnd();
    // The heap is domed: centres lie at 15.5 in the middle and fall to about 12.6 at the edge,
    // against a rim at 14.
    const Vec3 c{r * std::cos(a), 12.5f + 3 * (1 - r / 14), r * std::sin(a)};
    b.Use(coals[rnd() < 0.62f ? 0 : 1]);
    // A lumpy octahedron: six corners pushed in and out, eight flat faces.
    Vec3 corner[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (Vec3& k : corner) k = c + Mul(k, Vec3{1, 0.6f, 1}) * (size * (0.7f + 0.5f * rnd()));
    const int faces[8][3] = {{0, 2, 4}, {4, 2, 1}, {1, 2, 5}, {5, 2, 0}, {4, 3, 0}, {1, 3, 4}, {5, 3, 1}, {0, 3, 5}};
    auto uv = [](Vec3 p) { return Vec2{p.x / 20 + p.y / 40, p.z / 20}; };
    for (const auto& f : faces) {
      const Vec3 p = corner[f[0]], q = corner[f[1]], w = corner[f[2]];
      // Each face is wound to look away from the coal's centre, so the order of corners in the
      // table does not matter.
      if (Dot(Cross(q - p, w - p), (p + q + w) * (1.f / 3) - c) > 0)
        b.Facet(p, q, w, uv(p), uv(q), uv(w));
      else
        b.Facet(p, w, q, uv(p), uv(w), uv(q));
    }
  }
  return b.Build();
}

}  // namespace roomgen
