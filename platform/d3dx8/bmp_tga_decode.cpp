// BMP, headerless DIB and TGA through stb_image's BMP and TGA decoders, each alone. TGA has no
// signature, so its header is checked here first; a DIB is given the file header stb expects.
#include <vector>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"
#include "platform/d3dx8/stb_decode.h"
#include "platform/d3dx8/stb_loaders.h"

namespace platform::d3dx8 {
namespace {

uint32_t ReadU16(const uint8_t* p) { return uint32_t{p[0]} | (uint32_t{p[1]} << 8); }
uint32_t ReadU32(const uint8_t* p) { return ReadU16(p) | (ReadU16(p + 2) << 16); }

void PutU32(std::vector<uint8_t>* out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out->push_back(static_cast<uint8_t>(v >> (8 * k)));
}

}  // namespace

HRESULT DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out) {
  return DecodeWithStb(velmora_stb_load_bmp, data, size, ImageFileType::Bmp, out);
}

// The info headers the decoder reads: core (12 bytes), info (40), V3 (56), V4 (108), V5 (124).
bool LooksLikeDib(const uint8_t* data, size_t size) {
  if (size < 12) return false;
  const uint32_t headerSize = ReadU32(data);
  if (headerSize == 12) return ReadU16(data + 8) == 1;  // one plane
  if (headerSize != 40 && headerSize != 56 && headerSize != 108 && headerSize != 124) return false;
  return size >= headerSize && ReadU16(data + 12) == 1;
}

HRESULT DecodeDib(const uint8_t* data, size_t size, DecodedImage* out) {
  const uint32_t headerSize = ReadU32(data);
  constexpr uint32_t kBitFields = 3;
  size_t masks = 0, entries = 0, entryBytes = 4;
  uint32_t bitCount;
  if (headerSize == 12) {
    bitCount = ReadU16(data + 10);
    entryBytes = 3;
    if (bitCount <= 8) entries = size_t{1} << bitCount;
  } else {
    bitCount = ReadU16(data + 14);
    const uint32_t compression = ReadU32(data + 16), coloursUsed = ReadU32(data + 32);
    if (headerSize == 40 && compression == kBitFields) masks = 12;  // the three masks follow the header
    entries = coloursUsed != 0 ? coloursUsed : bitCount <= 8 ? size_t{1} << bitCount : 0;
  }
  if (bitCount <= 8 && entries > 256) return D3DXERR_INVALIDDATA;
  const size_t headerEnd = headerSize + masks;
  if (headerEnd > size || entries > (size - headerEnd) / entryBytes) return D3DXERR_INVALIDDATA;
  // A palette stays where it is; the optional colour table of a true-colour bitmap is left
  // out, as the decoder expects the pixels right after the masks.
  const size_t tableBytes = entries * entryBytes;
  const size_t kept = bitCount <= 8 ? headerEnd + tableBytes : headerEnd;
  const size_t pixels = headerEnd + tableBytes;
  std::vector<uint8_t> file = {'B', 'M'};
  PutU32(&file, static_cast<uint32_t>(14 + kept + (size - pixels)));
  PutU32(&file, 0);
  PutU32(&file, static_cast<uint32_t>(14 + kept));
  file.insert(file.end(), data, data + kept);
  file.insert(file.end(), data + pixels, data + size);
  return DecodeWithStb(velmora_stb_load_bmp, file.data(), file.size(), ImageFileType::Dib, out);
}

// A header of the colour-mapped, true-colour or grey types, plain or run-length encoded,
// with field values that belong together and the identification and colour map present.
bool LooksLikeTga(const uint8_t* data, size_t size) {
  constexpr size_t kHeaderSize = 18;
  if (size <= kHeaderSize) return false;
  const uint32_t idLength = data[0], mapType = data[1], imageType = data[2];
  const uint32_t mapLength = ReadU16(data + 5), mapEntryBits = data[7];
  const uint32_t width = ReadU16(data + 12), height = ReadU16(data + 14), depth = data[16];
  if (width == 0 || height == 0 || mapType > 1) return false;
  size_t mapBytes = 0;
  if (mapType == 1) {
    if (mapLength == 0 || (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32))
      return false;
    mapBytes = size_t{mapLength} * ((mapEntryBits + 7) / 8);
  }
  switch (imageType) {
    case 1: case 9:  // colour-mapped
      if (mapType != 1 || (depth != 8 && depth != 16)) return false;
      break;
    case 2: case 10:  // true colour
      if (depth != 15 && depth != 16 && depth != 24 && depth != 32) return false;
      break;
    case 3: case 11:  // grey
      if (depth != 8 && depth != 16) return false;
      break;
    default:
      return false;
  }
  return size > kHeaderSize + idLength + mapBytes;
}

HRESULT DecodeTga(const uint8_t* data, size_t size, DecodedImage* out) {
  return DecodeWithStb(velmora_stb_load_tga, data, size, ImageFileType::Tga, out);
}

}  // namespace platform::d3dx8
