// The decoder on stb_vorbis, for the build without libvorbis (Windows). It
// opens only a stream that ReadOggInfo accepts, and it works in one block of
// memory given to it: then a failed open leaves nothing behind (on its own
// allocations it leaks, and frees memory it never allocated), and no stream
// makes it take more than kMaxMemory. The block starts big enough for the
// comments, which it must never fail to allocate (it would then walk a null
// list), and doubles while the decoder finds it too small. Its frames are
// taken as floats and mixed here (stereo_mix), not by its own conversion.
#include <algorithm>
#include <climits>
#include <string>

#define STB_VORBIS_HEADER_ONLY
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>

#include "platform/audio/ogg_info.h"
#include "platform/audio/stereo_mix.h"
#include "platform/audio/vorbis_decoder.h"

namespace platform::audio {
namespace {

// The saver's music needs about 180 KB; the comments need at most four times
// their packet's bytes (a pointer and eight-byte rounding for each).
constexpr std::size_t kFirstMemory = 256 * 1024, kMaxMemory = 32 * 1024 * 1024;

}  // namespace

struct VorbisDecoder::Decoder {
  std::unique_ptr<char[]> memory;  // everything the decoder allocates
  stb_vorbis* vorbis = nullptr;
  float** frame = nullptr;  // the last decoded frame, one array a channel
  int channels = 0;
  int frameLength = 0;
  int used = 0;  // frames of it already handed out
};

VorbisDecoder::VorbisDecoder(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

VorbisDecoder::~VorbisDecoder() {
  if (decoder != nullptr) stb_vorbis_close(decoder->vorbis);
}

int VorbisDecoder::Read(std::int16_t* out, int frames) {
  // Opened on the first read, so that the set-up decoding of the headers
  // happens on the audio thread too.
  if (decoder == nullptr && !failed) {
    OggInfo info;
    std::string reason;
    if (size <= INT_MAX && ReadOggInfo(data, size, &info, &reason)) {
      const std::size_t first = kFirstMemory + 4 * info.commentHeaderSize;
      for (std::size_t bytes = first; bytes <= std::max(first, kMaxMemory) && bytes <= INT_MAX; bytes *= 2) {
        std::unique_ptr<char[]> memory(new char[bytes]);
        stb_vorbis_alloc alloc{memory.get(), static_cast<int>(bytes)};
        int error = VORBIS__no_error;
        stb_vorbis* vorbis = stb_vorbis_open_memory(data, static_cast<int>(size), &error, &alloc);
        if (vorbis != nullptr) {
          decoder = std::make_unique<Decoder>();
          decoder->memory = std::move(memory);
          decoder->vorbis = vorbis;
          break;
        }
        // Out of memory shows as that error, or as none when the decoder's own state did not fit.
        if (error != VORBIS_outofmem && error != VORBIS__no_error) break;
      }
    }
    failed = decoder == nullptr;
  }
  if (decoder == nullptr) return 0;
  Decoder& d = *decoder;
  int done = 0;
  while (done < frames) {
    if (d.used == d.frameLength) {
      d.used = 0;
      d.frameLength = stb_vorbis_get_frame_float(d.vorbis, &d.channels, &d.frame);
      if (d.frameLength <= 0 || d.channels <= 0) {
        d.frameLength = 0;
        break;
      }
    }
    const int n = std::min(frames - done, d.frameLength - d.used);
    MixToStereo(d.frame, d.channels, d.used, n, out + 2 * done);
    d.used += n;
    done += n;
  }
  return done;
}

void VorbisDecoder::Rewind() {
  if (decoder == nullptr) return;
  stb_vorbis_seek_start(decoder->vorbis);
  decoder->frameLength = decoder->used = 0;
}

}  // namespace platform::audio
