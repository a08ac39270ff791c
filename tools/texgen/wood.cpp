// Wood with iron: the two chests and the torch handle.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"

namespace art {

namespace {

float Frac(float v) { return v - std::floor(v); }

// Plank wood with grain along u: growth lines bent gently by low-frequency
// noise, fine fibres stretched along the grain, a knot now and then.
Color Grain(float u, float v, Color dark, Color light, uint32_t seed, float* bump) {
  float warp = NoiseXY(u, v, 2, 4, seed) * 0.05f + NoiseXY(u, v, 3, 12, seed + 4) * 0.012f;
  Cell knot = Voronoi(u, v, 3, seed + 3, 0.8f);
  bool hasKnot = (knot.id & 3) == 0;
  float k = hasKnot ? Smoothstep(0.3f, 0.0f, knot.f1) : 0.0f;
  // Lines swirl round a knot.
  float swirl = hasKnot ? Smoothstep(0.4f, 0.0f, knot.f1) * (v - knot.cy) * 0.6f : 0.0f;
  float lines = Frac((v + warp + swirl) * 22);
  float late = Smoothstep(0.55f, 0.8f, lines) * Smoothstep(1.0f, 0.9f, lines);
  float fibre = NoiseXY(u, v, 6, 220, seed + 2) * 0.5f + NoiseXY(u, v, 12, 480, seed + 5) * 0.3f;
  float t = Clamp01(0.65f - late * 0.45f + fibre * 0.25f + Fbm(u, v, 4, 3, seed + 6) * 0.15f - k * 0.5f);
  *bump = fibre * 0.03f - late * 0.02f - k * 0.04f;
  return Mix(dark, light, t);
}

struct ChestStyle {
  Color dark, light;   // wood
  Color band;          // iron or gilded fittings
  float bandShine;
  uint32_t seed;
};

// Horizontal planks crossed by two vertical bands with rivets, and a lock
// plate in the middle of the top half.
Image BuildChest(int size, const ChestStyle& s) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float bump;
      int plank = static_cast<int>(std::floor(v * 5));
      Color wood = Grain(u + plank * 0.37f, v, s.dark, s.light, s.seed + plank, &bump);
      float lv = Frac(v * 5);
      float joint = Smoothstep(0.04f, 0.0f, std::min(lv, 1 - lv));
      float h = 0.5f + bump - joint * 0.3f;
      Color c = Scale(wood, 1 - joint * 0.5f);
      // Bands at u = 0.2 and 0.8, 0.07 wide.
      float bandDist = std::min(std::fabs(u - 0.2f), std::fabs(u - 0.8f));
      float band = Smoothstep(0.04f, 0.035f, bandDist);
      float lock = Smoothstep(0.01f, 0.0f, std::max(std::fabs(u - 0.5f) - 0.07f, std::fabs(v - 0.3f) - 0.09f));
      float metal = std::max(band, lock);
      if (metal > 0) {
        float rivet = Smoothstep(0.011f, 0.006f, std::hypot(bandDist, (Frac(v * 10) - 0.5f) / 10)) * band;
        float keyhole = Smoothstep(0.012f, 0.008f, std::hypot(u - 0.5f, v - 0.29f)) +
                        (std::fabs(u - 0.5f) < 0.005f && v > 0.29f && v < 0.34f ? 1.0f : 0.0f);
        float rust = Smoothstep(0.4f, 0.8f, Fbm(u, v, 16, 4, s.seed + 40)) * 0.5f;
        Color m = Mix(Scale(s.band, 0.85f + Fbm(u, v, 32, 3, s.seed + 41) * 0.2f), Rgb(100, 56, 30), rust * (1 - s.bandShine));
        m = Scale(m, 1 - Clamp01(keyhole) * 0.9f);
        c = Mix(c, m, metal);
        h = Lerp(h, 0.75f + rivet * 0.25f - Clamp01(keyhole) * 0.3f, metal);
      }
      albedo.At(x, y) = c;
      height.At(x, y) = h;
    }
  Relief r;
  r.depth = 10.0f;
  r.specular = 0.25f + s.bandShine * 0.5f;
  r.shininess = 24;
  r.specularColor = Mix(Rgb(255, 255, 255), s.band, s.bandShine);
  return Light(albedo, height, r);
}

}  // namespace

Image Chest(int size) {
  return BuildChest(size, {Rgb(70, 42, 22), Rgb(138, 92, 52), Rgb(80, 78, 76), 0.0f, 1001});
}

// The treasure chest: darker red-brown wood with gilded fittings.
Image ChestTreasure(int size) {
  return BuildChest(size, {Rgb(56, 24, 16), Rgb(120, 58, 34), Rgb(214, 164, 64), 1.0f, 1101});
}

// Torch: a wooden shaft with grain along v, iron rings, and a charred,
// pitch-soaked wrapping at the top.
Image Torch(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float bump;
      Color c = Grain(v, u, Rgb(64, 40, 22), Rgb(128, 86, 48), 1201, &bump);
      float h = 0.5f + bump;
      float ringV = std::min({std::fabs(v - 0.35f), std::fabs(v - 0.6f), std::fabs(v - 0.85f)});
      float ring = Smoothstep(0.035f, 0.03f, ringV);
      if (ring > 0) {
        c = Mix(c, Scale(Rgb(70, 68, 66), 0.9f + Fbm(u, v, 32, 3, 1202) * 0.2f), ring);
        h = Lerp(h, 0.7f + 0.15f * std::cos(ringV / 0.035f * 1.57f), ring);
      }
      // Top fifth: wrapped cloth strips, blackened by burning.
      float top = Smoothstep(0.22f, 0.18f, v);
      if (top > 0) {
        float strip = std::sin(Frac(v * 14 + u * 1.5f) * 3.14159f);
        Color cloth = Scale(Rgb(40, 30, 22), 0.6f + strip * 0.5f + Fbm(u, v, 16, 3, 1203) * 0.2f);
        float ember = Smoothstep(0.7f, 0.9f, Fbm(u, v, 16, 3, 1204)) * Smoothstep(0.12f, 0.0f, v);
        cloth = Mix(cloth, Rgb(200, 80, 20), ember * 0.6f);
        c = Mix(c, cloth, top);
        h = Lerp(h, 0.6f + strip * 0.2f, top);
      }
      albedo.At(x, y) = c;
      height.At(x, y) = h;
    }
  Relief r;
  r.depth = 8.0f;
  r.specular = 0.2f;
  r.wrap = false;
  return Light(albedo, height, r);
}

}  // namespace art
