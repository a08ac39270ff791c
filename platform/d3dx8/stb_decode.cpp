/*
 * Runs the given decoder over a file in memory and repacks its RGBA bytes into a single 32-bit
 * surface, added to the image as a level. Failures return before anything is written to the
 * output.
 */
#include "platform/d3dx8/stb_decode.h"

#include <cstdlib>
#include <limits>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"

namespace platform::d3dx8 {

HRESULT DecodeWithStb(StbLoader load, const uint8_t* data, size_t size, ImageFileType type, DecodedImage* out) {
  // The decoder takes its size as an int, so a larger one could not be passed on.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return D3DXERR_INVALIDDATA;
  int width = 0, height = 0, components = 0;
  unsigned char* rgba = load(data, static_cast<int>(size), &width, &height, &components);
  if (!rgba) return D3DXERR_INVALIDDATA;
  if (width <= 0 || height <= 0 || static_cast<UINT>(width) > kMaxImageSide ||
      static_cast<UINT>(height) > kMaxImageSide) {
    std::free(rgba);
    return D3DXERR_INVALIDDATA;
  }
  Surface surface;
  surface.width = static_cast<UINT>(width);
  surface.height = static_cast<UINT>(height);
  surface.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    const unsigned char* p = rgba + 4 * i;
    // Bytes 11 22 33 FF (hex) become 0xFF112233.
    surface.pixels[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  std::free(rgba);
  out->fileType = type;
  // The channel count is the file's own, though the pixels arrive with four channels.
  switch (components) {
    case 1: out->fileFormat = fmt::kL8; break;
    case 2: out->fileFormat = fmt::kA8L8; break;
    case 3: out->fileFormat = type == ImageFileType::Png ? fmt::kX8R8G8B8 : fmt::kR8G8B8; break;
    default: out->fileFormat = fmt::kA8R8G8B8; break;
  }
  out->width = surface.width;
  out->height = surface.height;
  out->levels.push_back(std::move(surface));
  return S_OK;
}

}  // namespace platform::d3dx8
