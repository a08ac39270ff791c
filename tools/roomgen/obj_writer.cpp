/*
 * Writes a sphere as OBJ text, ring by ring from the pole at y = 1 down to y = -1, then joins
 * neighbouring rings with triangles.
 */
#include "tools/roomgen/obj_writer.h"

#include <cmath>
#include <cstdio>

#include "tools/roomgen/vec.h"

namespace roomgen {

std::string SphereObj(int rings, int segments) {
  std::string out = "# Sphere: unit radius, " + std::to_string(rings) + " rings, " + std::to_string(segments) +
                    " segments\no Sphere\n";
  char line[128];
  for (int i = 0; i <= rings; ++i)
    for (int k = 0; k <= segments; ++k) {
      float a = kPi * i / rings, b = 2 * kPi * k / segments;
      float x = std::sin(a) * std::cos(b), y = std::cos(a), z = std::sin(a) * std::sin(b);
      std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", x, y, z);
      out += line;
      std::snprintf(line, sizeof line, "vn %.6f %.6f %.6f\n", x, y, z);
      out += line;
      std::snprintf(line, sizeof line, "vt %.6f %.6f\n", float(k) / segments, float(i) / rings);
      out += line;
    }
  // OBJ counts from 1, hence the + 1: with 8 segments, id(1, 0) is 10. Position, texture
  // coordinate and normal are written together, so one number serves all three.
  auto id = [&](int i, int k) { return i * (segments + 1) + k + 1; };
  for (int i = 0; i < rings; ++i)
    for (int k = 0; k < segments; ++k) {
      int a = id(i, k), b = id(i, k + 1), c = id(i + 1, k + 1), d = id(i + 1, k);
      // Counter-clockwise seen from outside, as OBJ expects.
      if (i != 0) {
        std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", a, a, a, d, d, d, b, b, b);
        out += line;
      }
      // On the last ring c and d meet at the pole, so this triangle would have no area; likewise a
      // and b on the first.
      if (i != rings - 1) {
        std::snprintf(line, sizeof line, "f %d/%d/%d %d/%d/%d %d/%d/%d\n", b, b, b, d, d, d, c, c, c);
        out += line;
      }
    }
  return out;
}

}  // namespace roomgen
