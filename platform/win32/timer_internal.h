// What the message queue asks of the timers. Internal to platform/win32.
#pragma once

#include <cstdint>

#include "platform/win32/window_table.h"

namespace platform::win32 {

// The steady clock in milliseconds.
uint64_t NowMs();
// An expired timer of the queue as a WM_TIMER message (for `filter`, as PeekMessageA
// filters); taking it (`remove`) restarts its period.
bool TakeDueTimer(MessageQueue& queue, HWND filter, bool remove, MSG* out);
// When the queue's next timer expires, UINT64_MAX without timers.
uint64_t NextTimerDueMs(MessageQueue& queue);
void KillTimersOfWindow(MessageQueue& queue, HWND hwnd);

}  // namespace platform::win32
