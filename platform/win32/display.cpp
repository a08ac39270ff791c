// Display devices and monitors from SDL's displays, or from a list a test supplies
// (VELMORA_TEST_DISPLAYS="x,y,WxH[@Hz];..." or InjectDisplaysForTest).
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win32/backends.h"
#include "platform/win32/display.h"
#include "platform/win32/display_list.h"

namespace platform::win32 {
namespace {

// Answers the Win32 display, monitor and metrics calls from one list of DisplayInfo. Displays() is
// the gate to it: the first call reads VELMORA_TEST_DISPLAYS, then the injected list is returned
// if it has entries, else SDL's, which is asked for once and kept until g_loaded is cleared. The
// public calls turn a device name or an HMONITOR into an entry and copy its fields out. Both keys
// rest on the entry's position, so after the list changes they may mean another display.
std::vector<DisplayInfo> g_displays;
// Wins over g_displays whenever it is not empty, so DisplaysChanged has no visible effect while it
// is filled.
std::vector<DisplayInfo> g_injected;
bool g_loaded = false;
bool g_envRead = false;

// The modes a monitor offers besides its current one: the usual sizes up to the current.
void AddStandardModes(DisplayInfo& d) {
  static constexpr int kSizes[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1152, 864}, {1280, 720}, {1280, 960},
                                      {1280, 1024}, {1600, 1200}, {1920, 1080}, {1920, 1200}, {2560, 1440}};
  // This order becomes the iModeNum order of EnumDisplaySettingsA: all sizes at 32 bits, then all
  // at 16. A current mode of 1024x768 gives 640x480, 800x600 and 1024x768 at each depth, six modes
  // numbered 0 to 5.
  for (int bpp : {32, 16}) {
    for (const auto& s : kSizes)
      if (s[0] <= d.current.width && s[1] <= d.current.height &&
          !(s[0] == d.current.width && s[1] == d.current.height))
        d.modes.push_back(DisplayMode{s[0], s[1], d.current.refreshRate, bpp});
    // The loop above skips the current size, so it is listed once per depth whether or not kSizes
    // has it.
    d.modes.push_back(DisplayMode{d.current.width, d.current.height, d.current.refreshRate, bpp});
  }
}

// Numbers the devices from 1 by position and sees to it that a non-empty list has a primary: those
// already flagged, else the first display at the origin, else entry 0. Of two unflagged displays
// at (-1024,0) and (0,0), the second becomes primary.
void NameDisplays(std::vector<DisplayInfo>& list) {
  bool anyPrimary = false;
  for (auto& d : list) anyPrimary = anyPrimary || d.primary;
  for (size_t i = 0; i < list.size(); ++i) {
    list[i].deviceName = "\\\\.\\DISPLAY" + std::to_string(i + 1);
    if (list[i].description.empty()) list[i].description = "Display adapter " + std::to_string(i + 1);
    if (!anyPrimary && list[i].bounds.left == 0 && list[i].bounds.top == 0) {
      list[i].primary = true;
      anyPrimary = true;
    }
  }
  if (!anyPrimary && !list.empty()) list[0].primary = true;
}

// One malformed item fails the whole list, and out is written only on success. Empty items are
// skipped, so a trailing semicolon does no harm, but a list of nothing else fails.
bool ParseDisplayList(const char* text, std::vector<DisplayInfo>* out) {
  std::vector<DisplayInfo> list;
  std::string all = text;
  size_t start = 0;
  while (start <= all.size()) {
    size_t end = all.find(';', start);
    std::string item = all.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // After the last item start goes one past the size, which ends the loop.
    start = end == std::string::npos ? all.size() + 1 : end + 1;
    if (item.empty()) continue;
    int x, y, w, h, hz = 60, used = 0;
    // %n stores the count of characters read and is not part of the result, hence 4 below. For
    // 1024,0,1280x1024@60 used becomes 16, the index of the @; without a rate it is the index of
    // the string's terminating null, and hz stays 60.
    int n = std::sscanf(item.c_str(), "%d,%d,%dx%d%n", &x, &y, &w, &h, &used);
    if (n != 4 || w <= 0 || h <= 0) return false;
    if (item[static_cast<size_t>(used)] == '@' && std::sscanf(item.c_str() + used, "@%d", &hz) != 1) return false;
    DisplayInfo d;
    d.bounds = RECT{x, y, x + w, y + h};
    d.current = DisplayMode{w, h, hz, 32};
    AddStandardModes(d);
    list.push_back(std::move(d));
  }
  if (list.empty()) return false;
  NameDisplays(list);
  *out = std::move(list);
  return true;
}

// A null name means the primary display. The result points into the vector behind Displays(), so
// it must not be kept across a reload or an injection.
const DisplayInfo* DisplayByName(LPCSTR name) {
  const auto& list = Displays();
  if (!name) {
    for (const auto& d : list)
      if (d.primary) return &d;
    return list.empty() ? nullptr : &list[0];
  }
  for (const auto& d : list)
    if (strcasecmp(d.deviceName.c_str(), name) == 0) return &d;
  return nullptr;
}

// The offset makes the handle of display 0 non-null, so that null can mean no monitor.
HMONITOR MonitorHandle(size_t index) { return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(0x10000 + index)); }

