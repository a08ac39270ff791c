// Frame pacing: a frame may start once a set time has passed since the start of the
// frame before. Without vertical sync (software GL, many virtual machines and remote
// displays) nothing else holds the loop back, and the saver would take whole processors
// to draw frames nobody sees. Under vertical sync Present waits longer than this anyway.
#pragma once

#include <chrono>

class FramePacer {
 public:
  typedef std::chrono::steady_clock Clock;

  // `delay` 0 paces nothing.
  explicit FramePacer(std::chrono::microseconds delay = std::chrono::microseconds(0)) : delay(delay) {}

  // How long until the next frame may start; zero when it may start now.
  Clock::duration Remaining(Clock::time_point now) const;
  // The frame starting now is the one the next is measured from.
  void FrameStarted(Clock::time_point now);

 private:
  std::chrono::microseconds delay;
  bool started = false;
  Clock::time_point lastStart{};
};
