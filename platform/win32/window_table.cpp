// The registered classes, the window table and the threads' message queues.
#include "platform/win32/window_table.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <map>

#include "platform/win32/resources.h"
#include "platform/win32/system.h"

namespace platform::win32 {
namespace {

// Guards the classes, the atom counter and the window map, but not a record's fields once its
// pointer is handed out. It is not recursive, so code holding it must not call the locking
// functions below.
std::mutex g_tableMutex;
std::vector<ClassRecord> g_classes;
ATOM g_nextAtom = 0xC000;
std::map<uintptr_t, std::shared_ptr<WindowRecord>> g_windows;
std::atomic<uint64_t> g_nextSerial{1};

thread_local std::shared_ptr<MessageQueue> t_queue;

// Called with the table locked.
const ClassRecord* FindClass(LPCSTR name) {
  if (!name) return nullptr;
  for (const auto& c : g_classes) {
    if (IS_INTRESOURCE(name)) {  // an atom rather than a string
      // The value is compared as a number, since strcasecmp would read memory at an address such
      // as 0xC001.
      if (c.atom == static_cast<ATOM>(reinterpret_cast<uintptr_t>(name))) return &c;
    } else if (strcasecmp(c.name.c_str(), name) == 0) {
      return &c;
    }
  }
  return nullptr;
}

}  // namespace

ATOM AddClassRecord(const WNDCLASSA& wc) {
  std::lock_guard lock(g_tableMutex);
  // Check and insertion share one lock, so two threads cannot both register the same name.
  if (FindClass(wc.lpszClassName)) return 0;
  ClassRecord c;
  c.wc = wc;
  c.name = wc.lpszClassName;
  // The caller's strings may not outlive this call; the name survives as the copy in c.name.
  c.wc.lpszClassName = nullptr;
  c.wc.lpszMenuName = nullptr;
  c.atom = g_nextAtom++;
  g_classes.push_back(std::move(c));
  return g_classes.back().atom;
}

bool FindClassRecord(LPCSTR name, ClassRecord* out) {
  std::lock_guard lock(g_tableMutex);
  const ClassRecord* c = FindClass(name);
  // Copied under the lock, because a later push_back may move the vector's elements. On failure
  // the output stays untouched.
  if (c) *out = *c;
  return c != nullptr;
}

std::shared_ptr<MessageQueue> CurrentQueue() {
  if (!t_queue) {
    t_queue = std::make_shared<MessageQueue>();
    t_queue->threadId = GetCurrentThreadId();
  }
  return t_queue;
}

RECT ClientRect(const WindowRecord& w) {
  const RECT& r = w.windowRect;
  // A window from 100 to 420 with insets of 4 on each side gives 320 - 8 = 312; insets wider than
  // the window give 0.
  LONG width = std::max<LONG>(0, r.right - r.left - w.insets.left - w.insets.right);
  LONG height = std::max<LONG>(0, r.bottom - r.top - w.insets.top - w.insets.bottom);
  if (w.minimized) width = height = 0;
  return RECT{0, 0, width, height};
}

// The first handle is 0x10000000001. The counter is atomic, so no lock is needed.
HWND NewWindowHandle() { return reinterpret_cast<HWND>(static_cast<uintptr_t>(kOwnHandleTag | g_nextSerial++)); }

void InsertWindowRecord(const std::shared_ptr<WindowRecord>& w) {
  std::lock_guard lock(g_tableMutex);
  g_windows[reinterpret_cast<uintptr_t>(w->handle)] = w;
}

void RemoveWindowRecord(HWND hwnd) {
  std::lock_guard lock(g_tableMutex);
  g_windows.erase(reinterpret_cast<uintptr_t>(hwnd));
}

HWND AddWindowRecord(const std::shared_ptr<WindowRecord>& w) {
  // Queue and handle are filled in before insertion, so a thread that finds the record sees both.
  w->queue = CurrentQueue();
  w->handle = NewWindowHandle();
  InsertWindowRecord(w);
  return w->handle;
}

std::shared_ptr<WindowRecord> FindWindowRecord(HWND hwnd) {
  if (!IsOwnHandle(hwnd)) return nullptr;
  std::lock_guard lock(g_tableMutex);
  auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
  if (it == g_windows.end() || it->second->destroyed) return nullptr;
  return it->second;
}

std::vector<std::shared_ptr<WindowRecord>> AllWindows() {
  std::lock_guard lock(g_tableMutex);
  std::vector<std::shared_ptr<WindowRecord>> all;
  for (auto& [h, w] : g_windows)
    if (!w->destroyed) all.push_back(w);
  return all;
}

LRESULT SendToWindow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  std::shared_ptr<WindowRecord> w;
  {
    std::lock_guard lock(g_tableMutex);
    auto it = g_windows.find(reinterpret_cast<uintptr_t>(hwnd));
    if (it == g_windows.end()) return 0;
    w = it->second;
  }
  // The lock is released by now, because the procedure may look up or remove windows itself. The
  // local pointer keeps the record alive even if it removes this one.
  WNDPROC proc = w->proc;
  return proc ? proc(hwnd, message, wParam, lParam) : 0;
}

bool IsDescendant(HWND ancestor, HWND hwnd) {
  // The parent handle is compared before it is looked up, so a foreign ancestor matches too. A
  // window is not its own descendant.
  for (auto w = FindWindowRecord(hwnd); w && (w->style & WS_CHILD); w = FindWindowRecord(w->parent))
    if (w->parent == ancestor) return true;
  return false;
}

bool IsShown(HWND hwnd) {
  for (auto w = FindWindowRecord(hwnd); w; w = FindWindowRecord(w->parent)) {
    if (!w->visible) return false;
    // A child of another program's window is shown as far as we can tell.
    if (!(w->style & WS_CHILD) || IsForeignHandle(w->parent)) return true;
  }
  // Reached when the window or one of its parents is not in the table or is being destroyed.
  return false;
}

}  // namespace platform::win32
