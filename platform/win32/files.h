// Files and temporary names. Backslashes in paths are taken as folder separators.
#pragma once

#include "platform/win32/types.h"

// Declares the Win32 file calls and constants that files.cpp maps onto POSIX. A handle from
// CreateFileA serves WriteFile, ReadFile and GetFileSize until CloseHandle ends it. GetTempPathA
// and GetTempFileNameA are used in that order to obtain a temporary file.
constexpr DWORD MAX_PATH = 260;

constexpr DWORD GENERIC_READ = 0x80000000;
constexpr DWORD GENERIC_WRITE = 0x40000000;
constexpr DWORD FILE_SHARE_READ = 0x00000001;
constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

// Exactly one of these is passed to CreateFileA; they are numbers, not bits to combine.
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;

constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
constexpr DWORD FILE_FLAG_DELETE_ON_CLOSE = 0x04000000;
constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFF;

// Declared but not defined here, as the calls take only a pointer to it and ignore that pointer.
struct OVERLAPPED;
typedef OVERLAPPED* LPOVERLAPPED;

// A share mode of 0 opens the file for this handle alone: a second such open of the same
// file, from this process or another, fails with ERROR_SHARING_VIOLATION until the first
// handle is closed (or its process ends). FILE_FLAG_DELETE_ON_CLOSE removes the file when
// the handle is closed.
HANDLE WINAPI CreateFileA(LPCSTR lpFileName, DWORD dwDesiredAccess, DWORD dwShareMode,
                          LPSECURITY_ATTRIBUTES lpSecurityAttributes, DWORD dwCreationDisposition,
                          DWORD dwFlagsAndAttributes, HANDLE hTemplateFile);
BOOL WINAPI WriteFile(HANDLE hFile, LPCVOID lpBuffer, DWORD nNumberOfBytesToWrite, LPDWORD lpNumberOfBytesWritten,
                      LPOVERLAPPED lpOverlapped);
// A result of TRUE with a count of 0 marks the end of the file.
BOOL WINAPI ReadFile(HANDLE hFile, LPVOID lpBuffer, DWORD nNumberOfBytesToRead, LPDWORD lpNumberOfBytesRead,
                     LPOVERLAPPED lpOverlapped);
DWORD WINAPI GetFileSize(HANDLE hFile, LPDWORD lpFileSizeHigh);
BOOL WINAPI CloseHandle(HANDLE hObject);
BOOL WINAPI DeleteFileA(LPCSTR lpFileName);

// The user's folder for temporary files, with a trailing separator.
DWORD WINAPI GetTempPathA(DWORD nBufferLength, LPSTR lpBuffer);
// "<path>/<prefix><hex>.TMP"; with uUnique 0 a name no file has yet, created empty.
UINT WINAPI GetTempFileNameA(LPCSTR lpPathName, LPCSTR lpPrefixString, UINT uUnique, LPSTR lpTempFileName);
