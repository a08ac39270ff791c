// The X11 paths under a private Xvfb: window search by WM_CLASS and title across processes,
// and the preview child inside a foreign window, painted with the GDI blit and read back.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "platform/win32.h"
#include "platform/win32/gdi_internal.h"
#include "tests/platform/win32/child_process.h"

namespace {

// The name of the private server's display; empty when none could be started, which makes the
// cases skip.
std::string g_display;

// gtest runs SetUp before the first case. The server object is a member, so it lives as long as
// the environment and not just for the length of SetUp.
class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // The function passed in is a probe: it tells whether a display of that name accepts a
    // connection, and closes it again.
    g_display = xvfb_.Start([](const std::string& display) {
      Display* d = XOpenDisplay(display.c_str());
      if (d) XCloseDisplay(d);
      return d != nullptr;
    });
    // Set before any case runs, so that code which opens the default display, here and in child
    // processes that inherit the environment, reaches the private server.
    if (!g_display.empty()) setenv("DISPLAY", g_display.c_str(), 1);
  }

 private:
  win32_test::Xvfb xvfb_;
};
// Registered during static initialization, ahead of the test run; gtest takes ownership of the
// object.
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// A macro and not a function, because GTEST_SKIP returns from the function it stands in, which has
// to be the test itself.
#define REQUIRE_X()                                                  \
  if (g_display.empty()) GTEST_SKIP() << "Xvfb is not installed"

TEST(X11, FindWindowSeesAnotherProcessByClassAndTitle) {
  REQUIRE_X();
  // Separate runtime directories: only the X server connects the two processes.
  char mine[] = "/tmp/velmora-x-XXXXXX", theirs[] = "/tmp/velmora-x-XXXXXX";
  // mkdtemp writes the final name over the X's, which is why the two names are writable arrays.
  ASSERT_NE(mkdtemp(mine), nullptr);
  ASSERT_NE(mkdtemp(theirs), nullptr);
  setenv("XDG_RUNTIME_DIR", mine, 1);
  win32_test::ChildProcess saver, dialog;
  ASSERT_TRUE(saver.Start({WINDOW_HELPER, "XW D3D SS", "D3D SS"},
                          {"SDL_VIDEODRIVER=x11", std::string("XDG_RUNTIME_DIR=") + theirs}));
  // The helper prints this once its window exists and its first messages are handled, so the
  // searches below cannot come too early.
  ASSERT_EQ(saver.ReadLine(), "ready");
  ASSERT_TRUE(dialog.Start({WINDOW_HELPER, "gtk", "Velmora 3D Screensaver Configuration"},
                           {"SDL_VIDEODRIVER=x11", std::string("XDG_RUNTIME_DIR=") + theirs}));
  ASSERT_EQ(dialog.ReadLine(), "ready");
  EXPECT_NE(FindWindowA("XW D3D SS", nullptr), nullptr);
  EXPECT_NE(FindWindowA(nullptr, "Velmora 3D Screensaver Configuration"), nullptr);
  // Class and title must match on the same window; here the class belongs to the first helper and
  // the title to the second.
  EXPECT_EQ(FindWindowA("XW D3D SS", "Velmora 3D Screensaver Configuration"), nullptr);
  EXPECT_EQ(saver.Finish(), 0);
  EXPECT_EQ(dialog.Finish(), 0);
  // The server forgets a window when it has seen its client go, a moment after the exit.
  HWND gone = FindWindowA("XW D3D SS", nullptr);
  // Waits up to 200 x 10 ms, about two seconds, and leaves as soon as the search fails.
  for (int turn = 0; gone && turn < 200; ++turn) {
    Sleep(10);
    gone = FindWindowA("XW D3D SS", nullptr);
  }
  EXPECT_EQ(gone, nullptr);
  unsetenv("XDG_RUNTIME_DIR");
  std::filesystem::remove_all(mine);
  std::filesystem::remove_all(theirs);
}

// Drawn by PreviewProc, so it must be set before the window is created and deleted only after the
// window is gone.
HBITMAP g_picture = nullptr;
// Counts WM_PAINT, which lets the test wait for the first one.
int g_paints = 0;

