// Text drawn from a TrueType font file (the Debian font packages), as
// anti-aliased coverage in a Field.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/imaging/image.h"

namespace art {

class Font {
 public:
  // Reads the font; throws std::runtime_error naming the file when it cannot.
  explicit Font(const std::string& path);

  // Advance width of `text` at `pixelHeight` (the em height in pixels).
  float TextWidth(const std::string& text, float pixelHeight) const;
  // Ink box of `text` relative to the pen start on the baseline: x0, y0 (top,
  // negative above the baseline), x1, y1.
  void InkBox(const std::string& text, float pixelHeight, float box[4]) const;
  // Adds the coverage of `text` into `target` (max of old and new), pen
  // starting at x on the baseline y.
  void Draw(Field& target, const std::string& text, float x, float baseline, float pixelHeight) const;

 private:
  std::vector<uint8_t> data_;
  std::vector<uint8_t> info_;  // stbtt_fontinfo, kept opaque here
};

}  // namespace art
