/*
 * Answers the Win32 timing calls from one steady clock, so the performance counter and the
 * millisecond clocks share a start point and setting the wall clock does not move them. The
 * counter keeps full 64-bit nanoseconds, while the millisecond readings are cut from the same
 * value.
 */
#include "platform/win32/time.h"

#include <chrono>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;

int64_t NanosecondsSinceBoot() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count();
}
}  // namespace

// The counter runs in nanoseconds, so the frequency is a constant 1 GHz.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount) {
  if (!lpPerformanceCount) return FALSE;
  lpPerformanceCount->QuadPart = NanosecondsSinceBoot();
  return TRUE;
}

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency) {
  if (!lpFrequency) return FALSE;
  lpFrequency->QuadPart = 1000000000;
  return TRUE;
}

// The cast keeps the low 32 bits; unsigned subtraction still works across the wrap: 5 - 4294967290
// = 11.
DWORD WINAPI timeGetTime() { return static_cast<DWORD>(NanosecondsSinceBoot() / 1000000); }

DWORD WINAPI GetTickCount() { return timeGetTime(); }

void WINAPI Sleep(DWORD dwMilliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(dwMilliseconds)); }

MMRESULT WINAPI timeBeginPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }

MMRESULT WINAPI timeEndPeriod(UINT uPeriod) { return uPeriod == 0 ? TIMERR_NOCANDO : TIMERR_NOERROR; }
