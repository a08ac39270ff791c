/*
 * Decodes a picture file with stb_image and copies it into an Image, always as four channels, so a
 * file without alpha comes out opaque.
 */
#include "tools/imaging/decode.h"

#include <stdexcept>

#include <stb_image.h>

namespace art {

Image ReadImage(const std::string& path) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(path.c_str(), &w, &h, &n, 4);
  if (!px) throw std::runtime_error("cannot read picture " + path + ": " + stbi_failure_reason());
  Image out(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // The cast keeps the offset from overflowing int.
      const unsigned char* p = px + 4 * (static_cast<size_t>(y) * w + x);
      out.At(x, y) = Rgb(p[0], p[1], p[2], p[3]);
    }
  stbi_image_free(px);
  return out;
}

}  // namespace art
