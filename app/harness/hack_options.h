// The switches of a screen-saver host on X11 (xscreensaver runs its savers with them):
// -root draws into the window XSCREENSAVER_WINDOW names, or the root window when it is
// unset; -window-id ID into that window; -fps shows the frame-rate read-out; -music plays
// the music. Each may also be written with two dashes.
#pragma once

#include <string>
#include <vector>

struct HackOptions {
  bool enabled = false;  // -root or -window-id was given
  bool root = false;     // draw into the root window (no window id known)
  unsigned long window = 0;
  bool showFps = false;
  bool music = false;
};

// Takes the host's switches out of args. `environmentWindow` is XSCREENSAVER_WINDOW's value
// (or null); it counts only with -root. Window ids are decimal or 0x-hex. False with
// *error set for a malformed id, -fps or -music without a window switch, or both window
// switches at once.
bool ParseHackOptions(std::vector<std::string>& args, const char* environmentWindow, HackOptions* options,
                      std::string* error);
