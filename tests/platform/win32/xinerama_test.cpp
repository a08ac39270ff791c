// One X screen over two heads: the split of a display at its heads (a table of layouts), and
// on a private Xvfb whose 1280 x 480 screen RandR divides into two monitors (what the server
// then reports through Xinerama), the display list and the Direct3D adapters, one per head.
#include <gtest/gtest.h>
// After gtest: Xlib's None and Bool macros would break its headers.
#include <X11/Xlib.h>

#include <cstdlib>
#include <string>

#include "platform/d3d8.h"
#include "platform/win32.h"
#include "platform/win32/backends/xinerama.h"
#include "platform/win32/display_list.h"
#include "tests/platform/win32/child_process.h"
#include "tests/platform/win32/xrandr_monitors.h"

namespace {

using platform::win32::DisplayInfo;
using platform::win32::DisplayMode;

// Empty when there is no server or its screen could not be divided; the case that needs two
// monitors then skips.
std::string g_display;

class XvfbEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    g_display = xvfb_.Start(
        [](const std::string& display) {
          Display* d = XOpenDisplay(display.c_str());
          if (d) XCloseDisplay(d);
          return d != nullptr;
        },
        "1280x480x24");
    // A server with one undivided monitor would make the adapter case fail, so it is treated like
    // no server at all.
    if (!g_display.empty() && !win32_test::DivideIntoTwoMonitors(g_display, 1280, 480)) g_display.clear();
    if (!g_display.empty()) setenv("DISPLAY", g_display.c_str(), 1);
  }

 private:
  win32_test::Xvfb xvfb_;
};
[[maybe_unused]] auto* const g_env = ::testing::AddGlobalTestEnvironment(new XvfbEnvironment);

// Builds a display whose current mode is as large as its bounds. The list of modes ends with that
// same mode, and its 1024 x 768 entry has 16 bits, so a 32-bit mode of that size counts as a
// different one.
DisplayInfo Screen(RECT bounds) {
  DisplayInfo d;
  d.description = "screen";
  d.bounds = bounds;
  const int w = bounds.right - bounds.left, h = bounds.bottom - bounds.top;
  d.current = DisplayMode{w, h, 60, 32};
  d.modes = {{640, 480, 60, 32}, {800, 600, 60, 32}, {1024, 768, 60, 16}, {w, h, 60, 32}};
  return d;
}

// Writes each display as left,top,widthxheight; so that a whole list, order included, is compared
// as one string: {1024, 0, 2048, 768} gives 1024,0,1024x768;.
std::string Bounds(const std::vector<DisplayInfo>& list) {
  std::string text;
  for (const auto& d : list)
    text += std::to_string(d.bounds.left) + "," + std::to_string(d.bounds.top) + "," +
            std::to_string(d.bounds.right - d.bounds.left) + "x" + std::to_string(d.bounds.bottom - d.bounds.top) +
            ";";
  return text;
}

// A display is split when at least two different heads lie inside it without overlapping. A head
// listed twice counts once, and an entry for the whole screen is ignored beside its parts. In the
// other rows, such as heads that share the columns 1000 to 1200, the display stays as it was.
TEST(Xinerama, SplitsADisplayAtHeadsSideBySideOnly) {
  const RECT wide{0, 0, 2048, 768}, left{0, 0, 1024, 768}, right{1024, 0, 2048, 768};
  struct Case {
    const char* what;
    std::vector<DisplayInfo> displays;
    std::vector<RECT> heads;
    std::string expected;
  } cases[] = {
      {"two heads side by side", {Screen(wide)}, {left, right}, "0,0,1024x768;1024,0,1024x768;"},
      {"the whole screen listed beside its heads", {Screen(wide)}, {wide, left, right},
       "0,0,1024x768;1024,0,1024x768;"},
      {"a head listed twice", {Screen(wide)}, {left, right, left}, "0,0,1024x768;1024,0,1024x768;"},
      {"no heads", {Screen(wide)}, {}, "0,0,2048x768;"},
      {"one head over the screen", {Screen(wide)}, {wide}, "0,0,2048x768;"},
      {"mirrored heads", {Screen(left)}, {left, left}, "0,0,1024x768;"},
      {"heads that overlap in part", {Screen(wide)}, {RECT{0, 0, 1200, 768}, RECT{1000, 0, 2048, 768}},
       "0,0,2048x768;"},
      {"one head per display already", {Screen(left), Screen(right)}, {left, right},
       "0,0,1024x768;1024,0,1024x768;"},
      {"a head outside every display", {Screen(left)}, {left, right}, "0,0,1024x768;"},
      {"a second display split, the first kept",
       {Screen(RECT{-800, 0, 0, 600}), Screen(wide)},
       {RECT{-800, 0, 0, 600}, left, right},
       "-800,0,800x600;0,0,1024x768;1024,0,1024x768;"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Bounds(platform::win32::SplitDisplaysAtHeads(c.displays, c.heads)), c.expected) << c.what;
}

TEST(Xinerama, AHeadHasItsOwnSizeAsDesktopModeAndOnlyModesThatFit) {
  // The heads are 800 x 600 and 1024 x 768 (1824 - 800), so the two differ in which of the
  // screen's modes fit.
  auto list = platform::win32::SplitDisplaysAtHeads({Screen(RECT{0, 0, 1824, 768})},
                                                    {RECT{0, 0, 800, 600}, RECT{800, 0, 1824, 768}});
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].current.width, 800);
  EXPECT_EQ(list[0].current.height, 600);
  // The size comes from the head, the refresh rate from the screen it is part of.
  EXPECT_EQ(list[0].current.refreshRate, 60);
  // Heads are numbered from 1 in the description, though the list starts at 0.
  EXPECT_EQ(list[0].description, "screen, head 1");
  ASSERT_EQ(list[0].modes.size(), 2u);  // 640 x 480 and its own 800 x 600; nothing larger
  EXPECT_EQ(list[0].modes[1].width, 800);
  ASSERT_EQ(list[1].modes.size(), 4u);  // 640 x 480, 800 x 600, 1024 x 768 at 16 bits, and at 32
  EXPECT_EQ(list[1].modes[3].width, 1024);
  // The head's own mode comes last. It had to be added, since the screen offers 1024 x 768 at 16
  // bits only.
  EXPECT_EQ(list[1].modes[3].bitsPerPixel, 32);
}

