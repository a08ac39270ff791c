// The window table shared by the files of the window layer. Internal to platform/win32.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/messages.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"

struct SDL_Window;

namespace platform::win32 {

struct WindowRecord;

// One back end per kind of native window. The SDL back end draws top-level windows; the
// X11 back end makes children of foreign X windows (the preview area of another program);
// a window with no surface at all (a child of one of our own windows) has no back end.
struct WindowBackend {
  const char* name;
  bool (*create)(WindowRecord& window);
  void (*destroy)(WindowRecord& window);
  void (*show)(WindowRecord& window, bool visible);
  void (*setTitle)(WindowRecord& window);
  void (*setGeometry)(WindowRecord& window);
  // Copies 32-bit 0x00RRGGBB pixels (rows top-down) into the client area at (x, y).
  bool (*putPixels)(WindowRecord& window, int x, int y, int width, int height, const uint32_t* pixels, int stride);
};

struct Timer {
  HWND hwnd;
  UINT_PTR id;
  UINT elapse;
  TIMERPROC proc;
  uint64_t dueMs;
};

// A thread's queue: posted messages, input turned into messages, the quit request, timers.
struct MessageQueue {
  std::mutex mutex;
  std::condition_variable wake;
  std::deque<MSG> posted;
  std::deque<MSG> input;
  bool quitPosted = false;
  int quitCode = 0;
  bool endSignalSeen = false;  // an end signal has been turned into WM_QUIT here
  std::vector<Timer> timers;
  UINT_PTR nextThreadTimerId = 1;
  DWORD threadId = 0;
};

struct WindowRecord {
  HWND handle = nullptr;
  std::string className;
  UINT classStyle = 0;
  HCURSOR classCursor = nullptr;
  HICON classIcon = nullptr;
  HBRUSH classBackground = nullptr;
  std::string title;
  DWORD style = 0;
  DWORD exStyle = 0;
  WNDPROC proc = nullptr;
  HWND parent = nullptr;  // WS_CHILD windows: own or foreign parent
  HWND owner = nullptr;   // top-level windows made with a parent handle
  HINSTANCE instance = nullptr;
  LONG_PTR userData = 0;
  LONG_PTR controlId = 0;
  RECT windowRect{};  // screen coordinates (top-level) or parent-client coordinates (child)
  RECT insets{};      // frame widths: client = window rect shrunk by these
  bool visible = false;
  bool minimized = false;
  bool enabled = true;
  bool needsPaint = false;
  bool destroyed = false;
  bool focused = false;
  uint32_t deactivations = 0;
  std::shared_ptr<MessageQueue> queue;
  const WindowBackend* backend = nullptr;
  SDL_Window* sdlWindow = nullptr;
  uint32_t sdlWindowId = 0;
  bool glClaimed = false;     // the Direct3D layer draws it with GL: no GDI surface
  unsigned long xWindow = 0;  // X11 child back end
  unsigned long hostWindow = 0;  // SDL back end: the foreign X window drawn into, if any
};

// Window handles: our own carry a tag bit above 32 bits and a serial number that is never
// reused; values that fit in 32 bits are foreign X11 window ids (as passed with /p).
constexpr uint64_t kOwnHandleTag = uint64_t{1} << 40;
inline bool IsOwnHandle(HWND hwnd) { return (reinterpret_cast<uintptr_t>(hwnd) & kOwnHandleTag) != 0; }
inline bool IsForeignHandle(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  return v != 0 && v <= 0xFFFFFFFFu;
}
inline unsigned long ForeignWindowId(HWND hwnd) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)); }

std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd);
std::shared_ptr<WindowRecord> FindWindowBySdlId(uint32_t sdlWindowId);
std::shared_ptr<WindowRecord> FindWindowByXWindow(unsigned long xWindow);
std::vector<std::shared_ptr<WindowRecord>> AllWindows();

std::shared_ptr<MessageQueue> CurrentQueue();
void WakeQueue(MessageQueue& queue);
// Appends an input message (mouse, keyboard) to the queue of the window's thread.
void PostInputMessage(const WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window's procedure directly, as a sent message does.
LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Enters a window whose native side another part of the layer made (a dialog and its
// controls) into the window table, on the calling thread's queue; returns its new handle.
HWND AddWindowRecord(const std::shared_ptr<WindowRecord>& window);
// Destroys a window whose native window went away underneath us.
void DestroyWindowFromBackend(HWND hwnd);

// Turns pending SDL and X11 events into messages; called by the queue before it looks.
void PumpWindowEvents();
void PumpSdlEvents();
void PumpX11ChildEvents();

// SDL video, initialised on first use. False when it cannot start.
bool EnsureSdlVideo();
// The SDL window of one of our windows, without claiming it for GL drawing.
SDL_Window* SdlWindowOf(HWND hwnd);

// Timers (timer.cpp).
bool TakeDueTimer(MessageQueue& queue, HWND filter, bool remove, MSG* out);
uint64_t NextTimerDueMs(MessageQueue& queue);
void KillTimersOfWindow(MessageQueue& queue, HWND hwnd);
uint64_t NowMs();

// Back ends.
extern const WindowBackend kSdlBackend;
extern const WindowBackend kX11ChildBackend;

// X11 (x11_child.cpp): client size of a foreign window, false when it does not exist.
bool ForeignWindowSize(unsigned long xWindow, int* width, int* height);
// The X screen's root window, 0 without a display.
unsigned long X11RootWindow();

// The host window set with SetHostWindow and not yet taken by a window, or 0; taking it
// clears it, so only the first top-level window draws into the host.
unsigned long TakeHostWindow();

}  // namespace platform::win32
