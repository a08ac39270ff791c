// What the platform's Direct3D layer needs from its window layer: the SDL window
// behind a window handle, and the list of displays both layers enumerate.
// Internal to platform/; the system's own code never includes it.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

struct SDL_Window;

namespace platform::win32 {

// The SDL window that draws a window handle's client area, or null for handles
// that have none (foreign X11 windows, dialogs).
SDL_Window* SdlWindowFromHwnd(HWND hwnd);

// The current client size of a window drawn into a host's X window (SetHostWindow); false
// for every other window.
bool HostedWindowSize(SDL_Window* window, int* width, int* height);

struct DisplayMode {
  int width = 0;
  int height = 0;
  int refreshRate = 0;     // Hz, 0 when unknown
  int bitsPerPixel = 32;   // 16, 24 or 32
};

struct DisplayInfo {
  std::string deviceName;  // "\\.\DISPLAY1", ...
  std::string description; // human-readable adapter name
  RECT bounds{};           // desktop coordinates
  bool primary = false;
  DisplayMode current;
  std::vector<DisplayMode> modes;
};

// Displays as SDL reports them, or the list a test injected.
const std::vector<DisplayInfo>& Displays();
// Replaces the display list until the next call; an empty list goes back to SDL's.
void InjectDisplaysForTest(std::vector<DisplayInfo> displays);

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