const DisplayInfo* MonitorDisplay(HMONITOR h) {
  uintptr_t v = reinterpret_cast<uintptr_t>(h);
  const auto& list = Displays();
  // The lower bound is tested first because the unsigned subtraction would wrap for null and other
  // small values.
  if (v < 0x10000 || v - 0x10000 >= list.size()) return nullptr;
  return &list[v - 0x10000];
}

// Chooses a monitor for a point that MonitorFromRect could not match. Any flag other than the null
// and nearest ones means the primary.
HMONITOR Fallback(DWORD flags, LONG x, LONG y) {
  const auto& list = Displays();
  if (list.empty() || flags == MONITOR_DEFAULTTONULL) return nullptr;
  size_t best = 0;
  if (flags == MONITOR_DEFAULTTONEAREST) {
    int64_t bestDistance = INT64_MAX;
    for (size_t i = 0; i < list.size(); ++i) {
      const RECT& r = list[i].bounds;
      // The right and bottom edges are exclusive, hence the + 1: for a display spanning 0 to 1024,
      // x = 1023 is at distance 0 and x = 1024 at distance 1.
      int64_t dx = x < r.left ? r.left - x : x >= r.right ? x - r.right + 1 : 0;
      int64_t dy = y < r.top ? r.top - y : y >= r.bottom ? y - r.bottom + 1 : 0;
      // Squared distances order the same as real ones, and the strict comparison gives a tie to
      // the lower index.
      if (dx * dx + dy * dy < bestDistance) {
        bestDistance = dx * dx + dy * dy;
        best = i;
      }
    }
  } else {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i].primary) best = i;
  }
  return MonitorHandle(best);
}

}  // namespace

// Nothing is queried here; the next call of Displays() that needs SDL's list rebuilds it.
void DisplaysChanged() { g_loaded = false; }

const std::vector<DisplayInfo>& Displays() {
  if (!g_envRead) {
    // Set before parsing, so a bad value is reported once and not on every call.
    g_envRead = true;
    if (const char* env = std::getenv("VELMORA_TEST_DISPLAYS"); env && *env) {
      if (!ParseDisplayList(env, &g_injected))
        std::fprintf(stderr, "velmora3d: VELMORA_TEST_DISPLAYS=\"%s\" is not a list like \"0,0,1024x768;1024,0,1280x1024@60\"; using the real displays\n", env);
    }
  }
  if (!g_injected.empty()) return g_injected;
  if (!g_loaded) {
    g_displays = QuerySdlDisplays();
    NameDisplays(g_displays);
    g_loaded = true;
  }
  return g_displays;
}