TEST(Xinerama, EachHeadOfTheXScreenIsAMonitorAndAnAdapter) {
  if (g_display.empty()) GTEST_SKIP() << "Xvfb is not installed";
  setenv("SDL_VIDEODRIVER", "x11", 1);
  // Called after the driver is chosen, so that the list asked for next describes the X screen and
  // not what was known before.
  platform::win32::DisplaysChanged();
  const auto& list = platform::win32::Displays();
  // Stops the case unless there are exactly two heads, which the indexing below relies on.
  ASSERT_EQ(Bounds(list), "0,0,640x480;640,0,640x480;");
  EXPECT_TRUE(list[0].primary);
  EXPECT_FALSE(list[1].primary);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  // The screen metric covers the primary head alone, the virtual screen both: 640 + 640 = 1280.
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 640);
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 1280);
  // Lies from 700 to 900, wholly inside the second head, which starts at 640.
  RECT rightHalf{700, 10, 900, 200};
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // MONITOR_DEFAULTTONULL gives no monitor when the rectangle misses them all, so a wrong layout
  // cannot pass by falling back to the primary one.
  ASSERT_TRUE(GetMonitorInfoA(MonitorFromRect(&rightHalf, MONITOR_DEFAULTTONULL), &info));
  EXPECT_EQ(info.rcMonitor.left, 640);
  EXPECT_EQ(info.rcMonitor.right, 1280);

  IDirect3D8* d3d = Direct3DCreate8(D3D_SDK_VERSION);
  ASSERT_NE(d3d, nullptr);
  ASSERT_EQ(d3d->GetAdapterCount(), 2u);
  // Each adapter must stand for a different monitor, not the same one twice.
  EXPECT_NE(d3d->GetAdapterMonitor(0), d3d->GetAdapterMonitor(1));
  for (UINT adapter = 0; adapter < 2; ++adapter) {
    D3DDISPLAYMODE desktop{};
    ASSERT_EQ(d3d->GetAdapterDisplayMode(adapter, &desktop), D3D_OK);
    EXPECT_EQ(desktop.Width, 640u);
    EXPECT_EQ(desktop.Height, 480u);
    ASSERT_GT(d3d->GetAdapterModeCount(adapter), 0u);
    for (UINT i = 0; i < d3d->GetAdapterModeCount(adapter); ++i) {
      D3DDISPLAYMODE mode{};
      ASSERT_EQ(d3d->EnumAdapterModes(adapter, i, &mode), D3D_OK);
      // No mode may exceed the head; the 1280 x 480 of the undivided screen would fail here.
      EXPECT_LE(mode.Width, 640u) << "adapter " << adapter << " mode " << i;
      EXPECT_LE(mode.Height, 480u) << "adapter " << adapter << " mode " << i;
    }
  }
  // Release returns the references that remain; 0 shows that none of the calls above left one
  // behind.
  EXPECT_EQ(d3d->Release(), 0u);
}

}  // namespace
