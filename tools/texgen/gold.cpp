// Gold: a heap of coins, the golden plate, the crown band and the cup. Gold is
// a dark-to-bright yellow ramp driven by the lit relief, with warm highlights. The
// pictures stay below full yellow: the room lights them and the glow adds on top, and
// bright gold there must stay gold, not clip to yellow-white.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"

namespace art {

namespace {

const Color kGoldDeep = Rgb(100, 56, 12);
const Color kGold = Rgb(220, 172, 40);
const Color kGoldBright = Rgb(248, 210, 92);

Relief GoldRelief(float depth) {
  Relief r;
  r.depth = depth;
  r.ambient = 0.45f;
  r.diffuse = 0.7f;
  r.specular = 0.7f;
  r.shininess = 28;
  r.specularColor = Rgb(255, 214, 130);
  return r;
}

float Frac(float v) { return v - std::floor(v); }

}  // namespace

// Coins dropped one over another: each an ellipse (a tilted disc) with a
// raised rim, a ring and an embossed star, shaded by its own tilt.
Image GoldCoins(int size) {
  Image albedo(size, size, Scale(kGoldDeep, 0.6f));
  Field height(size, size, 0.0f);
  Random rng(701);
  const int count = size * size / 900;
  for (int i = 0; i < count; ++i) {
    float cx = rng.Range(0, static_cast<float>(size)), cy = rng.Range(0, static_cast<float>(size));
    float radius = rng.Range(0.05f, 0.085f) * size;
    float squash = rng.Range(0.55f, 1.0f);
    float angle = rng.Range(0, 3.14159f);
    float layer = static_cast<float>(i) / count;
    float tone = rng.Range(0.85f, 1.1f);
    float ca = std::cos(angle), sa = std::sin(angle);
    int r = static_cast<int>(radius) + 2;
    for (int dy = -r; dy <= r; ++dy)
      for (int dx = -r; dx <= r; ++dx) {
        float px = std::floor(cx) + dx + 0.5f - cx, py = std::floor(cy) + dy + 0.5f - cy;
        float lx = (px * ca + py * sa) / radius, ly = (-px * sa + py * ca) / (radius * squash);
        float d = std::hypot(lx, ly);
        if (d > 1.0f) continue;
        int x = ((static_cast<int>(std::floor(cx)) + dx) % size + size) % size;
        int y = ((static_cast<int>(std::floor(cy)) + dy) % size + size) % size;
        float rim = Smoothstep(0.78f, 0.9f, d) * Smoothstep(1.0f, 0.94f, d);
        float ring = Smoothstep(0.05f, 0.0f, std::fabs(d - 0.62f));
        float a = std::atan2(ly, lx);
        float star = Smoothstep(0.42f, 0.3f, d / (0.6f + 0.4f * std::fabs(std::cos(a * 2.5f)))) * 0.6f;
        float relief = rim * 0.5f + ring * 0.25f + star * 0.35f;
        // Height grows with the layer so later coins lie on top; the tilt
        // adds a slope across the coin.
        float tilt = lx * (1 - squash) * 0.8f;
        height.At(x, y) = 0.6f + layer * 2.5f + tilt + relief * 0.4f;
        float edgeDark = Smoothstep(0.93f, 1.0f, d);
        Color c = Scale(Mix(kGold, kGoldBright, Clamp01(0.4f + ring * 0.3f + star * 0.3f)), tone * (1 - edgeDark * 0.4f));
        albedo.At(x, y) = c;
      }
  }
  Relief rel = GoldRelief(3.0f);
  Image lit = Light(albedo, height, rel);
  // Deep gaps between coins fall into shadow.
  Field cav = Cavity(height, 6);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) lit.At(x, y) = Scale(lit.At(x, y), Clamp01(0.9f + cav.At(x, y) * 0.3f));
  return lit;
}

