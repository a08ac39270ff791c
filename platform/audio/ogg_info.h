// What the saver needs to know of an Ogg Vorbis stream before playing it:
// channels, rate and length, read from the page headers and the
// identification packet without decoding any audio.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::audio {

struct OggInfo {
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;  // samples per channel of the whole stream
};

// False, with the reason in `error`, when the data is not a single Ogg Vorbis stream.
bool ReadOggInfo(const std::uint8_t* data, std::size_t size, OggInfo* info, std::string* error);

}  // namespace platform::audio
