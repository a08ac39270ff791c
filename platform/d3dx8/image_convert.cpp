// Pixel work for texture creation: resampling, mip reduction, format conversion and the
// block formats' decoding and encoding.
#include <algorithm>
#include <cmath>
#include <cstring>

#include <stb_dxt.h>

#include "platform/d3dx8/image.h"

namespace platform::d3dx8 {

// DXT1 counts as having alpha because its three-colour blocks include a transparent entry.
bool FormatHasAlpha(DWORD format) {
  switch (format) {
    case fmt::kA8R8G8B8: case fmt::kA1R5G5B5: case fmt::kA4R4G4B4: case fmt::kA8: case fmt::kA8L8:
    case fmt::kDxt1: case fmt::kDxt2: case fmt::kDxt3: case fmt::kDxt4: case fmt::kDxt5:
      return true;
    default:
      return false;
  }
}

bool IsCompressedFormat(DWORD format) {
  return format == fmt::kDxt1 || format == fmt::kDxt2 || format == fmt::kDxt3 || format == fmt::kDxt4 ||
         format == fmt::kDxt5;
}

static UINT BytesPerPixel(DWORD format) {
  switch (format) {
    case fmt::kA8R8G8B8: case fmt::kX8R8G8B8: return 4;
    case fmt::kR8G8B8: return 3;
    case fmt::kR5G6B5: case fmt::kX1R5G5B5: case fmt::kA1R5G5B5: case fmt::kA4R4G4B4: case fmt::kX4R4G4B4:
    case fmt::kA8L8:
      return 2;
    case fmt::kA8: case fmt::kL8: return 1;
    // Zero doubles as "not an uncompressed format handled here"; IsWritableFormat and
    // ConvertSurface both test for it.
    default: return 0;
  }
}

size_t FormatRowBytes(DWORD format, UINT width) {
  // Partial blocks round up: 5 pixels take two blocks, 16 bytes in DXT1 and 32 in the others.
  if (IsCompressedFormat(format)) return static_cast<size_t>((width + 3) / 4) * (format == fmt::kDxt1 ? 8 : 16);
  return static_cast<size_t>(width) * BytesPerPixel(format);
}

UINT FormatRowCount(DWORD format, UINT height) { return IsCompressedFormat(format) ? (height + 3) / 4 : height; }

bool IsWritableFormat(DWORD format) { return IsCompressedFormat(format) || BytesPerPixel(format) != 0; }

// ---- resampling

namespace {

// One source pixel's share in a destination pixel. The weights for one destination position add up
// to 1, bar float rounding, so brightness is kept.
struct Tap {
  UINT index;
  float weight;
};

// For each destination position along one axis, the source positions and weights.
std::vector<std::vector<Tap>> AxisTaps(UINT srcSize, UINT dstSize, DWORD filter) {
  std::vector<std::vector<Tap>> taps(dstSize);
  const double scale = static_cast<double>(srcSize) / dstSize;
  for (UINT d = 0; d < dstSize; ++d) {
    if (filter == 2 || srcSize == dstSize) {  // point, or nothing to do
      // Samples at the pixel's centre: going from 4 to 2, positions 0 and 1 take source pixels 1
      // and 3. With equal sizes it maps a position to itself.
      const UINT s = std::min<UINT>(static_cast<UINT>((d + 0.5) * scale), srcSize - 1);
      taps[d].push_back({s, 1.0f});
    } else if (dstSize < srcSize) {  // shrink: average the covered span, partial pixels weighted
      // Going from 3 to 2, scale is 1.5 and position 0 covers 0 to 1.5: pixel 0 counts whole and
      // pixel 1 half, giving weights 2/3 and 1/3.
      const double begin = d * scale, end = (d + 1) * scale;
      for (UINT s = static_cast<UINT>(begin); s < srcSize && s < end; ++s) {
        const double w = std::min<double>(end, s + 1) - std::max<double>(begin, s);
        if (w > 0) taps[d].push_back({s, static_cast<float>(w / scale)});
      }
    } else {  // enlarge: linear between the two nearest pixel centres
      // The half-pixel shifts line up centres. Going from 2 to 4, position 1 lands at 0.25, so it
      // takes 0.75 of pixel 0 and 0.25 of pixel 1; position 0 would land at -0.25 and is clamped
      // to the edge.
      const double pos = std::clamp((d + 0.5) * scale - 0.5, 0.0, static_cast<double>(srcSize - 1));
      const UINT s0 = static_cast<UINT>(pos);
      const UINT s1 = std::min(s0 + 1, srcSize - 1);
      const float f = static_cast<float>(pos - s0);
      taps[d].push_back({s0, 1.0f - f});
      if (f > 0) taps[d].push_back({s1, f});
    }
  }
  return taps;
}

uint32_t PackChannels(const float c[4]) {
  uint32_t out = 0;
  for (int k = 0; k < 4; ++k) {
    // Clamping comes before rounding so that a channel cannot spill into the next byte: 255 + 0.5
    // still truncates to 255.
    const float v = std::clamp(c[k], 0.0f, 255.0f);
    out |= static_cast<uint32_t>(v + 0.5f) << (8 * k);
  }
  return out;
}

}  // namespace

Surface Resample(const Surface& src, UINT width, UINT height, DWORD filter) {
  Surface dst;
  dst.width = width;
  dst.height = height;
  dst.pixels.assign(static_cast<size_t>(width) * height, 0);
  // Must come before AxisTaps, which divides by the destination size and subtracts 1 from the
  // source size. The result is zero-filled pixels, or none.
  if (src.width == 0 || src.height == 0 || width == 0 || height == 0) return dst;
  // The filter code is the low byte; flags in the higher bits are dropped here.
  filter &= 0xff;
  if (filter == 1) {  // none: keep what overlaps, black elsewhere
    for (UINT y = 0; y < std::min(height, src.height); ++y)
      std::memcpy(&dst.pixels[static_cast<size_t>(y) * width], &src.pixels[static_cast<size_t>(y) * src.width],
                  std::min(width, src.width) * sizeof(uint32_t));
    return dst;
  }
  if (src.width == width && src.height == height) return src;
  // Filters other than point average the same span when shrinking, so they can share this path. An
  // odd side, such as 5 going to 2, fails the test and takes the general one.
  if (filter != 2 && src.width == 2 * width && src.height == 2 * height) {
    // Each mip level halves both sides: every pixel is the mean of a 2 x 2 block,
    // rounded as the general path below rounds it, without its per-tap floats.
    for (UINT y = 0; y < height; ++y) {
      const uint32_t* top = &src.pixels[static_cast<size_t>(2 * y) * src.width];
      const uint32_t* bottom = top + src.width;
      uint32_t* out = &dst.pixels[static_cast<size_t>(y) * width];
      for (UINT x = 0; x < width; ++x) {
        const uint32_t a = top[2 * x], b = top[2 * x + 1], c = bottom[2 * x], d = bottom[2 * x + 1];
        uint32_t p = 0;
        for (int k = 0; k < 32; k += 8) {
          const uint32_t sum = ((a >> k) & 0xff) + ((b >> k) & 0xff) + ((c >> k) & 0xff) + ((d >> k) & 0xff);
          // Adding 2 rounds halves up: 0, 0, 255 and 255 sum to 510, and 512 >> 2 is 128.
          p |= ((sum + 2) >> 2) << k;
        }
        out[x] = p;
      }
    }
    return dst;
  }
  // Taps depend on one axis alone, so they are worked out once and reused for the whole image.
  const auto xTaps = AxisTaps(src.width, width, filter);
  const auto yTaps = AxisTaps(src.height, height, filter);
  // Horizontal pass into float channels, then vertical.
  std::vector<float> rows(static_cast<size_t>(src.height) * width * 4, 0.0f);
  // The intermediate image has the destination's width but still the source's height, which is why
  // the vertical pass can use a tap's index as its row. Values stay in float until PackChannels,
  // so rounding happens once.
  for (UINT y = 0; y < src.height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      float* acc = &rows[(static_cast<size_t>(y) * width + x) * 4];
      for (const Tap& t : xTaps[x]) {
        const uint32_t p = src.pixels[static_cast<size_t>(y) * src.width + t.index];
        for (int k = 0; k < 4; ++k) acc[k] += t.weight * static_cast<float>((p >> (8 * k)) & 0xff);
      }
    }
  }
  for (UINT y = 0; y < height; ++y) {
    for (UINT x = 0; x < width; ++x) {
      float acc[4] = {0, 0, 0, 0};
      for (const Tap& t : yTaps[y]) {
        const float* p = &rows[(static_cast<size_t>(t.index) * width + x) * 4];
        for (int k = 0; k < 4; ++k) acc[k] += t.weight * p[k];
      }
      dst.pixels[static_cast<size_t>(y) * width + x] = PackChannels(acc);
    }
  }
  return dst;
}

