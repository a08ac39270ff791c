// What the platform's Direct3D layer needs from the SDL back end of its window layer: the
// SDL window behind a window handle, and the size of a window drawn into a host's.
// Internal to platform/ and its tests; the system's own code never includes it.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

struct SDL_Window;

namespace platform::win32 {

// The SDL window that draws a window handle's client area, or null for handles that have
// none (foreign X11 windows, dialogs). The window is then drawn with GL only: GDI no longer
// blits into it.
SDL_Window* SdlWindowFromHwnd(HWND hwnd);

// A GL context for the window, made current: SDL's own, except for a window on another X
// screen than SDL's, where SDL would look for the window's visual on its own screen and
// fail; that one is made with the window's own visual. Null on failure (SDL_GetError).
void* CreateWindowGlContext(SDL_Window* window);

// The current client size of a window drawn into a host's X window (SetHostWindow); false
// for every other window.
bool HostedWindowSize(SDL_Window* window, int* width, int* height);
// True for a window drawn into a host's X window that the host has destroyed, or when the
// run is ending anyway; the run is then told to end. Looks at the X window now.
bool HostedWindowLost(SDL_Window* window);

// What the Direct3D layer needs to tell a lost device: whether the window is minimised or
// without the focus now, and a count of the times it was minimised or lost the focus, so a
// change since the last look shows even when the window is back by then.
struct WindowActivity {
  bool exists = false;
  bool minimized = false;
  bool focused = false;      // this window has the keyboard focus
  bool appActive = false;    // one of the process's windows has it
  uint32_t deactivations = 0;
};
// Takes pending window events into account first.
WindowActivity GetWindowActivity(HWND hwnd);

}  // namespace platform::win32
