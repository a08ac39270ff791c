// Opening a document or web address with the desktop's default program.
#pragma once

#include "platform/win32/types.h"

constexpr int SE_ERR_NOASSOC = 31;

// "open" (or a null operation) on a file or address runs xdg-open on it, without a shell;
// the result is above 32 on success, as on Windows.
HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR lpDirectory,
                               INT nShowCmd);
