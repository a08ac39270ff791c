#include "app/frame_pacer.h"

#include <gtest/gtest.h>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;

TEST(FramePacerTest, AFrameWaitsUntilTheDelayHasPassedSinceTheLastStart) {
  FramePacer pacer(microseconds(16667));
  const FramePacer::Clock::time_point t0{};
  EXPECT_EQ(pacer.Remaining(t0), FramePacer::Clock::duration::zero());  // the first frame starts at once
  pacer.FrameStarted(t0);
  EXPECT_EQ(pacer.Remaining(t0), microseconds(16667));
  EXPECT_EQ(pacer.Remaining(t0 + milliseconds(10)), microseconds(6667));
  EXPECT_EQ(pacer.Remaining(t0 + microseconds(16667)), FramePacer::Clock::duration::zero());
  // A late frame is measured from its own start: no frames are crowded in to catch up.
  pacer.FrameStarted(t0 + milliseconds(40));
  EXPECT_EQ(pacer.Remaining(t0 + milliseconds(41)), microseconds(15667));
}

TEST(FramePacerTest, ZeroDelayPacesNothing) {
  FramePacer pacer;
  pacer.FrameStarted(FramePacer::Clock::time_point{});
  EXPECT_EQ(pacer.Remaining(FramePacer::Clock::time_point{}), FramePacer::Clock::duration::zero());
}

}  // namespace
