// Giant gems: an 8 x 8 grid of facet tones. Each facet of a gem's mesh maps into one
// cell, so a facet shows one flat tone (deep, lit, or a glint, as its cell has it) with
// the soft gradient a flat face reflects, and the tone changes exactly at the mesh's
// facet edges. Glints stay saturated rather than white. Alpha below 1 makes the blended
// gem translucent.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/texgen/materials.h"

namespace art {

Image Gem(int size, Color deep, Color bright, uint32_t seed) {
  constexpr int kCells = 8;
  Image out(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size * kCells, v = (y + 0.5f) / size * kCells;
      const uint32_t cx = static_cast<uint32_t>(u), cy = static_cast<uint32_t>(v);
      const float lu = u - cx - 0.5f, lv = v - cy - 0.5f;
      // Most facets look into the deep body of the stone, some catch the light, a few flash.
      const float pick = Hash01(cx, cy, seed);
      float t = pick < 0.55f ? 0.15f + 0.35f * pick : pick < 0.88f ? 0.55f + 0.4f * (pick - 0.55f) : 0.9f;
      const float angle = Hash01(cx, cy, seed + 1) * 6.2831853f;
      t = Clamp01(t + (lu * std::cos(angle) + lv * std::sin(angle)) * 0.35f);
      Color c = Ramp({Scale(deep, 0.35f), deep, bright, Mix(bright, Rgb(255, 255, 255), 0.25f)}, t);
      // A faint fire inside: fine speckle, strongest in the lit facets.
      const float fire = Smoothstep(0.8f, 1.0f, Noise(u / kCells, v / kCells, 64, seed + 2));
      c = c + Scale(bright, fire * 0.25f * t);
      c.a = Clamp01(0.74f + t * 0.2f);
      out.At(x, y) = c;
    }
  return out;
}

}  // namespace art