// Compares the whole word, alpha included: a key of 0xff00ff00 leaves 0x8000ff00 alone.
void ApplyColorKey(Surface* surface, uint32_t colorKey) {
  for (uint32_t& p : surface->pixels)
    if (p == colorKey) p = 0;
}

// ---- block formats

namespace {

uint32_t Expand565(uint16_t c) {
  const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
  // Repeating the top bits in the low ones stretches to the full range: 31 becomes 248 | 7 = 255,
  // and 0 stays 0.
  return (((r << 3) | (r >> 2)) << 16) | (((g << 2) | (g >> 4)) << 8) | ((b << 3) | (b >> 2));
}

// Weighted mean of the three colour bytes, rounded to nearest; wa and wb must add up to total.
// Mixing 0 and 255 as 2:1 gives (255 + 1) / 3 = 85. Alpha comes back as 0, so callers set it
// themselves.
uint32_t Mix(uint32_t a, uint32_t b, int wa, int wb, int total) {
  uint32_t out = 0;
  for (int k = 0; k < 3; ++k) {
    const int ca = (a >> (8 * k)) & 0xff, cb = (b >> (8 * k)) & 0xff;
    out |= static_cast<uint32_t>((ca * wa + cb * wb + total / 2) / total) << (8 * k);
  }
  return out;
}

// The colour half of a block. Four-colour mode always for DXT2-5; DXT1 uses three colours and
// transparent black when the first endpoint is not greater than the second.
void DecodeColorBlock(const uint8_t* block, bool allowTransparent, uint32_t out[16]) {
  const uint16_t c0 = static_cast<uint16_t>(block[0] | (block[1] << 8));
  const uint16_t c1 = static_cast<uint16_t>(block[2] | (block[3] << 8));
  uint32_t palette[4];
  palette[0] = Expand565(c0) | 0xff000000u;
  palette[1] = Expand565(c1) | 0xff000000u;
  if (c0 > c1 || !allowTransparent) {
    palette[2] = Mix(palette[0], palette[1], 2, 1, 3) | 0xff000000u;
    palette[3] = Mix(palette[0], palette[1], 1, 2, 3) | 0xff000000u;
  } else {
    palette[2] = Mix(palette[0], palette[1], 1, 1, 2) | 0xff000000u;
    palette[3] = 0;
  }
  const uint32_t indices = uint32_t{block[4]} | (uint32_t{block[5]} << 8) | (uint32_t{block[6]} << 16) |
                           (uint32_t{block[7]} << 24);
  // Two bits per pixel, lowest first: pixel 5, the second of row 1, reads bits 10 and 11.
  for (int i = 0; i < 16; ++i) out[i] = palette[(indices >> (2 * i)) & 3];
}

}  // namespace

