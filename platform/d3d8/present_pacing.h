// Presentation at the display's refresh rate where the swap itself does not
// wait for it. A Direct3D device with the default presentation interval shows
// at most one frame per refresh; GL drivers without vertical sync (software
// rendering, virtual X servers, the offscreen driver) return from the swap at
// once and would draw as fast as the processors allow.
#pragma once

#include <chrono>

namespace platform::d3d8 {

class PresentPacer {
 public:
  // Waits until one refresh period has passed since the previous frame's
  // slot. Under a real vertical sync the swap has already waited that long,
  // so this returns at once. A late frame starts a new schedule rather than
  // hurrying the next ones.
  void Wait(int refreshHz);

 private:
  std::chrono::steady_clock::time_point next{};
};

// The refresh rate to pace at for a display that reports `reportedHz` (0 when
// it does not know): the reported rate when it is plausible, else 60.
int PacingRate(int reportedHz);

}  // namespace platform::d3d8
