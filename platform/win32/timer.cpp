// SetTimer / KillTimer. A timer never queues more than one WM_TIMER: the message is made
// when the queue is otherwise empty and the timer has expired, and taking it restarts the
// period from that moment.
#include <algorithm>
#include <chrono>

#include "platform/win32/errors.h"
#include "platform/win32/time.h"
#include "platform/win32/timer_internal.h"
#include "platform/win32/window_table.h"

namespace platform::win32 {

uint64_t NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Picks the matching timer that has been due longest; on a tie the earlier entry in the list wins.
// A null filter matches every timer, a window handle only that window's, and -1 only timers
// without a window. With `remove` false the timer stays due, so the next call finds it again.
bool TakeDueTimer(MessageQueue& queue, HWND filter, bool remove, MSG* out) {
  std::lock_guard lock(queue.mutex);
  const uint64_t now = NowMs();
  Timer* best = nullptr;
  for (Timer& t : queue.timers) {
    if (t.dueMs > now) continue;
    if (filter && filter != t.hwnd && !(filter == reinterpret_cast<HWND>(-1) && !t.hwnd)) continue;
    if (!best || t.dueMs < best->dueMs) best = &t;
  }
  if (!best) return false;
  *out = MSG{best->hwnd, WM_TIMER, best->id, reinterpret_cast<LPARAM>(best->proc), GetTickCount(), {}};
  // Counts from now rather than from the old due time, so missed periods are not made up: a 50 ms
  // timer due at 1000 but taken at 1120 is next due at 1170.
  if (remove) best->dueMs = now + best->elapse;
  return true;
}

uint64_t NextTimerDueMs(MessageQueue& queue) {
  std::lock_guard lock(queue.mutex);
  uint64_t due = UINT64_MAX;
  for (const Timer& t : queue.timers) due = std::min(due, t.dueMs);
  return due;
}

void KillTimersOfWindow(MessageQueue& queue, HWND hwnd) {
  std::lock_guard lock(queue.mutex);
  std::erase_if(queue.timers, [hwnd](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace platform::win32

using namespace platform::win32;

UINT_PTR WINAPI SetTimer(HWND hWnd, UINT_PTR nIDEvent, UINT uElapse, TIMERPROC lpTimerFunc) {
  std::shared_ptr<MessageQueue> q;
  if (hWnd) {
    auto w = FindWindowRecord(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return 0;
    }
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  // An interval of 0 or 1 becomes 10 ms.
  uElapse = std::clamp(uElapse, USER_TIMER_MINIMUM, USER_TIMER_MAXIMUM);
  std::lock_guard lock(q->mutex);
  if (!hWnd) {
    // Thread timers get an id of their own; nIDEvent only names one to replace.
    bool replacing = nIDEvent && std::any_of(q->timers.begin(), q->timers.end(),
                                             [&](const Timer& t) { return !t.hwnd && t.id == nIDEvent; });
    // An id that matches no thread timer is discarded: passing 7 on a fresh queue returns 1.
    if (!replacing) nIDEvent = q->nextThreadTimerId++;
  }
  const uint64_t due = NowMs() + uElapse;
  for (Timer& t : q->timers) {
    // Window and id together are the key, so two windows can both use id 1. Replacing in place
    // restarts the period with the new interval.
    if (t.hwnd == hWnd && t.id == nIDEvent) {
      t = Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, due};
      // Zero means failure to the caller, so a window timer with id 0 reports 1.
      return nIDEvent ? nIDEvent : 1;
    }
  }
  q->timers.push_back(Timer{hWnd, nIDEvent, uElapse, lpTimerFunc, due});
  q->wake.notify_all();
  return nIDEvent ? nIDEvent : 1;
}

BOOL WINAPI KillTimer(HWND hWnd, UINT_PTR uIDEvent) {
  std::shared_ptr<MessageQueue> q;
  if (hWnd) {
    auto w = FindWindowRecord(hWnd);
    if (!w) {
      SetLastError(ERROR_INVALID_WINDOW_HANDLE);
      return FALSE;
    }
    q = w->queue;
  } else {
    q = CurrentQueue();
  }
  std::lock_guard lock(q->mutex);
  auto n = std::erase_if(q->timers, [&](const Timer& t) { return t.hwnd == hWnd && t.id == uIDEvent; });
  if (!n) SetLastError(ERROR_INVALID_PARAMETER);
  return n != 0;
}
