// Last-error value, version, command line, common controls, system parameters, process and thread ids.
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/host.h"
#include "platform/win32/errors.h"
#include "platform/win32/system.h"

namespace {
thread_local DWORD t_lastError = 0;
std::string g_commandLine;

// Quotes one argument the way Windows' own argument splitting reads it back.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos) return arg;
  std::string out = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') backslashes = backslashes * 2 + 1;
    out.append(backslashes, '\\');
    backslashes = 0;
    out += c;
  }
  out.append(backslashes * 2, '\\');
  out += '"';
  return out;
}
}  // namespace

DWORD WINAPI GetLastError() { return t_lastError; }
void WINAPI SetLastError(DWORD dwErrCode) { t_lastError = dwErrCode; }

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation) {
  if (!lpVersionInformation || lpVersionInformation->dwOSVersionInfoSize < sizeof(OSVERSIONINFOA)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  lpVersionInformation->dwMajorVersion = 5;
  lpVersionInformation->dwMinorVersion = 1;
  lpVersionInformation->dwBuildNumber = 2600;
  lpVersionInformation->dwPlatformId = VER_PLATFORM_WIN32_NT;
  std::memset(lpVersionInformation->szCSDVersion, 0, sizeof lpVersionInformation->szCSDVersion);
  return TRUE;
}

LPSTR WINAPI GetCommandLineA() {
  if (g_commandLine.empty()) {
    // Not set by main(): the program name alone, from the kernel.
    char path[4096];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    g_commandLine = "\"" + std::string(path, n > 0 ? static_cast<size_t>(n) : 0) + "\"";
  }
  return g_commandLine.data();
}

void platform::host::SetCommandLineFromArgv(int argc, const char* const* argv) {
  std::string line;
  for (int i = 0; i < argc; ++i) {
    if (i) line += ' ';
    // The program name is always quoted, as the shell of Windows starts programs.
    line += i == 0 ? "\"" + std::string(argv[0]) + "\"" : QuoteArgument(argv[i]);
  }
  g_commandLine = line;
}

bool platform::host::DisplayAvailable() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
    const char* value = std::getenv(name);
    if (value && *value) return true;
  }
  return false;
}

void WINAPI InitCommonControls() {}

// The running-saver flag only told old systems to disable task switching; there is
// nothing of the kind to tell here.
BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT, PVOID pvParam, UINT) {
  if (uiAction == SPI_SETSCREENSAVERRUNNING) return TRUE;
  if (uiAction == SPI_GETSCREENSAVERRUNNING && pvParam) {
    *static_cast<BOOL*>(pvParam) = FALSE;
    return TRUE;
  }
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

DWORD WINAPI GetCurrentProcessId() { return static_cast<DWORD>(getpid()); }

DWORD WINAPI GetCurrentThreadId() {
  static thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
  return id;
}
