// The real executable, headless: capture mode and its option errors.
#include <gtest/gtest.h>

#include <stb_image.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/process_helpers.h"
#include "tests/support/sanitizer.h"

namespace {

using e2e::Quote;
using e2e::Sandbox;

const std::string kExe = VELMORA_EXE;


struct Image {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> rgba;
};

bool LoadPng(const std::filesystem::path& path, Image* image) {
  int channels = 0;
  unsigned char* data = stbi_load(path.c_str(), &image->width, &image->height, &channels, 4);
  if (data == nullptr) return false;
  image->rgba.assign(data, data + static_cast<size_t>(image->width) * image->height * 4);
  stbi_image_free(data);
  return true;
}

// The captured frames are the room's: opaque, and neither one flat colour nor the
// framework's blue base frame.
TEST(CaptureTest, TestModeWritesThreeRoomFrames) {
  Sandbox box("capture_three");
  const auto frames = box.Dir() / "frames";
  const auto result =
      box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) + " --frames 3");
  ASSERT_EQ(result.status, 0) << result.output;
  for (int i = 0; i < 3; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", i);
    Image image;
    ASSERT_TRUE(LoadPng(frames / name, &image)) << name;
    EXPECT_EQ(image.width, 600) << name;
    EXPECT_EQ(image.height, 400) << name;
    size_t translucent = 0;
    size_t baseBlue = 0;
    size_t differentFromFirst = 0;
    for (size_t p = 0; p < image.rgba.size(); p += 4) {
      if (image.rgba[p + 3] != 255) ++translucent;
      if (image.rgba[p] == 0 && image.rgba[p + 1] == 0 && image.rgba[p + 2] == 255) ++baseBlue;
      if (std::memcmp(&image.rgba[p], &image.rgba[0], 3) != 0) ++differentFromFirst;
    }
    const size_t pixels = image.rgba.size() / 4;
    EXPECT_EQ(translucent, 0u) << name;
    EXPECT_LT(baseBlue, pixels / 100) << name;
    EXPECT_GT(differentFromFirst, pixels / 10) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(frames / "frame_0003.png"));
}

TEST(CaptureTest, SizeSetsTheTestWindowAndSoTheFrame) {
  Sandbox box("capture_size");
  const auto frames = box.Dir() / "frames";
  const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture=" + Quote(frames.string()) +
                              " --frames=1 --dt 0.05 --size 320x200 --seed 7");
  ASSERT_EQ(result.status, 0) << result.output;
  Image image;
  ASSERT_TRUE(LoadPng(frames / "frame_0000.png", &image));
  EXPECT_EQ(image.width, 320);
  EXPECT_EQ(image.height, 200);
}

// The registry file a user writes by hand decides the back buffer: with the desktop
// settings off the chosen mode sizes it, and values the store ignores keep the defaults.
TEST(CaptureTest, RegistryFileChoosesTheBackBuffer) {
  const struct {
    const char* values;
    int width, height;
  } cases[] = {
      {"", 600, 400},  // desktop settings: the test window's size
      {"\"UseDesktopSettings\"=dword:00000001\n\"Width\"=dword:00000400\n\"Height\"=dword:00000300", 1024, 768},
      // Width 0 is ignored (800 stays); a flag stored as 3 is ignored (desktop settings stay on).
      {"\"UseDesktopSettings\"=dword:00000001\n\"Width\"=dword:00000000\n\"Height\"=dword:00000258", 800, 600},
      {"\"UseDesktopSettings\"=dword:00000003\n\"Width\"=dword:00000400", 600, 400},
      // No 1000 x 700 mode: the smallest mode of the display is selected.
      {"\"UseDesktopSettings\"=dword:00000001\n\"Width\"=dword:000003e8\n\"Height\"=dword:000002bc", 640, 480},
  };
  for (const auto& c : cases) {
    Sandbox box("capture_registry");
    std::filesystem::create_directories(box.Dir() / "config" / "velmora3d");
    std::ofstream(box.Dir() / "config" / "velmora3d" / "user.reg")
        << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n" << c.values << "\n";
    const auto frames = box.Dir() / "frames";
    // One 1280 x 1024 display with the usual modes up to its size.
    const auto result = box.Run(box.Env() + " VELMORA_TEST_DISPLAYS=0,0,1280x1024 " + Quote(kExe) +
                                " /t --capture " + Quote(frames.string()) + " --frames 1");
    ASSERT_EQ(result.status, 0) << c.values << "\n" << result.output;
    Image image;
    ASSERT_TRUE(LoadPng(frames / "frame_0000.png", &image)) << c.values;
    EXPECT_EQ(image.width, c.width) << c.values;
    EXPECT_EQ(image.height, c.height) << c.values;
  }
}

