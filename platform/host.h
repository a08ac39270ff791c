// What the saver asks of the system that runs it beyond the Win32 calls: the command line,
// whether there is a display, drawing into a screen-saver host's window, ending in order on
// a request to end, one step between two savers started at once, where the settings are
// kept, and whether a folder is the user's alone. On Linux these come with the Win32 stand-ins; on Windows each is a small
// function here.
#pragma once

#include <string>

namespace platform::host {

#ifdef _WIN32

// Windows hands every process its own command line; nothing to record.
inline void SetCommandLineFromArgv(int, const char* const*) {}
// A Windows session always has its desktop.
inline bool DisplayAvailable() { return true; }
// Drawing into another program's X window is for X11 screen-saver hosts only.
inline constexpr unsigned long kRootWindow = 0;
inline bool SetHostWindow(unsigned long) { return false; }
inline unsigned long HostWindowId() { return 0; }
inline bool HostFailed() { return false; }
// Windows ends a program with messages (WM_CLOSE, WM_ENDSESSION), not signals.
inline void CatchEndSignals() {}
inline bool EndRequested() { return false; }
// Windows' own FindWindowA and CreateWindowExA need no lock of ours around them.
inline void LockWindowRecords() {}
inline void UnlockWindowRecords() {}
// Where the current user's keys are kept, for messages to the user.
inline std::string UserSettingsLocation() { return "the registry of the current user"; }
// Windows has no per-user runtime folder of that kind; the temporary folder is used.
inline bool PrivateFolder(const std::string&) { return false; }

#else

// Builds the string GetCommandLineA returns from main()'s arguments.
void SetCommandLineFromArgv(int argc, const char* const* argv);

// Whether windows can be shown at all: an X or Wayland display is named (DISPLAY,
// WAYLAND_DISPLAY), or SDL_VIDEODRIVER picks a video driver (offscreen needs no display).
bool DisplayAvailable();

// The X window the next top-level window draws into instead of a window of its own, as a
// screen-saver host (xscreensaver) asks: kRootWindow for the screen's root. The window
// takes the host's size and follows its resizes; it is never moved, renamed or mapped, and
// other programs do not see it as a saver window. False when there is no such X window.
//
// The window may be on any X screen of the display: the saver draws on that screen. When
// the host destroys the window (xscreensaver does as it unblanks, right after its SIGTERM)
// the run ends as on SIGTERM, quietly; X errors never end the process the way Xlib's own
// handler would.
inline constexpr unsigned long kRootWindow = 0;
bool SetHostWindow(unsigned long xWindow);
// The X window SetHostWindow took (the root's own id for kRootWindow); 0 before.
unsigned long HostWindowId();
// True when a hosted run ended on an X error other than its window going away: a fault of
// ours, already printed on standard error.
bool HostFailed();

// The requests to end that a Unix session sends a program: SIGTERM (the screen-saver host,
// a session manager, kill), SIGINT (Ctrl+C) and SIGHUP (the terminal went away). They play
// the part of a Windows logoff or end task: the saver must shut down in order, not die.
// The handlers only record the signal. Every thread's message queue then delivers WM_QUIT
// once (so a GetMessageA or PeekMessageA loop ends the way PostQuitMessage ends it), and
// long start-up steps ask EndRequested() between their parts.
//
// Installs the three handlers. Called before anything else runs; later calls do nothing.
void CatchEndSignals();
// True once one of the three signals has arrived.
bool EndRequested();

// One step for other processes: a check for another instance's window (FindWindowA) and
// the creation of this process's own windows. Between LockWindowRecords and
// UnlockWindowRecords no other process publishes a top-level window, so two programs
// started at the same moment cannot both find nothing and both go on. The lock is waited
// for at most a few seconds, and not past an end signal.
void LockWindowRecords();
void UnlockWindowRecords();

// Where the current user's keys are kept (the registry file), for messages to the user.
std::string UserSettingsLocation();

// Whether `path` is a folder of this process's user that nobody else may add files to or
// replace them in: a folder itself (not a link), owned by the user, writable by no group
// and no others. Root passes every permission check, so the owner is what tells.
bool PrivateFolder(const std::string& path);

#endif

}  // namespace platform::host
