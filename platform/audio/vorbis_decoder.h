// Decodes an Ogg Vorbis stream held in memory into 16-bit stereo frames.
// Used by the mixer on the audio thread only: opening, reading and rewinding
// all decode. Linux decodes with libvorbisfile; the Windows build, which has
// no libvorbis, with stb_vorbis behind the mixer's gate (ReadOggInfo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform::audio {

class VorbisDecoder {
 public:
  // `data` stays owned by the caller and must outlive the decoder.
  VorbisDecoder(const std::uint8_t* data, std::size_t size);
  ~VorbisDecoder();
  VorbisDecoder(const VorbisDecoder&) = delete;
  VorbisDecoder& operator=(const VorbisDecoder&) = delete;

  // Writes up to `frames` interleaved stereo frames (channels mixed as
  // MixToStereo does); returns how many, 0 at the end or when the data cannot
  // be decoded.
  int Read(std::int16_t* out, int frames);
  // Back to the first frame.
  void Rewind();

 private:
  struct Decoder;  // the library's state, opened on the first Read

  const std::uint8_t* data;
  std::size_t size;
  std::unique_ptr<Decoder> decoder;
  bool failed = false;
};

}  // namespace platform::audio
