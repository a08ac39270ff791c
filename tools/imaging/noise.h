// Deterministic, tileable noise. Every function takes texture coordinates u, v
// in [0, 1) and a lattice frequency: the pattern repeats exactly once per unit,
// so a texture built from it tiles without seams. Results depend only on the
// arguments (integer hashing, no global state), so every run gives the same
// bytes.
#pragma once

#include <cstdint>

namespace art {

uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed);
// Uniform in [0, 1).
float Hash01(uint32_t x, uint32_t y, uint32_t seed);

// Gradient noise in about [-1, 1], periodic with `freq` cells per unit.
float Noise(float u, float v, int freq, uint32_t seed);
// Gradient noise with `fx` cells across u and `fy` cells down v: stretched
// along the axis with fewer cells (grain, brushing), still periodic.
float NoiseXY(float u, float v, int fx, int fy, uint32_t seed);
// Fractal sum of `octaves` noise layers, frequency doubling and amplitude
// times `gain` per layer; normalised to about [-1, 1].
float Fbm(float u, float v, int freq, int octaves, uint32_t seed, float gain = 0.5f);
// 1 - |noise| summed like Fbm: sharp creases, for cracks and veins. In [0, 1].
float Ridged(float u, float v, int freq, int octaves, uint32_t seed);

// Cellular (Worley) noise on a jittered `freq` x `freq` grid of points.
struct Cell {
  float f1 = 0;     // distance to the nearest point, in cell units
  float f2 = 0;     // distance to the second nearest
  uint32_t id = 0;  // hash of the nearest point's cell (stable per cell)
  float cx = 0, cy = 0;  // nearest point in texture units (may lie outside [0, 1))
};
Cell Voronoi(float u, float v, int freq, uint32_t seed, float jitter = 0.9f);

// A small deterministic generator for placing things (coins, rivets, scratches).
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed * 2654435761u + 0x9E3779B9u) {
    if (state_ == 0) state_ = 1;
  }
  uint32_t Next();
  float Uniform();                     // [0, 1)
  float Range(float lo, float hi);     // [lo, hi)

 private:
  uint32_t state_;
};

}  // namespace art
