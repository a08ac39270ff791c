// The X11 back end: a child window inside a foreign X window (the preview area another
// program hands over with /p <window id>), its Expose and destruction events, the GDI blit
// into it, and the search for other programs' windows by class and title.
#include <X11/Xlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <strings.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/win32/backends.h"
#include "platform/win32/errors.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {

Display* g_display = nullptr;
bool g_displayTried = false;
bool g_xError = false;

// What the back end keeps for each of its windows.
struct X11ChildData : NativeWindow {
  Window window = 0;  // our child of the foreign window
};

Window& XWindowOf(WindowRecord& w) { return static_cast<X11ChildData&>(*w.native).window; }

std::shared_ptr<WindowRecord> FindWindowByXWindow(unsigned long xWindow) {
  for (const auto& w : AllWindows())
    if (w->backend == &kX11ChildBackend && w->native && XWindowOf(*w) == xWindow) return w;
  return nullptr;
}

int IgnoreXError(Display*, XErrorEvent*) {
  g_xError = true;
  return 0;
}

// Runs X requests that may name windows which vanish at any moment (another program's);
// their errors are collected instead of ending the process.
class XErrorTrap {
 public:
  explicit XErrorTrap(Display* d) : display_(d) {
    XSync(display_, False);
    g_xError = false;
    previous_ = XSetErrorHandler(IgnoreXError);
  }
  ~XErrorTrap() { XSetErrorHandler(previous_); }
  bool Failed() {
    XSync(display_, False);
    return g_xError;
  }

 private:
  Display* display_;
  int (*previous_)(Display*, XErrorEvent*);
};

Display* X() {
  if (!g_displayTried) {
    g_displayTried = true;
    const char* name = std::getenv("DISPLAY");
    if (name && *name) g_display = XOpenDisplay(nullptr);
  }
  return g_display;
}

bool X11Create(WindowRecord& w) {
  Display* d = X();
  if (!d) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  XErrorTrap trap(d);
  const Window parent = ForeignWindowId(w.parent);
  XWindowAttributes pa;
  if (!XGetWindowAttributes(d, parent, &pa) || trap.Failed()) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  const RECT& r = w.windowRect;
  unsigned width = static_cast<unsigned>(std::max<LONG>(1, r.right - r.left - w.insets.left - w.insets.right));
  unsigned height = static_cast<unsigned>(std::max<LONG>(1, r.bottom - r.top - w.insets.top - w.insets.bottom));
  Window child = XCreateSimpleWindow(d, parent, r.left + w.insets.left, r.top + w.insets.top, width, height, 0,
                                     BlackPixel(d, DefaultScreen(d)), BlackPixel(d, DefaultScreen(d)));
  if (trap.Failed() || !child) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
  }
  // The title is visible to other programs. No WM_CLASS: FindWindowA by class
  // looks at top-level windows only, so a preview must not hide a saver start.
  XStoreName(d, child, w.title.c_str());
  XSelectInput(d, child, ExposureMask | StructureNotifyMask);
  auto data = std::make_unique<X11ChildData>();
  data->window = child;
  w.native = std::move(data);
  XFlush(d);
  return true;
}

void X11Destroy(WindowRecord& w) {
  if (Display* d = X(); d && XWindowOf(w)) {
    XErrorTrap trap(d);
    XDestroyWindow(d, XWindowOf(w));
    trap.Failed();
  }
  XWindowOf(w) = 0;
}

void X11Show(WindowRecord& w, bool visible) {
  Display* d = X();
  const Window window = XWindowOf(w);
  if (!d || !window) return;
  XErrorTrap trap(d);
  if (visible)
    XMapWindow(d, window);
  else
    XUnmapWindow(d, window);
  trap.Failed();
}

void X11SetTitle(WindowRecord& w) {
  Display* d = X();
  const Window window = XWindowOf(w);
  if (!d || !window) return;
  XErrorTrap trap(d);
  XStoreName(d, window, w.title.c_str());
  trap.Failed();
}

void X11SetGeometry(WindowRecord& w) {
  Display* d = X();
  const Window window = XWindowOf(w);
  if (!d || !window) return;
  const RECT& r = w.windowRect;
  XErrorTrap trap(d);
  XMoveResizeWindow(d, window, r.left + w.insets.left, r.top + w.insets.top,
                    static_cast<unsigned>(std::max<LONG>(1, r.right - r.left - w.insets.left - w.insets.right)),
                    static_cast<unsigned>(std::max<LONG>(1, r.bottom - r.top - w.insets.top - w.insets.bottom)));
  trap.Failed();
}

