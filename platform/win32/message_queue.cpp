// The per-thread message queue: posted messages first, then input, then the quit request,
// then paint requests, then expired timers, as Windows orders them.
#include <algorithm>
#include <chrono>

#include "platform/host.h"
#include "platform/win32/backends.h"
#include "platform/win32/errors.h"
#include "platform/win32/input.h"
#include "platform/win32/system.h"
#include "platform/win32/time.h"
#include "platform/win32/timer_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {
namespace {
// Delivers messages to a thread's loop from its own queue. PostMessageA and PostInputMessage fill
// two separate lists under the queue's mutex and wake the waiter; Peek takes from them in a fixed
// order and makes quit and paint messages on demand from flags. GetMessageA repeats Peek and
// WaitMessage until something matches, and DispatchMessageA passes the result to the window or to
// a timer's callback.
thread_local DWORD t_lastMessageTime = 0;

// A filter of -1 selects only messages that belong to no window; a window as filter also lets its
// descendants' messages through.
bool MatchesWindow(HWND msgHwnd, HWND filter) {
  if (!filter) return true;
  if (filter == reinterpret_cast<HWND>(-1)) return msgHwnd == nullptr;
  return msgHwnd == filter || IsDescendant(filter, msgHwnd);
}

bool MatchesRange(UINT message, UINT min, UINT max) {
  if (min == 0 && max == 0) return true;
  return message >= min && message <= max;
}

// Takes the oldest match. The caller must hold the queue's mutex, and the iterator is not used
// again after the erase.
bool TakeFrom(std::deque<MSG>& queue, HWND filter, UINT min, UINT max, bool remove, MSG* out) {
  for (auto it = queue.begin(); it != queue.end(); ++it) {
    if (MatchesWindow(it->hwnd, filter) && MatchesRange(it->message, min, max)) {
      *out = *it;
      if (remove) queue.erase(it);
      return true;
    }
  }
  return false;
}

// The paint flag stays set even when the caller removes messages, so WM_PAINT comes back until
// BeginPaint clears it. Only shown windows of the calling thread are considered.
bool TakePaint(HWND filter, UINT min, UINT max, MSG* out) {
  if (!MatchesRange(WM_PAINT, min, max)) return false;
  const DWORD thread = GetCurrentThreadId();
  for (const auto& w : AllWindows()) {
    if (!w->needsPaint || !w->queue || w->queue->threadId != thread || !MatchesWindow(w->handle, filter)) continue;
    if (!IsShown(w->handle)) continue;
    *out = MSG{w->handle, WM_PAINT, 0, 0, GetTickCount(), {}};
    return true;
  }
  return false;
}

MSG MakeMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  MSG m{hwnd, message, wParam, lParam, GetTickCount(), {}};
  GetCursorPos(&m.pt);
  return m;
}

bool Peek(MSG* msg, HWND filter, UINT min, UINT max, bool remove) {
  // Event sources are polled before the mutex is taken, because PostInputMessage locks it too.
  PumpSdlEvents();
  PumpX11ChildEvents();
  MessageQueue& q = *CurrentQueue();
  bool found = false;
  {
    std::lock_guard lock(q.mutex);
    if (host::EndRequested() && !q.endSignalSeen) {
      // An end signal quits each thread's loop once, as PostQuitMessage(0) would.
      q.endSignalSeen = true;
      q.quitPosted = true;
      q.quitCode = 0;
    }
    if (TakeFrom(q.posted, filter, min, max, remove, msg) || TakeFrom(q.input, filter, min, max, remove, msg)) {
      found = true;
    } else if (q.quitPosted) {
      *msg = MakeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
      // Quit ignores both filters, so a loop that waits for one window still ends. A peek without
      // removal leaves it pending.
      if (remove) q.quitPosted = false;
      found = true;
    }
  }
  if (!found) found = TakePaint(filter, min, max, msg);
  if (!found && MatchesRange(WM_TIMER, min, max)) found = TakeDueTimer(q, filter, remove, msg);
  if (found) t_lastMessageTime = msg->time;
  return found;
}

bool ValidFilter(HWND filter) {
  return !filter || filter == reinterpret_cast<HWND>(-1) || FindWindowRecord(filter) != nullptr;
}

}  // namespace

// Input has its own list so that posted messages overtake it. A window without a queue drops it.
void PostInputMessage(const WindowRecord& window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (!window.queue) return;
  MSG m = MakeMessage(window.handle, message, wParam, lParam);
  std::lock_guard lock(window.queue->mutex);
  window.queue->input.push_back(m);
  window.queue->wake.notify_all();
}

}  // namespace platform::win32

