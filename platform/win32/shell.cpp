#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>

#include "platform/win32/errors.h"
#include "platform/win32/shell.h"

extern char** environ;

HINSTANCE WINAPI ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR, INT) {
  auto result = [](intptr_t code) { return reinterpret_cast<HINSTANCE>(code); };
  if (lpOperation && std::strcmp(lpOperation, "open") != 0) return result(SE_ERR_NOASSOC);
  if (lpParameters && *lpParameters) return result(SE_ERR_NOASSOC);  // a document takes no arguments
  // A name starting with '-' would be read by xdg-open as an option.
  if (!lpFile || !*lpFile || lpFile[0] == '-') return result(ERROR_FILE_NOT_FOUND);
  char program[] = "xdg-open";
  char* argv[] = {program, const_cast<char*>(lpFile), nullptr};
  pid_t pid;
  if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0) return result(SE_ERR_NOASSOC);
  // xdg-open returns once the program is started; reap it without making the caller wait.
  std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
  return result(42);
}
