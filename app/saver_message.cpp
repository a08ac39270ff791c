#include "app/saver_message.h"

#include <cstdio>
#include <string>

namespace {

bool g_toStandardError = false;

}  // namespace

void SetMessagesToStandardError(bool on) { g_toStandardError = on; }

bool MessagesToStandardError() { return g_toStandardError; }

int SaverMessageBox(HWND owner, const char* text, const char* caption, UINT type) {
  if (!g_toStandardError) return MessageBoxA(owner, text, caption, type);
  std::string title = caption != nullptr ? caption : "";
  while (!title.empty() && title.back() == '!') title.pop_back();
  // Box texts break their lines for the box; one line reads better in a log.
  std::string line = text != nullptr ? text : "";
  for (char& c : line)
    if (c == '\n') c = ' ';
  std::fprintf(stderr, "velmora3d: %s%s%s\n", title.c_str(), title.empty() ? "" : ": ", line.c_str());
  std::fflush(stderr);
  return IDOK;
}
