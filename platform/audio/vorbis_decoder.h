// Decodes an Ogg Vorbis stream held in memory into 16-bit stereo frames.
// Used by the mixer on the audio thread only: opening, reading and rewinding
// all decode.
#pragma once

#include <cstddef>
#include <cstdint>

struct stb_vorbis;

namespace platform::audio {

class VorbisDecoder {
 public:
  // `data` stays owned by the caller and must outlive the decoder.
  VorbisDecoder(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // Writes up to `frames` interleaved stereo frames (a mono stream is doubled,
  // more channels are mixed down); returns how many, 0 at the end or when the
  // data cannot be decoded.
  int Read(std::int16_t* out, int frames);
  // Back to the first frame.
  void Rewind();

 private:
  const std::uint8_t* data;
  std::size_t size;
  stb_vorbis* vorbis = nullptr;
  bool failed = false;
};

}  // namespace platform::audio
