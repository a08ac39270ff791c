// Builds triangle meshes from simple solids. Faces are wound so that
// Cross(b - a, c - a) points out of the solid: clockwise seen from outside, the
// front face under Direct3D's default culling.
#pragma once

#include <functional>
#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

struct Vec2 {
  float x = 0, y = 0;
};

class MeshBuilder {
 public:
  // Materials are added once; Use() selects the one new faces get.
  uint32_t AddMaterial(const Material& m);
  void Use(uint32_t material) { current_ = material; }

  // Geometry added afterwards is transformed by this matrix (a rotation and translation).
  void SetTransform(const Mat4& m) { xf_ = m; }
  const Mat4& Transform() const { return xf_; }

  uint32_t Vertex(Vec3 p, Vec3 n, float u, float v);
  void Triangle(uint32_t a, uint32_t b, uint32_t c);

  // Flat quad p0..p3 (outward side sees them clockwise); texture from uv0..uv3.
  void Quad(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec2 t0, Vec2 t1, Vec2 t2, Vec2 t3);
  // Quad with planar texture coordinates: world units times scale.
  void QuadPlanar(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float scale);
  // The same, wound so that its front faces `outward` whatever the corner order's turn.
  void QuadFacing(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 outward, float scale);
  // Axis-aligned box; faces textured by planar mapping at scale. skip: bit mask of faces
  // left out (1 -x, 2 +x, 4 -y, 8 +y, 16 -z, 32 +z).
  void Box(Vec3 min, Vec3 max, float scale, int skip = 0);
  // Solid of revolution about the y axis: profile points (radius, height) from bottom to
  // top, smooth normals, u around, v along the profile (times vScale).
  void Lathe(const std::vector<Vec2>& profile, int segments, float vScale = 1, float uTurns = 1);
  // Prism: a simple polygon in the x-y plane (clockwise seen from -z), from z0 to z1.
  void Extrude(const std::vector<Vec2>& polygon, float z0, float z1, float scale, bool caps = true);
  // Regular grid surface: pos(s, t) for s, t in [0, 1]; normals from the grid.
  void Grid(int ns, int nt, const std::function<Vec3(float, float)>& pos, float uScale, float vScale,
            bool flip = false);
  // Grid whose front faces the point `inside` (for surfaces seen from within the room).
  void GridFacing(int ns, int nt, const std::function<Vec3(float, float)>& pos, float uScale, float vScale,
                  Vec3 inside);
  void Sphere(Vec3 centre, Vec3 radii, int rings, int segments, float uvScale = 1);
  // Tube along a polyline with per-point radius.
  void Tube(const std::vector<Vec3>& path, const std::vector<float>& radius, int segments, float vScale);

  // Planar texture coordinates for the vertices from `first` on (world positions):
  // u = (p - origin) . uAxis, v = (p - origin) . vAxis.
  void ProjectUV(size_t first, Vec3 origin, Vec3 uAxis, Vec3 vAxis);
  // Texture coordinates for the vertices from `first` on, from their world positions.
  void MapUV(size_t first, const std::function<Vec2(Vec3)>& uv);
  size_t VertexCount() const { return pos_.size(); }
  // Flat triangle with its own three vertices (faceted look).
  void Facet(Vec3 a, Vec3 b, Vec3 c, Vec2 ta, Vec2 tb, Vec2 tc);

  Mesh Build() const;
  size_t FaceCount() const { return indices_.size() / 3; }

 private:
  std::vector<Vec3> pos_, nrm_;
  std::vector<float> uv_;
  std::vector<uint32_t> indices_, faceMat_;
  std::vector<Material> materials_;
  uint32_t current_ = 0;
  Mat4 xf_ = Mat4::Identity();
};

}  // namespace roomgen
