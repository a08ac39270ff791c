// Headless runs: the capture (the test run with a fixed frame step, room frames
// written as DIR/frame_0000.png, ... and the run ended after N frames) and the
// switches it shares with the benchmark.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8.h"

struct CaptureOptions {
  bool enabled = false;
  std::string directory;
  int frames = 0;
  double frameStep = 1.0 / 30.0;  // seconds
  int every = 1;                  // only every K-th frame is written
  int width = 600;                // test window's client size
  int height = 400;
  std::optional<unsigned> seed;   // replaces the clock-based seed
  std::optional<int> clockStart;  // --time, seconds after midnight
  std::string tracePath;          // --trace; empty: no trace
  double benchSeconds = 0.0;      // --bench; 0: no benchmark
};

// Takes the headless options (--capture DIR --frames N [--dt S] [--every K], or
// --bench SECONDS; either with [--size WxH] [--seed N] [--time HH:MM:SS]
// [--trace FILE]; "--name value" or "--name=value") out of args and leaves the
// saver's own switches. A run in a screen-saver host's window (`hosted`) takes only
// --seed and --trace. False with *error set (one line) for an unknown option, a
// missing or malformed value, or an option without the run it belongs to.
bool ParseCaptureOptions(std::vector<std::string>& args, CaptureOptions* options, std::string* error,
                         bool hosted = false);

class FrameCapture {
 public:
  explicit FrameCapture(const CaptureOptions& options);
  ~FrameCapture();
  FrameCapture(const FrameCapture&) = delete;
  FrameCapture& operator=(const FrameCapture&) = delete;

  // Checks, touching nothing, that the output folder is there or can be made; false with
  // the reason in Error(). A run that does not get to its first frame (another saver is
  // open, the device fails) leaves the folder as it was.
  bool Prepare();
  // Takes the next room frame: the device's back buffer is written when its index
  // is a multiple of --every. The first one makes the folder, takes it for this capture
  // alone until the capture object goes (another capture into it is refused), and
  // removes the frames of an earlier capture from it.
  void CaptureFrame(IDirect3DDevice8* device);
  // After the run: whether every frame written is still in the folder as written (no one
  // removed or replaced it meanwhile); false with the names in Error().
  bool FramesKept();

  bool Finished() const { return failed || taken >= options.frames; }
  bool Failed() const { return failed; }
  int FramesWritten() const { return written; }
  // Frames of an earlier run that Prepare removed from the folder.
  int EarlierFramesRemoved() const { return removed; }
  // Room frames taken so far, written or not.
  int FramesTaken() const { return taken; }
  const std::string& Error() const { return error; }

 private:
  struct WrittenFrame {
    std::string path;
    std::uint64_t size;
    std::uint64_t hash;
  };

  // Makes the folder and clears the earlier frames; false after Fail.
  bool Begin();
  void WriteFrame(IDirect3DDevice8* device, int index);
  void Fail(const std::string& reason);

  CaptureOptions options;
  bool begun = false;
  int taken = 0;
  int written = 0;
  int removed = 0;
  bool failed = false;
  std::string error;
  std::vector<WrittenFrame> frames;
  HANDLE folderLock = INVALID_HANDLE_VALUE;
};

// Reads a device's back buffer as tightly packed 8-bit RGBA rows, top row first.
HRESULT ReadBackBuffer(IDirect3DDevice8* device, std::vector<unsigned char>* rgba, UINT* width, UINT* height);
