// How a run is driven from outside the saver: inside a screen-saver host's window,
// or headless (captured, traced, benchmarked). main fills it from the command line
// and hands it to the saver once, before Create; an ordinary run keeps the defaults.
#pragma once

#include <optional>

class FrameBench;
class FrameCapture;
class FrameTrace;

// The least time between frame starts unless a run asks otherwise: 1/60 s.
inline constexpr int kDefaultFrameDelayMicroseconds = 16667;

struct RunOptions {
  // Inside a screen-saver host's window (xscreensaver): the host decides when the run
  // ends, so the one-saver rule does not apply; the frame-rate read-out and the music
  // are the host's options, in place of the settings' (which stay as stored).
  bool hosted = false;
  bool hostedShowFrameRate = false;
  bool hostedMusic = false;
  // The host's X window (0 when unknown). A host starts one saver per monitor, all in
  // the same second: the id moves the first track choice on and goes into the random
  // state after it, so that no two monitors fly the same tracks in step.
  unsigned long hostWindow = 0;

  // Nobody can answer a message box (a host's window, headless runs): messages go to
  // standard error, and a run that cannot start ends with status 1.
  bool messagesToStandardError = false;

  // Presents without waiting for the display's refresh (benchmarks and captures);
  // read when the device is created.
  bool uncappedFrames = false;
  // The least time from the start of one frame to the start of the next, so that a
  // display without vertical sync is not drawn as fast as the processor can; 0 paces
  // nothing (benchmarks and captures). Under vertical sync frames are this far apart
  // already.
  int frameDelayMicroseconds = kDefaultFrameDelayMicroseconds;
  // Client size of the test window; read when the window is created.
  int testClientWidth = 600;
  int testClientHeight = 400;
  // Seeds the random generator right after PreCreate, in place of the seed the
  // scene's constructor took from the clock.
  std::optional<unsigned> seed;
  // The clock starts at this many seconds after midnight and runs on with the frame
  // steps; without it the clock shows the local time.
  std::optional<int> clockStart;

  // Each presented room frame goes to the capture; the run ends once it has them all.
  FrameCapture* capture = nullptr;
  // One trace line per room frame.
  FrameTrace* trace = nullptr;
  // The benchmark's figures; the run ends when its time is up.
  FrameBench* bench = nullptr;
};
