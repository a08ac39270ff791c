/*
 * Checks that a fixed step makes Elapsed return exactly 0.25 on repeated calls until zero restores
 * measured time.
 */
#include "app/frame_timer.h"

#include <gtest/gtest.h>

TEST(FrameTimerTest, FixedStepReplacesTheClockUntilCleared) {
  FrameTimer timer;
  timer.Start();
  timer.SetFixedStep(0.25);
  EXPECT_EQ(timer.Elapsed(), 0.25);
  EXPECT_EQ(timer.Elapsed(), 0.25);
  timer.SetFixedStep(0.0);
  EXPECT_GE(timer.Elapsed(), 0.0);
  EXPECT_NE(timer.Elapsed(), 0.25);
}