TEST(CaptureTest, UnwritableFolderFailsWithTheReason) {
  Sandbox box("capture_unwritable");
  const auto blocker = box.Dir() / "file";
  box.Run("touch " + Quote(blocker.string()));
  const auto result =
      box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote((blocker / "sub").string()) + " --frames 1");
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("cannot create the folder"), std::string::npos) << result.output;
}

TEST(CaptureTest, BadOptionsExitWithStatusTwoAndOneLineSayingWhy) {
  const struct {
    const char* arguments;
    const char* says;
  } cases[] = {
      {"/t --bogus", "unknown option '--bogus'"},
      {"/t --capture", "needs a value"},
      {"/t --capture D", "needs --frames"},
      {"/t --capture D --frames 0", "--frames 0"},
      {"/t --capture D --frames three", "--frames three"},
      {"/t --capture D --frames 2 --dt -1", "--dt -1"},
      {"/t --capture D --frames 2 --dt 0.1s", "--dt 0.1s"},
      {"/t --capture D --frames 2 --size 640", "--size 640"},
      {"/t --capture D --frames 2 --size 0x10", "--size 0x10"},
      {"/t --capture D --frames 2 --seed -4", "--seed -4"},
      {"/t --capture D --frames 2 --every 0", "--every 0"},
      {"/t --capture D --frames 2 --time 24:00:00", "--time 24:00:00"},
      {"/t --capture D --frames 2 --time 7:30", "--time 7:30"},
      {"/t --capture D --frames 2 --trace=", "needs a file"},
      {"/t --capture D --frames 2 --bench 3", "two different runs"},
      {"/t --bench 0", "--bench 0"},
      {"/t --bench soon", "--bench soon"},
      {"/t --frames 2", "only go with --capture"},
      {"/t --every 2", "only go with --capture"},
      {"/t --bench 2 --dt 0.1", "only go with --capture"},
      {"/t --bench 2 --frames 9", "only go with --capture"},
      {"/t --seed 3", "only go with --capture DIR or --bench"},
      {"/t --time 12:00:00", "only go with --capture DIR or --bench"},
      {"/t --trace T", "only go with --capture DIR or --bench"},
      {"/t --size 64x64", "only go with --capture DIR or --bench"},
      {"/s --capture D --frames 2", "add the /t switch"},
      {"/s --bench 2", "add the /t switch"},
  };
  Sandbox box("capture_bad_options");
  for (const auto& c : cases) {
    const auto result = box.Run("cd " + Quote(box.Dir().string()) + " && " + box.Env() + " " + Quote(kExe) + " " +
                                c.arguments);
    EXPECT_EQ(result.status, 2) << c.arguments << "\n" << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << c.arguments << "\n" << result.output;
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << c.arguments << ": not one line\n"
                                                                   << result.output;
  }
  EXPECT_FALSE(std::filesystem::exists(box.Dir() / "D"));
  EXPECT_FALSE(std::filesystem::exists(box.Dir() / "T"));

  const auto help = box.Run(box.Env() + " " + Quote(kExe) + " --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.output.rfind("usage: velmora3d", 0), 0u) << help.output;
  EXPECT_NE(help.output.find("--bench SECONDS"), std::string::npos) << help.output;
}

// --every writes every K-th room frame under its own index; the run steps them all.
TEST(CaptureTest, EveryKthFrameIsWrittenUnderItsIndex) {
  Sandbox box("capture_every");
  const auto frames = box.Dir() / "frames";
  const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) +
                              " --frames 5 --every 2 --size 64x48 --seed 3");
  ASSERT_EQ(result.status, 0) << result.output;
  for (int i = 0; i < 6; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", i);
    EXPECT_EQ(std::filesystem::exists(frames / name), i % 2 == 0 && i < 5) << name;
  }
}

