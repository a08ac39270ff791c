// The SDL back end: top-level windows, their events turned into messages, the cursor, and
// what the Direct3D layer asks of a window.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdio>

#include "platform/host.h"
#include "platform/win32/backends.h"
#include "platform/win32/backends/sdl_bridge.h"
#include "platform/win32/backends/sdl_video.h"
#include "platform/win32/backends/x11_host.h"
#include "platform/win32/backends/x11_screens.h"
#include "platform/win32/display_list.h"
#include "platform/win32/errors.h"
#include "platform/win32/gdi_internal.h"
#include "platform/win32/input.h"
#include "platform/win32/system.h"
#include "platform/win32/timer_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

// Handles for the standard cursors; only their identity matters.
struct CursorTag {
  int id;
};

// The back end's state, one for the process.
struct SdlState {
  bool started = false;    // SDL video runs
  bool failed = false;     // SDL video could not start; it is not tried again
  bool appActive = false;  // one of our windows has the focus
  bool cursorHiddenBySetCursor = false;
  int cursorCount = 0;     // ShowCursor's display count
  uint32_t buttons = 0;    // MK_ button flags as we have seen them
  unsigned long hostWindow = 0;  // set with SetHostWindow, for the next top-level window
  bool hostWindowSet = false;    // not yet taken by a window
  bool hosted = false;           // SetHostWindow was called: the run draws into a host's window
  uint64_t hostLookMs = 0;       // when a host window's size was last looked at
  CursorTag arrowCursor{32512};  // LoadCursorA's one cursor
};
SdlState g_sdl;

// What the back end keeps for each of its windows.
struct SdlWindowData : NativeWindow {
  SDL_Window* window = nullptr;
  uint32_t id = 0;         // SDL's window id, as its events name the window
  bool glClaimed = false;  // the Direct3D layer draws it with GL: no window surface for GDI
  unsigned long host = 0;  // the foreign X window drawn into, if any
  unsigned long screenWindow = 0;  // our X window on another X screen than SDL's, if any
  POINT origin{};                  // where that screen lies in desktop coordinates
};

SdlWindowData& Data(WindowRecord& w) { return static_cast<SdlWindowData&>(*w.native); }
const SdlWindowData& Data(const WindowRecord& w) { return static_cast<const SdlWindowData&>(*w.native); }

// The window's SDL data, or null for a window of another back end (or none).
SdlWindowData* SdlData(WindowRecord& w) { return w.backend == &kSdlBackend && w.native ? &Data(w) : nullptr; }

std::shared_ptr<WindowRecord> FindWindowBySdlId(uint32_t sdlWindowId) {
  for (const auto& w : AllWindows())
    if (const SdlWindowData* data = SdlData(*w); data && data->window && data->id == sdlWindowId) return w;
  return nullptr;
}

struct KeyMapping {
  SDL_Scancode scancode;
  int vk;
  uint8_t scan;  // PC set-1 scan code
  bool extended;
};

