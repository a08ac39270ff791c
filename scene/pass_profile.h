// Per-pass figures of the frames drawn while a profile is attached (the benchmark):
// wall time of each pass's calls and the draws and triangles the graphics layer
// counted in it, summed over frames, and the samples that passed the depth test in it
// where the layer can count them (occlusion queries). On a layer that rasterises later
// (llvmpipe queues the pixels until the frame is flushed) a pass's time is the cost of
// issuing and transforming its geometry; the filling shows up in the pass that flushes,
// and the samples tell how much of it each pass asked for.
#pragma once

#include <chrono>
#include <vector>

#include "platform/d3d8.h"

class PassProfile {
 public:
  struct Pass {
    const char* name;  // a string literal: passes are told apart by it
    double seconds = 0.0;
    unsigned long long draws = 0;
    unsigned long long triangles = 0;
    unsigned long long samples = 0;
    bool sampled = false;  // whether any sample count reached this pass
  };

  explicit PassProfile(IDirect3DDevice8* device);

  // Whether the graphics layer counts draws; without, draws and triangles stay 0.
  bool HasCounters() const { return hasCounters; }
  const std::vector<Pass>& Passes() const { return passes; }
  // Pixels of the back buffer, the unit of a pass's fill.
  unsigned long long ScreenPixels() const { return screenPixels; }
  // Forgets what was measured so far (the first frame, which compiles and uploads).
  void Reset();
  // After each presented frame: the sample counts of the frame before it, whose drawing
  // is done by now, go to their passes (so taking them never waits on the renderer).
  void EndFrame();
  // Takes every count still out (they wait for the drawing); before reading the passes.
  void Finish();

 private:
  friend class ProfiledPass;
  struct PendingCount {
    const char* name;
    unsigned count;
  };
  Pass& Find(const char* name);
  void Add(const char* name, double seconds, unsigned long long draws, unsigned long long triangles);
  bool ReadCounters(unsigned long long* draws, unsigned long long* triangles) const;
  // Takes the counts of `counts` into their passes (or drops them) and empties the list.
  void TakeCounts(std::vector<PendingCount>& counts, bool keep);

  IDirect3DDevice8* device;
  bool hasCounters;
  unsigned long long screenPixels = 0;
  std::vector<Pass> passes;
  std::vector<PendingCount> thisFrame, lastFrame;
};

// Measures from construction to destruction into the named pass; does nothing
// when the profile is null.
class ProfiledPass {
 public:
  ProfiledPass(PassProfile* profile, const char* name);
  ~ProfiledPass();
  ProfiledPass(const ProfiledPass&) = delete;
  ProfiledPass& operator=(const ProfiledPass&) = delete;

 private:
  PassProfile* profile;
  const char* name;
  std::chrono::steady_clock::time_point start;
  unsigned long long draws = 0;
  unsigned long long triangles = 0;
  unsigned sampleCount = 0;
};
