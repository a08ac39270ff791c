// What the saver needs to know of an Ogg Vorbis stream before playing it:
// channels, rate and length, read from the page headers and the header
// packets without decoding any audio. It is also the gate in front of the
// Vorbis decoder: a stream is accepted only when every page, from the first
// byte to the last, walks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::audio {

struct OggInfo {
  int channels = 0;
  int rate = 0;
  std::uint64_t frames = 0;  // samples per channel of the whole stream
  std::size_t commentHeaderSize = 0;  // bytes of the comment header packet
};

// False, with the reason in `error`, unless the data is exactly one logical
// Ogg Vorbis stream: whole pages back to back with their checksums right, one
// serial number, sequence numbers counting up from 0, the stream's first page
// holding the identification header alone, continued packets marked as such,
// and a comment header whose lengths fit inside it.
bool ReadOggInfo(const std::uint8_t* data, std::size_t size, OggInfo* info, std::string* error);

}  // namespace platform::audio
