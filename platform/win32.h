// The Win32 subset the saver calls: on Windows the SDK's own headers, elsewhere our
// stand-ins with the same names, signatures and values.
#pragma once

#ifdef _WIN32
// std::min and std::max stay usable.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#include <commctrl.h>
#include <mmsystem.h>
#include <psapi.h>
#include <shellapi.h>

#include <string>
namespace platform::win32 {
// Windows hands every process its own command line; nothing to record.
inline void SetCommandLineFromArgv(int, const char* const*) {}
// A Windows session always has its desktop.
inline bool DisplayAvailable() { return true; }
// Drawing into another program's X window is for X11 screen-saver hosts only.
inline constexpr unsigned long kRootWindow = 0;
inline bool SetHostWindow(unsigned long) { return false; }
// Windows ends a program with messages (WM_CLOSE, WM_ENDSESSION), not signals.
inline void CatchEndSignals() {}
inline bool EndRequested() { return false; }
// Windows' own FindWindowA and CreateWindowExA need no lock of ours around them.
inline void LockWindowRecords() {}
inline void UnlockWindowRecords() {}
// Where the current user's keys are kept, for messages to the user.
inline std::string UserSettingsLocation() { return "the registry of the current user"; }
}  // namespace platform::win32
#else
#include "platform/win32/types.h"
#include "platform/win32/errors.h"
#include "platform/win32/time.h"
#include "platform/win32/messages.h"
#include "platform/win32/timer.h"
#include "platform/win32/window.h"
#include "platform/win32/input.h"
#include "platform/win32/display.h"
#include "platform/win32/message_box.h"
#include "platform/win32/module.h"
#include "platform/win32/process_memory.h"
#include "platform/win32/system.h"
#include "platform/win32/registry.h"
#include "platform/win32/resources.h"
#include "platform/win32/gdi.h"
#include "platform/win32/files.h"
#include "platform/win32/shell.h"
#include "platform/win32/signals.h"
#include "platform/win32/window_records.h"
#include "platform/win32/dialog.h"
#endif
