// The frame timer: seconds between successive Elapsed() calls, from the
// high-resolution counter when there is one, else from timeGetTime.
#pragma once

class FrameTimer {
 public:
  // The process-wide timer.
  static FrameTimer& Instance();

  FrameTimer();

  // Starts timing from now. (The timer is never stopped, so there is no
  // stopped interval to skip.)
  void Start();
  // Seconds since the previous Elapsed() or Start().
  double Elapsed();

  // Makes every Elapsed() report the given step (headless capture runs a
  // fixed time step); a value <= 0 goes back to the clock.
  void SetFixedStep(double seconds) { fixedStep = seconds; }

 private:
  double Now() const;

  bool highResolution = false;
  double ticksPerSecond = 0.0;
  double lastElapsedTime = 0.0;
  double fixedStep = 0.0;
};
