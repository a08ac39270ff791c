// Masonry: bricks, dressed arch stone, flagstones, fireplace stones, rock and
// the carved decor band. Each is a height field and an albedo, lit by
// Light() so mortar joints, bevels and chips read as relief.
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"

namespace art {

static float Frac(float v) { return v - std::floor(v); }

BrickHit Brick(float u, float v, int rows, int cols, float mortar, float shift) {
  BrickHit h;
  float rv = v * rows;
  h.row = static_cast<int>(std::floor(rv));
  float cu = u * cols + ((h.row & 1) ? shift : 0.0f);
  int c = static_cast<int>(std::floor(cu));
  h.col = ((c % cols) + cols) % cols;
  h.row = ((h.row % rows) + rows) % rows;
  h.lu = Frac(cu);
  h.lv = Frac(rv);
  float du = std::min(h.lu, 1 - h.lu) / cols, dv = std::min(h.lv, 1 - h.lv) / rows;
  h.edge = std::min(du, dv) - mortar * 0.5f;
  return h;
}

namespace {

struct MasonryStyle {
  int rows, cols;
  float mortar;             // joint width, texture units
  float bevel;              // width of the rounded brick edge
  std::vector<Color> tones; // brick colours, picked per brick
  Color mortarColor;
  float chip;               // how ragged the edges are
  float grain;              // strength of fine surface noise
  uint32_t seed;
};

struct Masonry {
  Image albedo;
  Field height;
};

// Brick or block courses with per-block colour, chipped edges, grain, and
// sunken, gritty mortar.
Masonry BuildMasonry(int size, const MasonryStyle& s) {
  Masonry m{Image(size, size), Field(size, size)};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float wu = u + Fbm(u, v, 6, 3, s.seed + 1) * 0.003f;
      float wv = v + Fbm(u, v, 6, 3, s.seed + 2) * 0.003f;
      BrickHit b = Brick(wu, wv, s.rows, s.cols, s.mortar, 0.5f);
      uint32_t id = Hash(static_cast<uint32_t>(b.col), static_cast<uint32_t>(b.row), s.seed);
      float pick = (id >> 8) * (1.0f / 16777216.0f);
      float chipNoise = Smoothstep(-0.2f, 0.6f, Fbm(u, v, 24, 4, s.seed + 3)) * s.chip;
      float edge = b.edge - chipNoise;
      float face = Smoothstep(0.0f, s.bevel, edge);
      float fine = Fbm(u, v, 32, 4, s.seed + 4) * 0.7f + (Ridged(u, v, 24, 3, s.seed + 11) - 0.6f) * 0.8f;
      float speck = Noise(u, v, 128, s.seed + 5);
      float pits = Smoothstep(0.15f, 0.02f, Voronoi(u, v, 40, s.seed + 6).f1);
      float blockTilt = ((id & 0xFF) / 255.0f - 0.5f) * 0.25f;
      float h = face * (0.8f + fine * s.grain + blockTilt * (b.lu - 0.5f)) - pits * 0.15f * face;
      float mortarH = 0.12f + Fbm(u, v, 64, 3, s.seed + 7) * 0.06f;
      m.height.At(x, y) = std::max(h, mortarH * (1 - face));

      Color brick = Ramp(s.tones, pick);
      float blotch = Fbm(u, v, 8, 4, s.seed + 8 + (id & 7));
      brick = Scale(brick, 0.92f + blotch * 0.22f + speck * 0.06f + fine * 0.08f);
      // Scorched and worn patches differ per block.
      float scorch = Smoothstep(0.25f, 0.7f, Fbm(u, v, 4, 3, s.seed + 9 + (id & 3)));
      brick = Mix(brick, Scale(brick, 0.55f), scorch * ((id >> 4 & 3) == 0 ? 0.8f : 0.25f));
      Color mortar = Scale(s.mortarColor, 0.85f + Fbm(u, v, 48, 3, s.seed + 10) * 0.3f + speck * 0.1f);
      m.albedo.At(x, y) = Mix(mortar, brick, Smoothstep(0.0f, 0.4f, face));
    }
  return m;
}

Image FinishMasonry(const Masonry& m, float depth, float grime, uint32_t seed, bool wrap = true) {
  Relief r;
  r.depth = depth;
  r.wrap = wrap;
  Image lit = Light(m.albedo, m.height, r);
  Field cav = Cavity(m.height, 3, wrap);
  int size = lit.Width();
  for (int y = 0; y < lit.Height(); ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / lit.Height();
      float dirt = 1 - grime * Smoothstep(-0.2f, 0.6f, Fbm(u, v, 3, 4, seed + 20));
      float ao = Clamp01(1 + cav.At(x, y) * 1.6f);
      lit.At(x, y) = Scale(lit.At(x, y), dirt * (0.75f + 0.25f * ao));
    }
  return lit;
}

MasonryStyle BrickStyle() {
  return {12, 4, 0.011f, 0.010f,
          {Rgb(118, 60, 44), Rgb(146, 78, 55), Rgb(104, 66, 52), Rgb(158, 102, 72), Rgb(128, 72, 50),
           Rgb(92, 52, 40)},
          Rgb(118, 108, 96), 0.006f, 0.25f, 101};
}

}  // namespace

