// One step for other processes: a check for another instance's window (FindWindowA) and
// the creation of this process's own windows. Between LockWindowRecords and
// UnlockWindowRecords no other process publishes a top-level window, so two programs
// started at the same moment cannot both find nothing and both go on.
#pragma once

namespace platform::win32 {

// Waits (at most a few seconds, and not past an end signal) for the per-user lock.
void LockWindowRecords();
void UnlockWindowRecords();

}  // namespace platform::win32
