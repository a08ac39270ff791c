// Image files in memory to pixels, and pixels to texture memory: the CPU half of D3DX's
// texture creation. Everything here is plain data, so it is tested without a device.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32.h"

namespace platform::d3dx8 {

// Direct3D format codes handled here (their D3DFORMAT values).
namespace fmt {
constexpr DWORD kUnknown = 0;
constexpr DWORD kR8G8B8 = 20;
constexpr DWORD kA8R8G8B8 = 21;
constexpr DWORD kX8R8G8B8 = 22;
constexpr DWORD kR5G6B5 = 23;
constexpr DWORD kX1R5G5B5 = 24;
constexpr DWORD kA1R5G5B5 = 25;
constexpr DWORD kA4R4G4B4 = 26;
constexpr DWORD kA8 = 28;
constexpr DWORD kX4R4G4B4 = 30;
constexpr DWORD kL8 = 50;
constexpr DWORD kA8L8 = 51;
constexpr DWORD kDxt1 = 0x31545844;  // 'DXT1'
constexpr DWORD kDxt2 = 0x32545844;
constexpr DWORD kDxt3 = 0x33545844;
constexpr DWORD kDxt4 = 0x34545844;
constexpr DWORD kDxt5 = 0x35545844;
}  // namespace fmt

// D3DXIMAGE_FILEFORMAT values.
enum class ImageFileType : DWORD { Bmp = 0, Jpg = 1, Tga = 2, Png = 3, Dds = 4, Dib = 6 };

// One level of pixels as 32-bit ARGB words (blue in the low byte), top row first.
struct Surface {
  UINT width = 0;
  UINT height = 0;
  std::vector<uint32_t> pixels;
};

struct DecodedImage {
  ImageFileType fileType = ImageFileType::Bmp;
  DWORD fileFormat = fmt::kUnknown;  // the format the file stores its pixels in
  UINT width = 0;
  UINT height = 0;
  std::vector<Surface> levels;  // decoded levels: the file's mip chain (DDS) or one level
  // DDS only, and only when the file stores its pixels exactly as `fileFormat` does: each
  // level's bytes as stored, for copying into a texture of that format and size without a
  // round trip through ARGB. Empty for a layout decoded through its colour masks.
  std::vector<std::vector<uint8_t>> rawLevels;
};

// Decodes a DDS ("DDS "), JPEG (FF D8), PNG (its eight-byte signature), BMP ("BM"), a bitmap
// without its file header (DIB: an info header of 12, 40, 56, 108 or 124 bytes) or a TGA
// (no signature: a header whose fields are consistent), each with its own decoder. Returns
// S_OK, or D3DXERR_INVALIDDATA for anything else and for data that is not a readable image
// (truncated, sizes that do not fit the bytes, more than 16384 pixels on a side).
HRESULT DecodeImage(const void* data, size_t size, DecodedImage* out);

// True when the format stores alpha.
bool FormatHasAlpha(DWORD format);
bool IsCompressedFormat(DWORD format);
// Bytes in one row of `width` pixels (for compressed formats: one row of 4×4 blocks).
size_t FormatRowBytes(DWORD format, UINT width);
// Rows of storage for `height` pixel rows (compressed formats store 4 rows per block row).
UINT FormatRowCount(DWORD format, UINT height);
// Whether ConvertSurface can write the format.
bool IsWritableFormat(DWORD format);

// Rescales with D3DX's filter codes (low byte of the filter): D3DX_FILTER_NONE (1) copies
// what overlaps, POINT (2) takes the nearest pixel, LINEAR (3), TRIANGLE (4) and BOX (5)
// average the covered area when shrinking and interpolate when enlarging.
Surface Resample(const Surface& src, UINT width, UINT height, DWORD filter);

// Writes a surface into texture memory of the given format, rows `pitch` bytes apart.
// Compressed formats take whole 4×4 blocks; a surface smaller than a block is padded by
// repeating its edge. Returns false for a format it cannot write.
bool ConvertSurface(const Surface& src, DWORD format, uint8_t* dst, size_t pitch);

// Replaces every pixel equal to the colour key (ARGB) by transparent black, as D3DX does.
void ApplyColorKey(Surface* surface, uint32_t colorKey);

// Decodes one 4×4 block of DXT1 to DXT5 data into 16 ARGB pixels (row by row).
void DecodeDxtBlock(DWORD format, const uint8_t* block, uint32_t out[16]);

}  // namespace platform::d3dx8