// A run across a track change, read from its trace: one line per room frame, indices
// from 0, the capped step, and at the change a new track with the fade at 0.8, then 0.75.
TEST(CaptureTest, TraceAcrossATrackChange) {
  Sandbox box("capture_trace");
  const auto trace = box.Dir() / "trace.jsonl";
  const int frames = 700;
  const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote((box.Dir() / "f").string()) +
                              " --frames " + std::to_string(frames) + " --every 100000 --dt 0.5 --size 48x36" +
                              " --seed 11 --trace " + Quote(trace.string()));
  ASSERT_EQ(result.status, 0) << result.output;
  std::ifstream in(trace);
  std::string line;
  std::vector<std::string> lines;
  while (std::getline(in, line)) lines.push_back(line);
  ASSERT_EQ(static_cast<int>(lines.size()), frames);
  auto field = [](const std::string& text, const std::string& name) {
    const size_t at = text.find("\"" + name + "\": ");
    return at == std::string::npos ? std::string("missing") : text.substr(at + name.size() + 4, 12);
  };
  for (const char* name : {"eye", "yaw", "pitch", "segment", "lightMapFrame", "light1", "cells", "visible_cells",
                           "flames_visible", "particles", "draws", "triangles"})
    EXPECT_NE(field(lines[0], name), "missing") << name;
  // The fires burn from the first frame: the plumes at least have puffs after a few steps.
  EXPECT_GT(std::stoi(field(lines[10], "particles")), 0);
  int change = -1;
  for (int i = 0; i < frames; ++i) {
    EXPECT_EQ(std::stoi(field(lines[i], "frame")), i);
    EXPECT_NEAR(std::stod(field(lines[i], "dt")), 0.2, 1e-6);
    if (i > 0 && change < 0 && field(lines[i], "track") != field(lines[i - 1], "track")) change = i;
  }
  ASSERT_GT(change, 0) << "no track change in " << frames << " frames";
  ASSERT_LT(change + 1, frames);
  EXPECT_EQ(std::stod(field(lines[change - 1], "fade")), 0.0);
  EXPECT_NEAR(std::stod(field(lines[change], "fade")), 0.8, 1e-6);
  EXPECT_NEAR(std::stod(field(lines[change + 1], "fade")), 0.75, 1e-6);
  EXPECT_NE(field(lines[change], "eye"), field(lines[change - 1], "eye"));
}

// The benchmark's one line with every figure it promises.
TEST(BenchTest, OneJsonLineOfFigures) {
  Sandbox box("bench");
  const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t --bench 1 --size 64x48 --seed 2");
  ASSERT_EQ(result.status, 0) << result.output;
  const size_t open = result.output.find("{\"startup_s\": ");
  ASSERT_NE(open, std::string::npos) << result.output;
  for (const char* name : {"seconds", "frames", "fps", "frame_ms_p50", "frame_ms_p95", "sim_ms", "render_ms",
                           "draws", "triangles", "visible_cells", "cells", "passes", "peak_rss_mb", "lightmapped",
                           "present", "samples", "screens"})
    EXPECT_NE(result.output.find(std::string("\"") + name + "\": ", open), std::string::npos) << name;
  EXPECT_EQ(result.output.find("null", open), std::string::npos) << result.output;
  // The walls, floor and dome fill the view: the light-mapped pass passes the depth test on
  // at least most of the screen, and a clear passes none.
  const auto passFigure = [&](const std::string& pass, const std::string& figure) {
    const size_t at = result.output.find("\"" + pass + "\": {", open);
    const size_t value = result.output.find("\"" + figure + "\": ", at);
    return at == std::string::npos || value == std::string::npos
               ? -1.0
               : std::stod(result.output.substr(value + figure.size() + 4));
  };
  EXPECT_GT(passFigure("lightmapped", "screens"), 0.5) << result.output;
  EXPECT_EQ(passFigure("clear", "samples"), 0.0) << result.output;
}

