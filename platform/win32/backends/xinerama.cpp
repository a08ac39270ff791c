// Xinerama heads and the split of SDL's displays at them.
#include "platform/win32/backends/xinerama.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xinerama.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace platform::win32 {
namespace {

// Shared edges count as inside, so a rectangle contains itself; callers that mean a different one
// also test Same.
bool Contains(const RECT& outer, const RECT& inner) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Strict comparison lets neighbours touch: heads at 0 to 1920 and 1920 to 3840 give 1920 < 1920,
// which is false, so they do not overlap.
bool Overlap(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// The heads inside `bounds` to split it at: distinct, none spanning another; empty when
// there are fewer than two or two of them overlap.
std::vector<RECT> HeadsToSplitAt(const RECT& bounds, const std::vector<RECT>& heads) {
  // The first pass drops empty heads, heads that reach outside the bounds and repeats. Two
  // mirrored monitors become one entry here, which later fails the test for two parts.
  std::vector<RECT> inside;
  for (const RECT& h : heads)
    if (h.right > h.left && h.bottom > h.top && Contains(bounds, h) &&
        std::none_of(inside.begin(), inside.end(), [&](const RECT& o) { return Same(o, h); }))
      inside.push_back(h);
  // The second pass drops a head that contains a different one. From 0 to 3840, 0 to 1920 and 1920
  // to 3840, the first goes and the two halves remain.
  std::vector<RECT> parts;
  for (const RECT& h : inside)
    if (std::none_of(inside.begin(), inside.end(), [&](const RECT& o) { return !Same(o, h) && Contains(h, o); }))
      parts.push_back(h);
  if (parts.size() < 2) return {};
  for (size_t i = 0; i < parts.size(); ++i)
    for (size_t k = i + 1; k < parts.size(); ++k)
      if (Overlap(parts[i], parts[k])) return {};
  return parts;
}

// Describes one head as a display of its own. The number is the head's place within its display,
// counted from 1, and appears in the description.
DisplayInfo HeadDisplay(const DisplayInfo& whole, const RECT& head, size_t number) {
  const int width = head.right - head.left, height = head.bottom - head.top;
  DisplayInfo d;
  d.bounds = head;
  d.description = (whole.description.empty() ? std::string("X screen") : whole.description) + ", head " +
                  std::to_string(number);
  d.current = DisplayMode{width, height, whole.current.refreshRate, whole.current.bitsPerPixel};
  // The screen's modes that fit the head; the head's own size is its desktop mode.
  for (const DisplayMode& m : whole.modes)
    if (m.width <= width && m.height <= height) d.modes.push_back(m);
  if (std::none_of(d.modes.begin(), d.modes.end(), [&](const DisplayMode& m) {
        // The refresh rate is not compared, so a listed mode of the head's size and depth is
        // enough and no second one is added.
        return m.width == width && m.height == height && m.bitsPerPixel == d.current.bitsPerPixel;
      }))
    d.modes.push_back(d.current);
  return d;
}

}  // namespace

std::vector<RECT> QueryXineramaHeads() {
  std::vector<RECT> heads;
  const char* driver = SDL_GetCurrentVideoDriver();
  // Under another video driver the X server's heads say nothing about SDL's displays, so the list
  // stays empty.
  if (!driver || std::strcmp(driver, "x11") != 0) return heads;
  // A connection of our own to the display SDL opened (the same DISPLAY), for one question.
  Display* display = XOpenDisplay(nullptr);
  if (!display) return heads;
  int eventBase = 0, errorBase = 0, count = 0;
  // The extension can be present yet inactive, so both are asked; otherwise the result is empty
  // and nothing is split.
  if (XineramaQueryExtension(display, &eventBase, &errorBase) && XineramaIsActive(display)) {
    if (XineramaScreenInfo* screens = XineramaQueryScreens(display, &count)) {
      for (int i = 0; i < count; ++i)
        heads.push_back(RECT{screens[i].x_org, screens[i].y_org, screens[i].x_org + screens[i].width,
                             screens[i].y_org + screens[i].height});
      XFree(screens);
    }
  }
  XCloseDisplay(display);
  return heads;
}

// Keeps the order of the displays, with the heads of a split display taking its place in the order
// they were given. Bounds and heads must share one coordinate system, since they are compared
// directly.
std::vector<DisplayInfo> SplitDisplaysAtHeads(std::vector<DisplayInfo> displays, const std::vector<RECT>& heads) {
  std::vector<DisplayInfo> list;
  for (DisplayInfo& d : displays) {
    const std::vector<RECT> parts = HeadsToSplitAt(d.bounds, heads);
    if (parts.empty()) {
      list.push_back(std::move(d));
      continue;
    }
    for (size_t i = 0; i < parts.size(); ++i) list.push_back(HeadDisplay(d, parts[i], i + 1));
  }
  return list;
}

}  // namespace platform::win32
