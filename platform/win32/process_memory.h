// The process's memory figures, as the process-status functions report them.
#pragma once

#include "platform/win32/types.h"

struct PROCESS_MEMORY_COUNTERS {
  DWORD cb;
  DWORD PageFaultCount;
  SIZE_T PeakWorkingSetSize;
  SIZE_T WorkingSetSize;
  SIZE_T QuotaPeakPagedPoolUsage;
  SIZE_T QuotaPagedPoolUsage;
  SIZE_T QuotaPeakNonPagedPoolUsage;
  SIZE_T QuotaNonPagedPoolUsage;
  SIZE_T PagefileUsage;
  SIZE_T PeakPagefileUsage;
};
typedef PROCESS_MEMORY_COUNTERS* PPROCESS_MEMORY_COUNTERS;

// A pseudo handle that stands for the calling process.
HANDLE WINAPI GetCurrentProcess();

// Fills the counters of the calling process (the only process this layer can ask
// about): the working set is the resident set, its peak the high-water mark, the
// page-file figures the private (anonymous) memory. False when `Process` is another
// process or `cb` is smaller than the structure.
BOOL WINAPI GetProcessMemoryInfo(HANDLE Process, PPROCESS_MEMORY_COUNTERS ppsmemCounters, DWORD cb);
