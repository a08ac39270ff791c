/*
 * Adds up the playing streams into interleaved 16-bit stereo, while other calls add, start, query
 * and remove them by handle. Mix copies the list of playing streams under stateLock and decodes
 * without it, so Play and Position need not wait for decoding. mixLock is held for a whole Mix and
 * guards the decoders and scratch buffers; where both locks are needed, it is taken first.
 */
#include "platform/audio/mixer.h"

#include <algorithm>

namespace platform::audio {

std::uint32_t Mixer::Add(const std::uint8_t* data, std::size_t size, std::string* error) {
  OggInfo info;
  if (!ReadOggInfo(data, size, &info, error)) return 0;
  if (info.rate != rate) {
    *error = "the stream's rate of " + std::to_string(info.rate) + " Hz is not the output's " +
             std::to_string(rate) + " Hz";
    return 0;
  }
  auto stream = std::make_shared<Stream>(data, size, info.frames);
  std::lock_guard lock(stateLock);
  // Handles count upwards; after wrapping round, 0 (no stream) and handles still in use are
  // skipped.
  do ++lastHandle;
  while (lastHandle == 0 || streams.count(lastHandle) != 0);
  streams.emplace(lastHandle, std::move(stream));
  return lastHandle;
}

bool Mixer::Remove(std::uint32_t handle) {
  // Waits for a running Mix to end, so the stream's data is no longer being read once this
  // returns.
  std::lock_guard mixing(mixLock);
  std::lock_guard lock(stateLock);
  return streams.erase(handle) != 0;
}

bool Mixer::Play(std::uint32_t handle, bool fromStart) {
  std::lock_guard lock(stateLock);
  auto found = streams.find(handle);
  if (found == streams.end()) return false;
  Stream& stream = *found->second;
  // A finished stream has position equal to length, so it restarts even without fromStart. The
  // decoder is not touched here: the new playCount tells Mix to rewind it.
  if (fromStart || stream.position >= stream.length) {
    stream.position = 0;
    ++stream.playCount;
  }
  stream.playing = true;
  return true;
}

std::uint64_t Mixer::Position(std::uint32_t handle) const {
  std::lock_guard lock(stateLock);
  auto found = streams.find(handle);
  return found == streams.end() ? 0 : found->second->position;
}

std::uint64_t Mixer::Length(std::uint32_t handle) const {
  std::lock_guard lock(stateLock);
  auto found = streams.find(handle);
  return found == streams.end() ? 0 : found->second->length;
}

void Mixer::Mix(std::int16_t* out, int frames) {
  std::lock_guard mixing(mixLock);
  struct Work {
    std::shared_ptr<Stream> stream;
    unsigned play;
  };
  std::vector<Work> work;
  {
    std::lock_guard lock(stateLock);
    for (auto& [handle, stream] : streams)
      if (stream->playing) work.push_back({stream, stream->playCount});
  }

  const std::size_t samples = static_cast<std::size_t>(frames) * 2;
  sum.assign(samples, 0);
  decoded.resize(samples);
  for (Work& item : work) {
    Stream& stream = *item.stream;
    if (stream.decodedPlay != item.play) {
      stream.decoder.Rewind();
      stream.decodedPlay = item.play;
    }
    // Frames are left-right pairs, so got frames fill got * 2 samples. A short read means the
    // stream ended, and the rest of its share stays silent.
    const int got = stream.decoder.Read(decoded.data(), frames);
    for (std::size_t i = 0; i < static_cast<std::size_t>(got) * 2; ++i) sum[i] += decoded[i];

    std::lock_guard lock(stateLock);
    // A Play from the start that came in while this stream was decoded wins.
    if (stream.playCount != item.play) continue;
    stream.position += static_cast<std::uint64_t>(got);
    if (got < frames) {
      stream.playing = false;
      stream.position = stream.length;
    }
  }

  const float gain = static_cast<float>(volume.load()) / 100.0f;
  for (std::size_t i = 0; i < samples; ++i) {
    const float scaled = static_cast<float>(sum[i]) * gain;
    // Clamping comes after the gain: a sum of 40000 becomes 20000 at volume 50, but is cut to
    // 32767 at volume 100.
    out[i] = static_cast<std::int16_t>(std::clamp(scaled, -32768.0f, 32767.0f));
  }
}

}  // namespace platform::audio
