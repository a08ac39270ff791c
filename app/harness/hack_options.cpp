/*
 * Sorts a command line into the switches of a screen-saver host and everything else. One pass over
 * the arguments fills the options and collects the unknown ones; checks across the switches then
 * settle which window is drawn into. The caller's list is replaced only on success, and what stays
 * in it is for the next parser.
 */
#include "app/harness/hack_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

constexpr long kMaxDelayMicroseconds = 1000000;

bool ParseWindowId(const std::string& text, unsigned long* id) {
  // strtoul takes a sign and would wrap "-1" round to a huge id.
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  // Zero stands for no window in HackOptions, and the upper bound matters where unsigned long has
  // 64 bits.
  if (errno != 0 || end == text.c_str() || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) return false;
  *id = value;
  return true;
}

bool ParseDelay(const std::string& text, int* microseconds) {
  // With a digit in front strtol always finds a number; "500us" then fails on what follows it.
  if (text.empty() || text[0] < '0' || text[0] > '9') return false;
  errno = 0;
  char* end = nullptr;
  const long value = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || value > kMaxDelayMicroseconds) return false;
  *microseconds = static_cast<int>(value);
  return true;
}

// "-name" or "--name".
bool Is(const std::string& arg, const char* name) {
  return arg == std::string("-") + name || arg == std::string("--") + name;
}

}  // namespace

bool ParseHackOptions(std::vector<std::string>& args, const char* environmentWindow, HackOptions* options,
                      std::string* error) {
  *options = HackOptions{};
  bool rootGiven = false;
  bool windowGiven = false;
  bool delayGiven = false;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (Is(arg, "root")) {
      if (rootGiven) {
        *error = "-root is given twice";
        return false;
      }
      rootGiven = true;
    } else if (Is(arg, "window-id")) {
      if (windowGiven) {
        *error = "-window-id is given twice";
        return false;
      }
      if (i + 1 >= args.size() || !ParseWindowId(args[i + 1], &options->window)) {
        *error = "-window-id needs an X window id (decimal or 0x-hex)";
        return false;
      }
      windowGiven = true;
      // Steps over the value: "-window-id 0x1a -fps" stores 26 and goes on at -fps.
      ++i;
    } else if (Is(arg, "delay")) {
      if (i + 1 >= args.size() || !ParseDelay(args[i + 1], &options->delayMicroseconds)) {
        *error = "-delay needs the least time between frames in microseconds, from 0 to 1000000";
        return false;
      }
      delayGiven = true;
      ++i;
    } else if (Is(arg, "fps")) {
      options->showFps = true;
    } else if (Is(arg, "music")) {
      options->music = true;
    } else {
      rest.push_back(arg);
    }
  }
  if (!rootGiven && !windowGiven && (options->showFps || options->music || delayGiven)) {
    *error = "-fps, -music and -delay go with -root or -window-id";
    return false;
  }
  // An explicit window is the one to draw into; -root beside it changes nothing.
  options->root = rootGiven && !windowGiven;
  // An unset or empty variable leaves root set and window 0; 0x2400007 acts like -window-id
  // 37748743.
  if (options->root && environmentWindow && *environmentWindow) {
    if (!ParseWindowId(environmentWindow, &options->window)) {
      *error = std::string("XSCREENSAVER_WINDOW is not an X window id: '") + environmentWindow + "'";
      return false;
    }
    options->root = false;
  }
  // Taken from what was given, as options->root may have been cleared above.
  options->enabled = rootGiven || windowGiven;
  args = std::move(rest);
  return true;
}