// SDL's scan codes name physical keys, which is what virtual-key codes of a US layout name.
constexpr KeyMapping kKeys[] = {
    {SDL_SCANCODE_A, 'A', 0x1E, false}, {SDL_SCANCODE_B, 'B', 0x30, false}, {SDL_SCANCODE_C, 'C', 0x2E, false},
    {SDL_SCANCODE_D, 'D', 0x20, false}, {SDL_SCANCODE_E, 'E', 0x12, false}, {SDL_SCANCODE_F, 'F', 0x21, false},
    {SDL_SCANCODE_G, 'G', 0x22, false}, {SDL_SCANCODE_H, 'H', 0x23, false}, {SDL_SCANCODE_I, 'I', 0x17, false},
    {SDL_SCANCODE_J, 'J', 0x24, false}, {SDL_SCANCODE_K, 'K', 0x25, false}, {SDL_SCANCODE_L, 'L', 0x26, false},
    {SDL_SCANCODE_M, 'M', 0x32, false}, {SDL_SCANCODE_N, 'N', 0x31, false}, {SDL_SCANCODE_O, 'O', 0x18, false},
    {SDL_SCANCODE_P, 'P', 0x19, false}, {SDL_SCANCODE_Q, 'Q', 0x10, false}, {SDL_SCANCODE_R, 'R', 0x13, false},
    {SDL_SCANCODE_S, 'S', 0x1F, false}, {SDL_SCANCODE_T, 'T', 0x14, false}, {SDL_SCANCODE_U, 'U', 0x16, false},
    {SDL_SCANCODE_V, 'V', 0x2F, false}, {SDL_SCANCODE_W, 'W', 0x11, false}, {SDL_SCANCODE_X, 'X', 0x2D, false},
    {SDL_SCANCODE_Y, 'Y', 0x15, false}, {SDL_SCANCODE_Z, 'Z', 0x2C, false},
    {SDL_SCANCODE_1, '1', 0x02, false}, {SDL_SCANCODE_2, '2', 0x03, false}, {SDL_SCANCODE_3, '3', 0x04, false},
    {SDL_SCANCODE_4, '4', 0x05, false}, {SDL_SCANCODE_5, '5', 0x06, false}, {SDL_SCANCODE_6, '6', 0x07, false},
    {SDL_SCANCODE_7, '7', 0x08, false}, {SDL_SCANCODE_8, '8', 0x09, false}, {SDL_SCANCODE_9, '9', 0x0A, false},
    {SDL_SCANCODE_0, '0', 0x0B, false},
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C, false}, {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01, false},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E, false}, {SDL_SCANCODE_TAB, VK_TAB, 0x0F, false},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39, false}, {SDL_SCANCODE_MINUS, VK_OEM_MINUS, 0x0C, false},
    {SDL_SCANCODE_EQUALS, VK_OEM_PLUS, 0x0D, false}, {SDL_SCANCODE_LEFTBRACKET, VK_OEM_4, 0x1A, false},
    {SDL_SCANCODE_RIGHTBRACKET, VK_OEM_6, 0x1B, false}, {SDL_SCANCODE_BACKSLASH, VK_OEM_5, 0x2B, false},
    {SDL_SCANCODE_SEMICOLON, VK_OEM_1, 0x27, false}, {SDL_SCANCODE_APOSTROPHE, VK_OEM_7, 0x28, false},
    {SDL_SCANCODE_GRAVE, VK_OEM_3, 0x29, false}, {SDL_SCANCODE_COMMA, VK_OEM_COMMA, 0x33, false},
    {SDL_SCANCODE_PERIOD, VK_OEM_PERIOD, 0x34, false}, {SDL_SCANCODE_SLASH, VK_OEM_2, 0x35, false},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A, false},
    {SDL_SCANCODE_F1, VK_F1, 0x3B, false}, {SDL_SCANCODE_F2, VK_F2, 0x3C, false}, {SDL_SCANCODE_F3, VK_F3, 0x3D, false},
    {SDL_SCANCODE_F4, VK_F4, 0x3E, false}, {SDL_SCANCODE_F5, VK_F5, 0x3F, false}, {SDL_SCANCODE_F6, VK_F6, 0x40, false},
    {SDL_SCANCODE_F7, VK_F7, 0x41, false}, {SDL_SCANCODE_F8, VK_F8, 0x42, false}, {SDL_SCANCODE_F9, VK_F9, 0x43, false},
    {SDL_SCANCODE_F10, VK_F10, 0x44, false}, {SDL_SCANCODE_F11, VK_F11, 0x57, false},
    {SDL_SCANCODE_F12, VK_F12, 0x58, false},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, 0x37, true}, {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46, false},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45, false}, {SDL_SCANCODE_INSERT, VK_INSERT, 0x52, true},
    {SDL_SCANCODE_HOME, VK_HOME, 0x47, true}, {SDL_SCANCODE_PAGEUP, VK_PRIOR, 0x49, true},
    {SDL_SCANCODE_DELETE, VK_DELETE, 0x53, true}, {SDL_SCANCODE_END, VK_END, 0x4F, true},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, 0x51, true}, {SDL_SCANCODE_RIGHT, VK_RIGHT, 0x4D, true},
    {SDL_SCANCODE_LEFT, VK_LEFT, 0x4B, true}, {SDL_SCANCODE_DOWN, VK_DOWN, 0x50, true},
    {SDL_SCANCODE_UP, VK_UP, 0x48, true}, {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, 0x45, true},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, 0x35, true}, {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37, false},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A, false}, {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E, false},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, 0x1C, true}, {SDL_SCANCODE_KP_1, VK_NUMPAD1, 0x4F, false},
    {SDL_SCANCODE_KP_2, VK_NUMPAD2, 0x50, false}, {SDL_SCANCODE_KP_3, VK_NUMPAD3, 0x51, false},
    {SDL_SCANCODE_KP_4, VK_NUMPAD4, 0x4B, false}, {SDL_SCANCODE_KP_5, VK_NUMPAD5, 0x4C, false},
    {SDL_SCANCODE_KP_6, VK_NUMPAD6, 0x4D, false}, {SDL_SCANCODE_KP_7, VK_NUMPAD7, 0x47, false},
    {SDL_SCANCODE_KP_8, VK_NUMPAD8, 0x48, false}, {SDL_SCANCODE_KP_9, VK_NUMPAD9, 0x49, false},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52, false}, {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53, false},
    {SDL_SCANCODE_APPLICATION, VK_APPS, 0x5D, true},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D, false}, {SDL_SCANCODE_RCTRL, VK_CONTROL, 0x1D, true},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A, false}, {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36, false},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38, false}, {SDL_SCANCODE_RALT, VK_MENU, 0x38, true},
    {SDL_SCANCODE_LGUI, VK_LWIN, 0x5B, true}, {SDL_SCANCODE_RGUI, VK_RWIN, 0x5C, true},
};

