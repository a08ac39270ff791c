// GDI objects shared by the resource loader and the blit. Internal to platform/win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/types.h"

namespace platform::win32 {

struct DibImage {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // 0xAARRGGBB, rows top-down; alpha only for icons
};
// Decodes a packed DIB; `icon` reads it as an icon image (half its stored height, then
// the transparency mask, or the alpha of 32-bit pixels).
bool DecodeDib(const unsigned char* data, size_t size, bool icon, DibImage* out);

// The image of an icon file (directory, then images) closest to `wanted` pixels from
// above, or the largest smaller one. Images stored as PNG are passed over.
bool DecodeIconFile(const unsigned char* data, size_t size, int wanted, DibImage* out);

// A bitmap from a packed DIB (BITMAPINFOHEADER or BITMAPCOREHEADER, palette, pixels):
// 1, 4, 8, 24 and 32 bits per pixel, uncompressed. Null when the data is not such a DIB.
HBITMAP CreateBitmapFromDib(const unsigned char* data, size_t size);
// The image of an icon from the executable's resources nearest `size` pixels (resources.cpp).
bool IconImage(HICON icon, int size, DibImage* out);
}  // namespace platform::win32
