// One image through one of stb_image's single-format decoders (stb_loaders.h).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/d3dx8/image.h"

namespace platform::d3dx8 {

using StbLoader = unsigned char* (*)(const unsigned char* data, int size, int* width, int* height, int* components);

// Decodes with `load` and labels the result `type`, with the format of the file's channels.
HRESULT DecodeWithStb(StbLoader load, const uint8_t* data, size_t size, ImageFileType type, DecodedImage* out);

}  // namespace platform::d3dx8
