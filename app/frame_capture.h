// Headless capture: the test run with a fixed frame step, every presented
// frame written as DIR/frame_0000.png, ... and the run ended after N frames.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/d3d8.h"

struct CaptureOptions {
  bool enabled = false;
  std::string directory;
  int frames = 0;
  double frameStep = 1.0 / 30.0;  // seconds
  int width = 600;                // test window's client size
  int height = 400;
  std::optional<unsigned> seed;   // replaces the clock-based seed
};

// Takes the capture options (--capture DIR --frames N [--dt S] [--size WxH]
// [--seed N], either "--name value" or "--name=value") out of args and leaves
// the saver's own switches. False with *error set for an unknown option, a
// missing or malformed value, or --frames/--dt/--size without --capture.
bool ParseCaptureOptions(std::vector<std::string>& args, CaptureOptions* options, std::string* error);

class FrameCapture {
 public:
  explicit FrameCapture(const CaptureOptions& options);

  // Creates the output folder; false with the reason in Error().
  bool Prepare();
  // Seeds the random generator when a seed was given.
  void ReplaceSeed() const;
  // Writes the device's back buffer as the next frame.
  void CaptureFrame(IDirect3DDevice8* device);

  bool Finished() const { return failed || written >= options.frames; }
  bool Failed() const { return failed; }
  int FramesWritten() const { return written; }
  const std::string& Error() const { return error; }

 private:
  void Fail(const std::string& reason);

  CaptureOptions options;
  int written = 0;
  bool failed = false;
  std::string error;
};

// Reads a device's back buffer as tightly packed 8-bit RGBA rows, top row first.
HRESULT ReadBackBuffer(IDirect3DDevice8* device, std::vector<unsigned char>* rgba, UINT* width, UINT* height);
