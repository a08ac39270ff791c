// Image file decoding: JPEG through libjpeg (through stb_image where the build has no libjpeg,
// as the Windows build), PNG, BMP and TGA through stb_image, DDS here.
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>

#ifndef VELMORA_JPEG_WITH_STB
#include <jpeglib.h>
#endif
#include <stb_image.h>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image.h"

namespace platform::d3dx8 {
namespace {

// Images larger than this on a side are refused before any allocation: no texture can be
// that big, and a forged header must not make us reserve gigabytes.
constexpr UINT kMaxSide = 16384;

// ---- PNG, BMP, TGA

HRESULT DecodeWithStb(const uint8_t* data, size_t size, ImageFileType type, DecodedImage* out) {
  // stb_image takes the length as an int, so a larger size is refused before the cast could change
  // its value.
  if (size > static_cast<size_t>(std::numeric_limits<int>::max())) return D3DXERR_INVALIDDATA;
  const int length = static_cast<int>(size);
  int width = 0, height = 0, components = 0;
  // This call reads only the header, so the sides can be checked before stb_image allocates the
  // picture.
  if (!stbi_info_from_memory(data, length, &width, &height, &components)) return D3DXERR_INVALIDDATA;
  // With both sides at most 16384 the picture has at most 2^28 pixels, or 1 GiB at four bytes
  // each.
  if (width <= 0 || height <= 0 || static_cast<UINT>(width) > kMaxSide || static_cast<UINT>(height) > kMaxSide)
    return D3DXERR_INVALIDDATA;
  // The final 4 asks for RGBA output whatever the file holds, while components still reports the
  // file's own channel count, which the switch below depends on.
  stbi_uc* rgba = stbi_load_from_memory(data, length, &width, &height, &components, 4);
  if (!rgba) return D3DXERR_INVALIDDATA;
  Surface surface;
  surface.width = static_cast<UINT>(width);
  surface.height = static_cast<UINT>(height);
  surface.pixels.resize(static_cast<size_t>(width) * height);
  for (size_t i = 0; i < surface.pixels.size(); ++i) {
    const stbi_uc* p = rgba + 4 * i;
    // stb_image gives bytes in the order R, G, B, A and a Surface holds ARGB words, so the bytes
    // 10 20 30 FF (hex) become 0xFF102030.
    surface.pixels[i] = (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  }
  stbi_image_free(rgba);
  out->fileType = type;
  // fileFormat describes the channels stored in the file, not the decoded pixels, which are 32-bit
  // ARGB in every case.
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

// ---- JPEG

#ifndef VELMORA_JPEG_WITH_STB

struct JpegError {
  // Must stay the first member: libjpeg hands back a pointer to this part only, and JpegErrorExit
  // casts it to the whole JpegError.
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Takes the place of libjpeg's default handler, which would end the process. It must not return,
// so it jumps to the setjmp in DecodeJpegPixels, which then returns false.
void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// Drops warnings and trace output, so a file that raises only warnings still decodes.
void JpegSilence(j_common_ptr, int) {}

// Kept free of objects with destructors, since a decoding error leaves by longjmp.
bool DecodeJpegPixels(const uint8_t* data, size_t size, Surface* out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegSilence;
  // setjmp gives 0 on the direct call and 1 when JpegErrorExit jumps here, so this branch is the
  // shared exit for libjpeg errors and releases what the decoder holds.
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  // Has to sit between jpeg_read_header, which sets a default colour space, and
  // jpeg_start_decompress, which fixes the output layout.
  info.out_color_space = JCS_EXT_BGRA;  // memory order of an ARGB word; alpha comes out as 255
  jpeg_start_decompress(&info);
  // The output fields are valid only once decompression has started. Requiring four components
  // makes a scanline exactly width * 4 bytes, so it fills one row of 32-bit pixels.
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxSide ||
      info.output_height > kMaxSide || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out->width = info.output_width;
  out->height = info.output_height;
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  // jpeg_read_scanlines advances output_scanline itself, so the row pointer is worked out again on
  // each pass and libjpeg writes straight into the surface.
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(&out->pixels[static_cast<size_t>(info.output_scanline) * out->width]);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}
#endif

HRESULT DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
#ifdef VELMORA_JPEG_WITH_STB
  const HRESULT hr = DecodeWithStb(data, size, ImageFileType::Jpg, out);
  // A grey JPEG would come back from DecodeWithStb as kL8; the override makes both builds report
  // the same format.
  if (SUCCEEDED(hr)) out->fileFormat = fmt::kX8R8G8B8;
  return hr;
#else
  // Decoding into a local keeps a half-read picture out of `out` when libjpeg fails midway.
  Surface surface;
  if (!DecodeJpegPixels(data, size, &surface)) return D3DXERR_INVALIDDATA;
  out->fileType = ImageFileType::Jpg;
  out->fileFormat = fmt::kX8R8G8B8;
  out->width = surface.width;
  out->height = surface.height;
  out->levels.push_back(std::move(surface));
  return S_OK;
#endif
}

// ---- DDS

uint32_t ReadU32(const uint8_t* p) {
  // Assembles a little-endian value byte by byte, so neither alignment nor host byte order
  // matters: 7C 00 00 00 gives 124.
  return uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) | (uint32_t{p[3]} << 24);
}

struct ChannelMask {
  uint32_t mask;
  int shift;  // position of the lowest set bit
  int bits;   // number of set bits (contiguous)
};

// For 0x7e0 this gives shift 5 and bits 6. A zero mask returns early because the first loop would
// find no set bit to stop at.
ChannelMask MakeMask(uint32_t mask) {
  ChannelMask m{mask, 0, 0};
  if (!mask) return m;
  while (!((mask >> m.shift) & 1)) ++m.shift;
  while (m.shift + m.bits < 32 && ((mask >> (m.shift + m.bits)) & 1)) ++m.bits;
  return m;
}

// Scales a channel to 0..255 with rounding. A 5-bit value of 16 gives (16 * 255 + 15) / 31 = 132.
// A channel without a mask yields `absent`.
uint32_t Expand(uint32_t value, const ChannelMask& m, uint32_t absent) {
  if (!m.mask) return absent;
  const uint32_t v = (value & m.mask) >> m.shift;
  // Shifting a 32-bit one by 32 is undefined, so a full-width mask gets its maximum directly.
  const uint32_t max = m.bits >= 32 ? 0xffffffffu : (1u << m.bits) - 1;
  return static_cast<uint32_t>((static_cast<uint64_t>(v) * 255 + max / 2) / max);
}

struct DdsPixelFormat {
  DWORD format;
  UINT bytesPerPixel;  // 0 for compressed formats
  ChannelMask r, g, b, a;
};

// pf points at the 32-byte pixel format block inside the header; DecodeDds has already checked
// that the whole header is present.
bool ParseDdsPixelFormat(const uint8_t* pf, DdsPixelFormat* out) {
  constexpr uint32_t kAlphaPixels = 0x1, kAlpha = 0x2, kFourCC = 0x4, kRgb = 0x40, kLuminance = 0x20000;
  const uint32_t flags = ReadU32(pf + 4);
  const uint32_t fourCC = ReadU32(pf + 8);
  const uint32_t bitCount = ReadU32(pf + 12);
  *out = DdsPixelFormat{};
  // A four-character code takes precedence over the mask flags. It leaves bytesPerPixel at 0,
  // which DecodeDds uses to pick the block-based size calculation.
  if (flags & kFourCC) {
    switch (fourCC) {
      case fmt::kDxt1: case fmt::kDxt2: case fmt::kDxt3: case fmt::kDxt4: case fmt::kDxt5:
        out->format = fourCC;
        return true;
      default:
        return false;
    }
  }
  if (!(flags & (kRgb | kLuminance | kAlpha))) return false;
  // Whole bytes and at most four of them, since DecodeDdsLevel gathers a pixel into one 32-bit
  // word.
  if (bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32) return false;
  out->bytesPerPixel = bitCount / 8;
  // The alpha mask counts only when a flag announces it; otherwise it stays 0 and Expand makes the
  // pixels opaque.
  const uint32_t alphaMask = (flags & (kAlphaPixels | kAlpha)) ? ReadU32(pf + 28) : 0;
  out->a = MakeMask(alphaMask);
  if (flags & kRgb) {
    out->r = MakeMask(ReadU32(pf + 16));
    out->g = MakeMask(ReadU32(pf + 20));
    out->b = MakeMask(ReadU32(pf + 24));
  } else if (flags & kLuminance) {
    // Luminance sits in the first mask; using it for all three channels produces grey.
    out->r = out->g = out->b = MakeMask(ReadU32(pf + 16));
  }
  // Name the format when it is one Direct3D knows; the masks decode it either way.
  const uint32_t r = out->r.mask, g = out->g.mask, b = out->b.mask;
  if (bitCount == 32 && r == 0xff0000 && g == 0xff00 && b == 0xff)
    out->format = alphaMask == 0xff000000u ? fmt::kA8R8G8B8 : fmt::kX8R8G8B8;
  else if (bitCount == 24 && r == 0xff0000 && g == 0xff00 && b == 0xff)
    out->format = fmt::kR8G8B8;
  else if (bitCount == 16 && r == 0xf800 && g == 0x7e0 && b == 0x1f)
    out->format = fmt::kR5G6B5;
  else if (bitCount == 16 && r == 0x7c00 && g == 0x3e0 && b == 0x1f)
    out->format = alphaMask == 0x8000 ? fmt::kA1R5G5B5 : fmt::kX1R5G5B5;
  else if (bitCount == 16 && r == 0xf00 && g == 0xf0 && b == 0xf)
    out->format = alphaMask == 0xf000 ? fmt::kA4R4G4B4 : fmt::kX4R4G4B4;
  else if (bitCount == 8 && (flags & kAlpha) && !(flags & (kRgb | kLuminance)))
    out->format = fmt::kA8;
  else if (bitCount == 8 && (flags & kLuminance))
    out->format = fmt::kL8;
  else
    out->format = alphaMask ? fmt::kA8R8G8B8 : fmt::kX8R8G8B8;  // decoded through the masks
  return true;
}

// Does no bounds check: the caller must have made sure that data holds the complete level.
Surface DecodeDdsLevel(const DdsPixelFormat& pf, const uint8_t* data, UINT width, UINT height) {
  Surface s;
  s.width = width;
  s.height = height;
  s.pixels.resize(static_cast<size_t>(width) * height);
  if (IsCompressedFormat(pf.format)) {
    const size_t blockBytes = pf.format == fmt::kDxt1 ? 8 : 16;
    // Rounds up, so a width of 5 takes two blocks and a 1x1 level still takes one.
    const UINT blocksWide = (width + 3) / 4, blocksHigh = (height + 3) / 4;
    uint32_t block[16];
    for (UINT by = 0; by < blocksHigh; ++by) {
      for (UINT bx = 0; bx < blocksWide; ++bx) {
        DecodeDxtBlock(pf.format, data + (static_cast<size_t>(by) * blocksWide + bx) * blockBytes, block);
        // A block always decodes to 4x4 pixels; those past the right or bottom edge are dropped.
        // At width 5 the second block supplies one column.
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

HRESULT DecodeDds(const uint8_t* data, size_t size, DecodedImage* out) {
  constexpr size_t kHeaderEnd = 4 + 124;
  constexpr uint32_t kMipMapCount = 0x20000;
  if (size < kHeaderEnd || ReadU32(data + 4) != 124) return D3DXERR_INVALIDDATA;
  const uint32_t flags = ReadU32(data + 8);
  const UINT height = ReadU32(data + 12);
  const UINT width = ReadU32(data + 16);
  const uint32_t mipCount = ReadU32(data + 28);
  if (width == 0 || height == 0 || width > kMaxSide || height > kMaxSide) return D3DXERR_INVALIDDATA;
  DdsPixelFormat pf;
  if (ReadU32(data + 76) != 32 || !ParseDdsPixelFormat(data + 76, &pf)) return D3DXERR_INVALIDDATA;

  // The count is used only when its flag is set and it is not zero; otherwise the file has just
  // the top level.
  UINT levels = (flags & kMipMapCount) && mipCount > 0 ? mipCount : 1;
  UINT fullChain = 1;
  // Halves both sides down to 1x1, so 8x2 gives 4x1, 2x1 and 1x1, four levels in all. This caps
  // the count taken from the header.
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
    // offset never passes size, so the subtraction cannot wrap, whereas adding bytes to offset
    // could.
    if (bytes > size - offset) {
      // A chain cut short keeps the levels that are complete; a missing top level is an error.
      if (level == 0) return D3DXERR_INVALIDDATA;
      break;
    }
    // levels and rawLevels grow together, so one index finds both the decoded pixels and the
    // file's own bytes for a level.
    out->levels.push_back(DecodeDdsLevel(pf, data + offset, w, h));
    out->rawLevels.emplace_back(data + offset, data + offset + bytes);
    offset += bytes;
    w = w > 1 ? w / 2 : 1;
    h = h > 1 ? h / 2 : 1;
  }
  return S_OK;
}

}  // namespace

HRESULT DecodeImage(const void* data, size_t size, DecodedImage* out) {
  *out = DecodedImage{};
  // Four bytes are the most that the signature tests below read.
  if (!data || size < 4) return D3DXERR_INVALIDDATA;
  const auto* bytes = static_cast<const uint8_t*>(data);
  if (std::memcmp(bytes, "DDS ", 4) == 0) return DecodeDds(bytes, size, out);
  if (bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF) return DecodeJpeg(bytes, size, out);
  if (std::memcmp(bytes, "\x89PNG", 4) == 0) return DecodeWithStb(bytes, size, ImageFileType::Png, out);
  if (bytes[0] == 'B' && bytes[1] == 'M') return DecodeWithStb(bytes, size, ImageFileType::Bmp, out);
  // TGA has no signature; stb_image checks its header fields.
  return DecodeWithStb(bytes, size, ImageFileType::Tga, out);
}

}  // namespace platform::d3dx8