const KeyMapping* MapKey(SDL_Scancode sc) {
  for (const auto& k : kKeys)
    if (k.scancode == sc) return &k;
  return nullptr;
}

WPARAM ModifierFlags() {
  SDL_Keymod mod = SDL_GetModState();
  WPARAM flags = g_sdl.buttons;
  if (mod & KMOD_SHIFT) flags |= MK_SHIFT;
  if (mod & KMOD_CTRL) flags |= MK_CONTROL;
  return flags;
}

LPARAM PointParam(int x, int y) { return MAKELPARAM(static_cast<SHORT>(x), static_cast<SHORT>(y)); }

// Before a mouse message the window may choose the cursor; default processing sets the
// class cursor, a saver that keeps the pointer hidden answers TRUE without doing so.
void SendSetCursor(const WindowRecord& w, UINT mouseMessage) {
  constexpr WORD kHitClient = 1;  // HTCLIENT
  SendToWindow(w.handle, WM_SETCURSOR, reinterpret_cast<WPARAM>(w.handle), MAKELPARAM(kHitClient, mouseMessage));
}

std::shared_ptr<WindowRecord> EventWindow(uint32_t windowId, bool keyboard) {
  if (auto w = FindWindowBySdlId(windowId)) return w;
  if (keyboard)
    if (SDL_Window* focus = SDL_GetKeyboardFocus()) return FindWindowBySdlId(SDL_GetWindowID(focus));
  return nullptr;
}

void OnKey(const SDL_KeyboardEvent& e) {
  auto w = EventWindow(e.windowID, true);
  const KeyMapping* k = MapKey(e.keysym.scancode);
  if (!w || !k) return;
  const bool down = e.type == SDL_KEYDOWN;
  const bool alt = (e.keysym.mod & KMOD_ALT) != 0 || k->vk == VK_MENU;
  const bool ctrl = (e.keysym.mod & KMOD_CTRL) != 0;
  // Alt combinations and F10 are system keys; Ctrl+Alt (AltGr) is not.
  const bool system = (alt && !ctrl) || k->vk == VK_F10;
  LPARAM lp = 1 | (static_cast<LPARAM>(k->scan) << 16) | (k->extended ? (1 << 24) : 0);
  if (alt) lp |= 1 << 29;
  if (!down || e.repeat) lp |= 1 << 30;
  if (!down) lp |= static_cast<LPARAM>(1u << 31);
  UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
  PostInputMessage(*w, message, static_cast<WPARAM>(k->vk), static_cast<LPARAM>(static_cast<uint32_t>(lp)));
}

