// High-resolution counter and millisecond clocks.
#pragma once

#include "platform/win32/types.h"

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* lpPerformanceCount);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* lpFrequency);
// Milliseconds since an arbitrary start; wraps after 49.7 days like Windows' clock.
DWORD WINAPI timeGetTime();
DWORD WINAPI GetTickCount();
void WINAPI Sleep(DWORD dwMilliseconds);
