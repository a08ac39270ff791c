/*
 * Builds a shield picture from per-pixel coverage masks and offers two helpers that paint onto an
 * existing image. The masks for the outline, its inset field, the letter and the crown feed both a
 * height field and a colour image, which are lit together; the outline then becomes the result's
 * alpha. Composite reads that alpha to lay one picture over another, so the shield's soft edge
 * survives placement. The lettering helper works apart from the shield and draws straight into its
 * target.
 */
#include "tools/uigen/emblem.h"

#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/imaging/shapes.h"

namespace art {

namespace {

// Heater shield outline in unit coordinates (0..1 both ways).
bool InShield(float u, float v, float inset) {
  // Folding u about the middle lets one edge test serve both sides.
  float x = std::fabs(u - 0.5f);
  if (v < 0.06f + inset) return false;
  float half = 0.42f - inset;
  // Below v = 0.48 the half width follows a quarter ellipse down to the tip. With no inset, v =
  // 0.72 gives t = 0.5 and a half width of 0.42 * sqrt(0.75), about 0.36. Returning at t >= 1 also
  // keeps the square root's argument positive.
  if (v > 0.48f) {
    float t = (v - 0.48f) / (0.48f - inset);
    if (t >= 1) return false;
    half *= std::sqrt(1 - t * t);
  }
  return x < half;
}

}  // namespace

Image Emblem(int size, const Font& serif, bool golden) {
  Field outer = Rasterize(size, size, [&](float x, float y) { return InShield(x / size, y / size, 0.0f); });
  Field inner = Rasterize(size, size, [&](float x, float y) { return InShield(x / size, y / size, 0.06f); });
  Field letter(size, size);
  float px = size * 0.52f, box[4];
  serif.InkBox("V", px, box);
  // Centres the ink rather than the advance width: a box from 10 to 50 at size 100 gives x = 50 -
  // 30 = 20, so the ink runs from 30 to 70.
  serif.Draw(letter, "V", size * 0.5f - (box[0] + box[2]) * 0.5f, size * 0.62f - (box[1] + box[3]) * 0.5f, px);
  // Crown: band with three points above the letter.
  Field crown = Rasterize(size, size, [&](float x, float y) {
    float u = x / size - 0.5f, v = y / size;
    if (std::fabs(u) < 0.15f && v > 0.25f && v < 0.29f) return true;
    for (float sx : {-0.13f, 0.0f, 0.13f}) {
      float dy = 0.25f - v;
      // Each point is a triangle 0.035 wide to either side at the band, 0.0175 halfway up and
      // nothing at 0.08, with a small ball just above its tip.
      if (dy > 0 && dy < 0.08f && std::fabs(u - sx) < 0.035f * (1 - dy / 0.08f)) return true;
      if (std::hypot(u - sx, v - 0.16f) < 0.012f) return true;
    }
    return false;
  });
  Field height(size, size);
  Image albedo(size, size);
  Field charge = Blur(letter, std::max(1, size / 128), false);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      float u = (x + 0.5f) / size, v = (y + 0.5f) / size;
      float rim = outer.At(x, y) - inner.At(x, y);
      float mark = std::max(charge.At(x, y), crown.At(x, y));
      // Rim raised, field dished a little, charges embossed.
      height.At(x, y) = outer.At(x, y) * 0.3f + rim * 0.5f + inner.At(x, y) * mark * 0.6f -
                        inner.At(x, y) * 0.1f * (1 - std::hypot(u - 0.5f, v - 0.45f) * 2);
      float tone = 0.85f + Fbm(u, v, 8, 3, 2001) * 0.1f;
      // Red enamel, or a darker, brushed gold so the raised gold charges read.
      Color field = golden ? Scale(Rgb(176, 118, 36), tone * (0.9f + 0.1f * NoiseXY(u, v, 64, 6, 2002)))
                           : Scale(Rgb(150, 30, 28), tone);
      Color gold = Scale(Rgb(222, 170, 64), tone + 0.05f);
      albedo.At(x, y) = Mix(Mix(field, gold, mark), gold, Clamp01(rim * 1.5f));
    }
  Relief r;
  r.depth = size / 24.0f;
  r.specular = 0.8f;
  r.shininess = 24;
  r.specularColor = Rgb(255, 236, 180);
  r.wrap = false;
  Image out = Light(albedo, Blur(height, std::max(1, size / 200), false), r);
  // Set after lighting, so coverage alone decides the alpha.
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) out.At(x, y).a = outer.At(x, y);
  return out;
}

void DrawGoldText(Image& target, const Font& font, const std::string& text, float cx, float baseline, float px) {
  Field ink(target.Width(), target.Height());
  float x0 = cx - font.TextWidth(text, px) * 0.5f;
  font.Draw(ink, text, x0, baseline, px);
  // Rim and shadow scale with the lettering: px = 64 gives a rim radius of 2, a shadow blur of 6
  // and a shadow offset of 4.
  int rimRadius = std::max(1, static_cast<int>(px / 28));
  Field rim = Blur(ink, rimRadius, false);
  Field shadow = Blur(ink, rimRadius * 3, false);
  float box[4];
  font.InkBox(text, px, box);
  for (int y = 0; y < target.Height(); ++y)
    for (int x = 0; x < target.Width(); ++x) {
      Color c = target.At(x, y);
      c = Scale(c, 1 - Clamp01(shadow.Sample(x + 0.5f - rimRadius * 2, y + 0.5f - rimRadius * 2) * 1.5f) * 0.7f);
      // Shadow, rim and gold go on in this order; a later rim would cover the letters.
      c = Mix(c, Rgb(40, 22, 8), Clamp01(rim.At(x, y) * 2.5f));
      // Vertical gold gradient across the letters' ink box, bright in the upper half.
      float t = Clamp01((y - (baseline + box[1])) / (box[3] - box[1] + 1));
      Color gold = Ramp({Rgb(255, 236, 160), Rgb(236, 180, 70), Rgb(170, 104, 30), Rgb(230, 170, 70)}, t);
      c = Mix(c, gold, ink.At(x, y));
      c.a = 1;
      target.At(x, y) = c;
    }
}

void Composite(Image& bottom, const Image& top, int x, int y) {
  for (int j = 0; j < top.Height(); ++j)
    for (int i = 0; i < top.Width(); ++i) {
      int px = x + i, py = y + j;
      // Pixels that fall outside the bottom image are skipped, so x and y may be negative.
      if (px < 0 || py < 0 || px >= bottom.Width() || py >= bottom.Height()) continue;
      const Color& t = top.At(i, j);
      Color c = Mix(bottom.At(px, py), t, t.a);
      c.a = 1;
      bottom.At(px, py) = c;
    }
}

}  // namespace art