void OnButton(const SDL_MouseButtonEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  auto w = EventWindow(e.windowID, false);
  WPARAM flag = 0;
  UINT downMsg = 0;
  switch (e.button) {
    case SDL_BUTTON_LEFT: flag = MK_LBUTTON; downMsg = WM_LBUTTONDOWN; break;
    case SDL_BUTTON_RIGHT: flag = MK_RBUTTON; downMsg = WM_RBUTTONDOWN; break;
    case SDL_BUTTON_MIDDLE: flag = MK_MBUTTON; downMsg = WM_MBUTTONDOWN; break;
    default: return;
  }
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  if (down)
    g_sdl.buttons |= flag;
  else
    g_sdl.buttons &= ~flag;
  if (!w) return;
  UINT message = down ? downMsg : downMsg + 1;
  if (down && e.clicks == 2 && (w->classStyle & CS_DBLCLKS)) message = downMsg + 2;
  SendSetCursor(*w, message);
  PostInputMessage(*w, message, ModifierFlags(), PointParam(e.x, e.y));
}

void OnMotion(const SDL_MouseMotionEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return;
  g_sdl.buttons = ((e.state & SDL_BUTTON_LMASK) ? MK_LBUTTON : 0) | ((e.state & SDL_BUTTON_RMASK) ? MK_RBUTTON : 0) |
              ((e.state & SDL_BUTTON_MMASK) ? MK_MBUTTON : 0);
  if (auto w = EventWindow(e.windowID, false)) {
    SendSetCursor(*w, WM_MOUSEMOVE);
    PostInputMessage(*w, WM_MOUSEMOVE, ModifierFlags(), PointParam(e.x, e.y));
  }
}

void SendSize(const WindowRecord& w) {
  const RECT client = ClientRect(w);
  SendToWindow(w.handle, WM_SIZE, w.minimized ? SIZE_MINIMIZED : SIZE_RESTORED,
               MAKELPARAM(client.right, client.bottom));
}

