// Small Ogg Vorbis streams made on the spot for the audio tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tools/musicgen/ogg_writer.h"

namespace audio_test {

// `seconds` of a sine at `frequency` Hz and `amplitude` (0..1) on both channels.
inline std::vector<std::uint8_t> SineOgg(double seconds, int rate = 44100, double frequency = 440, double amplitude = 0.25) {
  const auto frames = static_cast<std::size_t>(seconds * rate);
  std::vector<float> left(frames), right(frames);
  for (std::size_t i = 0; i < frames; ++i)
    left[i] = right[i] = static_cast<float>(amplitude * std::sin(2 * M_PI * frequency * static_cast<double>(i) / rate));
  return music::EncodeVorbis(left, right, rate, 0.4f, "test");
}

}  // namespace audio_test
