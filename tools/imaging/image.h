// Floating-point RGBA images and scalar fields used by the asset generators.
// Coordinates wrap where noted so that tiling textures stay seamless.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace art {

struct Color {
  float r = 0, g = 0, b = 0, a = 1;
};

inline Color operator+(Color x, Color y) { return {x.r + y.r, x.g + y.g, x.b + y.b, x.a + y.a}; }
inline Color operator-(Color x, Color y) { return {x.r - y.r, x.g - y.g, x.b - y.b, x.a - y.a}; }
inline Color operator*(Color x, float s) { return {x.r * s, x.g * s, x.b * s, x.a * s}; }
inline Color operator*(Color x, Color y) { return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a}; }

// Colour from 0..255 components.
constexpr Color Rgb(int r, int g, int b, int a = 255) {
  return {r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}
// Linear blend of the colour channels; alpha is blended too.
Color Mix(Color x, Color y, float t);
// Scales the colour channels only, leaving alpha.
Color Scale(Color x, float s);
// Colour at t along a ramp of evenly spaced stops.
Color Ramp(const std::vector<Color>& stops, float t);

float Clamp01(float v);
float Smoothstep(float edge0, float edge1, float v);
float Lerp(float a, float b, float t);

// A scalar per pixel: heights, masks, coverage.
class Field {
 public:
  Field(int width, int height, float fill = 0.0f);
  int Width() const { return width_; }
  int Height() const { return height_; }
  float& At(int x, int y) { return v_[static_cast<size_t>(y) * width_ + x]; }
  float At(int x, int y) const { return v_[static_cast<size_t>(y) * width_ + x]; }
  float Wrapped(int x, int y) const;
  float Clamped(int x, int y) const;
  // Bilinear sample at pixel coordinates (pixel centres at +0.5), wrapping.
  float Sample(float x, float y) const;

 private:
  int width_, height_;
  std::vector<float> v_;
};

class Image {
 public:
  Image(int width, int height, Color fill = {0, 0, 0, 1});
  int Width() const { return width_; }
  int Height() const { return height_; }
  Color& At(int x, int y) { return px_[static_cast<size_t>(y) * width_ + x]; }
  const Color& At(int x, int y) const { return px_[static_cast<size_t>(y) * width_ + x]; }
  Color Wrapped(int x, int y) const;
  // Bilinear sample at pixel coordinates, wrapping or clamping at the edges.
  Color Sample(float x, float y, bool wrap = true) const;

  // Quantised 8-bit RGBA, rows top to bottom.
  std::vector<uint8_t> ToRgba8() const;
  // Half-size copy by 2 x 2 box filtering (odd sizes keep the last row/column).
  Image Downsampled() const;
  // Resampled copy at another size (bilinear, clamped).
  Image Resized(int width, int height) const;

  template <typename F>
  void Fill(F f) {
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x) At(x, y) = f(x, y);
  }

 private:
  int width_, height_;
  std::vector<Color> px_;
};

uint8_t ToByte(float v);

}  // namespace art
