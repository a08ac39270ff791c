/*
 * Drives the window functions through one window class whose procedure logs each message it
 * receives. A case registers the class through RegisterOnce, creates windows with it, and then
 * asks the log which messages came and in what order. The log and the two switches that steer the
 * procedure are globals, so a case that reads the log clears it first, and one that flips a switch
 * puts it back. The frame table at the start needs no window at all.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "platform/win32.h"
#include "platform/win32/backends/sdl_bridge.h"

namespace {

// ctest runs test cases as parallel processes that all see each other's
// top-level windows, so class and title carry this process's id.
const char* TestClass() {
  // Static, so the pointer handed out stays valid until the process ends.
  static const std::string name = "XW Window Test " + std::to_string(GetCurrentProcessId());
  return name.c_str();
}
// The same class name in lower case, to show that the lookup ignores case. The cast to unsigned
// char is needed because tolower is undefined for negative values other than EOF.
std::string LowerCaseClass() {
  std::string name = TestClass();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return name;
}
const char* TestTitle() {
  static const std::string name = "Window Test " + std::to_string(GetCurrentProcessId());
  return name.c_str();
}


// lParam is not kept: for messages such as WM_CREATE it points to data that is valid only while
// the message is handled.
struct Seen {
  HWND hwnd;
  UINT msg;
  WPARAM wParam;
};
std::vector<Seen> g_log;
// The answer to WM_CREATE: 0 lets the creation go on, -1 makes CreateWindowExA fail.
LRESULT g_createResult = 0;
// When false, WM_CLOSE stops in LoggingProc and does not reach DefWindowProcA, which would destroy
// the window.
bool g_closeDestroys = true;

// Logs before it branches, so messages it answers itself are recorded too.
LRESULT CALLBACK LoggingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  g_log.push_back({hwnd, msg, wParam});
  if (msg == WM_CREATE) return g_createResult;
  if (msg == WM_CLOSE && !g_closeDestroys) return 1;
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A class stays registered for the whole process, so a second registration under the same name
// must fail, and the later cases skip the work. The return type is void because gtest's ASSERT
// macros need that in a helper.
void RegisterOnce() {
  static bool done = false;
  if (done) return;
  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = LoggingProc;
  wc.lpszClassName = TestClass();
  wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(nullptr);
  ASSERT_NE(RegisterClassA(&wc), 0);
  EXPECT_EQ(RegisterClassA(&wc), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  done = true;
}

// The handle is compared as a plain value, so the question still works after the window has been
// destroyed, as it must for WM_DESTROY.
bool Saw(HWND hwnd, UINT msg) {
  for (const auto& s : g_log)
    if (s.hwnd == hwnd && s.msg == msg) return true;
  return false;
}

// The null window handle takes messages for any window of this thread; the loop ends when the
// queue is empty.
void Drain() {
  MSG m;
  while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
}

// The expected rectangles are the client area grown by the frame. A sizing frame adds 4 on each
// side and a caption 19 more at the top, hence -23; a fixed frame with a caption adds 3, hence
// -22; a thin border adds 1. Plain child and popup windows have no frame.
TEST(AdjustWindowRect, FramesOfTheStylesTheSaverUses) {
  const struct {
    DWORD style;
    RECT expected;
  } cases[] = {
      {WS_OVERLAPPEDWINDOW, {-4, -23, 604, 404}},
      {WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, {-3, -22, 603, 403}},
      {WS_CHILD | WS_VISIBLE, {0, 0, 600, 400}},
      {WS_POPUP | WS_VISIBLE, {0, 0, 600, 400}},
      {WS_POPUP | WS_BORDER, {-1, -1, 601, 401}},
  };
  for (const auto& c : cases) {
    // A fresh rectangle for each row, since AdjustWindowRect changes it in place.
    RECT r{0, 0, 600, 400};
    ASSERT_TRUE(AdjustWindowRect(&r, c.style, FALSE));
    EXPECT_EQ(r.left, c.expected.left) << std::hex << c.style;
    EXPECT_EQ(r.top, c.expected.top) << std::hex << c.style;
    EXPECT_EQ(r.right, c.expected.right) << std::hex << c.style;
    EXPECT_EQ(r.bottom, c.expected.bottom) << std::hex << c.style;
  }
}

TEST(Window, CaptionedWindowHasTheClientAreaItWasAdjustedFor) {
  RegisterOnce();
  g_log.clear();
  RECT r{50, 50, 650, 450};
  const DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE;
  // Turns {50, 50, 650, 450} into {46, 27, 654, 454}, so the window is created 608 x 427 with its
  // corner at 46, 27, and the client area comes out as 600 x 400 again.
  AdjustWindowRect(&r, style, FALSE);
  HWND hwnd = CreateWindowExA(0, LowerCaseClass().c_str(), TestTitle(), style, r.left, r.top, r.right - r.left,
                              r.bottom - r.top, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  ASSERT_NE(hwnd, nullptr);
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
  RECT client{}, window{};
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_EQ(client.left, 0);
  EXPECT_EQ(client.top, 0);
  EXPECT_EQ(client.right, 600);
  EXPECT_EQ(client.bottom, 400);
  ASSERT_TRUE(GetWindowRect(hwnd, &window));
  EXPECT_EQ(window.left, 46);
  EXPECT_EQ(window.top, 27);
  ASSERT_NE(platform::win32::SdlWindowFromHwnd(hwnd), nullptr);
  int w = 0, h = 0;
  // The SDL window stands for the client area alone: 600 x 400, without the frame.
  SDL_GetWindowSize(platform::win32::SdlWindowFromHwnd(hwnd), &w, &h);
  EXPECT_EQ(w, 600);
  EXPECT_EQ(h, 400);
  EXPECT_TRUE(Saw(hwnd, WM_NCCREATE));
  EXPECT_TRUE(Saw(hwnd, WM_CREATE));
  EXPECT_TRUE(Saw(hwnd, WM_SIZE));
  // Long enough: 12 characters of text, at most 10 digits of a 32-bit process id and the
  // terminator make 23.
  char title[32];
  EXPECT_EQ(GetWindowTextA(hwnd, title, sizeof title), static_cast<int>(std::strlen(TestTitle())));
  EXPECT_STREQ(title, TestTitle());
  EXPECT_EQ(FindWindowA(TestClass(), nullptr), hwnd);
  EXPECT_EQ(FindWindowA(nullptr, TestTitle()), hwnd);

  // A visible window asks to be painted once; default processing validates it.
  MSG m{};
  ASSERT_TRUE(PeekMessageA(&m, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));
  DispatchMessageA(&m);
  EXPECT_FALSE(PeekMessageA(&m, hwnd, WM_PAINT, WM_PAINT, PM_REMOVE));

  ASSERT_TRUE(DestroyWindow(hwnd));
  EXPECT_TRUE(Saw(hwnd, WM_DESTROY));
  EXPECT_TRUE(Saw(hwnd, WM_NCDESTROY));
  // From here on the old handle must be refused by each call and the search must no longer find
  // it.
  EXPECT_FALSE(IsWindow(hwnd));
  EXPECT_FALSE(GetClientRect(hwnd, &client));
  EXPECT_FALSE(DestroyWindow(hwnd));
  EXPECT_EQ(FindWindowA(TestClass(), nullptr), nullptr);
}

TEST(Window, CreationFailures) {
  RegisterOnce();
  EXPECT_EQ(CreateWindowExA(0, "No Such Class", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
  // A child without a parent: what /p without a number gives.
  EXPECT_EQ(CreateWindowExA(0, TestClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                            nullptr),
            nullptr);
  // The class and the style are valid here; it is the -1 from WM_CREATE that makes the creation
  // fail.
  g_createResult = -1;
  EXPECT_EQ(CreateWindowExA(0, TestClass(), "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  // Put back at once, or later cases could not create a window of this class.
  g_createResult = 0;
}

TEST(Window, OwnedPopupsGoWithTheirOwnerAndWmCloseCanBeRefused) {
  RegisterOnce();
  g_log.clear();
  HWND first = CreateWindowExA(WS_EX_TOPMOST, TestClass(), TestTitle(), WS_POPUP | WS_VISIBLE, 0, 0, 320, 200,
                               nullptr, nullptr, nullptr, nullptr);
  // For a popup the parent argument names the owner, not a parent it is clipped to; GetParent
  // reports the owner as well.
  HWND second = CreateWindowExA(WS_EX_TOPMOST, TestClass(), TestTitle(), WS_POPUP | WS_VISIBLE, 320, 0, 320, 200,
                                first, nullptr, nullptr, nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(GetParent(second), first);
  EXPECT_EQ(GetWindow(second, GW_OWNER), first);

  g_closeDestroys = false;
  SendMessageA(first, WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindow(first));
  g_closeDestroys = true;

  SetWindowLongPtrA(first, GWLP_USERDATA, 1234);
  EXPECT_EQ(GetWindowLongPtrA(first, GWLP_USERDATA), 1234);
  EXPECT_EQ(GetWindowLongPtrA(first, GWL_EXSTYLE) & WS_EX_TOPMOST, static_cast<LONG_PTR>(WS_EX_TOPMOST));

  // Only the owner is destroyed by hand; the popup has to go with it.
  ASSERT_TRUE(DestroyWindow(first));
  EXPECT_FALSE(IsWindow(second));
  // The owned window is destroyed before its owner.
  size_t secondAt = 0, firstAt = 0;
  for (size_t i = 0; i < g_log.size(); ++i) {
    if (g_log[i].msg != WM_DESTROY) continue;
    if (g_log[i].hwnd == second) secondAt = i;
    if (g_log[i].hwnd == first) firstAt = i;
  }
  // firstAt stays 0 if the owner's WM_DESTROY never came, and then this comparison fails, as no
  // index is below 0.
  EXPECT_LT(secondAt, firstAt);
  Drain();
}

TEST(Window, ChildOfOurOwnWindowAndShowHide) {
  RegisterOnce();
  HWND top = CreateWindowExA(0, TestClass(), "top", WS_OVERLAPPEDWINDOW, 10, 10, 300, 200, nullptr, nullptr,
                             nullptr, nullptr);
  ASSERT_NE(top, nullptr);
  EXPECT_FALSE(IsWindowVisible(top));
  HWND child = CreateWindowExA(0, TestClass(), "", WS_CHILD | WS_VISIBLE, 5, 6, 100, 50, top, nullptr, nullptr,
                               nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), top);
  EXPECT_TRUE(IsChild(top, child));
  EXPECT_FALSE(IsWindowVisible(child));  // its parent is hidden
  // A child of one of our own windows gets no SDL window; only its top-level window has one.
  EXPECT_EQ(platform::win32::SdlWindowFromHwnd(child), nullptr);
  // ShowWindow returns whether the window was visible before the call: false here, true at the
  // minimize below.
  EXPECT_FALSE(ShowWindow(top, SW_SHOW));
  EXPECT_TRUE(IsWindowVisible(child));
  RECT r;
  GetClientRect(child, &r);
  // Client coordinates start at 0, so the child's position 5, 6 does not show, and without a frame
  // its client area is the full 100 x 50.
  EXPECT_EQ(r.right, 100);
  EXPECT_EQ(r.bottom, 50);
  EXPECT_TRUE(ShowWindow(top, SW_MINIMIZE));
  EXPECT_TRUE(IsIconic(top));
  // Minimizing must show both as the current state and as a counted deactivation.
  auto activity = platform::win32::GetWindowActivity(top);
  EXPECT_TRUE(activity.minimized);
  EXPECT_GE(activity.deactivations, 1u);
  ShowWindow(top, SW_RESTORE);
  EXPECT_FALSE(IsIconic(top));
  DestroyWindow(top);
  EXPECT_FALSE(IsWindow(child));
  Drain();
}

}  // namespace
