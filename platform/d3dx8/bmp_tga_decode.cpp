// BMP, headerless DIB and TGA through stb_image's BMP and TGA decoders, each alone. TGA has no
// signature, so its header is checked here first; a DIB is given the file header stb expects.
// Those decoders read zeros past the end of the data, so a file too short for the pixels its
// header promises is refused here: it is truncated, not an image.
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

// Whether the rows that the info header at `info` describes fit in the `size` bytes from
// it, the pixels starting `pixels` bytes after it (rows are padded to four bytes).
bool BitmapPixelsFit(const uint8_t* info, size_t size, size_t pixels) {
  int64_t width, height;
  uint32_t bitCount;
  if (ReadU32(info) == 12) {
    width = ReadU16(info + 4);
    height = ReadU16(info + 6);
    bitCount = ReadU16(info + 10);
  } else {
    width = static_cast<int32_t>(ReadU32(info + 4));
    height = static_cast<int32_t>(ReadU32(info + 8));
    bitCount = ReadU16(info + 14);
    if (height < 0) height = -height;  // top row first
  }
  if (width <= 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide || bitCount == 0 || bitCount > 32)
    return false;
  const uint64_t rowBytes = (static_cast<uint64_t>(width) * bitCount + 31) / 32 * 4;
  return pixels <= size && rowBytes * static_cast<uint64_t>(height) <= size - pixels;
}

}  // namespace

HRESULT DecodeBmp(const uint8_t* data, size_t size, DecodedImage* out) {
  constexpr size_t kFileHeaderSize = 14;
  if (size < kFileHeaderSize + 16) return D3DXERR_INVALIDDATA;
  const size_t pixels = ReadU32(data + 10);
  if (pixels < kFileHeaderSize || !BitmapPixelsFit(data + kFileHeaderSize, size - kFileHeaderSize, pixels - kFileHeaderSize))
    return D3DXERR_INVALIDDATA;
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
  if (!BitmapPixelsFit(data, size, pixels)) return D3DXERR_INVALIDDATA;
  std::vector<uint8_t> file = {'B', 'M'};
  PutU32(&file, static_cast<uint32_t>(14 + kept + (size - pixels)));
  PutU32(&file, 0);
  PutU32(&file, static_cast<uint32_t>(14 + kept));
  file.insert(file.end(), data, data + kept);
  file.insert(file.end(), data + pixels, data + size);
  return DecodeWithStb(velmora_stb_load_bmp, file.data(), file.size(), ImageFileType::Dib, out);
}

// A header of the colour-mapped, true-colour or grey types, plain or run-length encoded,
// with field values that belong together, and bytes enough for the identification, the colour
// map and the pixels (run-length data holds at most 128 pixels in a packet of one count byte
// and one pixel).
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
  const uint64_t pixels = uint64_t{width} * height, pixelBytes = (depth + 7) / 8;
  const uint64_t leastPixelBytes = imageType >= 9 ? (pixels + 127) / 128 * (1 + pixelBytes) : pixels * pixelBytes;
  return size - kHeaderSize >= idLength + mapBytes && size - kHeaderSize - idLength - mapBytes >= leastPixelBytes;
}

HRESULT DecodeTga(const uint8_t* data, size_t size, DecodedImage* out) {
  return DecodeWithStb(velmora_stb_load_tga, data, size, ImageFileType::Tga, out);
}

}  // namespace platform::d3dx8
