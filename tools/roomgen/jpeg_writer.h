// Baseline JPEG encoding through libjpeg, into memory.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/roomgen/lightmap.h"

namespace roomgen {

std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality);
// Decodes a JPEG (used by the preview and the tests); throws on a bad file.
RgbImage DecodeJpeg(const std::vector<uint8_t>& bytes);

}  // namespace roomgen
