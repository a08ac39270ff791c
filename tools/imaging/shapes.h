// Signed distances (negative inside) and coverage helpers for drawing shapes
// into fields with anti-aliased edges.
#pragma once

#include <cmath>

#include "tools/imaging/image.h"

namespace art {

inline float CircleDistance(float x, float y, float cx, float cy, float r) { return std::hypot(x - cx, y - cy) - r; }

// Axis-aligned box centred on (cx, cy) with half sizes hx, hy and corner radius r.
inline float BoxDistance(float x, float y, float cx, float cy, float hx, float hy, float r = 0) {
  float dx = std::fabs(x - cx) - hx + r, dy = std::fabs(y - cy) - hy + r;
  float ox = dx > 0 ? dx : 0, oy = dy > 0 ? dy : 0;
  float inside = dx > dy ? dx : dy;
  return std::hypot(ox, oy) + (inside < 0 ? inside : 0) - r;
}

// Distance to the segment (ax, ay)-(bx, by), minus a half thickness.
inline float SegmentDistance(float x, float y, float ax, float ay, float bx, float by, float halfWidth) {
  float px = x - ax, py = y - ay, dx = bx - ax, dy = by - ay;
  float t = (px * dx + py * dy) / (dx * dx + dy * dy);
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  return std::hypot(px - dx * t, py - dy * t) - halfWidth;
}

// Coverage of a pixel by the shape with signed distance d (in pixels).
inline float Cover(float d, float softness = 1.0f) { return Clamp01(0.5f - d / softness); }

// Coverage of every pixel by `inside(x, y)` (pixel coordinates), sampled
// n x n times per pixel.
template <typename F>
Field Rasterize(int width, int height, F inside, int n = 4) {
  Field out(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      int hits = 0;
      for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
          if (inside(x + (i + 0.5f) / n, y + (j + 0.5f) / n)) ++hits;
      out.At(x, y) = static_cast<float>(hits) / (n * n);
    }
  return out;
}

}  // namespace art
