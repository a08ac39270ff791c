/*
 * Read-only queries over the frame tree and its meshes. Those that cover the whole model walk it
 * with ForEachFrame, which supplies each frame's combined world matrix.
 */
#include "tools/roomgen/room_model.h"

namespace roomgen {

// Searches depth first, so the first match wins if a name occurs twice. The result points into the
// tree and lives only as long as its frame does.
const Frame* FindFrame(const Frame& root, const std::string& name) {
  if (root.name == name) return &root;
  for (const auto& c : root.children)
    if (const Frame* f = FindFrame(*c, name)) return f;
  return nullptr;
}

Box MeshBox(const Mesh& m) {
  Box b;
  for (uint32_t i : m.indices) b.Extend(m.positions[i]);
  return b;
}

Box WorldBox(const Mesh& m, const Mat4& world) {
  Box local = MeshBox(m), b;
  for (int i = 0; i < 8; ++i) {
    Vec3 p{(i & 1) ? local.max.x : local.min.x, (i & 2) ? local.max.y : local.min.y,
           (i & 4) ? local.max.z : local.min.z};
    b.Extend(TransformPoint(p, world));
  }
  return b;
}

size_t TriangleCount(const RoomModel& model) {
  size_t n = 0;
  ForEachFrame(model.root, Mat4::Identity(), [&](const Frame& f, const Mat4&) {
    if (f.mesh) n += f.mesh->FaceCount();
  });
  return n;
}

void BoundingSphere(const RoomModel& model, Vec3* centre, float* radius) {
  // The sums are doubles so that adding up many vertices does not lose precision.
  double sx = 0, sy = 0, sz = 0;
  size_t count = 0;
  ForEachFrame(model.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
    if (!f.mesh) return;
    for (Vec3 p : f.mesh->positions) {
      Vec3 q = TransformPoint(p, w);
      if (q.x == 0 && q.y == 0 && q.z == 0) continue;
      sx += q.x;
      sy += q.y;
      sz += q.z;
      ++count;
    }
  });
  if (count == 0) {
    *centre = {};
    *radius = 0;
    return;
  }
  Vec3 c{float(sx / count), float(sy / count), float(sz / count)};
  float r2 = 0;
  // The radius needs the finished centre, hence a second walk. It must skip the same origin
  // vertices as the first.
  ForEachFrame(model.root, Mat4::Identity(), [&](const Frame& f, const Mat4& w) {
    if (!f.mesh) return;
    for (Vec3 p : f.mesh->positions) {
      Vec3 q = TransformPoint(p, w);
      if (q.x == 0 && q.y == 0 && q.z == 0) continue;
      Vec3 d = q - c;
      r2 = std::fmax(r2, Dot(d, d));
    }
  });
  *centre = c;
  *radius = std::sqrt(r2);
}

}  // namespace roomgen