void DecodeDxtBlock(DWORD format, const uint8_t* block, uint32_t out[16]) {
  if (format == fmt::kDxt1) {
    DecodeColorBlock(block, true, out);
    return;
  }
  // The 16-byte formats store 8 bytes of alpha first, then the colour block.
  DecodeColorBlock(block + 8, false, out);
  if (format == fmt::kDxt2 || format == fmt::kDxt3) {
    for (int i = 0; i < 16; ++i) {
      // Two pixels share a byte, the even one in the low half. Multiplying by 17 maps 0-15 onto
      // 0-255, so 8 becomes 136.
      const uint32_t a4 = (block[i / 2] >> (4 * (i % 2))) & 0xf;
      out[i] = (out[i] & 0xffffffu) | ((a4 * 17) << 24);
    }
    return;
  }
  const uint32_t a0 = block[0], a1 = block[1];
  uint32_t alpha[8] = {a0, a1};
  // The order of the endpoints picks the mode. With 255 and 0, six steps are put between them, the
  // first (6 * 255 + 3) / 7 = 219. Otherwise there are four steps, and the last two entries are
  // fixed at 0 and 255.
  if (a0 > a1) {
    for (uint32_t k = 1; k < 7; ++k) alpha[k + 1] = ((7 - k) * a0 + k * a1 + 3) / 7;
  } else {
    for (uint32_t k = 1; k < 5; ++k) alpha[k + 1] = ((5 - k) * a0 + k * a1 + 2) / 5;
    alpha[6] = 0;
    alpha[7] = 255;
  }
  // The 3-bit indices cross byte borders (pixel 2 uses bits 6 to 8), so the six bytes are joined
  // into one word first.
  uint64_t bits = 0;
  for (int k = 0; k < 6; ++k) bits |= uint64_t{block[2 + k]} << (8 * k);
  for (int i = 0; i < 16; ++i) out[i] = (out[i] & 0xffffffu) | (alpha[(bits >> (3 * i)) & 7] << 24);
}