LRESULT CALLBACK PreviewProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_PAINT) {
    ++g_paints;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    HDC mem = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(mem, g_picture);
    BITMAP bm;
    GetObjectA(g_picture, sizeof bm, &bm);
    BitBlt(dc, 0, 0, bm.bmWidth, bm.bmHeight, mem, 0, 0, SRCCOPY);
    // The old bitmap goes back before the DC is deleted, so the picture is no longer selected
    // anywhere when the test deletes it.
    SelectObject(mem, old);
    DeleteDC(mem);
    // BeginPaint and EndPaint mark the window as painted; without them WM_PAINT would keep coming.
    EndPaint(hwnd, &ps);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// A 24-bit DIB, 16 x 8, top-down: the left half red, the right half blue.
HBITMAP MakePicture() {
  // A 40-byte header and 16 x 8 pixels of 3 bytes, 424 bytes in all. A row takes 48 bytes, already
  // a multiple of four, so no padding is needed.
  std::vector<unsigned char> dib(40 + 16 * 8 * 3, 0);
  // Writes the low byte first, as the format wants: 40 becomes 28 00 00 00 in hex.
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) dib[at + static_cast<size_t>(i)] = static_cast<unsigned char>(v >> (8 * i));
  };
  put32(0, 40);
  put32(4, 16);
  // The negative height is what marks the rows as top-down.
  put32(8, static_cast<uint32_t>(-8));
  // Planes and bits per pixel are 16-bit fields; both values fit the low byte and the high byte is
  // already 0.
  dib[12] = 1;
  dib[14] = 24;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      // For x = 8, y = 1 this is 40 + 24 * 3 = 112. Green, p[1], keeps its 0.
      unsigned char* p = &dib[40 + static_cast<size_t>((y * 16 + x) * 3)];
      p[0] = x < 8 ? 0 : 255;  // blue
      p[2] = x < 8 ? 255 : 0;  // red
    }
  return platform::win32::CreateBitmapFromDib(dib.data(), dib.size());
}

TEST(X11, PreviewChildOfAForeignWindowIsPaintedAndDiesWithIt) {
  REQUIRE_X();
  Display* d = XOpenDisplay(g_display.c_str());
  ASSERT_NE(d, nullptr) << g_display;
  Window parent = XCreateSimpleWindow(d, DefaultRootWindow(d), 0, 0, 152, 112, 0, 0, WhitePixel(d, 0));
  XMapWindow(d, parent);
  // Waits until the server has handled the requests, so the window exists before the calls below
  // ask for it.
  XSync(d, False);
  // A foreign window's handle is simply its X window id.
  HWND foreign = reinterpret_cast<HWND>(static_cast<uintptr_t>(parent));

  RECT r;
  ASSERT_TRUE(GetClientRect(foreign, &r));
  EXPECT_EQ(r.right, 152);
  EXPECT_EQ(r.bottom, 112);
  EXPECT_TRUE(IsWindow(foreign));

  g_picture = MakePicture();
  ASSERT_NE(g_picture, nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = PreviewProc;
  wc.lpszClassName = "PreviewTest";
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  ASSERT_NE(RegisterClassA(&wc), 0);
  // A child has no frame, so the rectangle stays 152 x 112 and the preview fills its parent.
  AdjustWindowRect(&r, WS_CHILD | WS_VISIBLE, FALSE);
  HWND child = CreateWindowExA(0, "PreviewTest", "", WS_CHILD | WS_VISIBLE, r.left, r.top, r.right - r.left,
                               r.bottom - r.top, foreign, nullptr, nullptr, nullptr);
  ASSERT_NE(child, nullptr);
  EXPECT_EQ(GetParent(child), foreign);
  RECT client;
  GetClientRect(child, &client);
  EXPECT_EQ(client.right, 152);

  MSG m;
  // Gives the paint message up to 400 x 5 ms, about two seconds, to arrive.
  for (int turns = 0; g_paints == 0 && turns < 400; ++turns) {
    while (PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&m);
    if (g_paints == 0) Sleep(5);
  }
  ASSERT_GT(g_paints, 0) << "no WM_PAINT from Expose";

  Window root, parentOut, *children = nullptr;
  unsigned count = 0;
  ASSERT_TRUE(XQueryTree(d, parent, &root, &parentOut, &children, &count));
  ASSERT_EQ(count, 1u);
  Window ours = children[0];
  XFree(children);
  // 40 x 20 pixels take in the whole 16 x 8 picture and some background to its right and below.
  XImage* image = XGetImage(d, ours, 0, 0, 40, 20, AllPlanes, ZPixmap);
  ASSERT_NE(image, nullptr);
  const struct {
    int x, y;
    unsigned long rgb;
  } probes[] = {{3, 3, 0xFF0000}, {12, 4, 0x0000FF}, {30, 4, 0x000000}, {5, 15, 0x000000}};
  // 3, 3 lies in the red half and 12, 4 in the blue one; 30, 4 and 5, 15 lie outside the picture
  // and show the black class brush. The mask drops bits above the 24 of the colour.
  for (const auto& p : probes) EXPECT_EQ(XGetPixel(image, p.x, p.y) & 0xFFFFFF, p.rgb) << p.x << "," << p.y;
  XDestroyImage(image);

  // Closing the sheet that holds the preview destroys the preview window.
  XDestroyWindow(d, parent);
  XSync(d, False);
  // The loop keeps pumping messages while it waits, for up to about two seconds.
  for (int turns = 0; IsWindow(child) && turns < 400; ++turns) {
    PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE);
    if (IsWindow(child)) Sleep(5);
  }
  EXPECT_FALSE(IsWindow(child));
  EXPECT_FALSE(IsWindow(foreign));
  // A parent that no longer exists cannot take a new child.
  EXPECT_EQ(CreateWindowExA(0, "PreviewTest", "", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10, foreign, nullptr, nullptr,
                            nullptr),
            nullptr);
  DeleteObject(g_picture);
  XCloseDisplay(d);
}

}  // namespace