TEST(CaptureTest, EarlierFramesGoFirstLinksAreNotFollowedAndWriteErrorsFail) {
  Sandbox box("capture_files");
  const auto frames = box.Dir() / "frames";
  std::filesystem::create_directories(frames);
  for (int i = 0; i < 8; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%04d.png", i);
    std::ofstream(frames / name) << "old";
  }
  std::ofstream(frames / "notes.txt") << "mine";
  std::ofstream(box.Dir() / "victim") << "victim";
  std::filesystem::create_symlink(box.Dir() / "victim", frames / "frame_0001.png.lnk");
  std::filesystem::remove(frames / "frame_0001.png");
  std::filesystem::create_symlink(box.Dir() / "victim", frames / "frame_0001.png");
  const auto run = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) + " --frames 3");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("removed 8 frames of an earlier capture"), std::string::npos) << run.output;
  EXPECT_TRUE(std::filesystem::exists(frames / "frame_0002.png"));
  EXPECT_FALSE(std::filesystem::exists(frames / "frame_0003.png"));
  EXPECT_FALSE(std::filesystem::is_symlink(frames / "frame_0001.png"));
  EXPECT_EQ(e2e::ReadText(box.Dir() / "victim"), "victim");
  EXPECT_EQ(e2e::ReadText(frames / "notes.txt"), "mine");
  EXPECT_TRUE(std::filesystem::is_symlink(frames / "frame_0001.png.lnk"));

  // A frame that cannot be written (here: beyond a file-size limit) ends the run with 1.
  const auto full = box.Run("trap '' XFSZ; ulimit -f 1; " + box.Env() + " " + Quote(kExe) + " /t --capture " +
                            Quote(frames.string()) + " --frames 3");
  EXPECT_EQ(full.status, 1) << full.output;
  EXPECT_NE(full.output.find("cannot write"), std::string::npos) << full.output;
  EXPECT_EQ(full.output.find("wrote 3 frames"), std::string::npos) << full.output;

  const auto size = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) +
                            " --frames 1 --size 100000x100000");
  EXPECT_EQ(size.status, 2);
  EXPECT_NE(size.output.find("from 1 to 16384"), std::string::npos) << size.output;
}

// Folders a capture cannot use: each run ends with 1, one line naming the problem, and
// leaves what was there alone.
TEST(CaptureTest, FoldersThatCannotTakeFramesAreNamed) {
  Sandbox box("capture_folders");
  const auto taken = box.Dir() / "taken";
  std::filesystem::create_directories(taken / "frame_0000.png");
  std::ofstream(taken / "frame_0001.png") << "old";
  const struct {
    std::string folder;
    const char* says;
  } cases[] = {
      {"/proc", "cannot write into the folder '/proc': the folder does not take new files"},
      {taken.string(), "frame_0000.png' is a folder with a frame's name: move it away"},
  };
  for (const auto& c : cases) {
    const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(c.folder) + " --frames 1");
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find(c.says), std::string::npos) << result.output;
    EXPECT_EQ(result.output.find("appeared"), std::string::npos) << result.output;
  }
  EXPECT_EQ(e2e::ReadText(taken / "frame_0001.png"), "old");
}

// The largest frame in too little memory: the run says so instead of naming an error code.
TEST(CaptureTest, AFrameTooLargeForMemorySaysOutOfMemory) {
  if (kAddressSanitizer) GTEST_SKIP() << "the sanitizer's shadow memory does not fit under an address-space limit";
  Sandbox box("capture_memory");
  const auto result = box.Run("ulimit -v 5000000; " + box.Env() + " " + Quote(kExe) + " /t --capture " +
                              Quote((box.Dir() / "frames").string()) + " --frames 1 --size 16384x16384");
  EXPECT_EQ(result.status, 1) << result.output;
  EXPECT_NE(result.output.find("out of memory"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("0x8007000E"), std::string::npos) << result.output;
}

// A frame removed or replaced (by a file, or by a FIFO that must not hold the final check)
// while the capture runs, here held by SIGSTOP so that it still runs: no success.
TEST(CaptureTest, FramesRemovedOrReplacedDuringTheRunFailIt) {
  Sandbox box("capture_changed");
  for (const std::string change : {"rm", "replace", "fifo"}) {
    const auto frames = box.Dir() / change;
    const std::string first = Quote((frames / "frame_0000.png").string());
    const std::string act = change == "rm" ? "rm " + first
                            : change == "replace" ? "echo other >" + first
                                                  : "rm " + first + "; mkfifo " + first;
    const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) +
                                " --frames 3000 --every 1000 --size 64x48 & p=$!; "
                                "for i in $(seq 6000); do [ -s " + first + " ] && break; sleep 0.005; done; "
                                "kill -STOP $p; " + act + "; kill -CONT $p; wait $p");
    EXPECT_EQ(result.status, 1) << change << "\n" << result.output;
    EXPECT_NE(result.output.find("1 of the 3 frames written were removed or replaced"), std::string::npos)
        << change << "\n" << result.output;
    EXPECT_EQ(result.output.find("wrote 3 frames"), std::string::npos) << change << "\n" << result.output;
  }
}

