#include "app/harness/hack_options.h"

#include <cerrno>
#include <cstdlib>

namespace {

bool ParseWindowId(const std::string& text, unsigned long* id) {
  if (text.empty() || text[0] == '-' || text[0] == '+') return false;
  errno = 0;
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 0);
  if (errno != 0 || end == text.c_str() || *end != '\0' || value == 0 || value > 0xFFFFFFFFul) return false;
  *id = value;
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
  bool windowSwitch = false;
  std::vector<std::string> rest;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (Is(arg, "root") || Is(arg, "window-id")) {
      if (windowSwitch) {
        *error = "give only one of -root and -window-id";
        return false;
      }
      windowSwitch = true;
      if (Is(arg, "root")) {
        options->root = true;
      } else if (i + 1 >= args.size() || !ParseWindowId(args[i + 1], &options->window)) {
        *error = "-window-id needs an X window id (decimal or 0x-hex)";
        return false;
      } else {
        ++i;
      }
    } else if (Is(arg, "fps")) {
      options->showFps = true;
    } else if (Is(arg, "music")) {
      options->music = true;
    } else {
      rest.push_back(arg);
    }
  }
  if (!windowSwitch && (options->showFps || options->music)) {
    *error = "-fps and -music go with -root or -window-id";
    return false;
  }
  if (options->root && environmentWindow && *environmentWindow) {
    if (!ParseWindowId(environmentWindow, &options->window)) {
      *error = std::string("XSCREENSAVER_WINDOW is not an X window id: '") + environmentWindow + "'";
      return false;
    }
    options->root = false;
  }
  options->enabled = windowSwitch;
  args = std::move(rest);
  return true;
}
