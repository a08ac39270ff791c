// The saver built with the short test music, run as users run it, its sound
// recorded by SDL's disk driver (44.1 kHz 16-bit stereo, written in real
// time, silence until the music starts).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/app/process_helpers.h"

namespace {

namespace fs = std::filesystem;
using e2e::Quote;
using e2e::ReadText;

constexpr int kRate = 44100;
constexpr double kMusicSeconds = VELMORA_TEST_MUSIC_SECONDS;

struct Recording {
  std::vector<std::int16_t> samples;  // interleaved stereo
  long start = -1;                    // first frame that is not silent, -1 when all are

  long Frames() const { return static_cast<long>(samples.size() / 2); }
  // Mean power of both channels between two times after the start, in seconds.
  double Power(double from, double to) const {
    const long first = start + static_cast<long>(from * kRate), last = start + static_cast<long>(to * kRate);
    double sum = 0;
    for (long i = 2 * first; i < 2 * last; ++i) sum += static_cast<double>(samples[i]) * samples[i];
    return sum / static_cast<double>(2 * (last - first));
  }
  double Seconds() const { return start < 0 ? 0 : static_cast<double>(Frames() - start) / kRate; }
};

Recording Read(const fs::path& path) {
  Recording recording;
  const std::string bytes = ReadText(path);
  recording.samples.resize(bytes.size() / 4 * 2);
  if (!recording.samples.empty()) std::memcpy(recording.samples.data(), bytes.data(), recording.samples.size() * 2);
  for (long i = 0; i < recording.Frames(); ++i)
    if (recording.samples[2 * i] != 0 || recording.samples[2 * i + 1] != 0) {
      recording.start = i;
      break;
    }
  return recording;
}

// Entries of the audio library's file or its private folder under `folder`.
std::vector<std::string> LibraryLeftovers(const fs::path& folder) {
  std::vector<std::string> found;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("bass", 0) == 0 || name.rfind("velmora-audio", 0) == 0) found.push_back(entry.path().string());
  }
  return found;
}

class MusicRun {
 public:
  explicit MusicRun(const std::string& name) : box(name) {
    fs::create_directories(box.Dir() / "tmp");
    fs::create_directories(box.Dir() / "config" / "velmora3d");
  }

  void Settings(bool music, int volume) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n"
                  "\"Music\"=dword:%08x\n\"MusicVolume\"=dword:%08x\n",
                  music ? 2 : 1, volume);
    std::ofstream(box.Dir() / "config" / "velmora3d" / "user.reg") << text;
  }

  std::string Env(const std::string& driver = "disk") const {
    return box.Env() + " SDL_AUDIODRIVER=" + driver + " SDL_DISKAUDIOFILE=" + Quote(Output().string()) +
           " VELMORA_AUDIO_TRACE=" + Quote(TracePath().string()) + " TMPDIR=" + Quote((box.Dir() / "tmp").string());
  }

  void Start(const std::string& driver = "disk") {
    pid = box.Start(Env(driver) + " " + Quote(VELMORA_TEST_SAVER) + " /t", "saver");
    ASSERT_GT(pid, 0);
  }

  // Waits until `seconds` of the music are recorded.
  bool RecordFor(double seconds) {
    return e2e::Sandbox::WaitFor([&] { return Read(Output()).Seconds() >= seconds; }, 60000);
  }

  // Ends the saver as the system (SIGTERM) or the user (Ctrl+C) would, and waits for it to go.
  bool Terminate(const char* signal = "TERM") {
    box.Run(std::string("kill -") + signal + " " + std::to_string(pid));
    return e2e::Sandbox::WaitFor([&] { return !box.Alive(pid); }, 20000);
  }

  bool Alive() { return box.Alive(pid); }
  // The saver's window layer announces its windows in the runtime folder once they exist.
  bool WindowsOpen() {
    return e2e::Sandbox::WaitFor([&] { return fs::exists(box.Dir() / "run" / "velmora3d"); }, 30000);
  }

  fs::path Output() const { return box.Dir() / "out.raw"; }
  fs::path TracePath() const { return box.Dir() / "trace.txt"; }
  std::string Trace() const { return ReadText(TracePath()); }
  std::string SaverLog() const { return box.Log("saver"); }
  std::vector<std::string> Leftovers() const {
    std::vector<std::string> found = LibraryLeftovers(box.Dir() / "run");
    for (const std::string& more : LibraryLeftovers(box.Dir() / "tmp")) found.push_back(more);
    return found;
  }
  e2e::Sandbox& Box() { return box; }

 private:
  e2e::Sandbox box;
  long pid = 0;
};

bool EndsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

const char kShutdownCalls[] = "BASS_SetVolume 100 -> 1\nBASS_Stop -> 1\nBASS_Free -> 1\n";

