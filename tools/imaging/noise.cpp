/*
 * Builds repeatable patterns from an integer hash instead of stored tables. The lattice functions
 * scale u and v to cells and wrap the cell index with Mod before hashing, so opposite edges of a
 * texture meet. Fbm and Ridged stack layers of Noise, which is NoiseXY with equal frequencies,
 * while Voronoi hashes point positions. Random does carry state, so its results depend on the
 * order of calls.
 */
#include "tools/imaging/noise.h"

#include <cmath>

namespace art {

// Unsigned products wrap by definition, and the shifts fold high bits back into low ones. Changing
// a constant changes every pattern built on it.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t seed) {
  uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
  h ^= h >> 16;
  h *= 0x7FEB352Du;
  h ^= h >> 15;
  h *= 0x846CA68Bu;
  h ^= h >> 16;
  return h;
}

float Hash01(uint32_t x, uint32_t y, uint32_t seed) {
  // A float holds 24 bits exactly, so the largest result is 16777215/16777216. Converting all 32
  // bits could round up to 1.
  return static_cast<float>(Hash(x, y, seed) >> 8) * (1.0f / 16777216.0f);
}

static int Mod(int v, int n) {
  v %= n;
  return v < 0 ? v + n : v;
}

// Slope and curvature are zero at both 0 and 1, so neighbouring cells join without a visible
// crease.
static float Fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }

static float Gradient(int ix, int iy, int fx, int fy, uint32_t seed, float dx, float dy) {
  float angle = Hash01(static_cast<uint32_t>(Mod(ix, fx)), static_cast<uint32_t>(Mod(iy, fy)), seed) * 6.2831853f;
  return std::cos(angle) * dx + std::sin(angle) * dy;
}

float NoiseXY(float u, float v, int fx, int fy, uint32_t seed) {
  float x = u * fx, y = v * fy;
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  float tx = x - ix, ty = y - iy;
  float n00 = Gradient(ix, iy, fx, fy, seed, tx, ty);
  float n10 = Gradient(ix + 1, iy, fx, fy, seed, tx - 1, ty);
  float n01 = Gradient(ix, iy + 1, fx, fy, seed, tx, ty - 1);
  float n11 = Gradient(ix + 1, iy + 1, fx, fy, seed, tx - 1, ty - 1);
  float sx = Fade(tx), sy = Fade(ty);
  float a = n00 + (n10 - n00) * sx;
  float b = n01 + (n11 - n01) * sx;
  // Noise from unit gradients peaks near 0.707, so this factor stretches it to about 1.
  return (a + (b - a) * sy) * 1.414f;
}

float Noise(float u, float v, int freq, uint32_t seed) { return NoiseXY(u, v, freq, freq, seed); }

// Each layer gets its own seed so the lattices do not repeat one another. octaves must be at least
// 1, or the sum is divided by zero.
float Fbm(float u, float v, int freq, int octaves, uint32_t seed, float gain) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    sum += Noise(u, v, freq, seed + 1013u * i) * amp;
    norm += amp;
    amp *= gain;
    freq *= 2;
  }
  return sum / norm;
}

float Ridged(float u, float v, int freq, int octaves, uint32_t seed) {
  float sum = 0, amp = 1, norm = 0;
  for (int i = 0; i < octaves; ++i) {
    float n = 1 - std::fabs(Noise(u, v, freq, seed + 7919u * i));
    sum += n * n * amp;
    norm += amp;
    amp *= 0.5f;
    freq *= 2;
  }
  return sum / norm;
}

Cell Voronoi(float u, float v, int freq, uint32_t seed, float jitter) {
  float x = u * freq, y = v * freq;
  int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
  Cell best;
  best.f1 = best.f2 = 1e9f;
  // Two cells each way are needed: at a cell corner the four adjacent points may be 1.34 away with
  // jitter 0.9, while one two cells off may be only 1.05 away.
  for (int dy = -2; dy <= 2; ++dy)
    for (int dx = -2; dx <= 2; ++dx) {
      int cx = ix + dx, cy = iy + dy;
      uint32_t hx = static_cast<uint32_t>(Mod(cx, freq)), hy = static_cast<uint32_t>(Mod(cy, freq));
      // The hash uses the wrapped cell but the position keeps the unwrapped one, so distances stay
      // right across the seam.
      float px = cx + 0.5f + (Hash01(hx, hy, seed) - 0.5f) * jitter;
      float py = cy + 0.5f + (Hash01(hx, hy, seed + 1) - 0.5f) * jitter;
      float d = std::hypot(px - x, py - y);
      if (d < best.f1) {
        best.f2 = best.f1;
        best.f1 = d;
        best.id = Hash(hx, hy, seed + 2);
        best.cx = px / freq;
        best.cy = py / freq;
      } else if (d < best.f2) {
        best.f2 = d;
      }
    }
  return best;
}

// Zero would map to itself for ever, which is why the constructor replaces a zero state. A nonzero
// state never turns into zero.
uint32_t Random::Next() {
  // xorshift32: fixed, fast, identical on every platform.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return state_;
}

float Random::Uniform() { return static_cast<float>(Next() >> 8) * (1.0f / 16777216.0f); }
float Random::Range(float lo, float hi) { return lo + (hi - lo) * Uniform(); }

}  // namespace art
