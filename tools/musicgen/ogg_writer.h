// Ogg Vorbis encoding of interleaved stereo float samples.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace music {

// Encodes `left`/`right` (same length, -1..1) at `rate` Hz with VBR quality
// `quality` (-0.1 .. 1.0). The stream serial number is fixed so the same
// samples always give the same file.
std::vector<uint8_t> EncodeVorbis(const std::vector<float>& left, const std::vector<float>& right, int rate,
                                  float quality, const std::string& title);

}  // namespace music
