// Shields: heater shields with painted heraldry, round plank shields with an
// iron boss, and a small steel buckler. Each fills its texture: the shape's
// outline meets the texture's edges, with the area outside left as dark iron.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"

namespace art {

namespace {

const float kPi = 3.14159265f;

float Frac(float v) { return v - std::floor(v); }

// Paint over wood: the wood shows through where the paint is worn or chipped.
Color Painted(Color paint, float u, float v, uint32_t seed, float* height) {
  float grain = Noise(u * 0.15f, v * 2.0f + Fbm(u, v, 4, 3, seed) * 0.3f, 24, seed + 1);
  Color wood = Scale(Rgb(110, 76, 46), 0.8f + grain * 0.25f);
  float wear = Smoothstep(0.35f, 0.55f, Fbm(u, v, 8, 5, seed + 2));
  float chip = Smoothstep(0.72f, 0.76f, Fbm(u, v, 24, 3, seed + 3) * 0.5f + 0.5f);
  float bare = Clamp01(wear * 0.6f + chip);
  *height = 0.5f + grain * 0.012f - bare * 0.06f;
  Color p = Scale(paint, 0.88f + Fbm(u, v, 16, 3, seed + 4) * 0.12f);
  return Mix(p, wood, bare);
}

Color Iron(float u, float v, uint32_t seed) {
  float rust = Smoothstep(0.3f, 0.8f, Fbm(u, v, 12, 4, seed));
  return Mix(Scale(Rgb(96, 96, 100), 0.85f + Fbm(u, v, 32, 3, seed + 1) * 0.2f), Rgb(110, 62, 34), rust * 0.6f);
}

// Heater shield outline: signed distance (texture units) to a flat top,
// straight sides and an elliptical lower half closing in a point.
float HeaterDistance(float u, float v) {
  float x = std::fabs(u - 0.5f);
  float half = 0.47f;
  if (v > 0.45f) {
    float t = (v - 0.45f) / 0.53f;
    half = t >= 1 ? 0 : 0.47f * std::sqrt(1 - t * t);
  }
  return std::max({x - half, 0.02f - v, v - 0.98f});
}

Relief ShieldRelief() {
  Relief r;
  r.depth = 12.0f;
  r.specular = 0.35f;
  r.shininess = 30;
  r.wrap = false;
  return r;
}

}  // namespace

// Variants: 0 blue with a gold cross, 1 quartered red and gold with a black
// bar, 2 green with a silver chevron and three gold roundels.
Image BigShield(int size, int variant) {
  Image albedo(size, size);
  Field height(size, size);
  const uint32_t seed = 900 + 17 * variant;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float d = HeaterDistance(u, v);
      Color paint;
      float charge = 0;
      if (variant == 0) {
        bool cross = std::fabs(u - 0.5f) < 0.07f || std::fabs(v - 0.4f) < 0.07f;
        paint = cross ? Rgb(222, 172, 60) : Rgb(30, 58, 140);
        charge = cross ? 1.0f : 0.0f;
      } else if (variant == 1) {
        bool q = (u < 0.5f) != (v < 0.42f);
        paint = q ? Rgb(176, 30, 30) : Rgb(220, 170, 58);
        if (std::fabs(v - 0.42f) < 0.05f) paint = Rgb(28, 26, 24), charge = 1;
      } else {
        paint = Rgb(34, 104, 52);
        float chevron = std::fabs((v - 0.62f) + std::fabs(u - 0.5f) * 0.9f) < 0.06f ? 1.0f : 0.0f;
        if (chevron > 0) paint = Rgb(200, 204, 210), charge = 1;
        const float spots[3][2] = {{0.28f, 0.24f}, {0.72f, 0.24f}, {0.5f, 0.8f}};
        for (const auto& s : spots)
          if (std::hypot(u - s[0], v - s[1]) < 0.085f) paint = Rgb(224, 176, 62), charge = 1;
      }
      float h;
      Color c = Painted(paint, u, v, seed, &h);
      h += charge * 0.04f;
      // Iron rim with rivets just inside the outline.
      float rim = Smoothstep(-0.05f, -0.04f, d);
      if (rim > 0) {
        float along = u + v * 3.0f;
        float rivet = Smoothstep(0.45f, 0.3f, std::hypot((Frac(along * 8) - 0.5f), (d + 0.02f) * 30));
        c = Mix(c, Iron(u, v, seed + 9), rim);
        h = Lerp(h, 0.7f + rivet * 0.3f - Smoothstep(-0.02f, 0.0f, d) * 0.3f, rim);
      }
      if (d > 0) {
        c = Scale(Iron(u, v, seed + 10), 0.5f);
        h = 0.2f;
      }
      albedo.At(x, y) = c;
      height.At(x, y) = h;
    }
  return Light(albedo, height, ShieldRelief());
}