Image BrickWall(int size) { return FinishMasonry(BuildMasonry(size, BrickStyle()), 5.0f, 0.25f, 101); }

// The same bricks darkening upwards into soot, for the upper courses.
Image BrickWallGradient(int size) {
  Image img = FinishMasonry(BuildMasonry(size, BrickStyle()), 5.0f, 0.25f, 101);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float soot = Clamp01(1.0f - v + Fbm(u, v, 4, 4, 150) * 0.25f);
      img.At(x, y) = Scale(img.At(x, y), 1.0f - 0.8f * soot * soot);
    }
  return img;
}

// Bricks around an arched passage into darkness, with a dressed stone frame.
Image BrickWallPassage(int size) {
  Masonry m = BuildMasonry(size, BrickStyle());
  const float cx = 0.5f, halfW = 0.22f, spring = 0.45f;  // arch springs at v = 0.45, floor at v = 1
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Signed distance to the opening: a rectangle below the spring line and a semicircle above.
      float d = v > spring ? std::fabs(u - cx) - halfW : std::hypot(u - cx, v - spring) - halfW;
      float frame = 0.055f;
      if (d < frame) {
        float t = Clamp01(-d / 0.25f);
        if (d < 0) {
          // Inside: a receding passage, lit faintly near the opening.
          float depthShade = 0.25f * (1 - t) * (1 - t);
          float floorGlow = Smoothstep(0.75f, 1.0f, v) * 0.1f * (1 - t);
          Color stone = Scale(Rgb(90, 80, 70), depthShade + floorGlow + Fbm(u, v, 16, 3, 160) * 0.03f);
          m.albedo.At(x, y) = stone;
          m.height.At(x, y) = -0.5f;
        } else {
          // The frame: voussoirs radiating from the arch centre, jambs below.
          float along;
          if (v > spring) along = (v - spring) * 12.0f;
          else along = std::atan2(v - spring, u - cx) / 3.14159f * 9.0f;
          float joint = std::fabs(Frac(along) - 0.5f) * 2;  // 1 at block centre
          float face = Smoothstep(0.0f, 0.15f, 1 - joint) * Smoothstep(0.0f, 0.01f, d) *
                       Smoothstep(0.0f, 0.008f, frame - d);
          uint32_t id = Hash(static_cast<uint32_t>(std::floor(along) + 100), 7, 161);
          Color c = Scale(Rgb(150, 138, 118), 0.85f + (id & 255) / 255.0f * 0.25f + Fbm(u, v, 32, 4, 162) * 0.12f);
          m.albedo.At(x, y) = Mix(Rgb(100, 92, 82), c, face);
          m.height.At(x, y) = 0.2f + face * (0.9f + Fbm(u, v, 24, 3, 163) * 0.1f);
        }
      }
    }
  return FinishMasonry(m, 5.0f, 0.25f, 101, false);
}

// Large dressed sandstone blocks with fine joints and chisel strokes.
Image ArchStone(int size) {
  MasonryStyle s{6, 2, 0.01f, 0.014f,
                 {Rgb(128, 108, 84), Rgb(170, 148, 114), Rgb(108, 98, 86), Rgb(150, 124, 92), Rgb(140, 126, 106),
                  Rgb(118, 100, 80)},
                 Rgb(64, 58, 52), 0.01f, 0.5f, 201};
  Masonry m = BuildMasonry(size, s);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Diagonal tooling marks.
      float stroke = NoiseXY(u + v, u - v, 4, 96, 210) * 0.06f;
      m.height.At(x, y) += stroke * Smoothstep(0.3f, 0.8f, m.height.At(x, y));
    }
  return FinishMasonry(m, 7.0f, 0.3f, 202);
}

