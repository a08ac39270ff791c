/*
 * Colour arithmetic and the pixel grids that the drawing code works on. Pixels are stored row by
 * row and At does no bounds check, so Wrapped, Clamped and the samplers bring a coordinate into
 * range first. A pixel's centre lies at +0.5, and Resized maps target pixels back to the source by
 * the same convention. Channels may leave 0..1 along the way, since clamping them is left to
 * ToByte when ToRgba8 writes the result.
 */
#include "tools/imaging/image.h"

#include <algorithm>
#include <cmath>

namespace art {

float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
float Lerp(float a, float b, float t) { return a + (b - a) * t; }

float Smoothstep(float edge0, float edge1, float v) {
  float t = Clamp01((v - edge0) / (edge1 - edge0));
  return t * t * (3 - 2 * t);
}

Color Mix(Color x, Color y, float t) { return x + (y - x) * t; }
Color Scale(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a}; }

Color Ramp(const std::vector<Color>& stops, float t) {
  if (stops.size() == 1) return stops[0];
  float p = Clamp01(t) * static_cast<float>(stops.size() - 1);
  // At t = 1, p lands on the last stop, which has no right neighbour. With three stops p is 2 and
  // i is held at 1, so the blend weight becomes 1.
  size_t i = std::min(static_cast<size_t>(p), stops.size() - 2);
  return Mix(stops[i], stops[i + 1], p - static_cast<float>(i));
}

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::lround(Clamp01(v) * 255.0f)); }

static int Wrap(int v, int n) {
  // The remainder takes the sign of v: for n = 8, -1 stays -1 and is then lifted to 7.
  v %= n;
  return v < 0 ? v + n : v;
}

Field::Field(int width, int height, float fill)
    : width_(width), height_(height), v_(static_cast<size_t>(width) * height, fill) {}

float Field::Wrapped(int x, int y) const { return At(Wrap(x, width_), Wrap(y, height_)); }

float Field::Clamped(int x, int y) const {
  return At(std::clamp(x, 0, width_ - 1), std::clamp(y, 0, height_ - 1));
}

float Field::Sample(float x, float y) const {
  x -= 0.5f;
  y -= 0.5f;
  // floor rather than a bare cast, which would truncate towards zero: x = 0.2 becomes -0.3, so the
  // left neighbour is -1 with fx = 0.7.
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  float a = Lerp(Wrapped(x0, y0), Wrapped(x0 + 1, y0), fx);
  float b = Lerp(Wrapped(x0, y0 + 1), Wrapped(x0 + 1, y0 + 1), fx);
  return Lerp(a, b, fy);
}

Image::Image(int width, int height, Color fill)
    : width_(width), height_(height), px_(static_cast<size_t>(width) * height, fill) {}

Color Image::Wrapped(int x, int y) const { return At(Wrap(x, width_), Wrap(y, height_)); }

Color Image::Sample(float x, float y, bool wrap) const {
  x -= 0.5f;
  y -= 0.5f;
  int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
  float fx = x - x0, fy = y - y0;
  auto get = [&](int px, int py) {
    if (wrap) return Wrapped(px, py);
    return At(std::clamp(px, 0, width_ - 1), std::clamp(py, 0, height_ - 1));
  };
  Color a = Mix(get(x0, y0), get(x0 + 1, y0), fx);
  Color b = Mix(get(x0, y0 + 1), get(x0 + 1, y0 + 1), fx);
  return Mix(a, b, fy);
}

std::vector<uint8_t> Image::ToRgba8() const {
  std::vector<uint8_t> out;
  out.reserve(px_.size() * 4);
  for (const Color& c : px_) {
    out.push_back(ToByte(c.r));
    out.push_back(ToByte(c.g));
    out.push_back(ToByte(c.b));
    out.push_back(ToByte(c.a));
  }
  return out;
}

Image Image::Downsampled() const {
  int w = std::max(1, width_ / 2), h = std::max(1, height_ / 2);
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The clamps matter when a side is one pixel long: that pixel is read twice and the four
      // weights still sum to 1.
      int x0 = std::min(2 * x, width_ - 1), x1 = std::min(2 * x + 1, width_ - 1);
      int y0 = std::min(2 * y, height_ - 1), y1 = std::min(2 * y + 1, height_ - 1);
      out.At(x, y) = (At(x0, y0) + At(x1, y0) + At(x0, y1) + At(x1, y1)) * 0.25f;
    }
  return out;
}

Image Image::Resized(int width, int height) const {
  Image out(width, height);
  // Shrinking by large factors first halves, so every source pixel counts.
  const Image* src = this;
  Image tmp = *this;
  while (tmp.Width() >= 2 * width && tmp.Height() >= 2 * height) tmp = tmp.Downsampled();
  src = &tmp;
  // 1000 x 600 shrunk to 200 x 100 is halved twice to 250 x 150, leaving steps of 1.25 and 1.5 for
  // the bilinear pass.
  float sx = static_cast<float>(src->Width()) / width, sy = static_cast<float>(src->Height()) / height;
  out.Fill([&](int x, int y) { return src->Sample((x + 0.5f) * sx, (y + 0.5f) * sy, false); });
  return out;
}

}  // namespace art
