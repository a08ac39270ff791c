// Modules: the executable's own handle and shared libraries loaded at run time.
#pragma once

#include "platform/win32/types.h"

// Windows declares an INT_PTR-returning function; a void one converts to any function
// pointer without -Wcast-function-type complaints, so callers cast it as they would there.
typedef void(WINAPI* FARPROC)();

// NULL gives the executable's own module, whose resources are the embedded table.
HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName);
HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName);
FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName);
BOOL WINAPI FreeLibrary(HMODULE hLibModule);
DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize);