// A lower volume gives a proportionally quieter signal; SIGTERM and Ctrl+C end
// the run through shutdown, which restores the saved volume and leaves nothing behind.
TEST(MusicE2E, TheMusicPlaysAtTheSettingsVolume) {
  MusicRun full("music-volume-100"), half("music-volume-50");
  full.Settings(true, 100);
  half.Settings(true, 50);
  full.Start();
  half.Start();
  ASSERT_TRUE(full.RecordFor(4.5)) << full.SaverLog();
  ASSERT_TRUE(half.RecordFor(4.5)) << half.SaverLog();
  ASSERT_TRUE(full.Terminate("TERM"));
  ASSERT_TRUE(half.Terminate("INT"));

  const double loud = std::sqrt(Read(full.Output()).Power(0.5, 4.5));
  const double quiet = std::sqrt(Read(half.Output()).Power(0.5, 4.5));
  EXPECT_GT(loud, 2000.0);  // the test noise is about 0.14 of full scale
  EXPECT_NEAR(quiet / loud, 0.5, 0.01);

  for (MusicRun* run : {&full, &half}) {
    EXPECT_TRUE(EndsWith(run->Trace(), kShutdownCalls)) << run->Trace();
    EXPECT_TRUE(run->Leftovers().empty()) << run->Leftovers().front();
  }
  EXPECT_NE(half.Trace().find("BASS_GetVolume -> 100\nBASS_SetVolume 50 -> 1\n"), std::string::npos) << half.Trace();
}

// Two passes of uncorrelated noise add their powers: the power doubles where
// the second pass starts, five seconds before the first one ends, and drops
// back when the first one has ended.
TEST(MusicE2E, TheNextPassStartsFiveSecondsBeforeTheEndAndOverlaps) {
  MusicRun run("music-overlap");
  run.Settings(true, 100);
  run.Start();
  ASSERT_TRUE(run.RecordFor(kMusicSeconds + 2.0)) << run.SaverLog();
  ASSERT_TRUE(run.Terminate());
  const Recording recording = Read(run.Output());

  const double single = recording.Power(0.5, kMusicSeconds - 5.5);
  double secondStart = -1;
  for (double t = 1.0; t < kMusicSeconds; t += 0.01)
    if (recording.Power(t, t + 0.01) > 1.5 * single && recording.Power(t, t + 0.2) > 1.5 * single) {
      secondStart = t;
      break;
    }
  // The saver looks at the position once a frame, so the start may come up
  // to a slow frame (llvmpipe drawing the room) late, never early.
  EXPECT_GE(secondStart, kMusicSeconds - 5.0 - 0.03);
  EXPECT_LE(secondStart, kMusicSeconds - 5.0 + 0.3);
  EXPECT_NEAR(recording.Power(kMusicSeconds - 4.5, kMusicSeconds - 0.5) / single, 2.0, 0.2);
  // The first pass has ended; the second plays alone until it is five seconds from its end.
  EXPECT_NEAR(recording.Power(kMusicSeconds + 0.1, 2 * (kMusicSeconds - 5.0) - 0.1) / single, 1.0, 0.15);

  const std::string trace = run.Trace();
  const size_t first = trace.find("BASS_StreamPlay 1 1 0 -> 1");
  const size_t second = trace.find("BASS_StreamPlay 2 1 0 -> 1");
  ASSERT_NE(first, std::string::npos) << trace;
  ASSERT_NE(second, std::string::npos) << trace;
  EXPECT_LT(first, second);
  EXPECT_NE(trace.find("BASS_StreamPlay 1 1 0 -> 1", second), std::string::npos) << "the passes alternate\n" << trace;
}

TEST(MusicE2E, WithMusicOffNoFileIsWrittenAndNothingPlays) {
  MusicRun run("music-off");
  run.Settings(false, 100);
  run.Start();
  ASSERT_TRUE(run.WindowsOpen()) << run.SaverLog();
  std::this_thread::sleep_for(std::chrono::seconds(2));
  EXPECT_TRUE(run.Alive());
  EXPECT_TRUE(run.Leftovers().empty());
  ASSERT_TRUE(run.Terminate());
  EXPECT_FALSE(fs::exists(run.TracePath())) << run.Trace();  // the library was never loaded
  EXPECT_FALSE(fs::exists(run.Output()));                     // the output was never opened
  EXPECT_TRUE(run.Leftovers().empty());
}

// Without an output device the saver runs on, silent, and its library is gone.
TEST(MusicE2E, WhenTheOutputCannotOpenTheSaverRunsSilentlyAndLeavesNothing) {
  MusicRun run("music-no-device");
  run.Settings(true, 100);
  run.Start("no-such-driver");
  ASSERT_TRUE(run.WindowsOpen()) << run.SaverLog();
  ASSERT_TRUE(e2e::Sandbox::WaitFor([&] { return fs::exists(run.TracePath()); })) << run.SaverLog();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_TRUE(run.Alive());
  EXPECT_TRUE(run.Leftovers().empty());
  ASSERT_TRUE(run.Terminate());
  const std::string trace = run.Trace();
  EXPECT_EQ(trace.rfind("BASS_Init 1 44100 4 -> 0", 0), 0u) << trace;
  EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
  EXPECT_TRUE(run.Leftovers().empty());
}

// A run that ends by itself (a capture of a few frames) shuts the music down too.
TEST(MusicE2E, ARunThatEndsByItselfLeavesNothing) {
  MusicRun run("music-capture");
  run.Settings(true, 100);
  const fs::path frames = run.Box().Dir() / "frames";
  const e2e::Result result = run.Box().Run(run.Env() + " " + Quote(VELMORA_TEST_SAVER) + " /t --capture " +
                                           Quote(frames.string()) + " --frames 3 --size 64x48");
  ASSERT_EQ(result.status, 0) << result.output;
  EXPECT_TRUE(EndsWith(run.Trace(), kShutdownCalls)) << run.Trace();
  EXPECT_TRUE(run.Leftovers().empty());
}

}  // namespace
