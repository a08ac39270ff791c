/*
 * Turns scoped measurements into per-name totals. A ProfiledPass reads the draw counters and clock
 * when built and again when destroyed, and adds the differences to its PassProfile at once. Sample
 * counts arrive later, so they wait in two lists, one per frame, until EndFrame or Finish collects
 * them.
 */
#include "scene/pass_profile.h"

#include <cstring>

#include "platform/d3d8_stats.h"

PassProfile::PassProfile(IDirect3DDevice8* profiledDevice) : device(profiledDevice) {
  platform::d3d8::DrawCounters counters;
  hasCounters = platform::d3d8::ReadDrawCounters(device, &counters);
  IDirect3DSurface8* back = nullptr;
  if (device != nullptr && SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && back != nullptr) {
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(back->GetDesc(&desc))) screenPixels = static_cast<unsigned long long>(desc.Width) * desc.Height;
    back->Release();
  }
}

bool PassProfile::ReadCounters(unsigned long long* draws, unsigned long long* triangles) const {
  platform::d3d8::DrawCounters counters;
  if (!hasCounters || !platform::d3d8::ReadDrawCounters(device, &counters)) return false;
  *draws = counters.drawCalls;
  *triangles = counters.triangles;
  return true;
}

PassProfile::Pass& PassProfile::Find(const char* name) {
  for (Pass& pass : passes)
    if (pass.name == name || std::strcmp(pass.name, name) == 0) return pass;
  // Growing the vector can move its elements, so the returned reference holds only until the next
  // new name; callers use it at once.
  passes.push_back(Pass{name});
  return passes.back();
}

void PassProfile::Add(const char* name, double seconds, unsigned long long draws, unsigned long long triangles) {
  Pass& pass = Find(name);
  pass.seconds += seconds;
  pass.draws += draws;
  pass.triangles += triangles;
}

void PassProfile::TakeCounts(std::vector<PendingCount>& counts, bool keep) {
  for (const PendingCount& pending : counts) {
    unsigned long long samples = 0;
    // The count is taken before `keep` is tested, so dropped counts are still collected from the
    // layer.
    if (!platform::d3d8::TakeSampleCount(device, pending.count, &samples) || !keep) continue;
    Pass& pass = Find(pending.name);
    pass.samples += samples;
    pass.sampled = true;
  }
  counts.clear();
}

void PassProfile::Reset() {
  TakeCounts(lastFrame, false);
  TakeCounts(thisFrame, false);
  passes.clear();
}

void PassProfile::EndFrame() {
  TakeCounts(lastFrame, true);
  // lastFrame was just emptied, so the swap also leaves thisFrame empty for the next frame.
  lastFrame.swap(thisFrame);
}

void PassProfile::Finish() {
  TakeCounts(lastFrame, true);
  TakeCounts(thisFrame, true);
}

ProfiledPass::ProfiledPass(PassProfile* passProfile, const char* passName) : profile(passProfile), name(passName) {
  if (profile == nullptr) return;
  profile->ReadCounters(&draws, &triangles);
  sampleCount = platform::d3d8::BeginSampleCount(profile->device);
  start = std::chrono::steady_clock::now();
}

ProfiledPass::~ProfiledPass() {
  if (profile == nullptr) return;
  platform::d3d8::EndSampleCount(profile->device, sampleCount);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // Starting from the opening values makes the differences 0 when the counters can't be read.
  unsigned long long drawsAfter = draws;
  unsigned long long trianglesAfter = triangles;
  profile->ReadCounters(&drawsAfter, &trianglesAfter);
  // The layer's counters restart at each Present: a pass that presents counts what came after.
  const bool restarted = drawsAfter < draws;
  // From 120 draws to 150 adds 30; from 120 to 7 means a restart, so 7 is added.
  profile->Add(name, seconds, restarted ? drawsAfter : drawsAfter - draws,
               restarted ? trianglesAfter : trianglesAfter - triangles);
  // A zero handle is not queued, so such a pass gets no samples from this run.
  if (sampleCount != 0) profile->thisFrame.push_back(PassProfile::PendingCount{name, sampleCount});
}
