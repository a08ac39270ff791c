// Steel and iron: the sword, the knight's plate and mail, and the grate bars.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"

namespace art {

namespace {

float Frac(float v) { return v - std::floor(v); }

Relief SteelRelief(float depth) {
  Relief r;
  r.depth = depth;
  r.ambient = 0.5f;
  r.diffuse = 0.6f;
  r.specular = 0.7f;
  r.shininess = 40;
  r.specularColor = Rgb(235, 240, 255);
  return r;
}

// Brushed steel: streaks along u, a few scratches, faint tarnish.
Color Brushed(float u, float v, uint32_t seed) {
  float streak = NoiseXY(u, v, 8, 256, seed) * 0.06f + NoiseXY(u, v, 4, 64, seed + 1) * 0.05f;
  float tarnish = Smoothstep(0.0f, 0.8f, Fbm(u, v, 4, 4, seed + 2)) * 0.35f;
  float grime = Smoothstep(0.3f, 0.9f, Fbm(u, v, 16, 3, seed + 3)) * 0.2f;
  return Scale(Mix(Scale(Rgb(146, 150, 156), 0.95f + streak), Rgb(104, 96, 82), tarnish), 1 - grime);
}

}  // namespace

// Layout, top to bottom: 70 % polished blade with a darker central fuller
// running along u, then a gilded crossguard band, then the leather grip.
Image Sword(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Color c;
      float h;
      if (v < 0.7f) {
        float across = std::fabs(v - 0.35f) / 0.35f;  // 0 on the ridge, 1 at the edge
        float fuller = Smoothstep(0.22f, 0.12f, across);
        h = 1 - across * 0.6f - fuller * 0.3f;
        c = Scale(Brushed(u, v, 801), 0.9f - fuller * 0.2f + Smoothstep(0.85f, 1.0f, across) * 0.25f);
      } else if (v < 0.8f) {
        float lv = (v - 0.7f) / 0.1f;
        float ridge = std::sin(lv * 3.14159f);
        float knot = Smoothstep(0.3f, 0.2f, std::fabs(Frac(u * 8) - 0.5f)) * 0.2f;
        h = 0.5f + ridge * 0.5f + knot;
        c = Scale(Rgb(214, 162, 60), 0.8f + ridge * 0.3f);
      } else {
        float lv = (v - 0.8f) / 0.2f;
        float wrap = Frac(u * 10 + lv * 1.5f);
        float bump = std::sin(wrap * 3.14159f);
        h = 0.4f + bump * 0.4f + Fbm(u, v, 64, 3, 802) * 0.05f;
        c = Scale(Rgb(92, 56, 34), 0.7f + bump * 0.35f + Fbm(u, v, 32, 3, 803) * 0.1f);
      }
      float scratch = Smoothstep(0.985f, 1.0f, Ridged(u * 3, v * 0.5f, 16, 2, 804)) * (v < 0.7f ? 1.0f : 0.0f);
      albedo.At(x, y) = Mix(c, Rgb(220, 224, 230), scratch * 0.5f);
      height.At(x, y) = h;
    }
  Relief r = SteelRelief(8.0f);
  r.wrap = false;
  return Light(albedo, height, r);
}

