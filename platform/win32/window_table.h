// The floor of the window layer: the registered window classes, the table of windows and
// the message queues of the threads they belong to. The files above it (windows, messages,
// timers, GDI, FindWindowA, dialogs and the back ends) look windows up here; it calls none
// of them. Internal to platform/win32.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/win32/messages.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"

namespace platform::win32 {

struct WindowBackend;  // backends.h

struct ClassRecord {
  WNDCLASSA wc{};  // without its name pointers
  std::string name;
  ATOM atom = 0;
};

// Registers a class under its name; 0 when a class of that name exists.
ATOM AddClassRecord(const WNDCLASSA& wc);
// Copies the class named by a string (any case) or an atom; false when there is none.
bool FindClassRecord(LPCSTR name, ClassRecord* out);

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

// The calling thread's queue, made on first use.
std::shared_ptr<MessageQueue> CurrentQueue();

// A back end's own data for one of its windows (the native window and what goes with it),
// opaque to the core: the back end derives from it and hangs it on the record in `create`.
struct NativeWindow {
  virtual ~NativeWindow() = default;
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
  std::unique_ptr<NativeWindow> native;  // the back end's data
};

// The client area of a window, at (0, 0); empty while it is minimised.
RECT ClientRect(const WindowRecord& window);

// Window handles: our own carry a tag bit above 32 bits and a serial number that is never
// reused; values that fit in 32 bits are foreign X11 window ids (as passed with /p).
constexpr uint64_t kOwnHandleTag = uint64_t{1} << 40;
inline bool IsOwnHandle(HWND hwnd) { return (reinterpret_cast<uintptr_t>(hwnd) & kOwnHandleTag) != 0; }
inline bool IsForeignHandle(HWND hwnd) {
  uintptr_t v = reinterpret_cast<uintptr_t>(hwnd);
  return v != 0 && v <= 0xFFFFFFFFu;
}
inline unsigned long ForeignWindowId(HWND hwnd) { return static_cast<unsigned long>(reinterpret_cast<uintptr_t>(hwnd)); }

// A handle no window has had.
HWND NewWindowHandle();
// Enters a window into the table under its handle.
void InsertWindowRecord(const std::shared_ptr<WindowRecord>& window);
void RemoveWindowRecord(HWND hwnd);
// Enters a window whose native side another part of the layer made (a dialog and its
// controls) into the table, on the calling thread's queue; returns its new handle.
HWND AddWindowRecord(const std::shared_ptr<WindowRecord>& window);

// A window in the table and not being destroyed, or null.
std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd);
std::vector<std::shared_ptr<WindowRecord>> AllWindows();
// Runs the window's procedure directly, as a sent message does; a window being destroyed
// still gets its last messages.
LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Whether `hwnd` is a child (or a child's child ...) of `ancestor`.
bool IsDescendant(HWND ancestor, HWND hwnd);
// Whether the window and every parent of ours up to a top-level window are visible.
bool IsShown(HWND hwnd);

}  // namespace platform::win32
