/*
 * Answers memory queries about the calling process by scanning the kernel's text status file
 * afresh for each request. GetProcessMemoryInfo checks its arguments first, then lets ReadStatus
 * fill a local StatusFigures, and touches the caller's structure only once that has succeeded.
 * Nothing is cached between calls.
 */
#include "platform/win32/process_memory.h"

#include <cstdio>
#include <cstring>

#include "platform/win32/errors.h"

namespace {

// The pseudo handle Windows uses for the current process.
HANDLE CurrentProcessHandle() { return reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1)); }

// Figures of /proc/self/status, in bytes.
struct StatusFigures {
  SIZE_T peakResident = 0;
  SIZE_T resident = 0;
  SIZE_T anonymous = 0;
};

// Reads the "Name:   1234 kB" lines it needs.
bool ReadStatus(StatusFigures* figures) {
  FILE* file = std::fopen("/proc/self/status", "r");
  if (file == nullptr) return false;
  char line[256];
  while (std::fgets(line, sizeof line, file) != nullptr) {
    unsigned long long kilobytes = 0;
    // The blank in the format matches any run of tabs or spaces, so a VmHWM line of 2048 kB gives
    // 2048 * 1024 = 2097152 bytes.
    if (std::sscanf(line, "VmHWM: %llu", &kilobytes) == 1) figures->peakResident = kilobytes * 1024;
    else if (std::sscanf(line, "VmRSS: %llu", &kilobytes) == 1) figures->resident = kilobytes * 1024;
    else if (std::sscanf(line, "RssAnon: %llu", &kilobytes) == 1) figures->anonymous = kilobytes * 1024;
  }
  std::fclose(file);
  // Zero counts as failure: no usable VmRSS line was found.
  return figures->resident != 0;
}

}  // namespace

HANDLE WINAPI GetCurrentProcess() { return CurrentProcessHandle(); }

BOOL WINAPI GetProcessMemoryInfo(HANDLE Process, PPROCESS_MEMORY_COUNTERS ppsmemCounters, DWORD cb) {
  if (ppsmemCounters == nullptr || cb < sizeof(PROCESS_MEMORY_COUNTERS)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (Process != CurrentProcessHandle()) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  StatusFigures figures;
  if (!ReadStatus(&figures)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // Counters without a source here, such as PageFaultCount, stay zero.
  std::memset(ppsmemCounters, 0, sizeof(PROCESS_MEMORY_COUNTERS));
  ppsmemCounters->cb = sizeof(PROCESS_MEMORY_COUNTERS);
  ppsmemCounters->PeakWorkingSetSize = figures.peakResident;
  ppsmemCounters->WorkingSetSize = figures.resident;
  ppsmemCounters->PagefileUsage = figures.anonymous;
  ppsmemCounters->PeakPagefileUsage = figures.anonymous;
  return TRUE;
}
