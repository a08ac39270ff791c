// Cost of the scene's per-frame maths on the room's own data: one track step with the
// view built from it, one flicker update, one box test, and loading the tracks file.
// Run by hand: build/dev/tests/scene/scene_maths_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "scene/camera.h"
#include "scene/light_map_flicker.h"
#include "scene/track_player.h"

namespace {

// A file that cannot be opened gives an empty vector and no error, so the caller has to notice
// missing media itself.
std::vector<unsigned char> RoomTracks() {
  std::ifstream in(VELMORA_BINARY_DIR "/media/scene/Cam_Tracks.bin", std::ios::binary);
  return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void TrackStepAndView(benchmark::State& state) {
  const std::vector<unsigned char> bytes = RoomTracks();
  auto player = std::make_unique<CTrackPlayer>();
  player->Load("Cam_Tracks.bin", bytes.data(), bytes.size());
  // Must come before the timed loop, where a track count of zero would make the modulo divide by
  // zero.
  if (player->TrackCount() == 0) {
    state.SkipWithError("no camera tracks in the build's media");
    return;
  }
  int track = 0;
  player->Start(track);
  for (auto _ : state) {
    player->Advance(1 / 60.0f);
    // The last track hands over to the first, with three tracks 0, 1, 2, 0. The cost of Start is
    // part of the measurement.
    if (player->Finished()) player->Start(track = (track + 1) % player->TrackCount());
    benchmark::DoNotOptimize(ViewFromPlayer(*player));
  }
}
BENCHMARK(TrackStepAndView);

void LoadTracks(benchmark::State& state) {
  const std::vector<unsigned char> bytes = RoomTracks();
  auto player = std::make_unique<CTrackPlayer>();
  // The same player is loaded over and over, so reading the file and allocating the player stay
  // outside the timing.
  for (auto _ : state) benchmark::DoNotOptimize(player->Load("Cam_Tracks.bin", bytes.data(), bytes.size()));
}
BENCHMARK(LoadTracks);

void Flicker(benchmark::State& state) {
  // Kept across iterations, so each update continues from the last one instead of repeating the
  // first step.
  int frame = 0, target = 0;
  float clock = 0;
  for (auto _ : state) {
    UpdateLightMapFlicker(1 / 60.0f, frame, clock, target);
    benchmark::DoNotOptimize(frame);
  }
}
BENCHMARK(Flicker);

void BoxTest(benchmark::State& state) {
  CCamera camera(4.0f / 3.0f, 0.7853982f, 10.0f, 1500.0f);
  // A cube ten units on a side: the four corners at y = 5, then those at y = -5 in the same order.
  const float corners[8][3] = {{-5, 5, 100}, {5, 5, 100}, {5, 5, 110}, {-5, 5, 110},
                               {-5, -5, 100}, {5, -5, 100}, {5, -5, 110}, {-5, -5, 110}};
  for (auto _ : state) benchmark::DoNotOptimize(camera.IsBoxVisible(corners));
}
BENCHMARK(BoxTest);

}  // namespace

BENCHMARK_MAIN();