// Two captures into one folder, each with its own runtime folder (so the one-saver rule
// does not see the other): the second is refused while the first runs, touching nothing,
// and the first writes its frames and succeeds.
TEST(CaptureTest, ASecondCaptureIntoTheSameFolderIsRefused) {
  Sandbox box("capture_twice");
  const auto frames = box.Dir() / "frames";
  const std::string first = Quote((frames / "frame_0000.png").string());
  const std::string other = "XDG_RUNTIME_DIR=" + Quote((box.Dir() / "run2").string());
  const std::string firstOutput = Quote((box.Dir() / "first.txt").string());
  box.Run("mkdir -m 700 " + Quote((box.Dir() / "run2").string()));
  const auto result = box.Run(
      box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) +
      " --frames 3000 --every 1000 --size 64x48 > " + firstOutput + " 2>&1 & p=$!; "
      "for i in $(seq 6000); do [ -s " + first + " ] && break; sleep 0.005; done; kill -STOP $p; " +
      box.Env() + " " + other + " " + Quote(kExe) + " /t --capture " + Quote(frames.string()) +
      " --frames 2 --size 64x48; echo second $?; kill -CONT $p; wait $p; echo first $?; cat " + firstOutput);
  EXPECT_NE(result.output.find("another capture is writing into '" + frames.string() + "'"), std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("second 1"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("first 0"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("wrote 3 frames"), std::string::npos) << result.output;
  EXPECT_TRUE(std::filesystem::exists(frames / "frame_2000.png"));
  EXPECT_FALSE(std::filesystem::exists(frames / "frame_0001.png"));
  EXPECT_FALSE(std::filesystem::exists(frames / ".velmora3d-capture.lock"));
}

TEST(ModesTest, ModesWithoutASaverWindowEndQuietly) {
  // Password change (nothing to change on this system) and a preview without a parent
  // window end at once with status 0 and say nothing.
  Sandbox box("quiet_modes");
  for (const char* arguments : {"/a 99", "/p"}) {
    const auto result = box.Run(box.Env() + " " + Quote(kExe) + " " + arguments);
    EXPECT_EQ(result.status, 0) << arguments << "\n" << result.output;
    EXPECT_EQ(result.output, "") << arguments;
  }
}

TEST(ModesTest, ConfigurationWithoutADisplaySaysWhereTheSettingsAre) {
  // No display: one line saying the dialog needs a desktop session and naming the
  // settings file; the exit status stays 0 and nothing is written.
  Sandbox box("config_headless");
  const std::string file = (box.Dir() / "config" / "velmora3d" / "user.reg").string();
  for (const char* arguments : {"", "/c", "/c:1234", "-C 5"}) {
    const auto result = box.Run(box.Env() + " " + Quote(kExe) + " " + arguments);
    EXPECT_EQ(result.status, 0) << arguments << "\n" << result.output;
    EXPECT_EQ(result.output, "velmora3d: the configuration dialog needs a desktop session; the settings are in " +
                                 file + "\n")
        << arguments;
  }
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST(ModesTest, WindowedRunsWithoutADisplaySaySoAndEnd) {
  // Neither a display nor a video driver named: every run that opens windows prints one
  // line and ends with status 1 at once (the bound only ends a run that would not);
  // the configuration keeps its own line and status 0.
  Sandbox box("no_display");
  const std::string env = box.Env() + " env -u SDL_VIDEODRIVER timeout 60 ";
  for (const char* arguments : {"/s", "-x", "/t", "/p 123", "/p", "-root", "-window-id 0x123 -music"}) {
    const auto result = box.Run(env + Quote(kExe) + " " + arguments);
    EXPECT_EQ(result.status, 1) << arguments << "\n" << result.output;
    EXPECT_NE(result.output.find("needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set"),
              std::string::npos)
        << arguments << "\n" << result.output;
    EXPECT_EQ(result.output.find('\n'), result.output.size() - 1) << arguments << ": not one line\n" << result.output;
  }
  const auto config = box.Run(env + Quote(kExe) + " /c");
  EXPECT_EQ(config.status, 0) << config.output;
  EXPECT_EQ(config.output.rfind("velmora3d: the configuration dialog needs a desktop session;", 0), 0u)
      << config.output;
}

TEST(ModesTest, HelpAndVersionSwitches) {
  // The help switches people try print what --help prints, display or not.
  Sandbox box("help");
  const auto help = box.Run(box.Env() + " " + Quote(kExe) + " --help");
  ASSERT_EQ(help.status, 0) << help.output;
  for (const char* arguments : {"-h", "-H", "-help", "-Help", "/?"}) {
    const auto result = box.Run(box.Env() + " env -u SDL_VIDEODRIVER timeout 60 " + Quote(kExe) + " " + arguments);
    EXPECT_EQ(result.status, 0) << arguments << "\n" << result.output;
    EXPECT_EQ(result.output, help.output) << arguments;
  }
  const auto version = box.Run(box.Env() + " " + Quote(kExe) + " --version");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output, "velmora3d (Velmora 3D Screensaver) " VELMORA_VERSION "\n");
}

TEST(ModesTest, TerminationSignalEndsTheRunCleanly) {
  // Each signal, at moments from the first instant the handlers are in place (start-up
  // steps) to the running loop: the run shuts down, removes its window record and exits 0.
  Sandbox box("terminate");
  const std::string records = Quote((box.Dir() / "run" / "velmora3d").string());
  const std::string caught = "c=$(awk '/^SigCgt/ {print $2}' /proc/$p/status 2>/dev/null); "
                             "[ -n \"$c\" ] && [ $(( 0x$c & 0x4000 )) -ne 0 ]";
  for (const char* signal : {"TERM", "INT", "HUP"}) {
    for (const char* moment : {"0", "0.02", "0.08", "0.2", "window"}) {
      const std::string wait = std::string(moment) == "window"
                                   ? "for i in $(seq 400); do ls " + records + "/*.window >/dev/null 2>&1 && break; sleep 0.05; done; "
                                   : "sleep " + std::string(moment) + "; ";
      const auto result = box.Run(box.Env() + " " + Quote(kExe) + " /t & p=$!; for i in $(seq 2000); do " + caught +
                                  " && break; sleep 0.005; done; " + wait + "s=$(date +%s%N); kill -" + signal +
                                  " $p; for i in $(seq 200); do kill -0 $p 2>/dev/null || break; sleep 0.01; done; "
                                  "echo ended after $(( ($(date +%s%N) - s) / 1000000 )) ms; kill -9 $p 2>/dev/null; wait $p");
      EXPECT_EQ(result.status, 0) << signal << " at " << moment << "\n" << result.output;
      EXPECT_EQ(box.Run("ls " + records + "/*.window").status, 2) << signal << " at " << moment;
      std::printf("SIG%s at %s: %s", signal, moment, result.output.c_str());
    }
  }
}

TEST(ModesTest, SaversStartedAtOnceLeaveExactlyOneRunning) {
  Sandbox box("at_once");
  const std::string records = Quote((box.Dir() / "run" / "velmora3d").string());
  for (int round = 0; round < 3; ++round) {
    // Four savers at the same moment: one runs, the others end by themselves with status 0.
    // The losers are given time to end (a loaded machine or a sanitizer build starts them
    // slowly); two that both run never get down to one.
    const auto result = box.Run("pids=; for i in 1 2 3 4; do " + box.Env() + " " + Quote(kExe) +
                                " /t & pids=\"$pids $!\"; done; "
                                "for t in $(seq 300); do n=0; for p in $pids; do "
                                "kill -0 $p 2>/dev/null && ! grep -qs '^State:.*Z' /proc/$p/status && n=$((n + 1)); "
                                "done; [ $n -le 1 ] && [ $t -gt 10 ] && break; sleep 0.1; done; "
                                "ls " + records + "/*.window | wc -l; "
                                "echo running $n; kill $pids 2>/dev/null; wait");
    EXPECT_NE(result.output.find("running 1"), std::string::npos) << result.output;
    EXPECT_EQ(result.output.rfind("1\n", 0), 0u) << result.output;  // one window record
  }
  // A capture that meets an open saver says why it wrote nothing, and touches nothing:
  // neither a folder it would make nor the frames of an earlier capture.
  const long saver = box.Start(box.Env() + " " + Quote(kExe) + " /t", "saver");
  ASSERT_TRUE(Sandbox::WaitFor([&] { return box.Run("ls " + records + "/*.window").status == 0; }));
  const auto earlier = box.Dir() / "earlier";
  std::filesystem::create_directories(earlier);
  std::ofstream(earlier / "frame_0000.png") << "old";
  for (const auto& folder : {box.Dir() / "frames", earlier}) {
    const auto capture =
        box.Run(box.Env() + " " + Quote(kExe) + " /t --capture " + Quote(folder.string()) + " --frames 2");
    EXPECT_EQ(capture.status, 1) << capture.output;
    EXPECT_NE(capture.output.find("another saver window"), std::string::npos) << capture.output;
  }
  EXPECT_FALSE(std::filesystem::exists(box.Dir() / "frames"));
  EXPECT_EQ(e2e::ReadText(earlier / "frame_0000.png"), "old");
  box.Stop(saver);
}

}  // namespace