// A round plate: raised rim with beading, engraved rings, a central boss and
// fine polishing marks, all in gold.
Image GoldenPlate(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float dx = u - 0.5f, dy = v - 0.5f;
      float r = std::hypot(dx, dy) * 2;
      float a = std::atan2(dy, dx);
      float rim = Smoothstep(0.84f, 0.9f, r) * Smoothstep(1.0f, 0.96f, r);
      float beads = Smoothstep(0.5f, 0.25f, std::hypot(Frac(a / 6.2831853f * 72) - 0.5f, (r - 0.8f) * 36));
      float rings = Smoothstep(0.012f, 0.0f, std::fabs(r - 0.7f)) + Smoothstep(0.012f, 0.0f, std::fabs(r - 0.34f));
      float wave = Smoothstep(0.02f, 0.0f, std::fabs(r - 0.52f - 0.04f * std::sin(a * 12)));
      float boss = Smoothstep(0.2f, 0.0f, r);
      float polish = Noise(a * 0.3f, r * 40, 64, 711) * 0.03f;
      float h = 0.4f + rim * 0.5f + beads * 0.25f - rings * 0.2f + wave * 0.15f + boss * 0.5f + polish;
      // The well between rim and centre is slightly dished.
      h += -0.2f * Smoothstep(0.1f, 0.45f, r) * Smoothstep(0.85f, 0.55f, r);
      height.At(x, y) = h;
      float worn = Fbm(u, v, 8, 4, 712) * 0.1f;
      albedo.At(x, y) = Scale(Mix(kGold, kGoldBright, Clamp01(0.35f + rim * 0.3f + worn)), 0.95f + worn);
    }
  Relief rel = GoldRelief(20.0f);
  rel.wrap = false;
  return Light(albedo, height, rel);
}

// The crown's band, repeating across: beaded borders, gold scrollwork and set
// stones (ruby, sapphire, emerald) with bright glints.
Image Crown(int size) {
  Image albedo(size, size);
  Field height(size, size);
  const Color stones[3] = {Rgb(190, 20, 30), Rgb(30, 60, 200), Rgb(20, 150, 60)};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      int cell = static_cast<int>(std::floor(u * 4));
      float lu = Frac(u * 4) - 0.5f, lv = v - 0.5f;
      float border = std::max(Smoothstep(0.04f, 0.0f, std::fabs(v - 0.12f)), Smoothstep(0.04f, 0.0f, std::fabs(v - 0.88f)));
      float beads = Smoothstep(0.45f, 0.2f, std::hypot(Frac(u * 24) - 0.5f, (std::fabs(lv) - 0.44f) * 24));
      beads *= std::fabs(lv) > 0.41f ? 1.0f : 0.0f;
      float gemD = std::hypot(lu * 1.3f, lv) / 0.22f;
      float gem = Smoothstep(1.0f, 0.9f, gemD);
      float setting = Smoothstep(1.25f, 1.1f, gemD) * (1 - gem);
      float scroll = Smoothstep(0.05f, 0.0f, std::fabs(std::sin((u * 8 + std::sin(v * 12.566f) * 0.1f) * 6.2831853f) *
                                                         0.5f - lv * 1.2f)) * Smoothstep(1.3f, 1.5f, gemD) *
                     (std::fabs(lv) < 0.33f ? 1.0f : 0.0f);
      float fine = Fbm(u, v, 32, 3, 721) * 0.04f;
      height.At(x, y) = 0.3f + border * 0.3f + beads * 0.3f + setting * 0.5f + gem * (0.5f + 0.4f * (1 - gemD)) +
                        scroll * 0.2f + fine;
      Color gold = Scale(Mix(kGold, kGoldBright, 0.25f + border * 0.3f), 0.9f + fine * 3);
      Color stone = Mix(Scale(stones[cell % 3], 0.5f), stones[cell % 3], Clamp01(1.2f - gemD));
      albedo.At(x, y) = Mix(Mix(Scale(gold, 0.85f), gold, scroll), stone, gem);
    }
  return Light(albedo, height, GoldRelief(12.0f));
}

// Hammered gold with engraved bands: for cups and goblets, wrapping around.
Image Cup(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Cell dimple = Voronoi(u, v, 24, 731, 0.8f);
      float hammer = -dimple.f1 * dimple.f1 * 0.25f;
      float bands = 0;
      for (float c : {0.2f, 0.8f}) bands = std::max(bands, Smoothstep(0.06f, 0.045f, std::fabs(v - c)));
      float zig = Smoothstep(0.012f, 0.0f, std::fabs(std::fabs(Frac(u * 16) - 0.5f) * 0.08f - (v - 0.5f) - 0.02f));
      float lines = Smoothstep(0.006f, 0.0f, std::fabs(std::fabs(v - 0.5f) - 0.07f));
      height.At(x, y) = 0.5f + hammer * (1 - bands) + bands * 0.25f - zig * 0.15f - lines * 0.15f;
      float tone = 0.9f + Fbm(u, v, 8, 3, 732) * 0.12f;
      albedo.At(x, y) = Scale(Mix(kGold, kGoldBright, 0.2f + bands * 0.3f), tone * (1 - zig * 0.4f - lines * 0.4f));
    }
  return Light(albedo, height, GoldRelief(10.0f));
}

}  // namespace art
