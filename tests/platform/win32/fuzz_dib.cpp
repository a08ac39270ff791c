// libFuzzer target over the bitmap and icon decoders: any bytes as a packed DIB, as an
// icon's image and as an icon file. What decodes has as many pixels as its size says.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/win32/gdi_internal.h"

namespace {

void Check(bool decoded, const platform::win32::DibImage& image) {
  if (!decoded) return;
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height))
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  for (const bool icon : {false, true}) {
    platform::win32::DibImage image;
    Check(platform::win32::DecodeDib(data, size, icon, &image), image);
  }
  for (const int wanted : {16, 32, 256}) {
    platform::win32::DibImage image;
    Check(platform::win32::DecodeIconFile(data, size, wanted, &image), image);
  }
  return 0;
}