// Plate armour: overlapping lames with rolled edges and rivets, dents,
// scratches and a little rust in the seams.
Image KnightArmour(int size) {
  Image albedo(size, size);
  Field height(size, size);
  const int lames = 5;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float lv = Frac(v * lames);
      // Each lame bulges and its lower edge is rolled over the next.
      float bulge = std::sin(lv * 3.14159f) * 0.4f;
      float roll = Smoothstep(0.86f, 0.95f, lv) * Smoothstep(1.0f, 0.96f, lv) * 0.4f;
      float seam = Smoothstep(0.04f, 0.0f, std::min(lv, 1 - lv));
      float rivetD = std::hypot((Frac(u * 6) - 0.5f) / 6, (lv - 0.8f) / lames);  // texture units
      float rivet = Smoothstep(0.016f, 0.009f, rivetD);
      Cell dent = Voronoi(u, v, 6, 811, 0.9f);
      float dents = -Smoothstep(0.35f, 0.0f, dent.f1) * ((dent.id & 3) == 0 ? 0.07f : 0.0f);
      height.At(x, y) = bulge + roll + rivet * 0.5f + dents - seam * 0.3f;
      float rust = Smoothstep(0.45f, 0.75f, Fbm(u, v, 8, 4, 812)) * (seam + rivet * 0.5f + 0.15f);
      float scratch = Smoothstep(0.98f, 1.0f, Ridged(u, v, 8, 3, 813));
      Color steel = Scale(Brushed(v, u, 814), 0.85f + bulge * 0.3f);
      steel = Mix(steel, Rgb(230, 232, 238), scratch * 0.4f);
      albedo.At(x, y) = Mix(steel, Rgb(120, 62, 30), Clamp01(rust));
    }
  return Light(albedo, height, SteelRelief(10.0f));
}

// Riveted mail: rows of interlinked rings, each row offset by half a ring.
Image KnightMail(int size) {
  Image albedo(size, size);
  Field height(size, size, 0.0f);
  const int rings = 16;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float best = 0, shade = 0;
      // A point may lie on rings of this row, the row above and the row below.
      for (int dr = -1; dr <= 1; ++dr) {
        int row = static_cast<int>(std::floor(v * rings * 1.6f)) + dr;
        float rv = (row + 0.5f) / (rings * 1.6f);
        float offset = (row & 1) ? 0.5f : 0.0f;
        float cu = (std::floor(u * rings - offset + 0.5f) + offset) / rings;
        for (int dc = -1; dc <= 1; ++dc) {
          float px = (u - (cu + dc / static_cast<float>(rings))) * rings;
          float py = (v - rv) * rings;
          float d = std::hypot(px, py * 1.1f);
          float ring = Smoothstep(0.16f, 0.0f, std::fabs(d - 0.55f));
          // Rings of lower rows lie over those above them.
          float h = ring * (0.6f + 0.05f * (row & 3)) + ring * py * 0.3f;
          if (ring > 0.01f && h > best) {
            best = h;
            shade = ring;
          }
        }
      }
      height.At(x, y) = best;
      Color steel = Scale(Rgb(150, 150, 155), 0.8f + Fbm(u, v, 8, 3, 821) * 0.2f);
      float rust = Smoothstep(0.5f, 0.8f, Fbm(u, v, 6, 4, 822)) * 0.5f;
      albedo.At(x, y) = Mix(Rgb(22, 20, 18), Mix(steel, Rgb(110, 60, 32), rust), Clamp01(shade * 2));
    }
  return Light(albedo, height, SteelRelief(5.0f));
}

// Wrought iron: dark, hammered, with vertical forging streaks and rust.
Image IronBars(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Cell hammer = Voronoi(u, v, 16, 831, 0.9f);
      float streak = NoiseXY(u, v, 64, 3, 832);
      float h = -hammer.f1 * hammer.f1 * 0.4f + streak * 0.1f + Fbm(u, v, 32, 3, 833) * 0.05f;
      height.At(x, y) = h;
      float rust = Smoothstep(0.1f, 0.6f, Fbm(u, v, 8, 5, 834));
      Color iron = Scale(Rgb(62, 60, 58), 0.85f + streak * 0.3f + (hammer.id & 255) / 255.0f * 0.15f);
      Color rusty = Mix(Rgb(96, 50, 26), Rgb(140, 78, 38), Fbm(u, v, 32, 3, 835) * 0.5f + 0.5f);
      albedo.At(x, y) = Mix(iron, rusty, rust * 0.7f);
    }
  Relief r = SteelRelief(8.0f);
  r.specular = 0.3f;
  r.shininess = 16;
  return Light(albedo, height, r);
}

}  // namespace art