// Worn floor flagstones: courses of rectangular slabs of random length,
// darker and mossy in the joints, polished where feet have passed, cracked
// here and there.
Image FloorFlagstones(int size) {
  Image albedo(size, size);
  Field height(size, size);
  const std::vector<Color> tones = {Rgb(112, 104, 94), Rgb(132, 120, 102), Rgb(98, 94, 90), Rgb(122, 110, 94),
                                    Rgb(104, 96, 84),  Rgb(90, 86, 80)};
  const int rows = 4, perRow = 3;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float wu = u + Fbm(u, v, 8, 3, 301) * 0.004f, wv = v + Fbm(u, v, 8, 3, 302) * 0.004f;
      int row = static_cast<int>(std::floor(wv * rows));
      float lv = wv * rows - row;
      row = (row % rows + rows) % rows;
      // Joint positions along the course, jittered per row; the slab is the
      // span between the joints either side of u.
      float joints[perRow];
      for (int j = 0; j < perRow; ++j)
        joints[j] = (j + 0.5f + (Hash01(static_cast<uint32_t>(row), static_cast<uint32_t>(j), 309) - 0.5f) * 0.6f) / perRow;
      float best = 1;
      int slab = 0;
      for (int j = 0; j < perRow; ++j) {
        float d = std::fabs(Frac(wu - joints[j] + 0.5f) - 0.5f);
        best = std::min(best, d);
        if (Frac(wu - joints[j]) < Frac(wu - joints[slab])) slab = j;
      }
      float edge = std::min(best, std::min(lv, 1 - lv) / rows) - 0.004f;
      edge -= Smoothstep(-0.2f, 0.6f, Fbm(u, v, 24, 3, 310)) * 0.004f;  // chipped corners
      float face = Smoothstep(0.0f, 0.012f, edge);
      uint32_t id = Hash(static_cast<uint32_t>(row), static_cast<uint32_t>(slab), 303);
      float pick = (id >> 8) * (1.0f / 16777216.0f);
      float fine = Fbm(u, v, 32, 4, 304) * 0.6f + (Ridged(u, v, 32, 3, 312) - 0.6f);
      float speck = Noise(u, v, 128, 313);
      float crack = Smoothstep(0.965f, 0.995f, Ridged(u, v, 6, 3, 305 + (id & 3))) *
                    Smoothstep(0.5f, 0.75f, Fbm(u, v, 4, 2, 306 + (id & 7)));
      float tilt = ((id & 255) / 255.0f - 0.5f) * 0.3f * (lv - 0.5f);
      height.At(x, y) = face * (0.85f + fine * 0.12f + tilt) - crack * 0.35f;
      Color stone = Ramp(tones, pick);
      stone = Scale(stone, 0.85f + Fbm(u, v, 6, 4, 307 + (id & 7)) * 0.3f + fine * 0.1f + speck * 0.07f);
      float stain = Smoothstep(0.2f, 0.7f, Fbm(u, v, 5, 4, 314));
      stone = Mix(stone, Scale(stone, 0.6f), stain * 0.5f);
      // Polished, slightly lighter path through the middle of the tile.
      stone = Scale(stone, 1 + 0.08f * Smoothstep(0.6f, 1.0f, Fbm(u, v, 2, 2, 311) * 0.5f + 0.5f));
      float mossy = Smoothstep(0.3f, 0.8f, Fbm(u, v, 4, 3, 308)) * (1 - face);
      Color joint = Mix(Rgb(56, 52, 46), Rgb(58, 68, 44), mossy);
      albedo.At(x, y) = Scale(Mix(joint, stone, face), 1 - crack * 0.5f);
    }
  Relief r;
  r.depth = 5.0f;
  r.specular = 0.12f;
  r.shininess = 12;
  Image lit = Light(albedo, height, r);
  Field cav = Cavity(height, 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      lit.At(x, y) = Scale(lit.At(x, y), 0.72f + 0.28f * Clamp01(1 + cav.At(x, y) * 1.5f));
  return lit;
}

// Rounded field stones set in dark mortar, blackened by soot in patches.
Image FireplaceStone(int size) {
  Image albedo(size, size);
  Field height(size, size);
  const std::vector<Color> tones = {Rgb(110, 102, 92), Rgb(132, 120, 104), Rgb(96, 92, 88), Rgb(122, 106, 90)};
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      Cell c = Voronoi(u, v, 7, 401, 0.8f);
      float gap = c.f2 - c.f1;
      float dome = Smoothstep(0.0f, 0.35f, gap);
      float fine = Fbm(u, v, 32, 4, 402);
      height.At(x, y) = std::sqrt(dome) * (0.9f + fine * 0.15f);
      float pick = (c.id >> 8) * (1.0f / 16777216.0f);
      Color stone = Scale(Ramp(tones, pick), 0.88f + Fbm(u, v, 12, 4, 403 + (c.id & 3)) * 0.25f);
      float soot = Smoothstep(-0.1f, 0.5f, Fbm(u, v, 3, 4, 404));
      stone = Mix(stone, Rgb(30, 27, 25), soot * 0.75f);
      albedo.At(x, y) = Mix(Rgb(48, 44, 40), stone, Smoothstep(0.0f, 0.12f, gap));
    }
  Relief r;
  r.depth = 6.0f;
  Image lit = Light(albedo, height, r);
  return lit;
}