using namespace platform::win32;

BOOL WINAPI PostMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  // The shared pointer keeps the queue alive here even if the window is destroyed meanwhile.
  std::shared_ptr<MessageQueue> q;
  if (!hWnd) {
    q = CurrentQueue();
  } else if (auto w = FindWindowRecord(hWnd)) {
    q = w->queue;
  }
  if (!q) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  // Without a window the message goes to the calling thread's own queue.
  MSG m{hWnd, Msg, wParam, lParam, GetTickCount(), {}};
  std::lock_guard lock(q->mutex);
  q->posted.push_back(m);
  q->wake.notify_all();
  return TRUE;
}

LRESULT WINAPI SendMessageA(HWND hWnd, UINT Msg, WPARAM wParam, LPARAM lParam) {
  if (!FindWindowRecord(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return 0;
  }
  return SendToWindow(hWnd, Msg, wParam, lParam);
}

BOOL WINAPI PeekMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax, UINT wRemoveMsg) {
  if (!lpMsg) return FALSE;
  return Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, (wRemoveMsg & PM_REMOVE) != 0);
}

BOOL WINAPI GetMessageA(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax) {
  if (!lpMsg || !ValidFilter(hWnd)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    // The error value is nonzero, so a loop that only tests for zero does not end on it.
    return -1;
  }
  while (!Peek(lpMsg, hWnd, wMsgFilterMin, wMsgFilterMax, true)) WaitMessage();
  return lpMsg->message != WM_QUIT;
}

// Sleeps until something may have arrived: a post, a timer's expiry, or the next poll of
// the SDL and X11 event sources (they have no wake-up of their own here).
BOOL WINAPI WaitMessage() {
  constexpr uint64_t kPollMs = 5;
  MessageQueue& q = *CurrentQueue();
  uint64_t now = NowMs();
  uint64_t due = NextTimerDueMs(q);
  // Waits for the next timer but at most one poll interval: due in 3 ms waits 3, due in 200 ms
  // waits 5, and an overdue timer does not wait.
  uint64_t waitMs = due > now ? std::min(due - now, kPollMs) : 0;
  std::unique_lock lock(q.mutex);
  // Checked under the mutex that posting takes, so a message posted just before the wait is not
  // slept through.
  if (waitMs && q.posted.empty() && q.input.empty() && !q.quitPosted)
    q.wake.wait_for(lock, std::chrono::milliseconds(waitMs));
  return TRUE;
}

BOOL WINAPI TranslateMessage(const MSG* lpMsg) {
  if (!lpMsg) return FALSE;
  const UINT m = lpMsg->message;
  // Key releases make no character but still report TRUE.
  if (m != WM_KEYDOWN && m != WM_SYSKEYDOWN) return m == WM_KEYUP || m == WM_SYSKEYUP;
  const int vk = static_cast<int>(lpMsg->wParam);
  const bool shift = (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
  int ch = 0;
  if (vk >= 'A' && vk <= 'Z')
    ch = shift ? vk : vk - 'A' + 'a';
  else if (vk >= '0' && vk <= '9' && !shift)
    ch = vk;
  else if (vk == VK_SPACE || vk == VK_RETURN || vk == VK_BACK || vk == VK_TAB || vk == VK_ESCAPE)
    ch = vk;
  if (ch) {
    MessageQueue& q = *CurrentQueue();
    MSG c = *lpMsg;
    c.message = m == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    c.wParam = static_cast<WPARAM>(ch);
    std::lock_guard lock(q.mutex);
    // Put at the front so that the character arrives before messages already posted. Without
    // shift, the A key gives 'a'.
    q.posted.push_front(c);
  }
  return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* lpMsg) {
  if (!lpMsg) return 0;
  // A timer message with a callback in lParam calls it directly and bypasses the window procedure.
  if (lpMsg->message == WM_TIMER && lpMsg->lParam) {
    auto proc = reinterpret_cast<TIMERPROC>(lpMsg->lParam);
    proc(lpMsg->hwnd, WM_TIMER, lpMsg->wParam, lpMsg->time);
    return 0;
  }
  if (!lpMsg->hwnd) return 0;
  return SendMessageA(lpMsg->hwnd, lpMsg->message, lpMsg->wParam, lpMsg->lParam);
}

// Quit is a flag, not a queued message, so matching posted and input messages are delivered first.
// A second call before delivery replaces the exit code.
void WINAPI PostQuitMessage(int nExitCode) {
  MessageQueue& q = *CurrentQueue();
  std::lock_guard lock(q.mutex);
  q.quitPosted = true;
  q.quitCode = nExitCode;
  q.wake.notify_all();
}
