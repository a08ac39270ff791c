// The benchmark of a headless run: the real loop on the real clock for a given time
// from the first room frame, with per-frame wall time, the time of the update and of
// the drawing, the graphics layer's counts, culling figures and per-pass figures,
// reported as one JSON line.
#pragma once

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "scene/pass_profile.h"

class FrameBench {
 public:
  typedef std::chrono::steady_clock Clock;

  // `seconds` of room frames are measured; `processStart` is when the run began.
  FrameBench(double seconds, Clock::time_point processStart);

  // The device the passes are counted on; before the first room frame.
  void AttachDevice(IDirect3DDevice8* device);
  PassProfile* Profile() const { return profile.get(); }

  // One room frame: the update's and the drawing's wall time in seconds, the layer's
  // draws and triangles (negative when it keeps none), the cells and the visible cells.
  // Called right after the frame was presented.
  void AddFrame(double simSeconds, double renderSeconds, long long draws, long long triangles, int cells,
                int visibleCells);
  // True once the measured time has passed.
  bool Finished() const { return finished; }
  // The report; `peakResidentBytes` is 0 when unknown.
  std::string Report(unsigned long long peakResidentBytes) const;

 private:
  double seconds;
  Clock::time_point processStart;
  std::unique_ptr<PassProfile> profile;
  bool started = false;
  bool finished = false;
  double startupSeconds = 0.0;
  Clock::time_point firstFrame;
  Clock::time_point lastFrame;
  std::vector<double> frameSeconds;  // wall time between successive presents
  long long frames = 0;
  double simSeconds = 0.0;
  double renderSeconds = 0.0;
  bool hasCounts = true;
  double draws = 0.0;
  double triangles = 0.0;
  double cells = 0.0;
  double visibleCells = 0.0;
};
