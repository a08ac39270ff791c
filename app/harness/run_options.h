// How a run is driven from outside the saver: inside a screen-saver host's window,
// or headless (captured, traced, benchmarked). main fills it from the command line
// and hands it to the saver once, before Create; an ordinary run keeps the defaults.
#pragma once

#include <optional>

class FrameBench;
class FrameCapture;
class FrameTrace;

struct RunOptions {
  // Inside a screen-saver host's window (xscreensaver): the host decides when the run
  // ends, so the one-saver rule does not apply; the frame-rate read-out and the music
  // are the host's options, in place of the settings' (which stay as stored).
  bool hosted = false;
  bool hostedShowFrameRate = false;
  bool hostedMusic = false;

  // Presents without waiting for the display's refresh (benchmarks and captures);
  // read when the device is created.
  bool uncappedFrames = false;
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
