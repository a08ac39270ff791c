/*
 * Flattens the chosen frames of a room into world-space triangles and answers ray and distance
 * queries on them through a tree of bounding boxes. The constructor fills the triangle list, then
 * Build splits an index array over it into nested ranges, so the triangles themselves keep their
 * order and their indices stay valid for callers. Cast and Blocked share one tree walk and differ
 * in what their visitor does with a hit. Distance has its own walk, which prunes by box distance
 * instead of by ray. After construction the queries only read.
 */
#include "tools/roomgen/world_mesh.h"

#include <algorithm>
#include <cmath>

namespace roomgen {

namespace {

// Solves for the hit as barycentric coordinates u and v plus the ray parameter t, leaving at the
// first one out of range. The sign of det is not tested, so both sides of a triangle are hit.
bool IntersectTriangle(const WorldTriangle& tr, Vec3 o, Vec3 d, float maxT, float* tOut) {
  Vec3 e1 = tr.b - tr.a, e2 = tr.c - tr.a;
  Vec3 p = Cross(d, e2);
  float det = Dot(e1, p);
  if (std::fabs(det) < 1e-12f) return false;
  float inv = 1 / det;
  Vec3 s = o - tr.a;
  float u = Dot(s, p) * inv;
  if (u < 0 || u > 1) return false;
  Vec3 q = Cross(s, e1);
  float v = Dot(d, q) * inv;
  if (v < 0 || u + v > 1) return false;
  float t = Dot(e2, q) * inv;
  // Skipping hits at or below 1e-4 keeps a ray that starts on a surface from hitting that surface.
  // t counts in lengths of d, so it is a distance only when d has unit length.
  if (t <= 1e-4f || t >= maxT) return false;
  *tOut = t;
  return true;
}

// Narrows the interval [0, maxT] by the pair of planes on each axis; an empty interval means a
// miss. The pointers below read x, y and z as an array, so Vec3 must keep them adjacent and in
// that order.
bool RayBox(const Box& b, Vec3 o, Vec3 inv, float maxT, float* tNear) {
  float t0 = 0, t1 = maxT;
  const float* bo = &o.x;
  const float* bi = &inv.x;
  const float* mn = &b.min.x;
  const float* mx = &b.max.x;
  for (int k = 0; k < 3; ++k) {
    float a = (mn[k] - bo[k]) * bi[k], c = (mx[k] - bo[k]) * bi[k];
    if (a > c) std::swap(a, c);
    t0 = std::fmax(t0, a);
    t1 = std::fmin(t1, c);
    if (t0 > t1) return false;
  }
  *tNear = t0;
  return true;
}

// Tries the corners and edges in turn, returning at the first region that holds p; if none does,
// the last lines project p onto the face.
Vec3 ClosestOnTriangle(Vec3 p, Vec3 a, Vec3 b, Vec3 c) {
  // Region tests on the triangle's Voronoi regions.
  Vec3 ab = b - a, ac = c - a, ap = p - a;
  float d1 = Dot(ab, ap), d2 = Dot(ac, ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vec3 bp = p - b;
  float d3 = Dot(ab, bp), d4 = Dot(ac, bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec3 cp = p - c;
  float d5 = Dot(ab, cp), d6 = Dot(ac, cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  float den = 1 / (va + vb + vc);
  return a + ab * (vb * den) + ac * (vc * den);
}

// Zero when p is inside the box. It can't exceed the distance to anything in the box, which is
// what lets Distance skip whole nodes.
float BoxDistance(const Box& b, Vec3 p) {
  Vec3 d = Max(Max(b.min - p, p - b.max), Vec3{0, 0, 0});
  return Length(d);
}

}  // namespace

WorldMesh::WorldMesh(const RoomModel& model, const std::function<bool(const std::string&)>& keep) {
  ForEachFrame(model.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
    if (!f.mesh || !keep(f.name)) return;
    int id = static_cast<int>(frames_.size());
    frames_.push_back(f.name);
    const Mesh& m = *f.mesh;
    for (size_t i = 0; i < m.FaceCount(); ++i) {
      WorldTriangle t{TransformPoint(m.positions[m.indices[3 * i]], w),
                      TransformPoint(m.positions[m.indices[3 * i + 1]], w),
                      TransformPoint(m.positions[m.indices[3 * i + 2]], w), id};
      // The cross product's length is twice the area, so slivers without a usable normal are
      // dropped.
      if (Length(Cross(t.b - t.a, t.c - t.a)) > 1e-8f) tris_.push_back(t);
    }
  });
  order_.resize(tris_.size());
  for (size_t i = 0; i < order_.size(); ++i) order_[i] = static_cast<int>(i);
  nodes_.reserve(2 * tris_.size() + 1);
  if (!tris_.empty()) Build(0, static_cast<int>(tris_.size()));
}

// Adds a node for order_[first, first + count) and returns its index. Nodes are reached by index
// because the recursive calls append to nodes_, which may move its storage.
int WorldMesh::Build(int first, int count) {
  int id = static_cast<int>(nodes_.size());
  nodes_.push_back({});
  Box box, centres;
  for (int i = first; i < first + count; ++i) {
    const WorldTriangle& t = tris_[order_[i]];
    box.Extend(t.a);
    box.Extend(t.b);
    box.Extend(t.c);
    centres.Extend((t.a + t.b + t.c) * (1 / 3.f));
  }
  nodes_[id].box = box;
  if (count <= 4) {
    nodes_[id].first = first;
    nodes_[id].count = count;
    return id;
  }
  Vec3 s = centres.Size();
  // Split along the axis on which the triangle centres spread furthest.
  int axis = s.x > s.y ? (s.x > s.z ? 0 : 2) : (s.y > s.z ? 1 : 2);
  auto key = [&](int i) {
    const WorldTriangle& t = tris_[i];
    Vec3 c = t.a + t.b + t.c;
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
  };
  // Splitting by count rather than by position leaves neither half empty, even if all centres
  // coincide, so the recursion ends. Five triangles become 2 and 3.
  int mid = first + count / 2;
  std::nth_element(order_.begin() + first, order_.begin() + mid, order_.begin() + first + count,
                   [&](int a, int b) { return key(a) < key(b); });
  int l = Build(first, mid - first);
  int r = Build(mid, first + count - mid);
  nodes_[id].left = l;
  nodes_[id].right = r;
  return id;
}

// Calls visit for triangles in the leaves the ray reaches. The visitor may lower maxT, which
// shrinks the search for later boxes, or return true to stop.
template <typename F>
void WorldMesh::Walk(Vec3 o, Vec3 inv, float maxT, F&& visit) const {
  if (nodes_.empty()) return;
  // Each level adds at most one waiting node and the tree halves at each level, so 128 entries
  // suffice for any int count.
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    float tn;
    if (!RayBox(n.box, o, inv, maxT, &tn)) continue;
    if (n.left < 0) {
      for (int i = n.first; i < n.first + n.count; ++i)
        if (visit(order_[i], &maxT)) return;
    } else {
      stack[top++] = n.left;
      stack[top++] = n.right;
    }
  }
}

// Each hit lowers the limit, so the last one accepted is the nearest. On a miss, *hit is left
// untouched.
bool WorldMesh::Cast(Vec3 o, Vec3 d, float maxT, RayHit* hit) const {
  Vec3 inv{1 / d.x, 1 / d.y, 1 / d.z};
  bool found = false;
  Walk(o, inv, maxT, [&](int i, float* limit) {
    float t;
    if (IntersectTriangle(tris_[i], o, d, *limit, &t)) {
      *limit = t;
      hit->t = t;
      hit->triangle = i;
      found = true;
    }
    return false;
  });
  if (found) {
    const WorldTriangle& t = tris_[hit->triangle];
    hit->normal = Normalize(Cross(t.b - t.a, t.c - t.a));
  }
  return found;
}

// Any hit answers the question, so the walk stops at the first one found, which need not be the
// nearest.
bool WorldMesh::Blocked(Vec3 o, Vec3 d, float maxT) const {
  Vec3 inv{1 / d.x, 1 / d.y, 1 / d.z};
  bool blocked = false;
  Walk(o, inv, maxT, [&](int i, float* limit) {
    float t;
    if (IntersectTriangle(tris_[i], o, d, *limit, &t)) blocked = true;
    return blocked;
  });
  return blocked;
}

// *nearest is written only when a triangle closer than limit turns up, so the caller should preset
// it.
float WorldMesh::Distance(Vec3 p, float limit, int* nearest) const {
  if (nodes_.empty()) return limit;
  float best = limit;
  int stack[128];
  int top = 0;
  stack[top++] = 0;
  while (top > 0) {
    const Node& n = nodes_[stack[--top]];
    if (BoxDistance(n.box, p) >= best) continue;
    if (n.left < 0) {
      for (int i = n.first; i < n.first + n.count; ++i) {
        const WorldTriangle& t = tris_[order_[i]];
        float d = Length(ClosestOnTriangle(p, t.a, t.b, t.c) - p);
        if (d < best) {
          best = d;
          if (nearest) *nearest = order_[i];
        }
      }
    } else {
      stack[top++] = n.left;
      stack[top++] = n.right;
    }
  }
  return best;
}

}  // namespace roomgen