void InjectDisplaysForTest(std::vector<DisplayInfo> displays) {
  // Marks the variable as read, so that it cannot replace the injected list later. After an empty
  // injection the real displays are used even if the variable is set.
  g_envRead = true;
  g_injected = std::move(displays);
  if (!g_injected.empty()) NameDisplays(g_injected);
  g_loaded = false;
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL WINAPI EnumDisplayDevicesA(LPCSTR lpDevice, DWORD iDevNum, PDISPLAY_DEVICEA lpDisplayDevice, DWORD) {
  // The caller must set cb to cover at least the fields up to StateFlags, since those are filled
  // in every case.
  if (!lpDisplayDevice || lpDisplayDevice->cb < offsetof(DISPLAY_DEVICEA, DeviceID)) return FALSE;
  DISPLAY_DEVICEA dd{};
  const auto& list = Displays();
  if (!lpDevice) {
    if (iDevNum >= list.size()) return FALSE;
    const DisplayInfo& d = list[iDevNum];
    std::snprintf(dd.DeviceName, sizeof dd.DeviceName, "%s", d.deviceName.c_str());
    std::snprintf(dd.DeviceString, sizeof dd.DeviceString, "%s", d.description.c_str());
    dd.StateFlags = DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | (d.primary ? DISPLAY_DEVICE_PRIMARY_DEVICE : 0);
  } else {
    // The monitors of one display device: each display has exactly one.
    const DisplayInfo* d = DisplayByName(lpDevice);
    if (!d || iDevNum != 0) return FALSE;
    std::snprintf(dd.DeviceName, sizeof dd.DeviceName, "%s\\Monitor0", d->deviceName.c_str());
    std::snprintf(dd.DeviceString, sizeof dd.DeviceString, "%s", "Generic Monitor");
    dd.StateFlags = DISPLAY_DEVICE_ACTIVE | DISPLAY_DEVICE_ATTACHED_TO_DESKTOP;
  }
  // Copies no more than the caller's cb, so a shorter record without DeviceID and DeviceKey is not
  // overrun. Its own cb is put back unchanged.
  DWORD cb = std::min<DWORD>(lpDisplayDevice->cb, sizeof dd);
  dd.cb = lpDisplayDevice->cb;
  std::memcpy(lpDisplayDevice, &dd, cb);
  return TRUE;
}

BOOL WINAPI EnumDisplaySettingsA(LPCSTR lpszDeviceName, DWORD iModeNum, LPDEVMODEA lpDevMode) {
  if (!lpDevMode) return FALSE;
  const DisplayInfo* d = DisplayByName(lpszDeviceName);
  if (!d) return FALSE;
  DisplayMode mode;
  // These two values are the largest DWORDs, not indexes, so they are tested before the mode list.
  // Both give the current mode.
  if (iModeNum == ENUM_CURRENT_SETTINGS || iModeNum == ENUM_REGISTRY_SETTINGS)
    mode = d->current;
  else if (iModeNum < d->modes.size())
    mode = d->modes[iModeNum];
  else
    return FALSE;
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  dm.dmSpecVersion = 0x0401;
  dm.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY | DM_DISPLAYFLAGS | DM_POSITION;
  dm.dmPosition = POINTL{d->bounds.left, d->bounds.top};
  dm.dmBitsPerPel = static_cast<DWORD>(mode.bitsPerPixel);
  dm.dmPelsWidth = static_cast<DWORD>(mode.width);
  dm.dmPelsHeight = static_cast<DWORD>(mode.height);
  dm.dmDisplayFrequency = static_cast<DWORD>(mode.refreshRate);
  *lpDevMode = dm;
  return TRUE;
}

HMONITOR WINAPI MonitorFromRect(LPCRECT lprc, DWORD dwFlags) {
  if (!lprc) return nullptr;
  const auto& list = Displays();
  int64_t bestArea = 0;
  HMONITOR best = nullptr;
  for (size_t i = 0; i < list.size(); ++i) {
    const RECT& r = list[i].bounds;
    int64_t w = std::min(r.right, lprc->right) - std::max(r.left, lprc->left);
    int64_t h = std::min(r.bottom, lprc->bottom) - std::max(r.top, lprc->top);
    // The strict comparison leaves equal shares with the lower index. A rectangle from (900,0) to
    // (1200,100) over displays spanning x 0-1024 and 1024-2304 covers 12400 and 17600 pixels, so
    // the second is chosen.
    if (w > 0 && h > 0 && w * h > bestArea) {
      bestArea = w * h;
      best = MonitorHandle(i);
    }
  }
  if (best) return best;
  // An empty rectangle is looked up as its corner point.
  if (lprc->right <= lprc->left || lprc->bottom <= lprc->top) {
    for (size_t i = 0; i < list.size(); ++i) {
      const RECT& r = list[i].bounds;
      if (lprc->left >= r.left && lprc->left < r.right && lprc->top >= r.top && lprc->top < r.bottom)
        return MonitorHandle(i);
    }
  }
  // Reached when nothing overlaps; the flag now decides, measured from the rectangle's centre.
  return Fallback(dwFlags, (lprc->left + lprc->right) / 2, (lprc->top + lprc->bottom) / 2);
}

BOOL WINAPI GetMonitorInfoA(HMONITOR hMonitor, LPMONITORINFO lpmi) {
  const DisplayInfo* d = MonitorDisplay(hMonitor);
  if (!d || !lpmi || lpmi->cbSize < sizeof(MONITORINFO)) return FALSE;
  lpmi->rcMonitor = d->bounds;
  // The work area is the whole monitor; no room is taken off for a task bar.
  lpmi->rcWork = d->bounds;
  lpmi->dwFlags = d->primary ? MONITORINFOF_PRIMARY : 0;
  return TRUE;
}

int WINAPI GetSystemMetrics(int nIndex) {
  const auto& list = Displays();
  RECT primary{0, 0, 0, 0}, all{0, 0, 0, 0};
  for (size_t i = 0; i < list.size(); ++i) {
    const RECT& r = list[i].bounds;
    if (list[i].primary) primary = r;
    // The first display seeds the union. Starting from the zero rectangle would wrongly include
    // the origin when no display covers it.
    if (i == 0) {
      all = r;
    } else {
      all.left = std::min(all.left, r.left);
      all.top = std::min(all.top, r.top);
      all.right = std::max(all.right, r.right);
      all.bottom = std::max(all.bottom, r.bottom);
    }
  }
  // With 1024x768 at (0,0) as primary and 1280x1024 at (1024,0), the screen is 1024x768 and the
  // virtual screen 2304x1024. With no displays these sizes are 0, as is any index not listed.
  switch (nIndex) {
    case SM_CXSCREEN: return primary.right - primary.left;
    case SM_CYSCREEN: return primary.bottom - primary.top;
    case SM_XVIRTUALSCREEN: return all.left;
    case SM_YVIRTUALSCREEN: return all.top;
    case SM_CXVIRTUALSCREEN: return all.right - all.left;
    case SM_CYVIRTUALSCREEN: return all.bottom - all.top;
    case SM_CMONITORS: return static_cast<int>(list.size());
    case SM_CYCAPTION: return 19;
    case SM_CXBORDER:
    case SM_CYBORDER: return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME: return 3;
    case SM_CXFRAME:
    case SM_CYFRAME: return 4;
    default: return 0;
  }
}
