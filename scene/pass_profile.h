// Per-pass figures of the frames drawn while a profile is attached (the benchmark):
// wall time of each pass's calls and the draws and triangles the graphics layer
// counted in it, summed over frames. On a layer that rasterises later (llvmpipe
// queues the pixels until the frame is flushed) a pass's time is the cost of issuing
// and transforming its geometry; the filling shows up in the pass that flushes.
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
  };

  explicit PassProfile(IDirect3DDevice8* device);

  // Whether the graphics layer counts draws; without, draws and triangles stay 0.
  bool HasCounters() const { return hasCounters; }
  const std::vector<Pass>& Passes() const { return passes; }
  // Forgets what was measured so far (the first frame, which compiles and uploads).
  void Reset() { passes.clear(); }

 private:
  friend class ProfiledPass;
  void Add(const char* name, double seconds, unsigned long long draws, unsigned long long triangles);
  bool ReadCounters(unsigned long long* draws, unsigned long long* triangles) const;

  IDirect3DDevice8* device;
  bool hasCounters;
  std::vector<Pass> passes;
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
};