// Variants: 0 red and white quarters, 1 blue with gold swirling arms,
// 2 bare wood with a black cross. Planks run vertically.
Image RoundShield(int size, int variant) {
  Image albedo(size, size);
  Field height(size, size);
  const uint32_t seed = 950 + 23 * variant;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float dx = u - 0.5f, dy = v - 0.5f;
      float r = std::hypot(dx, dy) / 0.49f;
      float a = std::atan2(dy, dx);
      Color paint;
      if (variant == 0) {
        paint = (static_cast<int>(std::floor((a + kPi) / (kPi / 2))) & 1) ? Rgb(190, 196, 200) : Rgb(168, 28, 26);
      } else if (variant == 1) {
        float arm = std::sin((a + r * 2.2f) * 3);
        paint = arm > 0.35f ? Rgb(224, 170, 56) : Rgb(26, 50, 132);
      } else {
        bool cross = std::fabs(dx) < 0.05f || std::fabs(dy) < 0.05f;
        paint = cross ? Rgb(26, 24, 22) : Rgb(124, 86, 52);
      }
      float h;
      Color c = Painted(paint, u, v, seed, &h);
      float plank = Frac(u * 6);
      float joint = Smoothstep(0.03f, 0.0f, std::min(plank, 1 - plank));
      c = Scale(c, 1 - joint * 0.45f);
      h -= joint * 0.1f;
      float boss = Smoothstep(0.28f, 0.25f, r);
      if (boss > 0) {
        float dome = std::sqrt(Clamp01(1 - (r / 0.25f) * (r / 0.25f)));
        c = Mix(c, Scale(Iron(u, v, seed + 5), 0.8f + dome * 0.3f), boss);
        h = Lerp(h, 0.6f + dome * 0.8f, boss);
      }
      float rim = Smoothstep(0.9f, 0.92f, r);
      if (rim > 0) {
        float rivet = Smoothstep(0.4f, 0.25f, std::hypot(Frac(a / (2 * kPi) * 24) - 0.5f, (r - 0.955f) * 12));
        c = Mix(c, Iron(u, v, seed + 6), rim);
        h = Lerp(h, 0.7f + rivet * 0.3f + std::sin((r - 0.92f) / 0.08f * kPi) * 0.15f, rim);
      }
      if (r > 1) {
        c = Scale(Iron(u, v, seed + 7), 0.45f);
        h = 0.3f;
      }
      albedo.At(x, y) = c;
      height.At(x, y) = h;
    }
  return Light(albedo, height, ShieldRelief());
}

// A small round buckler of steel: concentric ridges, a spiked boss, a ring of
// rivets.
Image SmallShield(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float dx = u - 0.5f, dy = v - 0.5f;
      float r = std::hypot(dx, dy) / 0.49f;
      float a = std::atan2(dy, dx);
      float ridges = 0.15f * std::cos(r * 30) * Smoothstep(0.3f, 0.4f, r) * Smoothstep(0.9f, 0.8f, r);
      float dome = 0.5f * (1 - r * r);
      float boss = Smoothstep(0.22f, 0.18f, r) * (1.2f - r * 3);
      float rivet = Smoothstep(0.4f, 0.25f, std::hypot(Frac(a / (2 * kPi) * 16) - 0.5f, (r - 0.88f) * 10));
      height.At(x, y) = r > 1 ? 0 : dome + ridges + boss + rivet * 0.15f;
      float tarnish = Smoothstep(0.3f, 0.8f, Fbm(u, v, 8, 4, 990));
      Color steel = Mix(Scale(Rgb(170, 172, 176), 0.9f + Fbm(u, v, 32, 3, 991) * 0.1f), Rgb(118, 100, 80), tarnish * 0.4f);
      // A gilded ring between the ridges and the rim.
      float gilt = Smoothstep(0.02f, 0.0f, std::fabs(r - 0.8f));
      steel = Mix(steel, Rgb(214, 166, 64), gilt);
      albedo.At(x, y) = r > 1 ? Rgb(50, 50, 52) : steel;
    }
  Relief rel = ShieldRelief();
  rel.specular = 0.8f;
  rel.shininess = 36;
  return Light(albedo, height, rel);
}

}  // namespace art
