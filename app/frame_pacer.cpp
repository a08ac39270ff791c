/*
 * Measures the wait from the last frame's start; it is zero before the first frame and never
 * negative.
 */
#include "app/frame_pacer.h"

FramePacer::Clock::duration FramePacer::Remaining(Clock::time_point now) const {
  if (!started || delay.count() <= 0) return Clock::duration::zero();
  const Clock::time_point due = lastStart + delay;
  return now < due ? due - now : Clock::duration::zero();
}

void FramePacer::FrameStarted(Clock::time_point now) {
  started = true;
  lastStart = now;
}
