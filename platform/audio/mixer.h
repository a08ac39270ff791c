// Mixes any number of streams into one 16-bit stereo output with the
// library's own volume.
//
// Two threads use it. The library's callers add, play, free and ask for
// positions; the audio thread calls Mix, which decodes every playing stream
// and sums them. Decoding happens outside the lock that guards the stream
// table and the positions, so a position query never waits for a decode;
// freeing a stream waits for a Mix in progress, so the caller's data is no
// longer read once StreamFree returns.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/audio/ogg_info.h"
#include "platform/audio/vorbis_decoder.h"

namespace platform::audio {

class Mixer {
 public:
  explicit Mixer(int rate) : rate(rate) {}

  int Rate() const { return rate; }

  // A new stream over Ogg Vorbis data at the mixer's rate; 0 (and the reason
  // in `error`) when the data is not such a stream.
  std::uint32_t Add(const std::uint8_t* data, std::size_t size, std::string* error);
  bool Remove(std::uint32_t handle);
  // Plays from the first frame when `fromStart` is set, else from where the stream is.
  bool Play(std::uint32_t handle, bool fromStart);
  // Frames of the stream already mixed into the output; 0 for an unknown handle.
  std::uint64_t Position(std::uint32_t handle) const;
  std::uint64_t Length(std::uint32_t handle) const;

  // Gain = volume / 100, applied to the sum of the streams before it is
  // clipped to 16 bits.
  void SetVolume(std::uint32_t volume) { this->volume.store(volume); }
  std::uint32_t Volume() const { return volume.load(); }

  // The audio thread: fills `frames` interleaved stereo frames.
  void Mix(std::int16_t* out, int frames);

 private:
  struct Stream {
    Stream(const std::uint8_t* data, std::size_t size, std::uint64_t length) : decoder(data, size), length(length) {}
    VorbisDecoder decoder;  // touched by Mix only
    const std::uint64_t length;
    // Guarded by stateLock.
    bool playing = false;
    std::uint64_t position = 0;
    unsigned playCount = 0;  // a new Play from the start makes Mix rewind the decoder
    // Mix's own: the play it decoded last.
    unsigned decodedPlay = 0;
  };

  const int rate;
  std::atomic<std::uint32_t> volume{100};
  std::uint32_t lastHandle = 0;
  // Held for the whole of a Mix, and by Remove: a stream being decoded is not freed.
  std::mutex mixLock;
  mutable std::mutex stateLock;
  std::map<std::uint32_t, std::shared_ptr<Stream>> streams;
  // Mix's buffers, kept between calls.
  std::vector<std::int32_t> sum;
  std::vector<std::int16_t> decoded;
};

}  // namespace platform::audio
