// What the layer knows about each D3DFORMAT: its memory layout and how GL
// stores and transfers it.
#pragma once

#include <cstdint>

#include "platform/d3d8/gl.h"
#include "platform/d3d8/types.h"

namespace platform::d3d8 {

struct FormatInfo {
  D3DFORMAT format = D3DFMT_UNKNOWN;
  UINT blockBytes = 0;       // bytes per pixel, or per 4 x 4 block when compressed
  bool compressed = false;
  bool depth = false;
  bool stencil = false;
  bool texture = false;      // usable as a texture
  bool renderTarget = false; // usable as a colour render target
  GLenum internalFormat = 0;
  GLenum transferFormat = 0; // glTexImage2D / glReadPixels format and type
  GLenum transferType = 0;
};

// Null for formats the layer does not support at all.
const FormatInfo* FindFormat(D3DFORMAT format);

// Bytes of one row (of blocks, for compressed formats) and of a whole level.
UINT RowPitch(const FormatInfo& info, UINT width);
UINT LevelSize(const FormatInfo& info, UINT width, UINT height);
// Rows of memory a level has: its height, or its height in blocks.
UINT RowCount(const FormatInfo& info, UINT height);

}  // namespace platform::d3d8