void OnWindowEvent(const SDL_WindowEvent& e) {
  auto w = FindWindowBySdlId(e.windowID);
  if (!w) return;
  switch (e.event) {
    case SDL_WINDOWEVENT_EXPOSED:
      w->needsPaint = true;
      break;
    case SDL_WINDOWEVENT_MOVED: {
      RECT& r = w->windowRect;
      LONG width = r.right - r.left, height = r.bottom - r.top;
      const POINT origin = Data(*w).origin;
      r.left = origin.x + e.data1 - w->insets.left;
      r.top = origin.y + e.data2 - w->insets.top;
      r.right = r.left + width;
      r.bottom = r.top + height;
      SendToWindow(w->handle, WM_MOVE, 0, PointParam(e.data1, e.data2));
      break;
    }
    case SDL_WINDOWEVENT_SIZE_CHANGED: {
      RECT& r = w->windowRect;
      r.right = r.left + e.data1 + w->insets.left + w->insets.right;
      r.bottom = r.top + e.data2 + w->insets.top + w->insets.bottom;
      w->needsPaint = true;
      SendSize(*w);
      break;
    }
    case SDL_WINDOWEVENT_MINIMIZED:
      if (!w->minimized) {
        w->minimized = true;
        ++w->deactivations;
        SendSize(*w);
      }
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      if (w->minimized) {
        w->minimized = false;
        w->needsPaint = true;
        SendSize(*w);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (!w->focused) {
        w->focused = true;
        SendToWindow(w->handle, WM_ACTIVATE, WA_ACTIVE, 0);
        SendToWindow(w->handle, WM_SETFOCUS, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (w->focused) {
        w->focused = false;
        ++w->deactivations;
        SendToWindow(w->handle, WM_ACTIVATE, WA_INACTIVE, 0);
        SendToWindow(w->handle, WM_KILLFOCUS, 0, 0);
      }
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // The close box is a system command; default processing turns it into WM_CLOSE.
      SendToWindow(w->handle, WM_SYSCOMMAND, SC_CLOSE, 0);
      break;
    default:
      break;
  }
}

// The application is active while any of its windows has the focus. Focus moving between
// two of our windows (one full-screen window per monitor) is no deactivation.
void UpdateAppActivation() {
  bool anyFocused = false;
  auto windows = AllWindows();
  for (const auto& w : windows) anyFocused = anyFocused || w->focused;
  if (anyFocused == g_sdl.appActive) return;
  g_sdl.appActive = anyFocused;
  for (const auto& w : windows)
    if (!(w->style & WS_CHILD)) SendToWindow(w->handle, WM_ACTIVATEAPP, anyFocused ? TRUE : FALSE, 0);
}

void ApplyCursor() {
  if (!g_sdl.started) return;
  SDL_ShowCursor(!g_sdl.cursorHiddenBySetCursor && g_sdl.cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
}

// Makes the window's class visible to other X clients as WM_CLASS, as FindWindowA looks for it.
void SetX11Class(SDL_Window* window, const std::string& className) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  XClassHint hint;
  std::string name = className;
  hint.res_name = name.data();
  hint.res_class = name.data();
  XSetClassHint(info.info.x11.display, info.info.x11.window, &hint);
  // A round trip, so that another program looking right after this finds the window.
  XSync(info.info.x11.display, False);
}

void SyncX11(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) XSync(info.info.x11.display, False);
}

bool CoversDisplayExactly(const RECT& r) {
  for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
    SDL_Rect b;
    if (SDL_GetDisplayBounds(i, &b) == 0 && b.x == r.left && b.y == r.top && b.w == r.right - r.left &&
        b.h == r.bottom - r.top)
      return true;
  }
  return false;
}

// The host window set with SetHostWindow and not yet taken by a window, or 0; taking it
// clears it, so only the first top-level window draws into the host.
unsigned long TakeHostWindow() {
  const unsigned long host = g_sdl.hostWindowSet ? g_sdl.hostWindow : 0;
  g_sdl.hostWindowSet = false;
  return host;
}

// Draws into the host's X window: SDL adopts it for GL without changing it.
bool CreateHosted(WindowRecord& w) {
  SdlWindowData& data = Data(w);
  SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
  data.window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(data.host)));
  if (!data.window) {
    std::fprintf(stderr, "velmora3d: cannot draw into X window 0x%lx: %s\n", data.host, SDL_GetError());
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  data.id = SDL_GetWindowID(data.window);
  w.visible = true;
  return true;
}

// The display of another X screen than SDL's own that holds the middle of the rectangle.
const DisplayInfo* OtherScreenDisplay(const RECT& r) {
  const LONG x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
  for (const DisplayInfo& d : Displays())
    if (d.xScreen >= 0 && x >= d.bounds.left && x < d.bounds.right && y >= d.bounds.top && y < d.bounds.bottom)
      return &d;
  return nullptr;
}

// SDL opens windows on its own X screen only: on another one we make the X window and SDL
// adopts it for GL, as a host's. Its events go to SDL's connection, which selects them here.
bool CreateOnOtherScreen(WindowRecord& w, const DisplayInfo& display) {
  SdlWindowData& data = Data(w);
  const RECT& r = w.windowRect;
  data.origin = POINT{display.bounds.left, display.bounds.top};
  const int width = std::max<int>(1, r.right - r.left - w.insets.left - w.insets.right);
  const int height = std::max<int>(1, r.bottom - r.top - w.insets.top - w.insets.bottom);
  data.screenWindow = MakeXScreenWindow(display.xScreen, r.left + w.insets.left - data.origin.x,
                                        r.top + w.insets.top - data.origin.y, width, height);
  if (data.screenWindow) {
    SDL_SetHint(SDL_HINT_VIDEO_FOREIGN_WINDOW_OPENGL, "1");
    data.window = SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(data.screenWindow)));
  }
  if (!data.window) {
    std::fprintf(stderr, "velmora3d: a window cannot be made on X screen %d: %s\n", display.xScreen, SDL_GetError());
    DestroyXScreenWindow(data.screenWindow);
    data.screenWindow = 0;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  data.id = SDL_GetWindowID(data.window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(data.window, &info) && info.subsystem == SDL_SYSWM_X11)
    XSelectInput(info.info.x11.display, info.info.x11.window,
                 KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                     EnterWindowMask | LeaveWindowMask | ExposureMask | StructureNotifyMask | FocusChangeMask);
  SetX11Class(data.window, w.className);
  return true;
}

