// The library's output on Linux: one SDL audio device, 16-bit stereo, whose
// callback runs the mixer on SDL's audio thread.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio/mixer.h"

namespace platform::audio {

class SdlOutput {
 public:
  SdlOutput() = default;
  ~SdlOutput() { Close(); }
  SdlOutput(const SdlOutput&) = delete;
  SdlOutput& operator=(const SdlOutput&) = delete;

  // Opens the default device at `rate` Hz, paused; SDL converts when the
  // device runs at another rate. False with SDL's reason in `error`.
  bool Open(Mixer* mixer, int rate, std::string* error);
  void Close();
  bool IsOpen() const { return device != 0; }
  void Start();
  void Stop();

 private:
  static void Callback(void* mixer, std::uint8_t* stream, int bytes);

  std::uint32_t device = 0;
};

}  // namespace platform::audio
