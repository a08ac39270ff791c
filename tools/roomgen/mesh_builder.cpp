/*
 * Turns simple solids into indexed triangles by appending to parallel arrays, which Build copies
 * out as a Mesh. Shapes hand their corners to Vertex, which applies the current transform, and
 * their faces to Triangle, which stamps the current material, so SetTransform and Use have to come
 * before the shape they are meant for. ProjectUV and MapUV come after it: they overwrite the
 * texture coordinates of vertices already stored, from an index the caller read from VertexCount
 * beforehand.
 */
#include "tools/roomgen/mesh_builder.h"

namespace roomgen {

// Adding does not select: current_ starts at 0, so the first material is in use without a call to
// Use, a later one only after it.
uint32_t MeshBuilder::AddMaterial(const Material& m) {
  materials_.push_back(m);
  return static_cast<uint32_t>(materials_.size() - 1);
}

// Positions, normals and uv pairs grow in step here, which lets one index address all three. The
// normal is made unit length again because Sphere puts a scaling into xf_.
uint32_t MeshBuilder::Vertex(Vec3 p, Vec3 n, float u, float v) {
  pos_.push_back(TransformPoint(p, xf_));
  nrm_.push_back(Normalize(TransformNormal(n, xf_)));
  uv_.push_back(u);
  uv_.push_back(v);
  return static_cast<uint32_t>(pos_.size() - 1);
}

void MeshBuilder::Triangle(uint32_t a, uint32_t b, uint32_t c) {
  indices_.insert(indices_.end(), {a, b, c});
  faceMat_.push_back(current_);
}

void MeshBuilder::Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 t0, Vec2 t1, Vec2 t2, Vec2 t3) {
  // Summing both triangles' cross products weights each by its area, so a slightly bent quad gets
  // one averaged normal.
  Vec3 n = Normalize(Cross(p1 - p0, p2 - p0) + Cross(p2 - p0, p3 - p0));
  uint32_t a = Vertex(p0, n, t0.x, t0.y), b = Vertex(p1, n, t1.x, t1.y);
  uint32_t c = Vertex(p2, n, t2.x, t2.y), d = Vertex(p3, n, t3.x, t3.y);
  Triangle(a, b, c);
  Triangle(a, c, d);
}

void MeshBuilder::QuadPlanar(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float scale) {
  Vec3 n = Normalize(Cross(p1 - p0, p2 - p0));
  // Project on the plane's two dominant axes, v downwards for vertical faces.
  auto uv = [&](Vec3 p) -> Vec2 {
    float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
    // Coordinates are used as passed in, before xf_, so coplanar quads of equal scale and facing
    // continue each other's texture. Ties go to y, then to x.
    if (ay >= ax && ay >= az) return {p.x * scale, p.z * scale};
    if (ax >= az) return {p.z * scale * (n.x > 0 ? -1.f : 1.f), -p.y * scale};
    return {p.x * scale * (n.z < 0 ? 1.f : -1.f), -p.y * scale};
  };
  Quad(p0, p1, p2, p3, uv(p0), uv(p1), uv(p2), uv(p3));
}

void MeshBuilder::QuadFacing(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 outward, float scale) {
  // The test uses untransformed coordinates, so outward is a direction in the shape's own frame.
  // Swapping p1 and p3 reverses the turn and keeps p0 first.
  if (Dot(Cross(p1 - p0, p2 - p0), outward) >= 0)
    QuadPlanar(p0, p1, p2, p3, scale);
  else
    QuadPlanar(p0, p3, p2, p1, scale);
}

