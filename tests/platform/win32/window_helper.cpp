// A second process for the window-search tests: makes one top-level window with the class
// and title it is given, says "ready", and destroys it when its standard input closes.
#include <cstdio>

#include "platform/win32.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.lpszClassName = argv[1];
  if (!RegisterClassA(&wc)) return 3;
  HWND hwnd = CreateWindowExA(0, argv[1], argv[2], WS_POPUP, 0, 0, 64, 64, nullptr, nullptr, nullptr, nullptr);
  if (!hwnd) return 4;
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
  std::printf("ready\n");
  std::fflush(stdout);
  while (std::fgetc(stdin) != EOF) {
  }
  DestroyWindow(hwnd);
  return 0;
}