namespace {

// Needs a surface with at least one pixel, since the edge clamp subtracts 1 from both sides;
// ConvertSurface checks that. Here pitch is the distance between rows of blocks, not of pixels.
void EncodeBlocks(const Surface& src, DWORD format, uint8_t* dst, size_t pitch) {
  const UINT blocksWide = (src.width + 3) / 4, blocksHigh = (src.height + 3) / 4;
  const size_t blockBytes = format == fmt::kDxt1 ? 8 : 16;
  for (UINT by = 0; by < blocksHigh; ++by) {
    for (UINT bx = 0; bx < blocksWide; ++bx) {
      unsigned char rgba[64];
      for (UINT y = 0; y < 4; ++y) {
        for (UINT x = 0; x < 4; ++x) {
          // Repeats the last column and row: in a surface 6 wide, the second block's columns read
          // pixels 4, 5, 5, 5.
          const UINT sx = std::min(bx * 4 + x, src.width - 1), sy = std::min(by * 4 + y, src.height - 1);
          const uint32_t p = src.pixels[static_cast<size_t>(sy) * src.width + sx];
          unsigned char* o = rgba + 4 * (y * 4 + x);
          // The encoder takes bytes in red, green, blue, alpha order, so the ARGB word is taken
          // apart.
          o[0] = (p >> 16) & 0xff;
          o[1] = (p >> 8) & 0xff;
          o[2] = p & 0xff;
          o[3] = (p >> 24) & 0xff;
        }
      }
      uint8_t* out = dst + by * pitch + bx * blockBytes;
      if (format == fmt::kDxt1) {
        // With 0 as third argument the encoder writes just the 8-byte colour block; with 1 it puts
        // 8 bytes of interpolated alpha in front.
        stb_compress_dxt_block(out, rgba, 0, STB_DXT_HIGHQUAL);
      } else if (format == fmt::kDxt4 || format == fmt::kDxt5) {
        stb_compress_dxt_block(out, rgba, 1, STB_DXT_HIGHQUAL);
      } else {  // DXT2/3: explicit 4-bit alpha, then a colour block
        for (int i = 0; i < 8; ++i) {
          // Rounds 0-255 to 0-15: 128 gives 2047 / 255 = 8. The even pixel goes in the low half,
          // as DecodeDxtBlock reads it.
          const int lo = (rgba[4 * (2 * i) + 3] * 15 + 127) / 255, hi = (rgba[4 * (2 * i + 1) + 3] * 15 + 127) / 255;
          out[i] = static_cast<uint8_t>(lo | (hi << 4));
        }
        stb_compress_dxt_block(out + 8, rgba, 0, STB_DXT_HIGHQUAL);
      }
    }
  }
}

// Scales 0-255 to the given bit count, with 127 added to round to nearest: 128 in 5 bits is (128 *
// 31 + 127) / 255 = 16.
uint32_t Quantize(uint32_t v, int bits) { return (v * ((1u << bits) - 1) + 127) / 255; }

}  // namespace

