// The library's output on Windows: the wave-out device of the multimedia system, 16-bit
// stereo, fed by a thread of ours that runs the mixer whenever the device hands a buffer
// back.
#pragma once

#include <atomic>
#include <string>
#include <thread>

#include "platform/audio/mixer.h"
#include "platform/win32.h"

namespace platform::audio {

class WaveOutOutput {
 public:
  WaveOutOutput() = default;
  ~WaveOutOutput() { Close(); }
  WaveOutOutput(const WaveOutOutput&) = delete;
  WaveOutOutput& operator=(const WaveOutOutput&) = delete;

  // Opens the default device at `rate` Hz, paused. False with the reason in `error`.
  bool Open(Mixer* mixer, int rate, std::string* error);
  void Close();
  bool IsOpen() const { return device != nullptr; }
  void Start();
  void Stop();

 private:
  // Four buffers of 1024 frames: about 90 ms queued at 44.1 kHz.
  static constexpr int kBuffers = 4;
  static constexpr int kFrames = 1024;

  void Feed();

  Mixer* mixer = nullptr;
  HWAVEOUT device = nullptr;
  HANDLE bufferDone = nullptr;
  WAVEHDR headers[kBuffers]{};
  std::int16_t samples[kBuffers][kFrames * 2]{};
  std::atomic<bool> running{false};
  std::thread feeder;
};

}  // namespace platform::audio