bool SdlCreate(WindowRecord& w) {
  w.native = std::make_unique<SdlWindowData>();
  SdlWindowData& data = Data(w);
  // A host's window is drawn whole: no frame, its own size.
  if ((data.host = TakeHostWindow()) != 0) {
    int hostWidth = 0, hostHeight = 0;
    ForeignWindowSize(data.host, &hostWidth, &hostHeight);
    w.windowRect = RECT{0, 0, hostWidth, hostHeight};
    w.insets = RECT{};
  }
  if (!EnsureSdlVideo()) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
  }
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
  if ((w.style & WS_CAPTION) != WS_CAPTION) flags |= SDL_WINDOW_BORDERLESS;
  if (w.style & WS_THICKFRAME) flags |= SDL_WINDOW_RESIZABLE;
  if (w.exStyle & WS_EX_TOPMOST) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (w.exStyle & WS_EX_TOOLWINDOW) flags |= SDL_WINDOW_SKIP_TASKBAR;
  // A top-most popup over a whole display is a full-screen window; the window manager then
  // keeps it above panels and docks.
  if ((w.style & WS_POPUP) && (w.exStyle & WS_EX_TOPMOST) && CoversDisplayExactly(w.windowRect))
    flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (data.host) return CreateHosted(w);
  if (const DisplayInfo* other = OtherScreenDisplay(w.windowRect)) return CreateOnOtherScreen(w, *other);
  const RECT& r = w.windowRect;
  int width = std::max<int>(1, r.right - r.left - w.insets.left - w.insets.right);
  int height = std::max<int>(1, r.bottom - r.top - w.insets.top - w.insets.bottom);
  data.window = SDL_CreateWindow(w.title.c_str(), r.left + w.insets.left, r.top + w.insets.top, width, height, flags);
  if (!data.window) {
    std::fprintf(stderr, "velmora3d: a window cannot be made: %s\n", SDL_GetError());
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return false;
  }
  data.id = SDL_GetWindowID(data.window);
  DibImage icon;
  if (w.classIcon && IconImage(w.classIcon, 48, &icon)) {
    if (SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(icon.pixels.data(), icon.width, icon.height, 32,
                                                            icon.width * 4, SDL_PIXELFORMAT_ARGB8888)) {
      SDL_SetWindowIcon(data.window, s);
      SDL_FreeSurface(s);
    }
  }
  SetX11Class(data.window, w.className);
  return true;
}

void SdlDestroy(WindowRecord& w) {
  SdlWindowData& data = Data(w);
  if (data.window) SDL_DestroyWindow(data.window);
  DestroyXScreenWindow(data.screenWindow);
  data.screenWindow = 0;
  data.window = nullptr;
  data.id = 0;
}

void SdlShow(WindowRecord& w, bool visible) {
  const SdlWindowData& data = Data(w);
  if (!data.window || data.host) return;
  if (visible) {
    SDL_ShowWindow(data.window);
    SDL_RaiseWindow(data.window);
  } else {
    SDL_HideWindow(data.window);
  }
}

void SdlSetTitle(WindowRecord& w) {
  const SdlWindowData& data = Data(w);
  if (!data.window || data.host) return;
  SDL_SetWindowTitle(data.window, w.title.c_str());
  SyncX11(data.window);
}

