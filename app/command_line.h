// Screen-saver command-line switches.
#pragma once

#include "app/saver_mode.h"
#include "platform/win32.h"

// Reads the run mode from a whole command line (executable name first, as
// GetCommandLineA gives it). *parentWindow receives the handle that follows
// /p, /a or /c, or null.
SaverMode ParseCommandLine(const char* commandLine, HWND* parentWindow);
