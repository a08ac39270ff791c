// The dragon figure's scales: overlapping rows of rounded scales, bronze-green
// with darker edges and a metallic sheen, varying in size over the tile.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"

namespace art {

Image DragonScales(int size) {
  Image albedo(size, size);
  Field height(size, size);
  const int cols = 10, rows = 15;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float best = -1, bestD = 1, bestId = 0;
      // Each scale hangs from its row line; the one below overlaps it, so the
      // lowest covering scale wins.
      for (int dr = 0; dr <= 2; ++dr) {
        int row = static_cast<int>(std::floor(v * rows)) - dr;
        float offset = (row & 1) ? 0.5f : 0.0f;
        for (int dc = -1; dc <= 1; ++dc) {
          float col = std::floor(u * cols - offset) + dc;
          float cx = (col + 0.5f + offset) / cols, cy = static_cast<float>(row) / rows;
          float px = (u - cx) * cols, py = (v - cy) * rows;
          if (py < 0) continue;
          float d = std::hypot(px * 1.05f, py * 0.62f);
          if (d < 0.62f && row > best) {
            best = static_cast<float>(row);
            bestD = d / 0.62f;
            uint32_t hc = static_cast<uint32_t>((static_cast<int>(col) % cols + cols) % cols);
            uint32_t hr = static_cast<uint32_t>((row % rows + rows) % rows);
            bestId = static_cast<float>(Hash(hc, hr, 1301) & 255) / 255.0f;
          }
        }
      }
      float dome = std::sqrt(Clamp01(1 - bestD * bestD));
      float fine = Fbm(u, v, 32, 3, 1302);
      height.At(x, y) = dome * 0.8f + fine * 0.04f;
      Color base = Mix(Rgb(40, 78, 48), Rgb(92, 120, 56), bestId);
      Color edge = Rgb(20, 30, 22);
      Color c = Mix(edge, base, Smoothstep(1.0f, 0.7f, bestD));
      // A bronze sheen at the scale tips, large-scale colour drift over the body.
      c = Mix(c, Rgb(176, 132, 60), Smoothstep(0.6f, 0.95f, bestD) * Smoothstep(1.0f, 0.92f, bestD) * 0.6f);
      c = Scale(c, 0.85f + Fbm(u, v, 4, 4, 1303) * 0.25f + fine * 0.1f);
      albedo.At(x, y) = c;
    }
  Relief r;
  r.depth = 9.0f;
  r.specular = 0.6f;
  r.shininess = 26;
  r.specularColor = Rgb(220, 240, 200);
  return Light(albedo, height, r);
}

}  // namespace art
