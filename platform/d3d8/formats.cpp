/*
 * Keeps one table of supported formats with their memory layout and GL equivalents, and works out
 * row and level sizes from its entries. FindFormat supplies the entry that the size functions
 * take.
 */
#include "platform/d3d8/formats.h"

#include <algorithm>
#include <array>

namespace platform::d3d8 {
namespace {

// A8R8G8B8 in memory is B, G, R, A bytes: GL's BGRA with unsigned bytes.
const std::array<FormatInfo, 16> kFormats = {{
    {D3DFMT_A8R8G8B8, 4, false, false, false, true, true, GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE},
    {D3DFMT_X8R8G8B8, 4, false, false, false, true, true, GL_RGB8, GL_BGRA, GL_UNSIGNED_BYTE},
    {D3DFMT_R5G6B5, 2, false, false, false, true, true, GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5},
    {D3DFMT_X1R5G5B5, 2, false, false, false, true, true, GL_RGB5, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {D3DFMT_A1R5G5B5, 2, false, false, false, true, true, GL_RGB5_A1, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV},
    {D3DFMT_A4R4G4B4, 2, false, false, false, true, false, GL_RGBA4, GL_BGRA, GL_UNSIGNED_SHORT_4_4_4_4_REV},
    {D3DFMT_L8, 1, false, false, false, true, false, GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE},
    {D3DFMT_A8, 1, false, false, false, true, false, GL_ALPHA8, GL_ALPHA, GL_UNSIGNED_BYTE},
    {D3DFMT_DXT1, 8, true, false, false, true, false, GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0},
    {D3DFMT_DXT3, 16, true, false, false, true, false, GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0},
    {D3DFMT_DXT5, 16, true, false, false, true, false, GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0},
    {D3DFMT_D16, 2, false, true, false, false, false, GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT},
    {D3DFMT_D24X8, 4, false, true, false, false, false, GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {D3DFMT_D24S8, 4, false, true, true, false, false, GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8},
    {D3DFMT_D32, 4, false, true, false, false, false, GL_DEPTH_COMPONENT32, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT},
    {D3DFMT_INDEX16, 2, false, false, false, false, false, 0, 0, 0},
}};

}  // namespace

// Searches the table in order and returns a pointer into it, which stays valid until the program
// ends. Callers must handle null.
const FormatInfo* FindFormat(D3DFORMAT format) {
  for (const auto& info : kFormats)
    if (info.format == format) return &info;
  return nullptr;
}

// Partial blocks count as whole: a DXT1 row 10 texels wide has 3 blocks, or 24 bytes. Other rows
// have no padding, so three R5G6B5 pixels take 6 bytes, which does not match GL's default row
// alignment of 4.
UINT RowPitch(const FormatInfo& info, UINT width) {
  return info.compressed ? std::max(1u, (width + 3) / 4) * info.blockBytes : width * info.blockBytes;
}

// A height of 6 gives 2 block rows, and a 1-texel level still takes a full one.
UINT RowCount(const FormatInfo& info, UINT height) {
  return info.compressed ? std::max(1u, (height + 3) / 4) : height;
}

// A 10 x 6 DXT1 level takes 24 * 2 = 48 bytes.
UINT LevelSize(const FormatInfo& info, UINT width, UINT height) { return RowPitch(info, width) * RowCount(info, height); }

}  // namespace platform::d3d8
