/*
 * Shades flat colour from the slopes of a height field and provides the blur used to find its
 * creases. Light turns height differences into a normal for each pixel, then applies one fixed
 * light and an optional highlight. Blur chains horizontal and vertical BoxPass runs, and Cavity
 * subtracts its result from the heights. In all of them wrap decides whether a read past the edge
 * takes the opposite side or repeats the border.
 */
#include "tools/imaging/shading.h"

#include <cmath>

namespace art {

Image Light(const Image& albedo, const Field& height, const Relief& relief) {
  const float lx = -0.5f, ly = -0.6f, lz = 0.62f;  // normalised below
  const float ln = std::sqrt(lx * lx + ly * ly + lz * lz);
  const float Lx = lx / ln, Ly = ly / ln, Lz = lz / ln;
  // Half vector between the light and a viewer straight in front.
  float hx = Lx, hy = Ly, hz = Lz + 1;
  float hn = std::sqrt(hx * hx + hy * hy + hz * hz);
  hx /= hn, hy /= hn, hz /= hn;
  Image out(albedo.Width(), albedo.Height());
  out.Fill([&](int x, int y) {
    auto h = [&](int px, int py) { return relief.wrap ? height.Wrapped(px, py) : height.Clamped(px, py); };
    // Half the difference across two pixels is the slope per pixel. Heights 0.2 and 0.6 with depth
    // 5 give 1, a 45 degree slope.
    float dx = (h(x + 1, y) - h(x - 1, y)) * 0.5f * relief.depth;
    float dy = (h(x, y + 1) - h(x, y - 1)) * 0.5f * relief.depth;
    float nx = -dx, ny = -dy, nz = 1;
    float nn = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= nn, ny /= nn, nz /= nn;
    float ndl = nx * Lx + ny * Ly + nz * Lz;
    if (ndl < 0) ndl = 0;
    // Flat surfaces keep their albedo: the terms are scaled so N = (0,0,1) gives 1.
    float flat = relief.ambient + relief.diffuse * Lz;
    // With the default settings a surface facing the light gets about 1.25 and one facing away
    // about 0.6.
    float lit = (relief.ambient + relief.diffuse * ndl) / flat;
    Color a = albedo.At(x, y);
    Color c = Scale(a, lit);
    if (relief.specular > 0) {
      float ndh = nx * hx + ny * hy + nz * hz;
      float s = relief.specular * std::pow(ndh < 0 ? 0 : ndh, relief.shininess);
      c = c + Scale(relief.specularColor, s);
      // The sum above also added the highlight's alpha, so the albedo's own is put back.
      c.a = a.a;
    }
    return c;
  });
  return out;
}

static Field BoxPass(const Field& f, int radius, bool horizontal, bool wrap) {
  Field out(f.Width(), f.Height());
  int n = horizontal ? f.Width() : f.Height();
  int lines = horizontal ? f.Height() : f.Width();
  float inv = 1.0f / (2 * radius + 1);
  for (int l = 0; l < lines; ++l) {
    auto get = [&](int i) {
      if (horizontal) return wrap ? f.Wrapped(i, l) : f.Clamped(i, l);
      return wrap ? f.Wrapped(l, i) : f.Clamped(l, i);
    };
    float sum = 0;
    for (int i = -radius; i <= radius; ++i) sum += get(i);
    for (int i = 0; i < n; ++i) {
      (horizontal ? out.At(i, l) : out.At(l, i)) = sum * inv;
      // Slides the window by one instead of summing it again, so the cost per pixel does not grow
      // with radius. For radius 2 the first step adds sample 3 and drops sample -2.
      sum += get(i + radius + 1) - get(i - radius);
    }
  }
  return out;
}

// Three passes reach 3 * radius pixels each way. A radius of zero or less returns a plain copy,
// which makes Cavity zero everywhere.
Field Blur(const Field& f, int radius, bool wrap) {
  if (radius <= 0) return f;
  Field out = f;
  for (int pass = 0; pass < 3; ++pass) {
    out = BoxPass(out, radius, true, wrap);
    out = BoxPass(out, radius, false, wrap);
  }
  return out;
}

// Creases come out negative and ridges positive: a height of 0.3 where the blur holds 0.5 gives
// -0.2.
Field Cavity(const Field& height, int radius, bool wrap) {
  Field blurred = Blur(height, radius, wrap);
  Field out(height.Width(), height.Height());
  for (int y = 0; y < height.Height(); ++y)
    for (int x = 0; x < height.Width(); ++x) out.At(x, y) = height.At(x, y) - blurred.At(x, y);
  return out;
}

}  // namespace art
