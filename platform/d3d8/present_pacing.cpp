#include "platform/d3d8/present_pacing.h"

#include <thread>

namespace platform::d3d8 {

void PresentPacer::Wait(int refreshHz) {
  using Clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / refreshHz));
  // Within a millisecond of its slot a frame counts as on time: a swap that
  // really waited for the refresh returns with that much jitter, and waiting
  // again would miss the next refresh.
  constexpr auto kSlack = std::chrono::milliseconds(1);
  const Clock::time_point now = Clock::now();
  if (now + kSlack < next) {
    std::this_thread::sleep_until(next);
    next += period;
  } else {
    next = now + period;
  }
}

int PacingRate(int reportedHz) { return reportedHz >= 24 && reportedHz <= 500 ? reportedHz : 60; }

}  // namespace platform::d3d8
