/*
 * Adds up wall time, draws and triangles under pass names. A ProfiledPass samples the counters and
 * the clock when built and again when destroyed, and Add sums the differences into one entry per
 * name. Nested passes are both charged for the inner work.
 */
#include "scene/pass_profile.h"

#include <cstring>

#include "platform/d3d8_stats.h"

PassProfile::PassProfile(IDirect3DDevice8* profiledDevice) : device(profiledDevice) {
  platform::d3d8::DrawCounters counters;
  hasCounters = platform::d3d8::ReadDrawCounters(device, &counters);
}

// On false the outputs keep the caller's values; the destructor presets them to the starting
// counts, so the difference is 0.
bool PassProfile::ReadCounters(unsigned long long* draws, unsigned long long* triangles) const {
  platform::d3d8::DrawCounters counters;
  if (!hasCounters || !platform::d3d8::ReadDrawCounters(device, &counters)) return false;
  *draws = counters.drawCalls;
  *triangles = counters.triangles;
  return true;
}

void PassProfile::Add(const char* name, double seconds, unsigned long long draws, unsigned long long triangles) {
  for (Pass& pass : passes) {
    if (pass.name == name || std::strcmp(pass.name, name) == 0) {
      pass.seconds += seconds;
      pass.draws += draws;
      pass.triangles += triangles;
      return;
    }
  }
  passes.push_back(Pass{name, seconds, draws, triangles});
}

ProfiledPass::ProfiledPass(PassProfile* passProfile, const char* passName) : profile(passProfile), name(passName) {
  if (profile == nullptr) return;
  profile->ReadCounters(&draws, &triangles);
  // The clock starts after the counters are read and stops before they are read again, leaving
  // both reads untimed.
  start = std::chrono::steady_clock::now();
}

ProfiledPass::~ProfiledPass() {
  if (profile == nullptr) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unsigned long long drawsAfter = draws;
  unsigned long long trianglesAfter = triangles;
  profile->ReadCounters(&drawsAfter, &trianglesAfter);
  // The layer's counters restart at each Present: a pass that presents counts what came after.
  const bool restarted = drawsAfter < draws;
  // 40 draws before and 55 after add 15; 40 before and 6 after add 6.
  profile->Add(name, seconds, restarted ? drawsAfter : drawsAfter - draws,
               restarted ? trianglesAfter : trianglesAfter - triangles);
}
