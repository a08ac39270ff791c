// The executable's entry point: the headless options are taken out, the rest
// of the command line goes to the saver exactly as Windows would pass it.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_timer.h"
#include "app/harness/frame_bench.h"
#include "app/harness/frame_capture.h"
#include "app/harness/frame_trace.h"
#include "app/harness/hack_options.h"
#include "app/harness/run_options.h"
#include "app/room_saver.h"
#include "platform/host.h"
#include "platform/win32.h"

namespace {

// Shared by main and WinMain: main hands it the run options beforehand and asks it afterwards how
// the run went.
CRoomSaver theSaver;

constexpr char kUsage[] =
    "usage: velmora3d [/c | /s | /t | /p HWND | /a HWND]\n"
    "       velmora3d -root | -window-id XID [-fps] [-music] [-delay MICROSECONDS] [--seed N] [--trace FILE]\n"
    "                                                           (as an xscreensaver hack)\n"
    "       velmora3d /t --capture DIR --frames N [--dt SECONDS] [--every K] [--size WxH] [--seed N]\n"
    "                    [--time HH:MM:SS] [--trace FILE]\n"
    "       velmora3d /t --bench SECONDS [--size WxH] [--seed N] [--time HH:MM:SS] [--trace FILE]\n"
    "       velmora3d --help | --version\n";

constexpr char kVersion[] = "velmora3d (Velmora 3D Screensaver) " VELMORA_VERSION "\n";

// --help, and the forms people try first: -h and -help in any letter case, and /?.
// Windows' hosts never pass these; every other letter still runs the saver full screen.
bool IsHelpSwitch(std::string arg) {
  if (arg == "--help" || arg == "/?") return true;
  // tolower is undefined for negative values, which a plain char above 127 can be, hence the cast
  // to unsigned char.
  for (char& c : arg) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return arg == "-h" || arg == "-help";
}

// What the run of each mode that opens windows is called in the refusal without a display.
const char* WindowedRunName(SaverMode mode) {
  // Null for the remaining modes also tells main that the display check does not concern them.
  switch (mode) {
    case Full: return "the full-screen saver";
    case Test: return "the test window";
    case Preview: return "the preview";
    default: return nullptr;
  }
}

// Without a display such a run would open its windows nowhere and draw on unseen.
int RefuseWithoutDisplay(const char* run) {
  std::fprintf(stderr,
               "velmora3d: %s needs a display, and neither DISPLAY nor WAYLAND_DISPLAY is set "
               "(without one, velmora3d /t --capture DIR --frames N writes frames)\n",
               run);
  // Status 1 is for a run that could not start or did not complete; a command line that makes no
  // sense ends with 2.
  return 1;
}

unsigned long long PeakResidentBytes() {
  PROCESS_MEMORY_COUNTERS counters{};
  // A failed query gives 0 bytes, and the benchmark's report is still printed.
  if (!GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) return 0;
  return counters.PeakWorkingSetSize;
}

}  // namespace

// Returns 0 however the run went, so main works out failures from the saver, the trace, the
// benchmark and the capture after this returns.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  theSaver.Create(instance);
  theSaver.Run();
  return 0;
}

