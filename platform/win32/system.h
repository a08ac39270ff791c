// Process-wide queries: version, command line, common controls, system parameters, ids.
#pragma once

#include "platform/win32/types.h"

constexpr DWORD VER_PLATFORM_WIN32s = 0;
constexpr DWORD VER_PLATFORM_WIN32_WINDOWS = 1;
constexpr DWORD VER_PLATFORM_WIN32_NT = 2;

struct OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
};
typedef OSVERSIONINFOA* LPOSVERSIONINFOA;

// Reports an NT-family system, version 5.1.
BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA lpVersionInformation);

// The command line as one string, Windows style: the quoted program name, then the arguments.
LPSTR WINAPI GetCommandLineA();

void WINAPI InitCommonControls();

constexpr UINT SPI_SETSCREENSAVERRUNNING = 0x0061;
constexpr UINT SPI_SCREENSAVERRUNNING = SPI_SETSCREENSAVERRUNNING;
constexpr UINT SPI_GETSCREENSAVERRUNNING = 0x0072;
BOOL WINAPI SystemParametersInfoA(UINT uiAction, UINT uiParam, PVOID pvParam, UINT fWinIni);

DWORD WINAPI GetCurrentProcessId();
DWORD WINAPI GetCurrentThreadId();
