// A display with several X screens (`Xvfb -screen 0 ... -screen 1 ...`). SDL lists a display
// for each screen, all at 0,0, and opens its windows on its own screen only. The display list
// places each further screen to the right of the one before; a window on such a screen is an
// X window we make there and SDL adopts for GL, as it adopts a host's window.
// Internal to platform/win32/backends.
#pragma once

#include <vector>

#include "platform/win32/display_list.h"

namespace platform::win32 {

// Gives SDL's displays of the other X screens their own places, side by side to the right
// of SDL's own screen, and notes their X screen. Left as they are unless SDL lists exactly
// one display per X screen (the default screen's first, then the others in order).
void PlaceXScreens(std::vector<DisplayInfo>& displays);

// A borderless, override-redirect X window on `screen` with a double-buffered GL visual of
// that screen, at (x, y) in the screen's own coordinates; 0 when it cannot be made.
unsigned long MakeXScreenWindow(int screen, int x, int y, int width, int height);
void DestroyXScreenWindow(unsigned long window);
// A GL context for such a window, on SDL's connection, with the window's own visual; made
// current. Null (and SDL's error set) when GL refuses.
void* MakeXScreenGlContext(void* sdlDisplay, unsigned long window);

}  // namespace platform::win32
