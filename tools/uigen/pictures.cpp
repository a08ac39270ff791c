#include "tools/uigen/pictures.h"

#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/texgen/materials.h"
#include "tools/uigen/emblem.h"

namespace art {

Image Glyph(const Font& sans, char c) {
  const int size = 64;
  // Drawn at 4x and filtered down for clean edges; a faint warm halo behind
  // the glyph widens the darkening pass of the overlay, so the digits read
  // over bright gold as well as over dark stone.
  const int big = size * 4;
  Field ink(big, big);
  std::string s(1, c);
  float px = big * 0.84f, box[4];
  sans.InkBox(s, px, box);
  float cx = big * 0.5f - (box[0] + box[2]) * 0.5f;
  // All glyphs share one baseline so the digits, colon and dot line up.
  float baseline = big * 0.86f;
  sans.Draw(ink, s, cx, baseline, px);
  Field halo = Blur(ink, big / 40, false);
  Image hi(big, big);
  hi.Fill([&](int x, int y) {
    float g = ink.At(x, y), h = Clamp01(halo.At(x, y) * 1.3f) * 0.35f;
    Color core = Rgb(255, 246, 226);
    Color glow = Rgb(255, 170, 80);
    return Mix(Scale(glow, h), core, g);
  });
  return hi.Resized(size, size);
}

Image LoadingPicture(const Font& serif) {
  Image out(512, 512, Rgb(0, 0, 0));
  // A faint warm glow behind the shield.
  out.Fill([&](int x, int y) {
    float d = std::hypot(x - 256.0f, y - 200.0f) / 260.0f;
    float g = std::exp(-d * d * 3) * 0.18f;
    return Color{g, g * 0.6f, g * 0.25f, 1};
  });
  Image emblem = Emblem(300, serif, true);
  Composite(out, emblem, 106, 40);
  DrawGoldText(out, serif, "Loading...", 256, 440, 64);
  return out;
}

Image TreasureStill(int width, int height, const Font& serif, float titleScale) {
  const int w = width * 4, h = height * 4;
  Image wall = BrickWall(512), coins = GoldCoins(512), shield = BigShield(256, 0);
  Image round = RoundShield(256, 1);
  Image out(w, h);
  const float floorY = h * 0.72f;
  // Torches either side of the shield light the wall in warm pools.
  auto torchLight = [&](float x, float y) {
    float a = std::hypot(x - w * 0.18f, y - h * 0.35f) / w, b = std::hypot(x - w * 0.82f, y - h * 0.35f) / w;
    return 0.12f + 1.1f * (std::exp(-a * a * 18) + std::exp(-b * b * 18));
  };
  out.Fill([&](int x, int y) {
    float scale = 512.0f / (h * 0.55f);
    Color c = wall.Sample(x * scale, y * scale);
    float light = torchLight(static_cast<float>(x), static_cast<float>(y));
    c = Color{c.r * light * 1.1f, c.g * light * 0.85f, c.b * light * 0.6f, 1};
    // The heap: a mound of coins rising in the middle of the floor.
    float mound = floorY - h * 0.2f * std::exp(-std::pow((x - w * 0.5f) / (w * 0.28f), 2.0f));
    if (y > mound) {
      Color g = coins.Sample(x * 1.3f * 512.0f / w, y * 2.0f * 512.0f / w);
      float depth = Clamp01((y - mound) / (h * 0.3f));
      float glint = 0.55f + 0.9f * std::exp(-std::pow((x - w * 0.5f) / (w * 0.35f), 2.0f)) * (1 - depth * 0.5f);
      g = Scale(g, glint);
      float edge = Clamp01((y - mound) / (h * 0.01f));
      c = Mix(c, g, edge);
    }
    return c;
  });
  // The shield on the wall above the heap, two round shields beside it.
  int sh = static_cast<int>(h * 0.34f);
  Image s = shield.Resized(sh, sh);
  for (int y = 0; y < sh; ++y)
    for (int x = 0; x < sh; ++x) {
      // The shield texture's ground outside the outline is dark iron; cut it
      // away by the shape's own brightness edge.
      float u = (x + 0.5f) / sh, v = (y + 0.5f) / sh;
      float half = v < 0.45f ? 0.47f : 0.47f * std::sqrt(std::max(0.0f, 1 - std::pow((v - 0.45f) / 0.53f, 2.0f)));
      s.At(x, y).a = (std::fabs(u - 0.5f) < half && v > 0.02f && v < 0.98f) ? 1.0f : 0.0f;
      s.At(x, y) = Scale(s.At(x, y), 1.05f);
    }
  Composite(out, s, (w - sh) / 2, static_cast<int>(h * 0.27f));
  int rs = static_cast<int>(h * 0.26f);
  Image r = round.Resized(rs, rs);
  for (int y = 0; y < rs; ++y)
    for (int x = 0; x < rs; ++x) {
      float d = std::hypot((x + 0.5f) / rs - 0.5f, (y + 0.5f) / rs - 0.5f);
      r.At(x, y).a = Clamp01((0.49f - d) * rs);
      r.At(x, y) = Scale(r.At(x, y), 0.8f);
    }
  Composite(out, r, static_cast<int>(w * 0.2f - rs / 2), static_cast<int>(h * 0.33f));
  Composite(out, r, static_cast<int>(w * 0.8f - rs / 2), static_cast<int>(h * 0.33f));
  // Vignette, then the title across the top.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      float dx = (x - w * 0.5f) / w, dy = (y - h * 0.5f) / h;
      out.At(x, y) = Scale(out.At(x, y), Clamp01(1.15f - (dx * dx + dy * dy) * 1.8f));
    }
  float px = h * 0.16f * titleScale;
  DrawGoldText(out, serif, "Velmora 3D", w * 0.5f, h * 0.06f + px * 0.75f, px);
  return out.Resized(width, height);
}

Image RenderStill(const Image& render, int width, int height, const Font& serif, float titleScale, float focusY) {
  const int w = width * 4, h = height * 4;
  // Crop the render to the still's aspect, keeping its full width or height.
  float aspect = static_cast<float>(width) / height;
  float cw = static_cast<float>(render.Width()), ch = static_cast<float>(render.Height());
  if (cw / ch > aspect) cw = ch * aspect;
  else ch = cw / aspect;
  float x0 = (render.Width() - cw) * 0.5f, y0 = (render.Height() - ch) * focusY;
  Image out(w, h);
  out.Fill([&](int x, int y) {
    Color c = render.Sample(x0 + (x + 0.5f) * cw / w, y0 + (y + 0.5f) * ch / h, false);
    // Darken the top for the title, and the corners a little.
    float band = 1 - 0.55f * Smoothstep(0.36f, 0.0f, static_cast<float>(y) / h);
    float dx = (x - w * 0.5f) / w, dy = (y - h * 0.5f) / h;
    c = Scale(c, band * Clamp01(1.1f - (dx * dx + dy * dy) * 1.2f));
    c.a = 1;
    return c;
  });
  float px = h * 0.16f * titleScale;
  DrawGoldText(out, serif, "Velmora 3D", w * 0.5f, h * 0.05f + px * 0.75f, px);
  return out.Resized(width, height);
}

Image Logo(int size, const Font& serif, bool opaqueBlack) {
  Image big = Emblem(size * 4, serif);
  Image out = big.Resized(size, size);
  if (opaqueBlack) {
    Image black(size, size, Rgb(0, 0, 0));
    Composite(black, out, 0, 0);
    return black;
  }
  return out;
}

}  // namespace art
