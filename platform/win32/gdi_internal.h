// GDI objects shared by the resource loader and the blit. Internal to platform/win32.
#pragma once

#include <cstddef>

#include "platform/win32/types.h"

namespace platform::win32 {
// A bitmap from a packed DIB (BITMAPINFOHEADER or BITMAPCOREHEADER, palette, pixels):
// 1, 4, 8, 24 and 32 bits per pixel, uncompressed. Null when the data is not such a DIB.
HBITMAP CreateBitmapFromDib(const unsigned char* data, size_t size);
}  // namespace platform::win32
