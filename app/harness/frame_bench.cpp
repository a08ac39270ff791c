/*
 * Turns one headless run into a line of JSON. The first AddFrame() call ends the start-up time and
 * starts the measurement; later calls add their figures to running totals until the set seconds
 * have passed, and calls after that change nothing. Report() divides the totals by the number of
 * frames and writes null for figures that were not counted. A PassProfile, when attached, is
 * driven in step: Reset, EndFrame for a measured frame, then Finish.
 */
#include "app/harness/frame_bench.h"

#include <algorithm>
#include <cstdio>

namespace {

// The value below which the given share of the sorted values lies (nearest rank).
double Percentile(std::vector<double> values, double share) {
  if (values.empty()) return 0.0;
  std::sort(values.begin(), values.end());
  // Adding 0.5 before the cut rounds to the nearest rank, counted from 1: share 0.5 of 5 values
  // gives rank 3, the middle one, and 0.95 of 20 gives rank 19. The clamp keeps the index valid
  // for very small or large shares.
  size_t rank = static_cast<size_t>(share * static_cast<double>(values.size()) + 0.5);
  rank = std::clamp<size_t>(rank, 1, values.size());
  return values[rank - 1];
}

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4g", value);
  return text;
}

std::string Fixed(double value, int decimals) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

FrameBench::FrameBench(double benchSeconds, Clock::time_point start) : seconds(benchSeconds), processStart(start) {
  // About a minute of frames at a high rate, so the measured frames do not allocate.
  frameSeconds.reserve(1 << 16);
}

// Attach before the first AddFrame() call, the only one that resets the profile.
void FrameBench::AttachDevice(IDirect3DDevice8* device) { profile = std::make_unique<PassProfile>(device); }

void FrameBench::AddFrame(double sim, double render, long long frameDraws, long long frameTriangles, int frameCells,
                          int frameVisibleCells) {
  const Clock::time_point now = Clock::now();
  // The first call's own figures are dropped, since no earlier present exists to measure from.
  // Frames are therefore intervals: calls at 0, 20 and 40 ms make 2 frames in 0.04 s, 50 per
  // second.
  if (!started) {
    // The first room frame ends the start-up; the measured time starts with it.
    started = true;
    startupSeconds = std::chrono::duration<double>(now - processStart).count();
    firstFrame = lastFrame = now;
    if (profile) profile->Reset();
    return;
  }
  if (finished) return;
  if (profile) profile->EndFrame();
  frameSeconds.push_back(std::chrono::duration<double>(now - lastFrame).count());
  lastFrame = now;
  ++frames;
  simSeconds += sim;
  renderSeconds += render;
  // One negative count is enough to turn the draws and triangles of the whole report into null, as
  // the totals would be wrong.
  if (frameDraws < 0 || frameTriangles < 0) hasCounts = false;
  draws += static_cast<double>(frameDraws);
  triangles += static_cast<double>(frameTriangles);
  cells += frameCells;
  visibleCells += frameVisibleCells;
  // Checked after adding, so the frame that crosses the limit still counts and the measured time
  // is at least the time asked for.
  if (std::chrono::duration<double>(now - firstFrame).count() >= seconds) {
    finished = true;
    if (profile) profile->Finish();
  }
}

std::string FrameBench::Report(unsigned long long peakResidentBytes) const {
  const double measured = std::chrono::duration<double>(lastFrame - firstFrame).count();
  // With no measured frame the divisor is 1, so the averages come out as 0 instead of dividing by
  // zero.
  const double n = frames > 0 ? static_cast<double>(frames) : 1.0;
  auto count = [&](double total) { return hasCounts && profile && profile->HasCounters() ? Number(total / n) : "null"; };
  std::string passes;
  if (profile) {
    for (const PassProfile::Pass& pass : profile->Passes()) {
      if (!passes.empty()) passes += ", ";
      passes += "\"" + std::string(pass.name) + "\": {\"ms\": " + Fixed(pass.seconds * 1000.0 / n, 3) +
                ", \"draws\": " + count(static_cast<double>(pass.draws)) +
                ", \"triangles\": " + count(static_cast<double>(pass.triangles)) +
                ", \"samples\": " + (pass.sampled ? Fixed(static_cast<double>(pass.samples) / n, 0) : "null") +
                ", \"screens\": " + (pass.sampled && profile->ScreenPixels() > 0
                                          ? Fixed(static_cast<double>(pass.samples) / n /
                                                      static_cast<double>(profile->ScreenPixels()),
                                                  3)
                                          : "null") +
                "}";
    }
  }
  return "{\"startup_s\": " + Fixed(startupSeconds, 3) + ", \"seconds\": " + Fixed(measured, 3) +
         ", \"frames\": " + std::to_string(frames) + ", \"fps\": " + Fixed(measured > 0 ? frames / measured : 0.0, 2) +
         ", \"frame_ms_p50\": " + Fixed(Percentile(frameSeconds, 0.5) * 1000.0, 3) +
         ", \"frame_ms_p95\": " + Fixed(Percentile(frameSeconds, 0.95) * 1000.0, 3) +
         ", \"sim_ms\": " + Fixed(simSeconds * 1000.0 / n, 4) + ", \"render_ms\": " +
         Fixed(renderSeconds * 1000.0 / n, 3) + ", \"draws\": " + count(draws) + ", \"triangles\": " +
         count(triangles) + ", \"visible_cells\": " + Number(visibleCells / n) + ", \"cells\": " + Number(cells / n) +
         ", \"passes\": {" + passes + "}, \"peak_rss_mb\": " +
         (peakResidentBytes > 0 ? Fixed(static_cast<double>(peakResidentBytes) / (1024.0 * 1024.0), 1) : "null") +
         "}";
}