bool ConvertSurface(const Surface& src, DWORD format, uint8_t* dst, size_t pitch) {
  if (IsCompressedFormat(format)) {
    // An empty surface writes nothing and still succeeds, as it does for the uncompressed formats.
    if (src.width && src.height) EncodeBlocks(src, format, dst, pitch);
    return true;
  }
  const UINT bpp = BytesPerPixel(format);
  if (!bpp) return false;
  if (format == fmt::kA8R8G8B8 || format == fmt::kX8R8G8B8) {
    // The surface's own layout, without the per-pixel choice of format below.
    const uint32_t alpha = format == fmt::kX8R8G8B8 ? 0xff000000u : 0u;
    for (UINT y = 0; y < src.height; ++y) {
      const uint32_t* in = &src.pixels[static_cast<size_t>(y) * src.width];
      uint8_t* row = dst + y * pitch;
      for (UINT x = 0; x < src.width; ++x) {
        const uint32_t v = in[x] | alpha;
        uint8_t* out = row + 4 * static_cast<size_t>(x);
        // Writing byte by byte puts blue first whatever the host's byte order.
        out[0] = static_cast<uint8_t>(v);
        out[1] = static_cast<uint8_t>(v >> 8);
        out[2] = static_cast<uint8_t>(v >> 16);
        out[3] = static_cast<uint8_t>(v >> 24);
      }
    }
    return true;
  }
  for (UINT y = 0; y < src.height; ++y) {
    uint8_t* row = dst + y * pitch;
    for (UINT x = 0; x < src.width; ++x) {
      const uint32_t p = src.pixels[static_cast<size_t>(y) * src.width + x];
      const uint32_t a = p >> 24, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
      uint32_t v = 0;
      switch (format) {
        case fmt::kA8R8G8B8: v = p; break;
        case fmt::kX8R8G8B8: v = p | 0xff000000u; break;
        case fmt::kR8G8B8: v = p & 0xffffffu; break;
        case fmt::kR5G6B5: v = (Quantize(r, 5) << 11) | (Quantize(g, 6) << 5) | Quantize(b, 5); break;
        case fmt::kX1R5G5B5:
          // The unused top bit is set, so the pixel also reads as opaque if taken for A1R5G5B5.
          v = 0x8000u | (Quantize(r, 5) << 10) | (Quantize(g, 5) << 5) | Quantize(b, 5);
          break;
        case fmt::kA1R5G5B5:
          // One bit of alpha: 128 and up is opaque, 127 and below transparent.
          v = ((a >= 128) ? 0x8000u : 0u) | (Quantize(r, 5) << 10) | (Quantize(g, 5) << 5) | Quantize(b, 5);
          break;
        case fmt::kA4R4G4B4:
          v = (Quantize(a, 4) << 12) | (Quantize(r, 4) << 8) | (Quantize(g, 4) << 4) | Quantize(b, 4);
          break;
        case fmt::kX4R4G4B4:
          v = 0xf000u | (Quantize(r, 4) << 8) | (Quantize(g, 4) << 4) | Quantize(b, 4);
          break;
        case fmt::kA8: v = a; break;
        // The weights add up to 256, so the shift by 8 brings white back to exactly 255; 128
        // rounds to nearest.
        case fmt::kL8: v = (r * 77 + g * 150 + b * 29 + 128) >> 8; break;
        case fmt::kA8L8: v = (a << 8) | ((r * 77 + g * 150 + b * 29 + 128) >> 8); break;
        default: return false;
      }
      // Stores the low byte first, bpp bytes per pixel, so three-byte pixels come out as blue,
      // green, red, and rows need no alignment.
      for (UINT k = 0; k < bpp; ++k) row[x * bpp + k] = static_cast<uint8_t>(v >> (8 * k));
    }
  }
  return true;
}

}  // namespace platform::d3dx8