int ShiftOf(unsigned long mask) {
  int shift = 0;
  while (mask && !(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  return shift;
}

int BitsOf(unsigned long mask) {
  int bits = 0;
  for (; mask; mask >>= 1) bits += mask & 1;
  return bits;
}

unsigned long Pack(uint32_t rgb, const Visual* v) {
  auto channel = [](uint32_t value8, unsigned long mask) {
    int bits = BitsOf(mask);
    unsigned long scaled = bits >= 8 ? value8 << (bits - 8) : value8 >> (8 - bits);
    return (scaled << ShiftOf(mask)) & mask;
  };
  return channel((rgb >> 16) & 0xFF, v->red_mask) | channel((rgb >> 8) & 0xFF, v->green_mask) |
         channel(rgb & 0xFF, v->blue_mask);
}

bool X11PutPixels(WindowRecord& w, int x, int y, int width, int height, const uint32_t* pixels, int stride) {
  Display* d = X();
  const Window window = XWindowOf(w);
  if (!d || !window || width <= 0 || height <= 0) return false;
  XErrorTrap trap(d);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, window, &wa) || trap.Failed() || wa.visual->c_class != TrueColor) return false;
  XImage* image = XCreateImage(d, wa.visual, static_cast<unsigned>(wa.depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
  if (!image) return false;
  image->data = static_cast<char*>(std::malloc(static_cast<size_t>(image->bytes_per_line) * static_cast<size_t>(height)));
  if (!image->data) {
    XDestroyImage(image);
    return false;
  }
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col)
      XPutPixel(image, col, row, Pack(pixels[static_cast<size_t>(row) * static_cast<size_t>(stride) + static_cast<size_t>(col)], wa.visual));
  GC gc = XCreateGC(d, window, 0, nullptr);
  XPutImage(d, window, gc, image, 0, 0, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XFreeGC(d, gc);
  XDestroyImage(image);  // frees the pixel buffer too
  return !trap.Failed();
}

bool HasClassAndName(Display* d, Window w, const char* wantClass, const char* wantTitle) {
  if (wantClass) {
    XClassHint hint{};
    if (!XGetClassHint(d, w, &hint)) return false;
    bool same = (hint.res_class && strcasecmp(hint.res_class, wantClass) == 0) ||
                (hint.res_name && strcasecmp(hint.res_name, wantClass) == 0);
    if (hint.res_class) XFree(hint.res_class);
    if (hint.res_name) XFree(hint.res_name);
    if (!same) return false;
  }
  if (wantTitle) {
    bool same = false;
    Atom utf8 = XInternAtom(d, "UTF8_STRING", False);
    Atom netName = XInternAtom(d, "_NET_WM_NAME", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(d, w, netName, 0, 1024, False, utf8, &type, &format, &count, &after, &data) == Success &&
        data) {
      same = type == utf8 && std::strlen(wantTitle) == count && std::memcmp(data, wantTitle, count) == 0;
      XFree(data);
    }
    if (!same) {
      char* name = nullptr;
      if (XFetchName(d, w, &name) && name) {
        same = std::strcmp(name, wantTitle) == 0;
        XFree(name);
      }
    }
    if (!same) return false;
  }
  return true;
}

// Top-level windows sit directly below the root, or one or two levels further down inside
// the frames a window manager puts around them.
Window Search(Display* d, Window parent, int depth, const char* wantClass, const char* wantTitle) {
  Window root, parentOut, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(d, parent, &root, &parentOut, &children, &count)) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && !found; ++i)
    if (HasClassAndName(d, children[i], wantClass, wantTitle)) found = children[i];
  for (unsigned i = 0; i < count && !found && depth > 1; ++i)
    found = Search(d, children[i], depth - 1, wantClass, wantTitle);
  if (children) XFree(children);
  return found;
}

}  // namespace

const WindowBackend kX11ChildBackend = {"x11-child",    X11Create,      X11Destroy,   X11Show,
                                        X11SetTitle,    X11SetGeometry, X11PutPixels, nullptr};

bool ForeignWindowSize(unsigned long xWindow, int* width, int* height) {
  Display* d = X();
  if (!d) return false;
  XErrorTrap trap(d);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, xWindow, &wa) || trap.Failed()) return false;
  *width = wa.width;
  *height = wa.height;
  return true;
}

int ForeignWindowScreen(unsigned long xWindow) {
  Display* d = X();
  if (!d) return -1;
  XErrorTrap trap(d);
  XWindowAttributes wa;
  if (!XGetWindowAttributes(d, xWindow, &wa) || trap.Failed()) return -1;
  return XScreenNumberOfScreen(wa.screen);
}

unsigned long X11RootWindow() {
  Display* d = X();
  return d ? DefaultRootWindow(d) : 0;
}

unsigned long FindX11Window(const char* className, const char* title) {
  Display* d = X();
  if (!d || (!className && !title)) return 0;
  XErrorTrap trap(d);
  Window found = Search(d, DefaultRootWindow(d), 3, className, title);
  return trap.Failed() && !found ? 0 : found;
}

void PumpX11ChildEvents() {
  Display* d = g_display;
  if (!d) return;
  while (XPending(d) > 0) {
    XEvent e;
    XNextEvent(d, &e);
    if (e.type == Expose) {
      if (auto w = FindWindowByXWindow(e.xexpose.window)) w->needsPaint = true;
    } else if (e.type == DestroyNotify) {
      // The foreign parent went away and took our child with it: the window is destroyed.
      if (auto w = FindWindowByXWindow(e.xdestroywindow.window)) {
        XWindowOf(*w) = 0;
        DestroyWindowFromBackend(w->handle);
      }
    } else if (e.type == ConfigureNotify) {
      if (auto w = FindWindowByXWindow(e.xconfigure.window)) {
        RECT& r = w->windowRect;
        r = RECT{e.xconfigure.x, e.xconfigure.y, e.xconfigure.x + e.xconfigure.width,
                 e.xconfigure.y + e.xconfigure.height};
      }
    }
  }
}

}  // namespace platform::win32
