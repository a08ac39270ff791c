// The room as data: a frame tree with meshes, materials, skin and animation keys.
// Everything the X output, the light-map baker, the track checker and the preview need.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/roomgen/vec.h"

namespace roomgen {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
};

struct Material {
  Color diffuse;
  float power = 8;
  Color specular{0.2f, 0.2f, 0.2f, 1};
  Color emissive{0, 0, 0, 1};
  std::string texture;  // archive member name
};

// One bone's influence on a skinned mesh.
struct SkinWeights {
  std::string bone;
  std::vector<uint32_t> vertices;
  std::vector<float> weights;
  Mat4 offset;  // mesh space to bone space (inverse bind pose)
};

struct Mesh {
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;  // one per position
  std::vector<float> uvs;     // two per position
  std::vector<uint32_t> indices;      // three per face
  std::vector<uint32_t> faceMaterial;  // one per face
  std::vector<Material> materials;
  std::vector<SkinWeights> skin;  // empty for a rigid mesh

  size_t FaceCount() const { return indices.size() / 3; }
  size_t VertexCount() const { return positions.size(); }
};

struct Frame {
  std::string name;
  Mat4 transform = Mat4::Identity();
  std::unique_ptr<Mesh> mesh;
  std::vector<std::unique_ptr<Frame>> children;
};

struct MatrixKey {
  uint32_t time = 0;  // ticks, 4800 per second
  Mat4 matrix;
};

struct FrameAnimation {
  std::string frame;
  std::vector<MatrixKey> keys;
};

struct RoomModel {
  Frame root;  // "Scene_Root"
  std::string animationSetName = "Anim-00";
  std::vector<FrameAnimation> animations;
};

// Depth first, a frame before its children, children in stored order.
template <typename F>
void ForEachFrame(const Frame& f, const Mat4& parent, F&& fn) {
  Mat4 combined = f.transform * parent;
  fn(f, combined);
  for (const auto& c : f.children) ForEachFrame(*c, combined, fn);
}

const Frame* FindFrame(const Frame& root, const std::string& name);

struct Box {
  Vec3 min{1e30f, 1e30f, 1e30f};
  Vec3 max{-1e30f, -1e30f, -1e30f};
  void Extend(Vec3 p) {
    min = Min(min, p);
    max = Max(max, p);
  }
  bool Empty() const { return min.x > max.x; }
  Vec3 Size() const { return max - min; }
  Vec3 Center() const { return (min + max) * 0.5f; }
};

// Box of the vertices used by faces, in the mesh's own coordinates.
Box MeshBox(const Mesh& m);
// The mesh box transformed to world space (box of the eight transformed corners).
Box WorldBox(const Mesh& m, const Mat4& world);

size_t TriangleCount(const RoomModel& model);

// Bounding sphere as the scene computes it: centre = mean of all world-space mesh
// vertices that are not exactly at the origin, radius = farthest such vertex.
void BoundingSphere(const RoomModel& model, Vec3* centre, float* radius);

}  // namespace roomgen