void MeshBuilder::Box(Vec3 a, Vec3 b, float s, int skip) {
  Vec3 p[8];
  // Bit 0 of the corner number picks x, bit 1 y and bit 2 z, so p[5] is (b.x, a.y, b.z). The
  // windings below count on a being the smaller corner; exchanging the ends of one axis would turn
  // the faces inwards.
  for (int i = 0; i < 8; ++i) p[i] = {(i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z};
  if (!(skip & 1)) QuadPlanar(p[0], p[4], p[6], p[2], s);   // -x
  if (!(skip & 2)) QuadPlanar(p[1], p[3], p[7], p[5], s);   // +x
  if (!(skip & 4)) QuadPlanar(p[0], p[1], p[5], p[4], s);   // -y
  if (!(skip & 8)) QuadPlanar(p[2], p[6], p[7], p[3], s);   // +y
  if (!(skip & 16)) QuadPlanar(p[0], p[2], p[3], p[1], s);  // -z
  if (!(skip & 32)) QuadPlanar(p[4], p[5], p[7], p[6], s);  // +z
}

void MeshBuilder::Lathe(const std::vector<Vec2>& prof, int seg, float vScale, float uTurns) {
  const size_t n = prof.size();
  // Profile length for v, profile tangents for normals.
  std::vector<float> len(n, 0);
  for (size_t i = 1; i < n; ++i)
    len[i] = len[i - 1] + std::hypot(prof[i].x - prof[i - 1].x, prof[i].y - prof[i - 1].y);
  std::vector<uint32_t> first(n);
  for (size_t i = 0; i < n; ++i) {
    // The neighbouring segments are summed; an end point has just one. A point given twice in the
    // profile therefore makes a hard edge, as each copy sees only the segment on its own side.
    Vec2 d0 = i > 0 ? Vec2{prof[i].x - prof[i - 1].x, prof[i].y - prof[i - 1].y} : Vec2{};
    Vec2 d1 = i + 1 < n ? Vec2{prof[i + 1].x - prof[i].x, prof[i + 1].y - prof[i].y} : Vec2{};
    Vec2 d{d0.x + d1.x, d0.y + d1.y};
    // Outward normal of a profile going upwards: (dy, -dx) in (r, y).
    float nr = d.y, ny = -d.x;
    // A ring has seg + 1 vertices: the last repeats the first position but carries u = uTurns
    // instead of 0, or the texture would run backwards across the last strip.
    for (int k = 0; k <= seg; ++k) {
      float a = 2 * kPi * k / seg;
      float c = std::cos(a), s = std::sin(a);
      uint32_t v = Vertex({prof[i].x * c, prof[i].y, prof[i].x * s}, Normalize({nr * c, ny, nr * s}),
                          uTurns * float(k) / seg, len[i] * vScale);
      if (k == 0) first[i] = v;
    }
  }
  for (size_t i = 0; i + 1 < n; ++i)
    for (int k = 0; k < seg; ++k) {
      uint32_t a = first[i] + k, b = first[i] + k + 1, c = first[i + 1] + k + 1, d = first[i + 1] + k;
      // Angle grows from +x towards +z; seen from outside that runs right to left.
      Triangle(a, d, c);
      Triangle(a, c, b);
    }
}

void MeshBuilder::Extrude(const std::vector<Vec2>& poly, float z0, float z1, float s, bool caps) {
  const size_t n = poly.size();
  if (caps) {
    // Fan from the centroid: fine for the star-shaped outlines used here.
    Vec2 c{};
    for (auto p : poly) c = {c.x + p.x / n, c.y + p.y / n};
    uint32_t cf = Vertex({c.x, c.y, z0}, {0, 0, -1}, c.x * s, -c.y * s);
    uint32_t cb = Vertex({c.x, c.y, z1}, {0, 0, 1}, -c.x * s, -c.y * s);
    std::vector<uint32_t> f(n), b(n);
    for (size_t i = 0; i < n; ++i) {
      f[i] = Vertex({poly[i].x, poly[i].y, z0}, {0, 0, -1}, poly[i].x * s, -poly[i].y * s);
      b[i] = Vertex({poly[i].x, poly[i].y, z1}, {0, 0, 1}, -poly[i].x * s, -poly[i].y * s);
    }
    for (size_t i = 0; i < n; ++i) {
      size_t j = (i + 1) % n;
      Triangle(cf, f[i], f[j]);
      Triangle(cb, b[j], b[i]);
    }
  }
  // u carries on from edge to edge around the outline: a square of side 10 with s = 0.1 has its
  // corners at u = 0, 1, 2, 3 and, closing, 4.
  float u = 0;
  for (size_t i = 0; i < n; ++i) {
    Vec2 p = poly[i], q = poly[(i + 1) % n];
    float l = std::hypot(q.x - p.x, q.y - p.y);
    Vec3 a{p.x, p.y, z0}, b{q.x, q.y, z0}, c{q.x, q.y, z1}, d{p.x, p.y, z1};
    Quad(a, d, c, b, {u * s, 0}, {u * s, (z1 - z0) * s}, {(u + l) * s, (z1 - z0) * s}, {(u + l) * s, 0});
    u += l;
  }
}

void MeshBuilder::Grid(int ns, int nt, const std::function<Vec3(float, float)>& pos, float us, float vs,
                       bool flip) {
  uint32_t base = 0;
  for (int j = 0; j <= nt; ++j)
    for (int i = 0; i <= ns; ++i) {
      float s = float(i) / ns, t = float(j) / nt;
      const float e = 1e-3f;
      Vec3 p = pos(s, t);
      // Central differences, clamped so that pos is not called outside 0..1. At a border they
      // become one-sided and shorter, which Normalize evens out.
      Vec3 ds = pos(std::fmin(s + e, 1.f), t) - pos(std::fmax(s - e, 0.f), t);
      Vec3 dt = pos(s, std::fmin(t + e, 1.f)) - pos(s, std::fmax(t - e, 0.f));
      Vec3 n = Normalize(Cross(dt, ds));
      if (flip) n = -n;
      uint32_t v = Vertex(p, n, s * us, t * vs);
      if (i == 0 && j == 0) base = v;
    }
  auto at = [&](int i, int j) { return base + uint32_t(j * (ns + 1) + i); };
  for (int j = 0; j < nt; ++j)
    for (int i = 0; i < ns; ++i) {
      uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (!flip) {
        Triangle(a, d, c);
        Triangle(a, c, b);
      } else {
        Triangle(a, b, c);
        Triangle(a, c, d);
      }
    }
}

void MeshBuilder::GridFacing(int ns, int nt, const std::function<Vec3(float, float)>& pos, float us, float vs,
                             Vec3 inside) {
  // One sample decides for the whole surface, so the surface should face the same way throughout
  // as seen from inside. That point is a world position, unlike what pos returns, hence the trip
  // through xf_ before comparing.
  Vec3 p = pos(0.37f, 0.41f);
  Vec3 ds = pos(0.38f, 0.41f) - p, dt = pos(0.37f, 0.42f) - p;
  Vec3 world = TransformPoint(p, xf_);
  Vec3 n = TransformNormal(Cross(dt, ds), xf_);
  Grid(ns, nt, pos, us, vs, Dot(n, inside - world) < 0);
}

void MeshBuilder::Sphere(Vec3 c, Vec3 r, int rings, int seg, float uvScale) {
  std::vector<Vec2> prof;
  for (int i = 0; i <= rings; ++i) {
    float a = -kPi / 2 + kPi * i / rings;
    prof.push_back({std::cos(a), std::sin(a)});
  }
  Mat4 keep = xf_;
  // Lathe emits through xf_, so the unit sphere becomes the ellipsoid on its way in. The caller's
  // matrix has to be put back before returning, or later shapes would be scaled too.
  xf_ = Mat4::Scaling(r) * Mat4::Translation(c) * keep;
  // Scaling distorts normals; a lathe of the unit sphere is re-normalised per vertex.
  size_t first = pos_.size();
  Lathe(prof, seg, uvScale / kPi, uvScale);
  for (size_t i = first; i < pos_.size(); ++i) {
    // With local back on the unit sphere, the ellipsoid's normal lies along local / r. Dividing by
    // r squared leaves one factor for the scaling matrix to take back: for r.x = 2, local.x / 4 *
    // 2 = local.x / 2. No radius may be zero.
    Vec3 local = TransformPoint(pos_[i], Inverse(xf_));
    nrm_[i] = Normalize(TransformNormal({local.x / (r.x * r.x), local.y / (r.y * r.y), local.z / (r.z * r.z)},
                                        Mat4::Scaling(r) * keep));
  }
  xf_ = keep;
}

void MeshBuilder::Tube(const std::vector<Vec3>& path, const std::vector<float>& radius, int seg, float vs) {
  const size_t n = path.size();
  std::vector<uint32_t> first(n);
  float along = 0;
  Vec3 up{0, 1, 0};
  for (size_t i = 0; i < n; ++i) {
    Vec3 d = Normalize((i + 1 < n ? path[i + 1] : path[i]) - (i > 0 ? path[i - 1] : path[i]));
    if (std::fabs(Dot(d, up)) > 0.95f) up = {1, 0, 0};
    Vec3 side = Normalize(Cross(up, d)), top = Cross(d, side);
    if (i > 0) along += Length(path[i] - path[i - 1]);
    for (int k = 0; k <= seg; ++k) {
      float a = 2 * kPi * k / seg;
      Vec3 nrm = side * std::cos(a) + top * std::sin(a);
      uint32_t v = Vertex(path[i] + nrm * radius[i], nrm, float(k) / seg, along * vs);
      if (k == 0) first[i] = v;
    }
  }
  for (size_t i = 0; i + 1 < n; ++i)
    for (int k = 0; k < seg; ++k) {
      uint32_t a = first[i] + k, b = first[i] + k + 1, c = first[i + 1] + k + 1, d = first[i + 1] + k;
      // The ring angle turns the other way round the axis than in Lathe, so the corner order is
      // reversed to keep the fronts outside. The ends stay open.
      Triangle(a, b, c);
      Triangle(a, c, d);
    }
}

void MeshBuilder::ProjectUV(size_t first, Vec3 origin, Vec3 uAxis, Vec3 vAxis) {
  for (size_t i = first; i < pos_.size(); ++i) {
    uv_[2 * i] = Dot(pos_[i] - origin, uAxis);
    uv_[2 * i + 1] = Dot(pos_[i] - origin, vAxis);
  }
}

void MeshBuilder::MapUV(size_t first, const std::function<Vec2(Vec3)>& uv) {
  for (size_t i = first; i < pos_.size(); ++i) {
    Vec2 t = uv(pos_[i]);
    uv_[2 * i] = t.x;
    uv_[2 * i + 1] = t.y;
  }
}

void MeshBuilder::Facet(Vec3 a, Vec3 b, Vec3 c, Vec2 ta, Vec2 tb, Vec2 tc) {
  Vec3 n = Normalize(Cross(b - a, c - a));
  uint32_t i = Vertex(a, n, ta.x, ta.y), j = Vertex(b, n, tb.x, tb.y), k = Vertex(c, n, tc.x, tc.y);
  Triangle(i, j, k);
}

Mesh MeshBuilder::Build() const {
  Mesh m;
  m.positions = pos_;
  m.normals = nrm_;
  m.uvs = uv_;
  m.indices = indices_;
  m.faceMaterial = faceMat_;
  // A default material stands in when none was added, so that face material 0 still refers to
  // something.
  m.materials = materials_.empty() ? std::vector<Material>{Material{}} : materials_;
  return m;
}

}  // namespace roomgen
