// The X side of drawing into a screen-saver host's window.
//
// Screens. SDL makes a GL context for the screen it believes a window is on, and for a
// window it did not create that is the first screen it lists, whatever screen the window
// is really on: on a display with two screens (`Xvfb -screen 0 ... -screen 1 ...`) a host
// window on screen 1, or DISPLAY=:N.1 with -root, got no GL context at all. So SDL opens
// the display on the host window's own screen (DISPLAY names it) and sees no other (with
// XRandR off SDL lists the default screen alone, which is all a hosted run draws on).
//
// Errors. xscreensaver unblanks by sending SIGTERM and destroying the window at once. The
// frame under way then calls the dead window, the server answers with an error (seen:
// BadDrawable for X_GetGeometry and X_ShmPutImage from the GL driver's present), and
// Xlib's default handler prints it and exits with status 1. Our handler takes every X
// error of a hosted run instead. It may make no X requests itself, so it only notes the
// first error; the next pump of events looks at the host's window: gone, and the run ends
// as on SIGTERM, quietly; still there, and the error is a fault of ours, printed once,
// and the run ends with HostFailed(). Errors once the run is ending are dropped.
#include "platform/win32/backends/x11_host.h"

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/host.h"
#include "platform/win32/backends.h"

namespace platform::win32 {
namespace {

struct HostErrors {
  unsigned long window = 0;  // the host's X window
  bool pending = false;      // an error waits for the look at the host's window
  XErrorEvent first{};       // that error
  bool failed = false;       // the run ended on an error of ours
};
HostErrors g_errors;

int OnHostXError(Display*, XErrorEvent* error) {
  if (!host::EndRequested() && !g_errors.pending) {
    g_errors.pending = true;
    g_errors.first = *error;
  }
  return 0;
}

// DISPLAY's name with the screen number replaced: "host:display.screen".
std::string NameForScreen(const std::string& name, int screen) {
  const size_t colon = name.rfind(':');
  if (colon == std::string::npos) return name;
  return name.substr(0, name.find('.', colon)) + "." + std::to_string(screen);
}

}  // namespace

void UseHostScreen(unsigned long xWindow) {
  const char* display = std::getenv("DISPLAY");
  const int screen = ForeignWindowScreen(xWindow);
  if (display == nullptr || screen < 0) return;
  setenv("DISPLAY", NameForScreen(display, screen).c_str(), 1);
  SDL_SetHint(SDL_HINT_VIDEO_X11_XRANDR, "0");
}

void CatchHostXErrors(unsigned long xWindow) {
  g_errors.window = xWindow;
  XSetErrorHandler(OnHostXError);
}

void CheckHostXErrors() {
  if (!g_errors.pending) return;
  g_errors.pending = false;
  int width = 0, height = 0;
  if (!host::EndRequested() && ForeignWindowSize(g_errors.window, &width, &height)) {
    const XErrorEvent& e = g_errors.first;
    char text[160] = "";
    XGetErrorText(e.display, e.error_code, text, sizeof text);
    std::fprintf(stderr, "velmora3d: X error while drawing into window 0x%lx: %s (request %d.%d, resource 0x%lx)\n",
                 g_errors.window, text, e.request_code, e.minor_code, e.resourceid);
    g_errors.failed = true;
  }
  RequestEnd();
}

}  // namespace platform::win32

bool platform::host::HostFailed() { return platform::win32::g_errors.failed; }
