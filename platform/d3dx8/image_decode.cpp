// Image files in memory: each format is known by its signature and goes to its own decoder;
// data that is none of them is refused, never guessed at.
#include <cstring>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"

namespace platform::d3dx8 {

HRESULT DecodeImage(const void* data, size_t size, DecodedImage* out) {
  *out = DecodedImage{};
  if (!data || size < 4) return D3DXERR_INVALIDDATA;
  const auto* bytes = static_cast<const uint8_t*>(data);
  static const uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  if (std::memcmp(bytes, "DDS ", 4) == 0) return DecodeDds(bytes, size, out);
  if (bytes[0] == 0xFF && bytes[1] == 0xD8) return DecodeJpeg(bytes, size, out);
  if (size >= 8 && std::memcmp(bytes, kPngSignature, 8) == 0) return DecodePng(bytes, size, out);
  if (bytes[0] == 'B' && bytes[1] == 'M') return DecodeBmp(bytes, size, out);
  if (LooksLikeDib(bytes, size)) return DecodeDib(bytes, size, out);
  if (LooksLikeTga(bytes, size)) return DecodeTga(bytes, size, out);
  return D3DXERR_INVALIDDATA;
}

}  // namespace platform::d3dx8
