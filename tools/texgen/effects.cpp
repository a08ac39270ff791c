// Sprites for the effects: the soft particle used by flames and smoke, and the
// light shaft under the ceiling grate. Both are drawn additively.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/texgen/materials.h"

namespace art {

// A round, soft-edged puff: near white so the particle colour tints it, alpha
// falling off smoothly to zero well inside the border, with wispy variation
// so a flame made of many particles does not look like stacked discs.
Image FlameSprite(int size) {
  Image out(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float dx = (u - 0.5f) * 2, dy = (v - 0.5f) * 2;
      float wisp = Fbm(u, v, 4, 4, 1501);
      float r = std::hypot(dx, dy) * (1 + wisp * 0.25f);
      float falloff = Clamp01(1 - r);
      float a = falloff * falloff * (3 - 2 * falloff);
      a *= 0.85f + Fbm(u, v, 8, 3, 1502) * 0.15f;
      float core = std::exp(-r * r * 6);
      Color c = Mix(Rgb(255, 236, 200), Rgb(255, 255, 255), core);
      c.a = Clamp01(a);
      out.At(x, y) = c;
    }
  return out;
}

// A vertical shaft: bright along the middle, fading to black at both sides,
// strongest near the top (row 0) and dying out towards the foot, with faint
// dust streaks along its length.
Image LightRay(int width, int height) {
  Image out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      float across = (u - 0.5f) * 2;
      float side = std::exp(-across * across * 4.5f) * Smoothstep(1.0f, 0.85f, std::fabs(across));
      float along = Smoothstep(0.0f, 0.06f, v) * std::pow(1 - v, 1.6f);
      float streaks = 0.8f + 0.2f * Noise(u, v * 0.05f, 16, 1601) + 0.1f * Noise(u, v * 0.1f, 32, 1602);
      float b = Clamp01(side * along * streaks);
      out.At(x, y) = Color{b, b * 0.94f, b * 0.84f, 1};
    }
  return out;
}

}  // namespace art