int main(int argc, char** argv) {
  // Read before any other work, so that the start handed to FrameBench has the whole start-up
  // after it.
  const FrameBench::Clock::time_point processStart = FrameBench::Clock::now();
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && IsHelpSwitch(args[0])) {
    std::printf("%s", kUsage);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("%s", kVersion);
    return 0;
  }
  std::string error;
  RunOptions run;
  // A screen-saver host's switches come first; the run then is a test run inside its window.
  HackOptions hack;
  // Has to run before ParseCaptureOptions, which accepts fewer options when hack.enabled is set.
  if (!ParseHackOptions(args, std::getenv("XSCREENSAVER_WINDOW"), &hack, &error)) {
    std::fprintf(stderr, "velmora3d: %s (velmora3d --help lists the switches)\n", error.c_str());
    return 2;
  }
  CaptureOptions options;
  if (!ParseCaptureOptions(args, &options, &error, hack.enabled)) {
    std::fprintf(stderr, "velmora3d: %s (velmora3d --help lists the switches)\n", error.c_str());
    return 2;
  }
  if (hack.enabled) {
    // Both parsers have taken out what they know, so anything left, such as /s, is a switch the
    // hosted run cannot honour.
    if (!args.empty()) {
      std::fprintf(stderr, "velmora3d: '%s' does not go with -root or -window-id\n", args[0].c_str());
      return 2;
    }
    if (!platform::host::DisplayAvailable()) return RefuseWithoutDisplay("the xscreensaver hack");
    if (!platform::host::SetHostWindow(hack.root ? platform::host::kRootWindow : hack.window)) {
      std::fprintf(stderr, "velmora3d: there is no X window %s to draw into (is DISPLAY set?)\n",
                   hack.root ? "root" : std::to_string(hack.window).c_str());
      return 1;
    }
    // Makes ParseCommandLine below choose the test mode, as if the user had given the switch.
    args.push_back("/t");
    run.hosted = true;
    run.hostedShowFrameRate = hack.showFps;
    run.hostedMusic = hack.music;
    // Asked of the platform layer because hack.window is 0 when the root window is drawn into.
    run.hostWindow = platform::host::HostWindowId();
    run.frameDelayMicroseconds = hack.delayMicroseconds;
    run.messagesToStandardError = true;
    // Set here as well, because the headless block further down is passed over in a hosted run.
    run.seed = options.seed;
  }

  std::vector<const char*> saverArgs;
  saverArgs.push_back(argc > 0 ? argv[0] : "velmora3d");
  // The loop variable must stay a reference: saverArgs keeps pointers into the strings of args,
  // and a copy's pointer would dangle. For "velmora3d /t --capture out --frames 10" the saver gets
  // "velmora3d /t".
  for (const std::string& arg : args) saverArgs.push_back(arg.c_str());
  platform::host::SetCommandLineFromArgv(static_cast<int>(saverArgs.size()), saverArgs.data());

  const bool headless = options.enabled || options.benchSeconds > 0.0;
  HWND unusedParent = nullptr;
  // Reads the command line set just above, not the process's own, so it sees the host's /t and
  // none of the options taken out.
  const SaverMode mode = ::ParseCommandLine(GetCommandLineA(), &unusedParent);
  if (headless && mode != Test) {
    std::fprintf(stderr, "velmora3d: %s runs the test mode: add the /t switch\n",
                 options.enabled ? "--capture" : "--bench");
    return 2;
  }
  // Captures and benchmarks pass without a display; a mode without a run name does too.
  if (!headless && WindowedRunName(mode) && !platform::host::DisplayAvailable())
    return RefuseWithoutDisplay(WindowedRunName(mode));

  // Made even when no capture is asked for, but used only with options.enabled. Like trace and
  // bench it lives until main returns, because run holds plain pointers to them during WinMain.
  FrameCapture capture(options);
  if (options.enabled) {
    // Comes before trace.Open, so that an unusable capture folder ends the run before an existing
    // trace file is emptied.
    if (!capture.Prepare()) {
      std::fprintf(stderr, "velmora3d: %s\n", capture.Error().c_str());
      return 1;
    }
    // The room then moves by the same step however long a frame takes to draw: at the default 1/30
    // s, 90 frames are 3 s of flight.
    FrameTimer::Instance().SetFixedStep(options.frameStep);
    run.capture = &capture;
  }
  FrameTrace trace;
  if (!options.tracePath.empty()) {
    if (!trace.Open(options.tracePath)) {
      std::fprintf(stderr, "velmora3d: %s\n", trace.Error().c_str());
      return 1;
    }
    run.trace = &trace;
  }
  std::unique_ptr<FrameBench> bench;
  if (options.benchSeconds > 0.0) {
    bench = std::make_unique<FrameBench>(options.benchSeconds, processStart);
    run.bench = bench.get();
  }
  if (headless) {
    run.testClientWidth = options.width;
    run.testClientHeight = options.height;
    run.uncappedFrames = true;
    run.frameDelayMicroseconds = 0;
    run.messagesToStandardError = true;
    run.seed = options.seed;
    run.clockStart = options.clockStart;
  }
  // Everything in run has to be filled in by now, since WinMain creates the saver next.
  theSaver.SetRunOptions(run);

  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  // Without --trace nothing was opened and Close returns true. A trace that could not be written
  // turns even a complete run into status 1.
  if (!trace.Close()) {
    std::fprintf(stderr, "velmora3d: %s\n", trace.Error().c_str());
    return 1;
  }
  // The reason is on standard error already.
  if ((run.messagesToStandardError && theSaver.StartFailed()) || platform::host::HostFailed()) return 1;
  if (bench) {
    // The window can be closed before the time is up; no figures are printed then.
    if (!bench->Finished()) {
      std::fprintf(stderr, "velmora3d: the benchmark ended before its %g seconds had run\n", options.benchSeconds);
      return 1;
    }
    std::printf("%s\n", bench->Report(PeakResidentBytes()).c_str());
    return result;
  }
  if (!options.enabled) return result;
  // Asked before the frames are counted, as this run took none and would otherwise be reported as
  // having ended early.
  if (theSaver.AnotherInstanceFound()) {
    std::fprintf(stderr, "velmora3d: capture not run: another saver window or the configuration dialog is open\n");
    return 1;
  }
  // Printed ahead of the failure checks, so the user learns that old frames are gone even when the
  // new capture stopped midway.
  if (capture.EarlierFramesRemoved() > 0)
    std::printf("velmora3d: removed %d frames of an earlier capture from %s\n", capture.EarlierFramesRemoved(),
                options.directory.c_str());
  // Counts frames taken, not written: with --frames 10 --every 3 all 10 are taken, but only 0, 3,
  // 6 and 9 are written, and the last message says 4.
  if (capture.Failed() || capture.FramesTaken() < options.frames) {
    std::fprintf(stderr, "velmora3d: capture stopped after %d of %d frames: %s\n", capture.FramesTaken(),
                 options.frames, capture.Failed() ? capture.Error().c_str() : "the saver ended early");
    return 1;
  }
  // Has to wait until the run is over, since it looks at the files of all the frames written.
  if (!capture.FramesKept()) {
    std::fprintf(stderr, "velmora3d: capture failed: %s\n", capture.Error().c_str());
    return 1;
  }
  std::printf("velmora3d: wrote %d frames to %s\n", capture.FramesWritten(), options.directory.c_str());
  return result;
}
