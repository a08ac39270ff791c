// Modules: the executable's own handle, and shared libraries through the dynamic loader.
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/errors.h"
#include "platform/win32/module.h"
#include "platform/win32/module_internal.h"

namespace platform::win32 {
namespace {
// The executable's handle is the address of a private object, so no dlopen handle equals it.
int g_exeTag;
}  // namespace

HMODULE ExecutableModule() { return reinterpret_cast<HMODULE>(&g_exeTag); }
// A null handle stands for the executable too.
bool IsExecutableModule(HMODULE module) { return !module || module == ExecutableModule(); }

}  // namespace platform::win32

using namespace platform::win32;

HMODULE WINAPI GetModuleHandleA(LPCSTR lpModuleName) {
  if (!lpModuleName) return ExecutableModule();
  // RTLD_NOLOAD finds only libraries that are already loaded. The handle carries no reference of
  // its own, so the caller must not pass it to FreeLibrary.
  void* handle = dlopen(lpModuleName, RTLD_NOW | RTLD_NOLOAD);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  dlclose(handle);  // RTLD_NOLOAD still counted a reference
  return reinterpret_cast<HMODULE>(handle);
}

HMODULE WINAPI LoadLibraryA(LPCSTR lpLibFileName) {
  if (!lpLibFileName || !*lpLibFileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // RTLD_LOCAL keeps the library's symbols out of the global scope, so they have to be looked up
  // through this handle.
  void* handle = dlopen(lpLibFileName, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HMODULE>(handle);
}

FARPROC WINAPI GetProcAddress(HMODULE hModule, LPCSTR lpProcName) {
  // A pointer value below 65536 is an ordinal, not a name: 5 >> 16 is 0, so it is refused before
  // anything reads it as a string.
  if (!lpProcName || reinterpret_cast<uintptr_t>(lpProcName) >> 16 == 0) {
    SetLastError(ERROR_PROC_NOT_FOUND);  // exports by ordinal have no meaning here
    return nullptr;
  }
  void* handle = IsExecutableModule(hModule) ? RTLD_DEFAULT : reinterpret_cast<void*>(hModule);
  void* symbol = dlsym(handle, lpProcName);
  if (!symbol) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<FARPROC>(symbol);
}

BOOL WINAPI FreeLibrary(HMODULE hLibModule) {
  // Freeing the executable succeeds and does nothing; null fails.
  if (!hLibModule || IsExecutableModule(hLibModule)) return hLibModule != nullptr;
  return dlclose(reinterpret_cast<void*>(hLibModule)) == 0;
}

DWORD WINAPI GetModuleFileNameA(HMODULE hModule, LPSTR lpFilename, DWORD nSize) {
  if (!lpFilename || !nSize) return 0;
  char path[4096];
  ssize_t n = -1;
  if (IsExecutableModule(hModule)) {
    // readlink writes no terminator, so one byte is kept for it.
    n = readlink("/proc/self/exe", path, sizeof path - 1);
  } else {
    SetLastError(ERROR_NOT_SUPPORTED);
    return 0;
  }
  if (n < 0) return 0;
  path[n] = '\0';
  DWORD len = static_cast<DWORD>(n);
  // The terminator needs room too: a path of 20 characters in a buffer of 20 is cut to 19 and
  // returns 20, while a buffer of 21 holds it whole.
  if (len >= nSize) {
    std::memcpy(lpFilename, path, nSize - 1);
    lpFilename[nSize - 1] = '\0';
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return nSize;
  }
  std::memcpy(lpFilename, path, len + 1);
  return len;
}
