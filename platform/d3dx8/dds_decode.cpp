// DDS: the header's pixel format, then the mip chain. Uncompressed pixels are decoded
// through the colour masks; the stored bytes are kept for a raw copy only when the masks are
// exactly those of the Direct3D format the file is labelled with.
#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"

namespace platform::d3dx8 {
namespace {

// Little-endian, built byte by byte, so the data needs no alignment and the host's byte order does
// not matter.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

struct ChannelMask {
  uint32_t mask;
  int shift;  // position of the lowest set bit
  int bits;   // number of set bits (contiguous)
};

// Finds the run of set bits by counting: 0x7e0 gives shift 5 and bits 6. A zero mask returns
// early, as the shift loop would find no bit to stop at. The bound of 32 ends the count for a mask
// that reaches bit 31.
ChannelMask MakeMask(uint32_t mask) {
  ChannelMask m{mask, 0, 0};
  if (!mask) return m;
  while (!((mask >> m.shift) & 1)) ++m.shift;
  while (m.shift + m.bits < 32 && ((mask >> (m.shift + m.bits)) & 1)) ++m.bits;
  return m;
}

// Scales a channel of any width to 0..255, rounding to nearest: the 5-bit value 16 gives (16 * 255
// + 15) / 31 = 132. The product is 64-bit because a wide channel times 255 overflows 32 bits. A
// channel without a mask yields `absent`.
uint32_t Expand(uint32_t value, const ChannelMask& m, uint32_t absent) {
  if (!m.mask) return absent;
  const uint32_t v = (value & m.mask) >> m.shift;
  // Shifting a 32-bit 1 by 32 is undefined, so a full-width mask gets its maximum separately.
  const uint32_t max = m.bits >= 32 ? 0xffffffffu : (1u << m.bits) - 1;
  return static_cast<uint32_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

struct DdsPixelFormat {
  DWORD format;
  UINT bytesPerPixel;  // 0 for compressed formats
  bool storedAsFormat;  // the file's bytes are `format`'s bytes
  ChannelMask r, g, b, a;
};

// The Direct3D formats a DDS file can store exactly, by bit count and masks.
struct ExactFormat {
  uint32_t bits, r, g, b, a;
  DWORD format;
};
// No two rows agree in bit count and all four masks, so at most one matches and their order does
// not matter. Some pairs differ in the alpha mask alone.
constexpr ExactFormat kExactRgb[] = {
    {32, 0xff0000, 0xff00, 0xff, 0xff000000u, fmt::kA8R8G8B8}, {32, 0xff0000, 0xff00, 0xff, 0, fmt::kX8R8G8B8},
    {24, 0xff0000, 0xff00, 0xff, 0, fmt::kR8G8B8},           {16, 0xf800, 0x7e0, 0x1f, 0, fmt::kR5G6B5},
    {16, 0x7c00, 0x3e0, 0x1f, 0x8000, fmt::kA1R5G5B5},       {16, 0x7c00, 0x3e0, 0x1f, 0, fmt::kX1R5G5B5},
    {16, 0xf00, 0xf0, 0xf, 0xf000, fmt::kA4R4G4B4},          {16, 0xf00, 0xf0, 0xf, 0, fmt::kX4R4G4B4},
};

// Reads the 32 bytes at `pf`, which the caller must have checked are there. On false, *out is left
// blank.
bool ParseDdsPixelFormat(const uint8_t* pf, DdsPixelFormat* out) {
  constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000;
  const uint32_t flags = ReadU32(pf + 4);
  const uint32_t fourCC = ReadU32(pf + 8);
  const uint32_t bitCount = ReadU32(pf + 12);
  *out = DdsPixelFormat{};
  // A four-character code decides alone, ahead of the other flags. bytesPerPixel stays 0, which
  // makes DecodeDds measure the levels in blocks.
  if (flags & kFourCC) {
    switch (fourCC) {
      case fmt::kDxt1: case fmt::kDxt2: case fmt::kDxt3: case fmt::kDxt4: case fmt::kDxt5:
        out->format = fourCC;
        out->storedAsFormat = true;
        return true;
      default:
        return false;
    }
  }
  if (!(flags & (kRgb | kLuminance | kAlpha))) return false;
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
  out->bytesPerPixel = bitCount / 8;
  // The alpha mask counts only when a flag announces it; otherwise it is taken as 0 and the pixels
  // decode as opaque.
  const uint32_t alphaMask = (flags & (kAlphaPixels | kAlpha)) ? ReadU32(pf + 28) : 0;
  out->a = MakeMask(alphaMask);
  if (flags & kRgb) {
    out->r = MakeMask(ReadU32(pf + 16));
    out->g = MakeMask(ReadU32(pf + 20));
    out->b = MakeMask(ReadU32(pf + 24));
  } else if (flags & kLuminance) {
    // One mask serves all three colours, so the pixels come out grey.
    out->r = out->g = out->b = MakeMask(ReadU32(pf + 16));
  }
  // Any other layout is labelled with the 32-bit format that holds it and decoded through
  // its masks; its bytes are not that format's.
  out->format = alphaMask ? fmt::kA8R8G8B8 : fmt::kX8R8G8B8;
  const uint32_t r = out->r.mask, g = out->g.mask, b = out->b.mask;
  if (flags & kRgb) {
    for (const ExactFormat& e : kExactRgb)
      if (bitCount == e.bits && r == e.r && g == e.g && b == e.b && alphaMask == e.a) {
        out->format = e.format;
        out->storedAsFormat = true;
      }
  } else if (bitCount == 8 && (flags & kLuminance) && r == 0xff && alphaMask == 0) {
    out->format = fmt::kL8;
    out->storedAsFormat = true;
  } else if (bitCount == 8 && !(flags & kLuminance) && alphaMask == 0xff) {
    out->format = fmt::kA8;
    out->storedAsFormat = true;
  }
  return true;
}

// Does no bounds checks: `data` must hold the whole level, which DecodeDds verifies first.
Surface DecodeDdsLevel(const DdsPixelFormat& pf, const uint8_t* data, UINT width, UINT height) {
  Surface s;
  s.width = width;
  s.height = height;
  s.pixels.resize(static_cast<size_t>(width) * height);
  if (IsCompressedFormat(pf.format)) {
    const size_t blockBytes = pf.format == fmt::kDxt1 ? 8 : 16;
    // Partial blocks are stored whole: a width of 5 takes two blocks.
    const UINT blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    uint32_t block[16];
    for (UINT by = 0; by < blocksHigh; ++by) {
      for (UINT bx = 0; bx < blocksWide; ++bx) {
        DecodeDxtBlock(pf.format, data + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes, block);
        // A block always decodes to 16 pixels; those beyond the level's edge are dropped. At width
        // 6 the second block gives only its first two columns.
        for (UINT y = 0; y < 4 && by * 4 + y < height; ++y)
          for (UINT x = 0; x < 4 && bx * 4 + x < width; ++x)
            s.pixels[static_cast<size_t>(by * 4 + y) * width + bx * 4 + x] = block[y * 4 + x];
      }
    }
    return s;
  }
  for (size_t i = 0; i < s.pixels.size(); ++i) {
    const uint8_t* p = data + i * pf.bytesPerPixel;
    uint32_t v = 0;
    for (UINT k = 0; k < pf.bytesPerPixel; ++k) v |= uint32_t{p[k]} << (8 * k);
    s.pixels[i] = (Expand(v, pf.a, 255) << 24) | (Expand(v, pf.r, 0) << 16) | (Expand(v, pf.g, 0) << 8) |
                  Expand(v, pf.b, 0);
  }
  return s;
}

}  // namespace

HRESULT DecodeDds(const uint8_t* data, size_t size, DecodedImage* out) {
  constexpr size_t kHeaderEnd = 4 + 124;
  constexpr uint32_t kMipMapCount = 0x20000;
  // Covers every header read below, the last of which ends at byte 108.
  if (size < kHeaderEnd || ReadU32(data + 4) != 124) return D3DXERR_INVALIDDATA;
  const uint32_t flags = ReadU32(data + 8);
  const UINT height = ReadU32(data + 12);
  const UINT width = ReadU32(data + 16);
  const uint32_t mipCount = ReadU32(data + 28);
  if (width == 0 || height == 0 || width > kMaxImageSide || height > kMaxImageSide) return D3DXERR_INVALIDDATA;
  DdsPixelFormat pf;
  if (ReadU32(data + 76) != 32 || !ParseDdsPixelFormat(data + 76, &pf)) return D3DXERR_INVALIDDATA;

  UINT levels = (flags & kMipMapCount) && mipCount > 0 ? mipCount : 1;
  UINT fullChain = 1;
  // Counts the levels down to 1×1, so 256×64 has 9. A larger count in the header is cut to this.
  for (UINT w = width, h = height; w > 1 || h > 1; w = w > 1 ? w / 2 : 1, h = h > 1 ? h / 2 : 1) ++fullChain;
  if (levels > fullChain) levels = fullChain;

  out->fileType = ImageFileType::Dds;
  out->fileFormat = pf.format;
  out->width = width;
  out->height = height;
  size_t offset = kHeaderEnd;
  UINT w = width, h = height;
  for (UINT level = 0; level < levels; ++level) {
    const size_t rowBytes = pf.bytesPerPixel ? static_cast<size_t>(w) * pf.bytesPerPixel
                                             : FormatRowBytes(pf.format, w);
    const size_t rows = pf.bytesPerPixel ? h : FormatRowCount(pf.format, h);
    const size_t bytes = rowBytes * rows;
    // `offset` starts within `size` and advances only past bytes checked here, so the subtraction
    // cannot wrap.
    if (bytes > size - offset) {
      // A chain cut short keeps the levels that are complete; a missing top level is an error.
      if (level == 0) return D3DXERR_INVALIDDATA;
      break;
    }
    out->levels.push_back(DecodeDdsLevel(pf, data + offset, w, h));
    // rawLevels is thus either empty or matches `levels` index for index.
    if (pf.storedAsFormat) out->rawLevels.emplace_back(data + offset, data + offset + bytes);
    offset += bytes;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return S_OK;
}

}  // namespace platform::d3dx8