void SdlSetGeometry(WindowRecord& w) {
  const SdlWindowData& data = Data(w);
  if (!data.window || data.host) return;
  if (w.minimized) {
    SDL_MinimizeWindow(data.window);
    return;
  }
  if (SDL_GetWindowFlags(data.window) & SDL_WINDOW_MINIMIZED) SDL_RestoreWindow(data.window);
  const RECT& r = w.windowRect;
  SDL_SetWindowPosition(data.window, r.left + w.insets.left - data.origin.x, r.top + w.insets.top - data.origin.y);
  SDL_SetWindowSize(data.window, std::max<int>(1, r.right - r.left - w.insets.left - w.insets.right),
                    std::max<int>(1, r.bottom - r.top - w.insets.top - w.insets.bottom));
  SDL_SetWindowAlwaysOnTop(data.window, (w.exStyle & WS_EX_TOPMOST) ? SDL_TRUE : SDL_FALSE);
}

bool SdlPutPixels(WindowRecord& w, int x, int y, int width, int height, const uint32_t* pixels, int stride) {
  const SdlWindowData& data = Data(w);
  if (!data.window || data.glClaimed) return false;
  SDL_Surface* target = SDL_GetWindowSurface(data.window);
  if (!target) return false;
  SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint32_t*>(pixels), width, height, 32,
                                                           stride * 4, SDL_PIXELFORMAT_XRGB8888);
  if (!source) return false;
  SDL_Rect dst{x, y, width, height};
  bool ok = SDL_BlitSurface(source, nullptr, target, &dst) == 0 && SDL_UpdateWindowSurface(data.window) == 0;
  SDL_FreeSurface(source);
  return ok;
}

// A window drawn into a host's is not a saver window other processes should find: a host
// runs one saver per monitor.
bool SdlFindable(const WindowRecord& w) { return !Data(w).host; }

}  // namespace

const WindowBackend kSdlBackend = {"sdl",          SdlCreate,      SdlDestroy,   SdlShow,
                                   SdlSetTitle,    SdlSetGeometry, SdlPutPixels, SdlFindable};

bool EnsureSdlVideo() {
  if (g_sdl.started) return true;
  if (g_sdl.failed) return false;
  // The saver is itself a screen saver: it must not switch the system's one off while it runs.
  SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
  // SDL_QUIT then means a signal (Ctrl+C, SIGTERM), not a closed last window,
  // which already arrives as WM_CLOSE.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "velmora3d: the video system cannot start: %s\n", SDL_GetError());
    g_sdl.failed = true;
    return false;
  }
  g_sdl.started = true;
  if (g_sdl.hosted) CatchHostXErrors(g_sdl.hostWindow);
  ApplyCursor();
  return true;
}

void PumpSdlEvents() {
  if (!g_sdl.started) return;
  if (g_sdl.hosted) CheckHostXErrors();
  SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: OnKey(e.key); break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: OnButton(e.button); break;
      case SDL_MOUSEMOTION: OnMotion(e.motion); break;
      case SDL_WINDOWEVENT: OnWindowEvent(e.window); break;
      case SDL_DISPLAYEVENT: DisplaysChanged(); break;
      case SDL_QUIT: PostQuitMessage(0); break;
      default: break;
    }
  }
  UpdateAppActivation();
}

SDL_Window* SdlWindowFromHwnd(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  SdlWindowData* data = w ? SdlData(*w) : nullptr;
  if (!data || !data->window) return nullptr;
  data->glClaimed = true;
  return data->window;
}

void* CreateWindowGlContext(SDL_Window* window) {
  auto w = window ? FindWindowBySdlId(SDL_GetWindowID(window)) : nullptr;
  if (!w || !Data(*w).screenWindow) return SDL_GL_CreateContext(window);
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return nullptr;
  void* context = MakeXScreenGlContext(info.info.x11.display, info.info.x11.window);
  // SDL keeps its own note of the current context; tell it through its own call.
  if (context) SDL_GL_MakeCurrent(window, context);
  return context;
}

