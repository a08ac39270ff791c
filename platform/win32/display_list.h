// The displays both the window layer and the Direct3D layer enumerate: SDL's, or a list a
// test supplies. Internal to platform/ and its tests; the system's own code never includes it.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace platform::win32 {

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
  int xScreen = -1;        // X11: the X screen of a display off SDL's own screen, else -1
  DisplayMode current;
  std::vector<DisplayMode> modes;
};

// Displays as SDL reports them, or the list a test injected.
const std::vector<DisplayInfo>& Displays();
// Replaces the display list until the next call; an empty list goes back to SDL's.
void InjectDisplaysForTest(std::vector<DisplayInfo> displays);
// A display came, went or changed: the next look asks SDL again.
void DisplaysChanged();

}  // namespace platform::win32
