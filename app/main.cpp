// The executable's entry point: the capture options are taken out, the rest
// of the command line goes to the saver exactly as Windows would pass it.
#include <cstdio>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/frame_capture.h"
#include "app/frame_timer.h"
#include "app/room_saver.h"
#include "platform/win32.h"

namespace {

CRoomSaver theSaver;

constexpr char kUsage[] =
    "usage: velmora3d [/c | /s | /t | /p HWND | /a HWND]\n"
    "       velmora3d /t --capture DIR --frames N [--dt SECONDS] [--size WxH] [--seed N]\n";

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  theSaver.Create(instance);
  theSaver.Run();
  return 0;
}

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && args[0] == "--help") {
    std::printf("%s", kUsage);
    return 0;
  }
  CaptureOptions options;
  std::string error;
  if (!ParseCaptureOptions(args, &options, &error)) {
    std::fprintf(stderr, "velmora3d: %s\n%s", error.c_str(), kUsage);
    return 2;
  }

  std::vector<const char*> saverArgs;
  saverArgs.push_back(argc > 0 ? argv[0] : "velmora3d");
  for (const std::string& arg : args) saverArgs.push_back(arg.c_str());
  platform::win32::SetCommandLineFromArgv(static_cast<int>(saverArgs.size()), saverArgs.data());

  FrameCapture capture(options);
  if (options.enabled) {
    HWND unusedParent = nullptr;
    if (::ParseCommandLine(GetCommandLineA(), &unusedParent) != Test) {
      std::fprintf(stderr, "velmora3d: --capture runs the test mode: add the /t switch\n%s", kUsage);
      return 2;
    }
    if (!capture.Prepare()) {
      std::fprintf(stderr, "velmora3d: %s\n", capture.Error().c_str());
      return 1;
    }
    FrameTimer::Instance().SetFixedStep(options.frameStep);
    theSaver.SetTestClientSize(options.width, options.height);
    theSaver.SetCapture(&capture);
    theSaver.SetUncappedFrames(true);
  }

  const int result = WinMain(GetModuleHandleA(nullptr), nullptr, GetCommandLineA(), SW_SHOWNORMAL);
  if (!options.enabled) return result;
  if (capture.Failed() || capture.FramesWritten() < options.frames) {
    std::fprintf(stderr, "velmora3d: capture stopped after %d of %d frames: %s\n", capture.FramesWritten(),
                 options.frames, capture.Failed() ? capture.Error().c_str() : "the saver ended early");
    return 1;
  }
  std::printf("velmora3d: wrote %d frames to %s\n", capture.FramesWritten(), options.directory.c_str());
  return result;
}
