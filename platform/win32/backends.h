// What the core of platform/win32 and its back ends (backends/) ask of each other. The core
// keeps every window's state and speaks Win32; a back end shows windows on a native system
// and reports what happens to them. The dialogs' back ends have their own interface in
// dialog_internal.h. Internal to platform/win32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/win32/display_list.h"
#include "platform/win32/types.h"

namespace platform::win32 {

struct WindowRecord;

// One back end per kind of native window. The SDL back end draws top-level windows; the
// X11 back end makes children of foreign X windows (the preview area of another program);
// a window with no surface at all (a child of one of our own windows) has no back end.
// `create` makes the native window and hangs the back end's data on the record (`native`),
// or sets the last error and fails; `destroy` ends the native window. `show`, `setTitle`
// and `setGeometry` show the record's state again after the core changed it.
struct WindowBackend {
  const char* name;
  bool (*create)(WindowRecord& window);
  void (*destroy)(WindowRecord& window);
  void (*show)(WindowRecord& window, bool visible);
  void (*setTitle)(WindowRecord& window);
  void (*setGeometry)(WindowRecord& window);
  // Copies 32-bit 0x00RRGGBB pixels (rows top-down) into the client area at (x, y).
  bool (*putPixels)(WindowRecord& window, int x, int y, int width, int height, const uint32_t* pixels, int stride);
  // False for a window other processes must not find with FindWindowA; null when all may be found.
  bool (*findable)(const WindowRecord& window);
};

extern const WindowBackend kSdlBackend;
extern const WindowBackend kX11ChildBackend;

// Turn pending SDL and X11 events into messages; the message queue calls them before it looks.
void PumpSdlEvents();
void PumpX11ChildEvents();

// X11: client size of a foreign window, false when it does not exist.
bool ForeignWindowSize(unsigned long xWindow, int* width, int* height);
// X11: the number of the X screen a foreign window is on, -1 when it does not exist.
int ForeignWindowScreen(unsigned long xWindow);
// The X screen's root window, 0 without a display.
unsigned long X11RootWindow();
// Searches the display's windows by class (WM_CLASS) and/or title (WM_NAME or
// _NET_WM_NAME). Returns the X window id or 0.
unsigned long FindX11Window(const char* className, const char* title);

// The displays as SDL reports them, without device names; empty when SDL video cannot start.
std::vector<DisplayInfo> QuerySdlDisplays();

struct MessageBoxButton {
  int id;
  const char* text;
};
// Shows a message box (GTK) when there is a display a person sees; false when there is
// none. `pressed` gets the id of the button pressed, 0 when the box was closed otherwise.
// A WM_QUIT closes the box and stays queued.
bool ShowMessageBox(HWND owner, const char* caption, const char* text, UINT type,
                    const std::vector<MessageBoxButton>& buttons, size_t defaultIndex, int* pressed);

// What the back ends ask of the core.
// Appends an input message (mouse, keyboard) to the queue of the window's thread.
void PostInputMessage(const WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);
// Destroys a window whose native window went away underneath us.
void DestroyWindowFromBackend(HWND hwnd);
// Ends the run as an end signal does (the host's window went away under us).
void RequestEnd();

}  // namespace platform::win32
