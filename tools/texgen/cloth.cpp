// The banner: woven red cloth with a gold border, a crowned monogram and a
// swallowtail hem whose cut-out is transparent (the banner is alpha blended).
#include <algorithm>
#include <cmath>

#include "tools/imaging/noise.h"
#include "tools/imaging/shading.h"
#include "tools/imaging/text.h"
#include "tools/texgen/materials.h"

namespace art {

namespace {
float Frac(float v) { return v - std::floor(v); }
}  // namespace

Image Banner(int width, int height, const std::string& fontPath) {
  Font font(fontPath);
  // The monogram in the middle, drawn once as coverage.
  Field letter(width, height);
  float px = width * 0.62f;
  float box[4];
  font.InkBox("V", px, box);
  font.Draw(letter, "V", (width - (box[2] - box[0])) * 0.5f - box[0], height * 0.56f - box[3] + (box[3] - box[1]) * 0.5f,
            px);
  Field letterBlur = Blur(letter, 2, false);

  Image albedo(width, height);
  Field bump(width, height);
  Field alpha(width, height, 1.0f);
  const float aspect = static_cast<float>(height) / width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      float u = (x + 0.5f) / width, v = (y + 0.5f) / height;
      // Weave: alternating warp and weft threads.
      float warp = std::sin(u * width * 3.14159f * 0.5f), weft = std::sin(v * height * 3.14159f * 0.5f);
      float weave = warp * weft * 0.5f + 0.5f;
      float folds = Fbm(u, v * aspect, 3, 3, 1401) * 0.1f;
      Color cloth = Scale(Rgb(128, 18, 24), 0.85f + weave * 0.15f + folds + Fbm(u, v, 64, 2, 1402) * 0.05f);
      float h = weave * 0.15f;
      // Gold border a little inside the edge, with a row of diamonds.
      float edge = std::min({u, 1 - u, v * aspect});
      float border = Smoothstep(0.045f, 0.04f, std::fabs(edge - 0.07f));
      float diamonds = (std::fabs(Frac(v * aspect * 8) - 0.5f) + std::fabs((edge - 0.13f) * 8)) < 0.25f ? 1.0f : 0.0f;
      // The crown above the monogram: a band with three points and jewels.
      float cu = (u - 0.5f) * 2, cv = (v - 0.2f) * aspect * 2;
      float crownBand = (std::fabs(cu) < 0.42f && cv > 0.05f && cv < 0.16f) ? 1.0f : 0.0f;
      float spikes = 0;
      for (float sx : {-0.36f, 0.0f, 0.36f}) {
        float dy = 0.05f - cv, dx = std::fabs(cu - sx);
        if (dy > 0 && dy < 0.22f && dx < 0.12f * (1 - dy / 0.22f)) spikes = 1;
        if (std::hypot(cu - sx, cv + 0.2f) < 0.04f) spikes = 1;
      }
      float crown = std::max(crownBand, spikes);
      float gold = std::max({border, diamonds * (edge < 0.16f ? 1.0f : 0.0f), crown, letter.At(x, y)});
      Color goldColor = Scale(Rgb(222, 176, 70), 0.8f + weave * 0.25f);
      Color c = Mix(cloth, goldColor, gold);
      // Dark outline around the monogram (embroidery edge).
      c = Scale(c, 1 - Clamp01(letterBlur.At(x, y) - letter.At(x, y)) * 0.8f);
      h += gold * 0.3f + letterBlur.At(x, y) * 0.2f;
      // Swallowtail hem: a V cut up from the bottom, and a fringe line above it.
      float cut = (1 - v) - 0.1f * (1 - 2 * std::fabs(u - 0.5f));
      alpha.At(x, y) = Smoothstep(0.0f, 0.004f, cut);
      float hem = Smoothstep(0.01f, 0.0f, std::fabs(cut - 0.03f));
      c = Mix(c, goldColor, hem);
      albedo.At(x, y) = c;
      bump.At(x, y) = h;
    }
  Relief r;
  r.depth = 4.0f;
  r.specular = 0.2f;
  r.wrap = false;
  Image lit = Light(albedo, bump, r);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) lit.At(x, y).a = alpha.At(x, y);
  return lit;
}

}  // namespace art
