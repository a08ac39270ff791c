// Shared by the files of the SDL back end. Internal to platform/win32/backends.
#pragma once

#include "platform/win32/types.h"

struct SDL_Window;

namespace platform::win32 {

// SDL video, initialised on first use. False when it cannot start.
bool EnsureSdlVideo();
// The SDL window of one of our windows, without claiming it for GL drawing; null for a
// window of another back end.
SDL_Window* SdlWindowOf(HWND hwnd);

}  // namespace platform::win32
