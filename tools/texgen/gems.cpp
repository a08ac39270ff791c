// Giant gems: facets as flat cells of varying brightness, a deep core and
// sparkling edges. Alpha below 1 makes the blended gem translucent.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/texgen/materials.h"

namespace art {

Image Gem(int size, Color deep, Color bright, uint32_t seed) {
  Image out(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Cell facet = Voronoi(u, v, 6, seed, 0.85f);
      float face = (facet.id >> 8) * (1.0f / 16777216.0f);
      // Each facet shades linearly across itself as a flat plane would.
      float gx = ((facet.id & 0xFF) / 255.0f - 0.5f) * 2, gy = ((facet.id >> 8 & 0xFF) / 255.0f - 0.5f) * 2;
      float plane = ((u - facet.cx) * gx + (v - facet.cy) * gy) * 6.0f;
      float t = Clamp01(face * 0.75f + plane * 0.35f);
      t = t * t;  // most facets stay deep; a few catch the light
      Color c = Ramp({Scale(deep, 0.25f), deep, bright, Mix(bright, Rgb(255, 255, 255), 0.6f)}, t);
      float edge = facet.f2 - facet.f1;
      float glint = Smoothstep(0.025f, 0.0f, edge) * ((facet.id & 3) == 0 ? 1.0f : 0.3f);
      c = Mix(c, Mix(bright, Rgb(255, 255, 255), 0.5f), glint * 0.6f);
      float sparkle = Smoothstep(0.9f, 1.0f, Noise(u, v, 48, seed + 1));
      c = c + Rgb(255, 255, 255) * (sparkle * 0.5f);
      c.a = Clamp01(0.72f + t * 0.2f + glint * 0.08f);
      out.At(x, y) = c;
    }
  return out;
}

}  // namespace art
