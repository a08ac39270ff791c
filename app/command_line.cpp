#include "app/command_line.h"

#include <cstdlib>

namespace {

// The handle after /p, /a and /c may follow directly, after a colon or after
// blanks: the first digit starts the number (strtol, which clamps on overflow).
HWND HandleAfter(const char* p) {
  while (*p != '\0' && (*p < '0' || *p > '9')) ++p;
  if (*p == '\0') return nullptr;
  return reinterpret_cast<HWND>(static_cast<intptr_t>(std::strtol(p, nullptr, 10)));
}

}  // namespace

SaverMode ParseCommandLine(const char* commandLine, HWND* parentWindow) {
  *parentWindow = nullptr;
  const char* p = commandLine != nullptr ? commandLine : "";

  // Skip the executable's name, quoted or not.
  if (*p == '"') {
    ++p;
    while (*p != '\0' && *p != '"') ++p;
    if (*p == '"') ++p;
  } else {
    while (*p != '\0' && *p != ' ') ++p;
    if (*p == ' ') ++p;
  }

  while (*p != '\0' && *p != '/' && *p != '-') ++p;
  if (*p == '\0') return Config;

  switch (p[1]) {
    case 'A':
    case 'a':
      *parentWindow = HandleAfter(p + 1);
      return ChangePassword;
    case 'C':
    case 'c':
      *parentWindow = HandleAfter(p + 1);
      return Config;
    case 'P':
    case 'p':
      *parentWindow = HandleAfter(p + 1);
      return Preview;
    case 'T':
    case 't':
      return Test;
    default:
      return Full;
  }
}
