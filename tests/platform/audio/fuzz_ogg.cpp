// libFuzzer target over the Ogg reader, the gate in front of the Vorbis decoder: any
// bytes are read as an Ogg Vorbis stream. What it accepts must describe a stream the
// decoder can be given: channels, a rate, and a comment header inside the data.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/audio/ogg_info.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  platform::audio::OggInfo info;
  std::string error;
  if (!platform::audio::ReadOggInfo(data, size, &info, &error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  if (info.channels < 1 || info.channels > 255 || info.rate < 1 || info.commentHeaderSize > size) std::abort();
  return 0;
}
