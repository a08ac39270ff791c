// The room's triangles in world space with a bounding-volume hierarchy: ray casts
// for the light-map baker, distance queries for the camera-track check.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

struct WorldTriangle {
  Vec3 a, b, c;
  int frame;  // index into WorldMesh::frames
};

struct RayHit {
  float t = 0;
  int triangle = -1;
  Vec3 normal;  // geometric, unit length, as wound (front side)
};

class WorldMesh {
 public:
  // Takes the triangles of every frame for which `keep(frame name)` is true.
  WorldMesh(const RoomModel& model, const std::function<bool(const std::string&)>& keep);

  const std::vector<WorldTriangle>& Triangles() const { return tris_; }
  const std::vector<std::string>& Frames() const { return frames_; }

  // Nearest hit along origin + t * dir for t in (0, maxT).
  bool Cast(Vec3 origin, Vec3 dir, float maxT, RayHit* hit) const;
  // Whether anything lies between origin and origin + dir * maxT.
  bool Blocked(Vec3 origin, Vec3 dir, float maxT) const;
  // Distance from p to the nearest triangle (up to `limit`; returns limit when farther).
  float Distance(Vec3 p, float limit, int* nearestTriangle = nullptr) const;

 private:
  struct Node {
    Box box;
    int left = -1, right = -1;  // children, or -1 for a leaf
    int first = 0, count = 0;   // leaf triangles in order_
  };
  int Build(int first, int count);
  template <typename F>
  void Walk(Vec3 origin, Vec3 inv, float maxT, F&& visit) const;

  std::vector<WorldTriangle> tris_;
  std::vector<std::string> frames_;
  std::vector<int> order_;
  std::vector<Node> nodes_;
};

}  // namespace roomgen
