#include "platform/audio/vorbis_decoder.h"

#include <climits>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

namespace platform::audio {

VorbisDecoder::~VorbisDecoder() {
  if (vorbis != nullptr) stb_vorbis_close(vorbis);
}

int VorbisDecoder::Read(std::int16_t* out, int frames) {
  // The decoder is opened on the first read, so that the set-up decoding of
  // the headers happens on the audio thread too.
  if (vorbis == nullptr && !failed) {
    int error = 0;
    if (size <= INT_MAX) vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, nullptr);
    failed = vorbis == nullptr;
  }
  if (vorbis == nullptr) return 0;
  int done = 0;
  while (done < frames) {
    const int got = stb_vorbis_get_samples_short_interleaved(vorbis, 2, out + 2 * done, 2 * (frames - done));
    if (got <= 0) break;
    done += got;
  }
  return done;
}

void VorbisDecoder::Rewind() {
  if (vorbis != nullptr) stb_vorbis_seek_start(vorbis);
}

}  // namespace platform::audio
