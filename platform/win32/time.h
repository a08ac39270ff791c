// High-resolution counter and millisecond clocks.
#pragma once

#include "platform/win32/types.h"

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// Milliseconds since an arbitrary start; wraps after 49.7 days like Windows' clock.
DWORD WINAPI timeGetTime();
DWORD WINAPI GetTickCount();
void WINAPI Sleep(DWORD dwMilliseconds);

// The resolution of timers and sleeps. Windows' default is about 15.6 ms; this system's
// sleeps are always as fine as the kernel allows, so these only check their argument.
typedef UINT MMRESULT;
constexpr MMRESULT TIMERR_NOERROR = 0;
constexpr MMRESULT TIMERR_NOCANDO = 97;
MMRESULT WINAPI timeBeginPeriod(UINT uPeriod);
MMRESULT WINAPI timeEndPeriod(UINT uPeriod);
