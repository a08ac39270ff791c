// What the music costs: the saver's per-frame update, and the audio thread's
// work (decoding and mixing) per second of music with one stream and with the
// two that overlap. The music is the saver's own resource 470; the output is
// SDL's dummy driver.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/saver_log.h"
#include "platform/audio/mixer.h"
#include "platform/win32.h"
#include "sound/sound.h"

namespace {

const std::uint8_t* Music(std::size_t* size) {
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(kMusicResourceId), kSoundResourceType);
  *size = found != nullptr ? SizeofResource(module, found) : 0;
  return found != nullptr ? static_cast<const std::uint8_t*>(LockResource(LoadResource(module, found))) : nullptr;
}

void MusicUpdate(benchmark::State& state) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SaverLog log;
  CSoundSystem sound;
  sound.LoadSound(nullptr, 100, log);
  if (!sound.Playing()) {
    state.SkipWithError("the music did not start");
    return;
  }
  for (auto _ : state) sound.UpdateMusic();
  sound.UnloadSound();
}
BENCHMARK(MusicUpdate);

// One iteration mixes one second of music; its time is the audio thread's
// share of one core.
void MixOneSecond(benchmark::State& state) {
  std::size_t size = 0;
  const std::uint8_t* music = Music(&size);
  platform::audio::Mixer mixer(44100);
  std::string error;
  std::vector<std::uint32_t> streams;
  for (int i = 0; i < state.range(0); ++i) streams.push_back(mixer.Add(music, size, &error));
  if (music == nullptr || streams.back() == 0) {
    state.SkipWithError("no music");
    return;
  }
  for (std::uint32_t stream : streams) mixer.Play(stream, true);
  std::vector<std::int16_t> buffer(1024 * 2);
  for (auto _ : state) {
    for (int done = 0; done < 44100; done += 1024) mixer.Mix(buffer.data(), 1024);
    // Start again before the end, so every second is full of music.
    if (mixer.Position(streams[0]) > mixer.Length(streams[0]) - 2 * 44100)
      for (std::uint32_t stream : streams) mixer.Play(stream, true);
  }
  state.SetLabel(std::to_string(state.range(0)) + " stream(s)");
}
BENCHMARK(MixOneSecond)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
