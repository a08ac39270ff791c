/*
 * Turns clock readings into intervals by remembering the last one; call Start before the first
 * Elapsed, which otherwise measures from the clock's own zero.
 */
#include "app/frame_timer.h"

#include "platform/win32.h"

FrameTimer& FrameTimer::Instance() {
  static FrameTimer timer;
  return timer;
}

FrameTimer::FrameTimer() {
  LARGE_INTEGER frequency{};
  if (QueryPerformanceFrequency(&frequency) && frequency.QuadPart > 0) {
    highResolution = true;
    ticksPerSecond = static_cast<double>(frequency.QuadPart);
  }
}

double FrameTimer::Now() const {
  if (highResolution) {
    LARGE_INTEGER counter{};
    QueryPerformanceCounter(&counter);
    return static_cast<double>(counter.QuadPart) / ticksPerSecond;
  }
  return timeGetTime() * 0.001;
}

void FrameTimer::Start() {
  lastElapsedTime = Now();
}

double FrameTimer::Elapsed() {
  const double now = Now();
  const double elapsed = now - lastElapsedTime;
  // Moved on under a fixed step too, so returning to the clock does not report the whole time in
  // between.
  lastElapsedTime = now;
  return fixedStep > 0.0 ? fixedStep : elapsed;
}
