// PNG and JPEG for the build without libpng and libjpeg (the Windows one): stb_image's
// decoders for these two formats, each alone, each behind a walk of the file's structure.
// A PNG reaches the decoder only when its chunks walk from the header to the end chunk with
// their checksums right and no empty image-data chunk (on which that decoder offsets a null
// pointer). A JPEG reaches it only when its markers walk from the start of the image to its
// end: one frame of a kind the decoder knows, tables and scans whose counts fit their
// segments (it writes past its Huffman table for more than 256 codes), and scans that use
// only components of the frame and tables defined before them (it decodes with whatever an
// undefined table's memory holds).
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

// The header's size, depth and colour type, and rows the file can hold.
bool PngHeaderFits(const uint8_t* header, size_t size) {
  const uint64_t width = ReadU32BigEndian(header), height = ReadU32BigEndian(header + 4);
  const uint32_t depth = header[8], colourType = header[9];
  uint32_t channels;
  switch (colourType) {
    case 0: case 3: channels = 1; break;  // grey, palette
    case 2: channels = 3; break;
    case 4: channels = 2; break;  // grey and alpha
    case 6: channels = 4; break;
    default: return false;
  }
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide || depth == 0 || depth > 16)
    return false;
  const uint64_t rowBytes = (width * channels * depth + 7) / 8;
  return height * (rowBytes + 1) <= MaxPngRowBytes(size);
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
    if (first && (!is("IHDR") || length != 13 || !PngHeaderFits(type + 4, size))) return false;
    if (is("IDAT") && length == 0) return false;
    if (is("IEND")) return true;
    first = false;
    offset += 12 + size_t{length};
  }
  return false;
}

// What the markers before a scan have defined.
struct JpegTables {
  bool progressive = false;
  std::array<uint8_t, 4> components{};  // the frame's component identifiers
  size_t componentCount = 0;  // 0 until the frame
  bool huffman[2][4] = {};   // [DC, AC][table]
};

bool JpegFrameFits(const uint8_t* s, size_t n, size_t fileSize, JpegTables* t) {
  if (t->componentCount != 0 || n < 6 || s[0] != 8) return false;  // one frame, 8-bit samples
  const uint32_t height = (uint32_t{s[1]} << 8) | s[2], width = (uint32_t{s[3]} << 8) | s[4];
  const size_t count = s[5];
  if (height == 0 || width == 0 || uint64_t{width} * height > MaxJpegPixels(fileSize)) return false;
  if ((count != 1 && count != 3 && count != 4) || n != 6 + 3 * count) return false;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* c = s + 6 + 3 * i;
    const uint32_t h = c[1] >> 4, v = c[1] & 15;
    if (h < 1 || h > 4 || v < 1 || v > 4 || c[2] > 3) return false;
    t->components[i] = c[0];
  }
  t->componentCount = count;
  return true;
}

bool JpegHuffmanTablesFit(const uint8_t* s, size_t n, JpegTables* t) {
  while (n > 0) {
    if (n < 17 || (s[0] >> 4) > 1 || (s[0] & 15) > 3) return false;
    size_t codes = 0;
    for (int i = 1; i <= 16; ++i) codes += s[i];
    if (codes > 256 || n - 17 < codes) return false;
    t->huffman[s[0] >> 4][s[0] & 15] = true;
    s += 17 + codes;
    n -= 17 + codes;
  }
  return true;
}

bool JpegQuantisationTablesFit(const uint8_t* s, size_t n) {
  while (n > 0) {
    const size_t bytes = 1 + 64 * (static_cast<size_t>(s[0] >> 4) + 1);
    if ((s[0] >> 4) > 1 || (s[0] & 15) > 3 || n < bytes) return false;
    s += bytes;
    n -= bytes;
  }
  return true;
}

bool JpegScanFits(const uint8_t* s, size_t n, const JpegTables& t) {
  if (t.componentCount == 0 || n < 1) return false;
  const size_t count = s[0];
  if (count < 1 || count > t.componentCount || n != 4 + 2 * count) return false;
  const uint8_t start = s[1 + 2 * count], end = s[2 + 2 * count], approximation = s[3 + 2 * count];
  if (start > 63 || end > 63 || start > end) return false;
  if (!t.progressive && (start != 0 || end != 63 || approximation != 0)) return false;
  const bool usesDc = start == 0 && (approximation >> 4) == 0, usesAc = end > 0;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t id = s[1 + 2 * i], dc = s[2 + 2 * i] >> 4, ac = s[2 + 2 * i] & 15;
    if (std::find(t.components.begin(), t.components.begin() + t.componentCount, id) ==
        t.components.begin() + t.componentCount)
      return false;
    if (dc > 3 || ac > 3 || (usesDc && !t.huffman[0][dc]) || (usesAc && !t.huffman[1][ac])) return false;
  }
  return true;
}

bool JpegMarkersWalk(const uint8_t* data, size_t size) {
  JpegTables tables;
  bool scanned = false;
  size_t at = 2;  // after the start of image
  for (;;) {
    if (at >= size || data[at] != 0xFF) return false;
    while (at < size && data[at] == 0xFF) ++at;  // fill bytes
    if (at >= size) return false;
    const uint8_t marker = data[at++];
    if (marker == 0xD9) return scanned;  // the end of the image
    // A second start of image, a restart outside a scan, a stuffed zero or the temporary marker.
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x00 || marker == 0x01) return false;
    if (size - at < 2) return false;
    const size_t length = (size_t{data[at]} << 8) | data[at + 1];
    if (length < 2 || length > size - at) return false;
    const uint8_t* segment = data + at + 2;
    const size_t n = length - 2;
    at += length;
    switch (marker) {
      case 0xC0: case 0xC1: case 0xC2:  // baseline, extended and progressive Huffman frames
        tables.progressive = marker == 0xC2;
        if (!JpegFrameFits(segment, n, size, &tables)) return false;
        break;
      case 0xC4:
        if (!JpegHuffmanTablesFit(segment, n, &tables)) return false;
        break;
      case 0xDB:
        if (!JpegQuantisationTablesFit(segment, n)) return false;
        break;
      case 0xDD:  // restart interval
        if (n != 2) return false;
        break;
      case 0xDA:
        if (!JpegScanFits(segment, n, tables)) return false;
        scanned = true;
        // The entropy-coded data runs to the next marker that is neither a stuffed zero
        // nor a restart.
        while (at + 1 < size && !(data[at] == 0xFF && data[at + 1] != 0x00 && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
          ++at;
        break;
      default:
        // Other frame kinds (lossless, hierarchical, arithmetic coding) are not decoded; the
        // rest (application data, comments, ...) is skipped.
        if (marker >= 0xC3 && marker <= 0xCF) return false;
        break;
    }
  }
}

}  // namespace

HRESULT DecodePng(const uint8_t* data, size_t size, DecodedImage* out) {
  if (!PngChunksWalk(data, size)) return D3DXERR_INVALIDDATA;
  return DecodeWithStb(velmora_stb_load_png, data, size, ImageFileType::Png, out);
}

HRESULT DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
  if (!JpegMarkersWalk(data, size)) return D3DXERR_INVALIDDATA;
  const HRESULT hr = DecodeWithStb(velmora_stb_load_jpeg, data, size, ImageFileType::Jpg, out);
  if (SUCCEEDED(hr)) out->fileFormat = fmt::kX8R8G8B8;
  return hr;
}

}  // namespace platform::d3dx8
