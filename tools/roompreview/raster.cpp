/*
 * Projects world-space triangles and glows into a float colour buffer guarded by a depth buffer of
 * camera-space z. Triangle moves the corners into camera space, clips them at the near plane and
 * hands the resulting polygon to Draw, which fills it pixel by pixel and asks the caller's shader
 * for colour and opacity. Opaque pixels alone write depth, so solid geometry has to be drawn
 * before blended triangles and glows. Colours are not clamped here and can exceed 1.
 */
#include "tools/roompreview/raster.h"

#include <algorithm>
#include <cmath>

namespace roompreview {

Raster::Raster(int width, int height, const Mat4& view, float fov, float nearPlane, float)
    : w_(width), h_(height), view_(view), near_(nearPlane) {
  // Distance to the image plane in pixels: 960 rows at 45 degrees give 480 / 0.414, about 1159. It
  // serves both axes, so the width just widens the view.
  focal_ = (height / 2.f) / std::tan(fov / 2);
  colour_.assign(size_t(w_) * h_, Rgb{});
  depth_.assign(size_t(w_) * h_, 1e30f);
}

void Raster::Triangle(const Varying& a, const Varying& b, const Varying& c, const Shader& shade, Blend blend) {
  ClipVertex in[3] = {{TransformPoint(a.world, view_), a}, {TransformPoint(b.world, view_), b},
                      {TransformPoint(c.world, view_), c}};
  // Clip against z = near (Sutherland-Hodgman on one plane).
  ClipVertex out[4];
  // Cutting a triangle with one plane leaves 0, 3 or 4 corners, which is why four slots are
  // enough.
  int n = 0;
  for (int i = 0; i < 3; ++i) {
    const ClipVertex& p = in[i];
    const ClipVertex& q = in[(i + 1) % 3];
    bool pin = p.view.z >= near_, qin = q.view.z >= near_;
    if (pin) out[n++] = p;
    if (pin != qin) {
      // The ends lie on different sides, so the divisor is not zero. With near 10, p at 4 and q at
      // 16, t = 6 / 12 = 0.5.
      float t = (near_ - p.view.z) / (q.view.z - p.view.z);
      ClipVertex m;
      m.view = Lerp(p.view, q.view, t);
      m.var.world = Lerp(p.var.world, q.var.world, t);
      m.var.normal = Lerp(p.var.normal, q.var.normal, t);
      m.var.u = p.var.u + (q.var.u - p.var.u) * t;
      m.var.v = p.var.v + (q.var.v - p.var.v) * t;
      out[n++] = m;
    }
  }
  if (n >= 3) Draw(out, n, shade, blend);
}

void Raster::Draw(const ClipVertex* v, int n, const Shader& shade, Blend blend) {
  struct Screen {
    float x, y, iz;
  };
  Screen s[4];
  for (int i = 0; i < n; ++i) {
    // Clipping has kept z at or beyond the near plane, so the division is defined. 1/z is kept
    // because it, unlike z, varies linearly across the screen.
    float iz = 1 / v[i].view.z;
    s[i] = {w_ / 2.f + v[i].view.x * focal_ * iz, h_ / 2.f - v[i].view.y * focal_ * iz, iz};
  }
  // Splits the polygon as a fan around corner 0; four corners give (0, 1, 2) and (0, 2, 3), both
  // with the original winding.
  for (int t = 1; t + 1 < n; ++t) {
    const int idx[3] = {0, t, t + 1};
    const Screen &a = s[idx[0]], &b = s[idx[1]], &c = s[idx[2]];
    float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
    // y grows downwards here: a clockwise triangle on screen has a positive area.
    if (area <= 0 && blend != Blend::kAdditive) continue;
    if (std::fabs(area) < 1e-6f) continue;
    int x0 = std::max(0, int(std::floor(std::min({a.x, b.x, c.x}))));
    int x1 = std::min(w_ - 1, int(std::ceil(std::max({a.x, b.x, c.x}))));
    int y0 = std::max(0, int(std::floor(std::min({a.y, b.y, c.y}))));
    int y1 = std::min(h_ - 1, int(std::ceil(std::max({a.y, b.y, c.y}))));
    float inv = 1 / area;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        float px = x + 0.5f, py = y + 0.5f;
        // Dividing by the signed area makes inside weights positive for either winding, which
        // additive triangles need as they skip culling.
        float w0 = ((b.x - px) * (c.y - py) - (b.y - py) * (c.x - px)) * inv;
        float w1 = ((c.x - px) * (a.y - py) - (c.y - py) * (a.x - px)) * inv;
        float w2 = 1 - w0 - w1;
        if (w0 < 0 || w1 < 0 || w2 < 0) continue;
        float iz = w0 * a.iz + w1 * b.iz + w2 * c.iz;
        float z = 1 / iz;
        size_t p = size_t(y) * w_ + x;
        if (z >= depth_[p]) continue;
        // Perspective-correct weights.
        float p0 = w0 * a.iz * z, p1 = w1 * b.iz * z, p2 = w2 * c.iz * z;
        // Weights p0 to p2 undo the perspective: halfway on screen between z = 10 and z = 30, z is
        // 15 and the weights are 0.75 and 0.25.
        const Varying &va = v[idx[0]].var, &vb = v[idx[1]].var, &vc = v[idx[2]].var;
        Varying f;
        f.world = va.world * p0 + vb.world * p1 + vc.world * p2;
        f.normal = Normalize(va.normal * p0 + vb.normal * p1 + vc.normal * p2);
        f.u = va.u * p0 + vb.u * p1 + vc.u * p2;
        f.v = va.v * p0 + vb.v * p1 + vc.v * p2;
        float alpha = 1;
        Rgb col = shade(f, &alpha);
        Rgb& d = colour_[p];
        if (blend == Blend::kAdditive) {
          d = {d.r + col.r * alpha, d.g + col.g * alpha, d.b + col.b * alpha};
        } else if (alpha >= 1) {
          d = col;
          depth_[p] = z;
        } else {
          d = {d.r + (col.r - d.r) * alpha, d.g + (col.g - d.g) * alpha, d.b + (col.b - d.b) * alpha};
        }
      }
  }
}

// A glow whose centre is in front of the near plane is dropped whole, not clipped.
void Raster::Glow(Vec3 p, float size, Rgb colour) {
  Vec3 c = TransformPoint(p, view_);
  if (c.z < near_) return;
  float cx = w_ / 2.f + c.x * focal_ / c.z, cy = h_ / 2.f - c.y * focal_ / c.z, r = size * focal_ / c.z;
  int x0 = std::max(0, int(cx - r)), x1 = std::min(w_ - 1, int(cx + r));
  int y0 = std::max(0, int(cy - r)), y1 = std::min(h_ - 1, int(cy + r));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      size_t i = size_t(y) * w_ + x;
      // Surfaces up to half the size in front of the centre don't hide the glow, so a wall beside
      // a flame doesn't cut it off. With size 40 at depth 200, hiding starts below 180.
      if (depth_[i] < c.z - size * 0.5f) continue;
      float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy) / r;
      if (d >= 1) continue;
      // Falls off quadratically: full strength at the centre, a quarter at half the radius, zero
      // at the rim.
      float k = (1 - d) * (1 - d);
      colour_[i].r += colour.r * k;
      colour_[i].g += colour.g * k;
      colour_[i].b += colour.b * k;
    }
}

}  // namespace roompreview
