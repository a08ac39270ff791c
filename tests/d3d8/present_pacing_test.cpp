// Presentation paced to the refresh rate where the driver has no vertical sync.
#include "platform/d3d8/present_pacing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using platform::d3d8::PacingRate;
using platform::d3d8::PresentPacer;
using Clock = std::chrono::steady_clock;

TEST(PresentPacing, RateFromTheDisplayOrSixty) {
  const int cases[][2] = {{0, 60}, {-1, 60}, {1, 60}, {23, 60}, {24, 24}, {60, 60}, {75, 75}, {144, 144}, {501, 60}};
  for (const auto& c : cases) EXPECT_EQ(PacingRate(c[0]), c[1]) << c[0];
}

// Only lower bounds: a loaded machine may take longer, never shorter.
TEST(PresentPacing, FastFramesWaitForTheirSlot) {
  PresentPacer pacer;
  pacer.Wait(100);  // the first frame starts the schedule
  const Clock::time_point start = Clock::now();
  for (int i = 0; i < 5; ++i) pacer.Wait(100);
  EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(45));
}

TEST(PresentPacing, ALateFrameStartsANewScheduleInsteadOfHurrying) {
  PresentPacer pacer;
  pacer.Wait(100);
  std::this_thread::sleep_for(std::chrono::milliseconds(60));  // six slots missed
  const Clock::time_point late = Clock::now();
  pacer.Wait(100);  // late: no wait
  pacer.Wait(100);  // the next one still waits a whole period, not the missed ones
  EXPECT_GE(Clock::now() - late, std::chrono::milliseconds(9));
}

}  // namespace
