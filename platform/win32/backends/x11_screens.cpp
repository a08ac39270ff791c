/*
 * Places SDL's displays of the further X screens beside the first one, and makes windows and GL
 * contexts on those screens. Two connections are in play: a private one, opened once, counts the
 * screens and creates and destroys the windows, while the context is made on the connection the
 * caller passes in. PlaceXScreens writes a screen number into each display it moves;
 * MakeXScreenWindow takes such a number and returns a window id, and MakeXScreenGlContext takes
 * that id. Making the window also loads the GL library, which the context step relies on for its
 * function lookups.
 */
#include "platform/win32/backends/x11_screens.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace platform::win32 {
namespace {

// Our own connection: it owns the windows made on the other screens, so it stays open for
// the process.
Display* ScreensDisplay() {
  // Runs once, at the first call, so DISPLAY must have its final value by then. A failed open is
  // kept as null and not tried again.
  static Display* display = [] {
    const char* name = std::getenv("DISPLAY");
    return name && *name ? XOpenDisplay(nullptr) : nullptr;
  }();
  return display;
}

// GLX's visual chooser, found through SDL's GL library so that nothing links GL directly.
XVisualInfo* ChooseGlVisual(Display* d, int screen) {
  using ChooseVisual = XVisualInfo* (*)(Display*, int, int*);
  // SDL_GL_GetProcAddress needs a loaded library, so this comes before the lookup.
  if (SDL_GL_LoadLibrary(nullptr) != 0) return nullptr;
  auto choose = reinterpret_cast<ChooseVisual>(SDL_GL_GetProcAddress("glXChooseVisual"));
  if (!choose) return nullptr;
  constexpr int kGlxRgba = 4, kGlxDoubleBuffer = 5, kGlxRedSize = 8, kGlxGreenSize = 9, kGlxBlueSize = 10;
  // The two flags stand alone, each colour size is followed by its minimum in bits, and 0 ends the
  // list.
  int attributes[] = {kGlxRgba, kGlxDoubleBuffer, kGlxRedSize, 8, kGlxGreenSize, 8, kGlxBlueSize, 8, 0};
  return choose(d, screen, attributes);
}

}  // namespace

void PlaceXScreens(std::vector<DisplayInfo>& displays) {
  Display* d = ScreensDisplay();
  if (!d) return;
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!driver || std::string_view(driver) != "x11") return;
  const int count = ScreenCount(d);
  // Displays are matched to screens by position alone, which holds only when the two counts agree.
  if (count < 2 || static_cast<int>(displays.size()) != count) return;
  const int own = DefaultScreen(d);
  LONG right = displays[0].bounds.right;
  int screen = 0;
  for (size_t i = 1; i < displays.size(); ++i, ++screen) {
    // SDL's own screen is already displays[0], so its number is skipped. With three screens and
    // own = 1, displays[1] gets screen 0 and displays[2] gets screen 2.
    if (screen == own) ++screen;
    DisplayInfo& display = displays[i];
    const LONG width = display.bounds.right - display.bounds.left;
    const LONG height = display.bounds.bottom - display.bounds.top;
    // If the first display ends at 1920, one 1280 wide takes 1920 to 3200 and the next starts at
    // 3200. The top is set to 0.
    display.bounds = RECT{right, 0, right + width, height};
    display.xScreen = screen;
    right += width;
  }
}

unsigned long MakeXScreenWindow(int screen, int x, int y, int width, int height) {
  Display* d = ScreensDisplay();
  if (!d || screen < 0 || screen >= ScreenCount(d)) return 0;
  XVisualInfo* visual = ChooseGlVisual(d, screen);
  if (!visual) {
    std::fprintf(stderr, "velmora3d: X screen %d has no GL visual\n", screen);
    return 0;
  }
  const Window root = RootWindow(d, screen);
  XSetWindowAttributes a{};
  a.override_redirect = True;
  // The chosen visual may differ from the root window's. The server then refuses a window that
  // inherits the root's colormap or border, so both are set explicitly.
  a.colormap = XCreateColormap(d, root, visual->visual, AllocNone);
  a.background_pixel = BlackPixel(d, screen);
  a.border_pixel = 0;
  const Window window =
      XCreateWindow(d, root, x, y, static_cast<unsigned>(width), static_cast<unsigned>(height), 0, visual->depth,
                    InputOutput, visual->visual, CWOverrideRedirect | CWColormap | CWBackPixel | CWBorderPixel, &a);
  XFree(visual);
  // Waits until the server has handled the request, because the id is used next from another
  // connection, which has no ordering with this one.
  XSync(d, False);
  return window;
}

void DestroyXScreenWindow(unsigned long window) {
  // A window of 0, as MakeXScreenWindow returns on failure, is ignored.
  if (Display* d = ScreensDisplay(); d && window) {
    XDestroyWindow(d, window);
    XSync(d, False);
  }
}

void* MakeXScreenGlContext(void* sdlDisplay, unsigned long window) {
  using CreateContext = void* (*)(Display*, XVisualInfo*, void*, Bool);
  using MakeCurrent = Bool (*)(Display*, unsigned long, void*);
  auto d = static_cast<Display*>(sdlDisplay);
  auto create = reinterpret_cast<CreateContext>(SDL_GL_GetProcAddress("glXCreateContext"));
  auto makeCurrent = reinterpret_cast<MakeCurrent>(SDL_GL_GetProcAddress("glXMakeCurrent"));
  XWindowAttributes attributes;
  if (!create || !makeCurrent || !XGetWindowAttributes(d, window, &attributes)) {
    SDL_SetError("no GLX on the window of X screen");
    return nullptr;
  }
  // GLX needs a context that matches the window's visual. Visual ids are valid across connections,
  // so the window's own visual is looked up again by screen and id on this one.
  XVisualInfo wanted{};
  wanted.screen = XScreenNumberOfScreen(attributes.screen);
  wanted.visualid = XVisualIDFromVisual(attributes.visual);
  int count = 0;
  XVisualInfo* visual = XGetVisualInfo(d, VisualScreenMask | VisualIDMask, &wanted, &count);
  void* context = visual ? create(d, visual, nullptr, True) : nullptr;
  if (visual) XFree(visual);
  if (!context || !makeCurrent(d, window, context)) {
    SDL_SetError("GLX makes no context on X screen %d", wanted.screen);
    return nullptr;
  }
  return context;
}

}  // namespace platform::win32
