// Light maps for the walls, floor and dome. The saver projects each set through
// a surface's mesh box (its thin axis) from camera-space positions; the baker
// uses the same mapping, so a texel lands where the renderer samples it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/roomgen/room_model.h"

namespace roomgen {

struct RgbImage {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;  // rows top first
};

// World position to light-map (u, v, w): the renderer's texture transform without
// its inverse-view factor. w runs along the box's thin axis.
Mat4 LightMapMatrix(const Box& meshBox, const Mat4& world);

// One set of ten flicker images. `surfaces` are the frames whose boxes project
// the map (their images are averaged: one set may serve several walls); the
// texels take the light at the first surface hit along the thin axis coming from
// the room, where `hitFrames` lists the meshes that count as the surface.
struct LightMapJob {
  std::string baseName;  // "floor", "wall1", ...
  int width = 0, height = 0;
  std::vector<std::string> surfaces;
  std::vector<std::string> hitFrames;
  bool wallSet = false;  // wall-hung pieces and arches cast no shadow into it
  // Light bounced from the room's floor and hoard, which the direct light leaves out,
  // as a factor on the direct light (the vault sees mostly bounced light).
  float bounce = 1;
  // Bake on a grid this many times coarser and resample it to the image size (the
  // soft light of the wall sets loses nothing, and they are the slow ones).
  int coarse = 1;
  // Share of the light lost at the top of the dome, growing from none where it
  // springs from the walls.
  float vaultFade = 0;
};

constexpr int kFlickerStates = 10;

class LightMapBaker {
 public:
  explicit LightMapBaker(const RoomModel& model);
  ~LightMapBaker();
  // The ten images of a set, flicker states 0 to 9: each flame brighter or dimmer in each
  // state, on its own, by a clear step from one state to the next.
  std::vector<RgbImage> Bake(const LightMapJob& job) const;
  // The world point and normal the texel (x, y) of a surface shows; false when the
  // texel's line through the box misses the surface.
  bool TexelPoint(const LightMapJob& job, const std::string& surface, int x, int y, Vec3* point,
                  Vec3* normal) const;

  static std::vector<LightMapJob> RoomJobs();

 private:
  std::vector<RgbImage> BakeGrid(const LightMapJob& job) const;

  struct Impl;
  Impl* impl_;
};

}  // namespace roomgen
