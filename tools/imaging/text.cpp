/*
 * Measures and draws single lines of text with stb_truetype. The constructor loads the whole font
 * file, and the other methods then only read it. Walk does the layout for TextWidth, InkBox and
 * Draw, which pass it callbacks, so measured and drawn positions agree. Each byte of the text is
 * taken as one codepoint, which limits text to codes 0 to 255.
 */
#include "tools/imaging/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include <stb_truetype.h>

namespace art {

static const stbtt_fontinfo* Info(const std::vector<uint8_t>& v) {
  return reinterpret_cast<const stbtt_fontinfo*>(v.data());
}

Font::Font(const std::string& path) : info_(sizeof(stbtt_fontinfo)) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) throw std::runtime_error("cannot open font " + path + " (install fonts-dejavu-core)");
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data_.insert(data_.end(), buf, buf + n);
  std::fclose(f);
  auto* info = reinterpret_cast<stbtt_fontinfo*>(info_.data());
  // The font info keeps pointers into data_, so the file must be complete before this call and
  // data_ must not change afterwards. Testing for empty first keeps stb_truetype from reading a
  // header that is not there.
  if (data_.empty() || !stbtt_InitFont(info, data_.data(), stbtt_GetFontOffsetForIndex(data_.data(), 0)))
    throw std::runtime_error("not a TrueType font: " + path);
}

// Walks the glyphs of `text`, calling f(codepoint, penX, scale).
template <typename F>
static void Walk(const stbtt_fontinfo* info, const std::string& text, float pixelHeight, F f) {
  float scale = stbtt_ScaleForMappingEmToPixels(info, pixelHeight);
  float pen = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    // Without the unsigned cast, bytes above 127 could turn negative and be taken for the end
    // marker.
    int cp = static_cast<unsigned char>(text[i]);
    int advance = 0, bearing = 0;
    stbtt_GetCodepointHMetrics(info, cp, &advance, &bearing);
    f(cp, pen, scale);
    pen += advance * scale;
    if (i + 1 < text.size())
      pen += scale * stbtt_GetCodepointKernAdvance(info, cp, static_cast<unsigned char>(text[i + 1]));
  }
  // The closing call passes -1 and the final pen position. It is the only call for empty text,
  // with the pen at 0.
  f(-1, pen, scale);
}

float Font::TextWidth(const std::string& text, float pixelHeight) const {
  float width = 0;
  Walk(Info(info_), text, pixelHeight, [&](int cp, float pen, float) {
    if (cp < 0) width = pen;
  });
  return width;
}

void Font::InkBox(const std::string& text, float pixelHeight, float box[4]) const {
  // The box starts inside out so the first glyph sets every side. Text without ink leaves it that
  // way, with x0 greater than x1.
  box[0] = box[1] = 1e9f;
  box[2] = box[3] = -1e9f;
  const stbtt_fontinfo* info = Info(info_);
  Walk(info, text, pixelHeight, [&](int cp, float pen, float scale) {
    if (cp < 0) return;
    int x0, y0, x1, y1;
    if (!stbtt_GetCodepointBox(info, cp, &x0, &y0, &x1, &y1)) return;
    box[0] = std::min(box[0], pen + x0 * scale);
    box[2] = std::max(box[2], pen + x1 * scale);
    // Font units grow upwards and pixels downwards, so the glyph's top y1 becomes the smaller
    // value: 700 units at scale 0.02 gives -14.
    box[1] = std::min(box[1], -y1 * scale);
    box[3] = std::max(box[3], -y0 * scale);
  });
}

void Font::Draw(Field& target, const std::string& text, float x, float baseline, float pixelHeight) const {
  const stbtt_fontinfo* info = Info(info_);
  Walk(info, text, pixelHeight, [&](int cp, float pen, float scale) {
    if (cp < 0) return;
    // The fraction goes to the rasteriser and the whole part to the pixel position: a pen at 10.3
    // draws at pixel 10 with a shift of 0.3.
    float gx = x + pen, fx = gx - std::floor(gx);
    float fy = baseline - std::floor(baseline);
    int w = 0, h = 0, xo = 0, yo = 0;
    unsigned char* bmp = stbtt_GetCodepointBitmapSubpixel(info, scale, scale, fx, fy, cp, &w, &h, &xo, &yo);
    // Skipping a glyph without a bitmap, such as a space, keeps the spacing, because Walk moves
    // the pen.
    if (!bmp) return;
    int ox = static_cast<int>(std::floor(gx)) + xo, oy = static_cast<int>(std::floor(baseline)) + yo;
    for (int j = 0; j < h; ++j)
      for (int i = 0; i < w; ++i) {
        int px = ox + i, py = oy + j;
        if (px < 0 || py < 0 || px >= target.Width() || py >= target.Height()) continue;
        float c = bmp[j * w + i] / 255.0f;
        // Taking the maximum keeps overlapping glyphs from pushing coverage past 1.
        target.At(px, py) = std::max(target.At(px, py), c);
      }
    stbtt_FreeBitmap(bmp, nullptr);
  });
}

}  // namespace art
