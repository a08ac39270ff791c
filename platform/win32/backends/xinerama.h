// The heads of an X screen that spans several monitors (Xinerama, or RandR's monitors behind
// it). SDL 2 reports such a screen as one display; the display list splits it into one
// display per head, so each monitor gets its own adapter and its own full-screen window.
// Internal to platform/win32.
#pragma once

#include <vector>

#include "platform/win32/display_list.h"
#include "platform/win32/types.h"

namespace platform::win32 {

// The heads of the X display SDL draws on, in root-window coordinates; empty when SDL does
// not use X11 or the server has no Xinerama.
std::vector<RECT> QueryXineramaHeads();

// Replaces every display that holds two or more heads side by side with one display per head
// (the head's bounds and size; the display's refresh rate, depth and the modes that fit). A
// display whose heads coincide (mirrors) or overlap in part stays whole; a head that spans
// others (the whole screen listed beside its parts) is left out.
std::vector<DisplayInfo> SplitDisplaysAtHeads(std::vector<DisplayInfo> displays, const std::vector<RECT>& heads);

}  // namespace platform::win32