bool HostedWindowSize(SDL_Window* window, int* width, int* height) {
  auto w = window ? FindWindowBySdlId(SDL_GetWindowID(window)) : nullptr;
  if (!w || !Data(*w).host) return false;
  // The host resizes its window without telling us: look again at most four times a second.
  const uint64_t now = NowMs();
  if (now - g_sdl.hostLookMs >= 250) {
    g_sdl.hostLookMs = now;
    int hostWidth = 0, hostHeight = 0;
    if (!ForeignWindowSize(Data(*w).host, &hostWidth, &hostHeight)) {
      // The host destroyed its window (xscreensaver does as it unblanks): the run is over.
      RequestEnd();
    } else if (hostWidth != w->windowRect.right || hostHeight != w->windowRect.bottom) {
      w->windowRect = RECT{0, 0, hostWidth, hostHeight};
      PostMessageA(w->handle, WM_SIZE, SIZE_RESTORED, MAKELPARAM(hostWidth, hostHeight));
    }
  }
  *width = w->windowRect.right;
  *height = w->windowRect.bottom;
  return true;
}

bool HostedWindowLost(SDL_Window* window) {
  auto w = window ? FindWindowBySdlId(SDL_GetWindowID(window)) : nullptr;
  if (!w || !Data(*w).host) return false;
  int width = 0, height = 0;
  if (!host::EndRequested() && ForeignWindowSize(Data(*w).host, &width, &height)) return false;
  RequestEnd();
  return true;
}

SDL_Window* SdlWindowOf(HWND hwnd) {
  auto w = FindWindowRecord(hwnd);
  SdlWindowData* data = w ? SdlData(*w) : nullptr;
  return data ? data->window : nullptr;
}

WindowActivity GetWindowActivity(HWND hwnd) {
  PumpSdlEvents();
  auto w = FindWindowRecord(hwnd);
  if (!w) return {};
  return WindowActivity{true, w->minimized, w->focused, g_sdl.appActive, w->deactivations};
}

}  // namespace platform::win32

using namespace platform::win32;

bool platform::host::SetHostWindow(unsigned long xWindow) {
  if (xWindow == kRootWindow) xWindow = X11RootWindow();
  int width = 0, height = 0;
  if (xWindow == 0 || !ForeignWindowSize(xWindow, &width, &height)) return false;
  if (!g_sdl.started) UseHostScreen(xWindow);
  g_sdl.hostWindow = xWindow;
  g_sdl.hostWindowSet = true;
  g_sdl.hosted = true;
  return true;
}

unsigned long platform::host::HostWindowId() { return g_sdl.hostWindow; }

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) { return reinterpret_cast<HCURSOR>(&g_sdl.arrowCursor); }

HCURSOR WINAPI SetCursor(HCURSOR hCursor) {
  HCURSOR previous = g_sdl.cursorHiddenBySetCursor ? nullptr : reinterpret_cast<HCURSOR>(&g_sdl.arrowCursor);
  g_sdl.cursorHiddenBySetCursor = hCursor == nullptr;
  ApplyCursor();
  return previous;
}

int WINAPI ShowCursor(BOOL bShow) {
  g_sdl.cursorCount += bShow ? 1 : -1;
  ApplyCursor();
  return g_sdl.cursorCount;
}

BOOL WINAPI GetCursorPos(LPPOINT lpPoint) {
  if (!lpPoint) return FALSE;
  int x = 0, y = 0;
  if (g_sdl.started) SDL_GetGlobalMouseState(&x, &y);
  *lpPoint = POINT{x, y};
  return TRUE;
}

SHORT WINAPI GetAsyncKeyState(int vKey) {
  if (!g_sdl.started) return 0;
  bool down = false;
  if (vKey == VK_LBUTTON || vKey == VK_RBUTTON || vKey == VK_MBUTTON) {
    Uint32 b = SDL_GetGlobalMouseState(nullptr, nullptr);
    down = (vKey == VK_LBUTTON && (b & SDL_BUTTON_LMASK)) || (vKey == VK_RBUTTON && (b & SDL_BUTTON_RMASK)) ||
           (vKey == VK_MBUTTON && (b & SDL_BUTTON_MMASK));
  } else {
    const Uint8* state = SDL_GetKeyboardState(nullptr);
    for (const auto& k : kKeys)
      if (k.vk == vKey && state[k.scancode]) down = true;
  }
  return down ? static_cast<SHORT>(0x8000) : 0;
}
