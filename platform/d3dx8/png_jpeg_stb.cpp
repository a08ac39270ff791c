// PNG and JPEG for the build without libpng and libjpeg (the Windows one): stb_image's
// decoders for these two formats, each alone. A PNG reaches the decoder only when its chunks
// walk from the header to the end chunk with their checksums right and no empty image-data
// chunk (on which that decoder offsets a null pointer).
#include <algorithm>
#include <array>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"
#include "platform/d3dx8/stb_decode.h"
#include "platform/d3dx8/stb_loaders.h"

namespace platform::d3dx8 {
namespace {

uint32_t ReadU32BigEndian(const uint8_t* p) {
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

// CRC-32 of ISO 3309 (reflected, polynomial 0xEDB88320), as PNG chunks carry it.
uint32_t Crc32(const uint8_t* data, size_t size) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xffffffffu;
  for (size_t i = 0; i < size; ++i) c = table[(c ^ data[i]) & 0xff] ^ (c >> 8);
  return c ^ 0xffffffffu;
}

bool PngChunksWalk(const uint8_t* data, size_t size) {
  size_t offset = 8;  // after the signature
  bool first = true;
  while (size - offset >= 12) {
    const uint32_t length = ReadU32BigEndian(data + offset);
    if (length > 0x7fffffffu || length > size - offset - 12) return false;
    const uint8_t* type = data + offset + 4;
    if (Crc32(type, 4 + size_t{length}) != ReadU32BigEndian(type + 4 + length)) return false;
    const auto is = [type](const char* name) { return std::equal(type, type + 4, name); };
    if (first && (!is("IHDR") || length != 13)) return false;
    if (is("IDAT") && length == 0) return false;
    if (is("IEND")) return true;
    first = false;
    offset += 12 + size_t{length};
  }
  return false;
}

}  // namespace

HRESULT DecodePng(const uint8_t* data, size_t size, DecodedImage* out) {
  if (!PngChunksWalk(data, size)) return D3DXERR_INVALIDDATA;
  return DecodeWithStb(velmora_stb_load_png, data, size, ImageFileType::Png, out);
}

HRESULT DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
  const HRESULT hr = DecodeWithStb(velmora_stb_load_jpeg, data, size, ImageFileType::Jpg, out);
  if (SUCCEEDED(hr)) out->fileFormat = fmt::kX8R8G8B8;
  return hr;
}

}  // namespace platform::d3dx8
