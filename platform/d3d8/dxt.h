// Decoding of DXT1, DXT3 and DXT5 blocks on the CPU, for GL drivers without S3TC.
#pragma once

#include <cstdint>

#include "platform/d3d8/types.h"

namespace platform::d3d8 {

// Decodes a level of width x height texels into A8R8G8B8 pixels, tightly packed.
void DecodeDxt(D3DFORMAT format, const uint8_t* blocks, UINT width, UINT height, uint32_t* argb);

}  // namespace platform::d3d8
