// The decoder on libvorbisfile, the reference Vorbis decoder, reading from memory.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/audio/stereo_mix.h"
#include "platform/audio/vorbis_decoder.h"

namespace platform::audio {

// The callbacks get this object back as `self`, so it must keep its address while `file` is open;
// moving the unique_ptr that owns it does not change that.
struct VorbisDecoder::Decoder {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t offset = 0;
  OggVorbis_File file{};
  int channels = 0;

  static std::size_t ReadBytes(void* out, std::size_t unit, std::size_t count, void* self) {
    auto* d = static_cast<Decoder*>(self);
    if (unit == 0) return 0;
    // Whole units only: with 10 bytes left and a unit of 4, at most 2 units are copied. `offset`
    // never passes `size`, so the subtraction cannot wrap; at the end the result is 0.
    const std::size_t units = std::min(count, (d->size - d->offset) / unit);
    std::memcpy(out, d->data + d->offset, units * unit);
    d->offset += units * unit;
    return units;
  }

  static int Seek(void* self, ogg_int64_t offset, int whence) {
    auto* d = static_cast<Decoder*>(self);
    const ogg_int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? static_cast<ogg_int64_t>(d->offset)
                                                                          : static_cast<ogg_int64_t>(d->size);
    // Checked before adding, so the sum stays within 0 to `size`, the end included. A refused seek
    // leaves `offset` where it was.
    if (offset < -base || offset > static_cast<ogg_int64_t>(d->size) - base) return -1;
    d->offset = static_cast<std::size_t>(base + offset);
    return 0;
  }

  static long Tell(void* self) { return static_cast<long>(static_cast<Decoder*>(self)->offset); }
};

VorbisDecoder::VorbisDecoder(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

VorbisDecoder::~VorbisDecoder() {
  if (decoder != nullptr) ov_clear(&decoder->file);
}

int VorbisDecoder::Read(std::int16_t* out, int frames) {
  // Opened on the first read, so that the set-up decoding of the headers
  // happens on the audio thread too.
  if (decoder == nullptr && !failed) {
    auto opened = std::make_unique<Decoder>();
    opened->data = data;
    opened->size = size;
    // No close callback, as the bytes belong to the caller.
    const ov_callbacks callbacks{Decoder::ReadBytes, Decoder::Seek, nullptr, Decoder::Tell};
    if (ov_open_callbacks(opened.get(), &opened->file, nullptr, 0, callbacks) == 0) {
      const vorbis_info* info = ov_info(&opened->file, -1);
      opened->channels = info != nullptr ? info->channels : 0;
      if (opened->channels > 0) {
        decoder = std::move(opened);
      } else {
        // The destructor clears only what reached `decoder`, so a file opened without channels is
        // cleared here.
        ov_clear(&opened->file);
      }
    }
    // Remembered, so later reads return 0 without trying to open again.
    failed = decoder == nullptr;
  }
  if (decoder == nullptr) return 0;
  int done = 0;
  while (done < frames) {
    float** pcm = nullptr;
    int link = 0;
    // May give fewer frames than asked: of 1024, a first 576 leaves 448 to be written from out +
    // 1152. `pcm` points into the library's own buffers, so it is mixed before the next call.
    const long got = ov_read_float(&decoder->file, &pcm, frames - done, &link);
    if (got == OV_HOLE) continue;  // a gap in the data: decoding goes on after it
    if (got <= 0) break;
    MixToStereo(pcm, decoder->channels, 0, static_cast<int>(got), out + 2 * done);
    done += static_cast<int>(got);
  }
  return done;
}

void VorbisDecoder::Rewind() {
  // Before a successful open there is nothing to rewind.
  if (decoder != nullptr) ov_raw_seek(&decoder->file, 0);
}

}  // namespace platform::audio
