// The switches of a screen-saver host on X11 (xscreensaver runs its savers with them):
// -root draws into the window XSCREENSAVER_WINDOW names, or the root window when it is
// unset; -window-id ID into that window (it wins when -root is given too, as the host's
// settings pane passes both for its preview); -fps shows the frame-rate read-out; -music
// plays the music; -delay MICROSECONDS is the least time between the starts of two
// frames. Each may also be written with two dashes.
#pragma once

#include <string>
#include <vector>

#include "app/harness/run_options.h"

struct HackOptions {
  bool enabled = false;  // -root or -window-id was given
  bool root = false;     // draw into the root window (no window id known)
  unsigned long window = 0;
  bool showFps = false;
  bool music = false;
  int delayMicroseconds = kDefaultFrameDelayMicroseconds;  // 0: frames are not paced
};

// Takes the host's switches out of args. `environmentWindow` is XSCREENSAVER_WINDOW's value
// (or null); it counts only with -root alone. Window ids are decimal or 0x-hex; the delay
// is 0 to 1000000 microseconds. False with *error set for a malformed id or delay, -fps,
// -music or -delay without a window switch, or a window switch given twice.
bool ParseHackOptions(std::vector<std::string>& args, const char* environmentWindow, HackOptions* options,
                      std::string* error);
