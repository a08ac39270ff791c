// The displays as SDL reports them: their bounds, names, desktop modes and the modes they offer;
// an X screen that spans several heads is split into one display per head.
#include <SDL.h>

#include <algorithm>

#include "platform/win32/backends.h"
#include "platform/win32/backends/sdl_video.h"
#include "platform/win32/backends/x11_screens.h"
#include "platform/win32/backends/xinerama.h"

namespace platform::win32 {
namespace {

int BitsOf(Uint32 format) {
  int bytes = SDL_BYTESPERPIXEL(format);
  return bytes >= 3 ? 32 : bytes == 2 ? 16 : 32;
}

}  // namespace

std::vector<DisplayInfo> QuerySdlDisplays() {
  std::vector<DisplayInfo> list;
  if (!EnsureSdlVideo()) return list;
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    DisplayInfo d;
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) != 0) continue;
    d.bounds = RECT{b.x, b.y, b.x + b.w, b.y + b.h};
    if (const char* name = SDL_GetDisplayName(i)) d.description = name;
    SDL_DisplayMode m;
    if (SDL_GetDesktopDisplayMode(i, &m) == 0)
      d.current = DisplayMode{m.w, m.h, m.refresh_rate, BitsOf(m.format)};
    else
      d.current = DisplayMode{b.w, b.h, 0, 32};
    for (int k = 0, modes = SDL_GetNumDisplayModes(i); k < modes; ++k) {
      // SDL's offscreen driver lists a 0 x 0 mode; it is no mode at all.
      if (SDL_GetDisplayMode(i, k, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
      DisplayMode mode{m.w, m.h, m.refresh_rate, BitsOf(m.format)};
      bool seen = std::any_of(d.modes.begin(), d.modes.end(), [&](const DisplayMode& o) {
        return o.width == mode.width && o.height == mode.height && o.refreshRate == mode.refreshRate &&
               o.bitsPerPixel == mode.bitsPerPixel;
      });
      if (!seen) d.modes.push_back(mode);
    }
    if (d.modes.empty()) d.modes.push_back(d.current);
    list.push_back(std::move(d));
  }
  PlaceXScreens(list);
  return SplitDisplaysAtHeads(std::move(list), QueryXineramaHeads());
}

}  // namespace platform::win32