// Raw rock: broken into plates by a crack network, each plate creased by
// ridged noise and layered, in grey-brown tones.
Image Rock(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float wu = u + Fbm(u, v, 4, 4, 505) * 0.03f, wv = v + Fbm(u, v, 4, 4, 506) * 0.03f;
      Cell plate = Voronoi(wu, wv, 4, 507, 0.9f);
      float crack = Smoothstep(0.06f, 0.0f, plate.f2 - plate.f1);
      float strata = NoiseXY(u, v + Fbm(u, v, 4, 3, 501) * 0.1f, 3, 12, 502);
      float ridge = Ridged(u, v, 8, 5, 503 + (plate.id & 7));
      float fine = Fbm(u, v, 64, 3, 504);
      float plateTilt = ((plate.id & 255) / 255.0f - 0.5f) * 0.4f;
      height.At(x, y) = ridge * 0.7f + strata * 0.15f + fine * 0.12f + plateTilt * (u - plate.cx) * 4 - crack * 0.8f;
      float t = Clamp01(0.5f + strata * 0.35f + fine * 0.3f + ((plate.id >> 8 & 255) / 255.0f - 0.5f) * 0.4f);
      Color c = Ramp({Rgb(70, 64, 58), Rgb(108, 98, 86), Rgb(140, 128, 110), Rgb(92, 88, 82)}, t);
      albedo.At(x, y) = Scale(c, (0.6f + ridge * 0.5f) * (1 - crack * 0.7f));
    }
  Relief r;
  r.depth = 14.0f;
  Image lit = Light(albedo, height, r);
  Field cav = Cavity(height, 4);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      lit.At(x, y) = Scale(lit.At(x, y), 0.65f + 0.35f * Clamp01(1 + cav.At(x, y) * 2.5f));
  return lit;
}

// A carved band: rosettes in roundels between gilded mouldings, on dark stone.
Image Decor(int size) {
  Image albedo(size, size);
  Field height(size, size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      // Two rosettes across, one row; mouldings along the top and bottom.
      float lu = Frac(u * 2) - 0.5f, lv = v - 0.5f;
      float r = std::hypot(lu, lv) * 2;  // 0 at the rosette centre, 1 at the cell edge
      float a = std::atan2(lv, lu);
      float petals = 0.5f + 0.5f * std::cos(a * 8);
      float rosette = Smoothstep(0.62f, 0.58f, r - petals * 0.12f) * (0.6f + 0.4f * std::cos(r * 9.0f));
      float ring = Smoothstep(0.06f, 0.0f, std::fabs(r - 0.8f));
      float bead = Smoothstep(0.5f, 0.2f, std::hypot(Frac(u * 32) - 0.5f, (std::fabs(lv) - 0.44f) * 32));
      float moulding = Smoothstep(0.03f, 0.0f, std::fabs(std::fabs(lv) - 0.39f));
      float gilt = std::max({rosette, ring, moulding, bead * (std::fabs(lv) > 0.41f ? 1.0f : 0.0f)});
      float fine = Fbm(u, v, 32, 3, 601);
      height.At(x, y) = gilt * 0.8f + fine * 0.05f;
      Color stone = Scale(Rgb(70, 52, 40), 0.85f + Fbm(u, v, 8, 4, 602) * 0.25f);
      Color gold = Scale(Rgb(212, 164, 72), 0.8f + fine * 0.3f);
      float worn = Smoothstep(0.3f, 0.7f, Fbm(u, v, 6, 3, 603)) * 0.4f;
      albedo.At(x, y) = Mix(stone, Mix(gold, Rgb(120, 96, 60), worn), Clamp01(gilt * 1.4f));
    }
  Relief r;
  r.depth = 6.0f;
  r.specular = 0.5f;
  r.shininess = 20;
  r.specularColor = Rgb(255, 230, 170);
  return Light(albedo, height, r);
}

}  // namespace art
