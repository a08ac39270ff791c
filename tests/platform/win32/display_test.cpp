/*
 * Injects a fixed layout of two displays and checks that the Win32 calls for devices, settings,
 * metrics and monitors agree on it. The fixture sets the layout before each of its tests and
 * injects an empty list afterwards, so no layout outlives its test. The last test stands outside
 * the fixture and reads the display list with nothing injected by itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win32.h"
#include "platform/win32/display_list.h"

namespace {

using platform::win32::DisplayInfo;
using platform::win32::DisplayMode;

DisplayInfo Display(RECT bounds) {
  DisplayInfo d;
  d.bounds = bounds;
  // A RECT's right and bottom edges are exclusive, so plain differences give the size: {1024, 0,
  // 2304, 1024} becomes 1280 x 1024.
  d.current = DisplayMode{bounds.right - bounds.left, bounds.bottom - bounds.top, 60, 32};
  d.modes = {d.current};
  return d;
}

class Displays : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::win32::InjectDisplaysForTest({Display({0, 0, 1024, 768}), Display({1024, 0, 2304, 1024})});
  }
  void TearDown() override { platform::win32::InjectDisplaysForTest({}); }
};

TEST_F(Displays, DevicesAndMonitorsAsTheSaverEnumeratesThem) {
  DISPLAY_DEVICEA dev{};
  dev.cb = sizeof dev;
  // The ANSI layout: 4 + 32 + 128 + 4 + 128 + 128 bytes.
  ASSERT_EQ(sizeof dev, 424u);
  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 0, &dev, 0));
  EXPECT_STREQ(dev.DeviceName, "\\\\.\\DISPLAY1");
  EXPECT_EQ(dev.StateFlags & (DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE),
            DISPLAY_DEVICE_ATTACHED_TO_DESKTOP | DISPLAY_DEVICE_PRIMARY_DEVICE);
  DISPLAY_DEVICEA mon{};
  mon.cb = sizeof mon;
  // Given a device name instead of null, the call lists that adapter's monitors; each has one
  // here, so index 1 fails.
  ASSERT_TRUE(EnumDisplayDevicesA(dev.DeviceName, 0, &mon, 0));
  EXPECT_NE(mon.DeviceString[0], '\0');
  EXPECT_FALSE(EnumDisplayDevicesA(dev.DeviceName, 1, &mon, 0));

  ASSERT_TRUE(EnumDisplayDevicesA(nullptr, 1, &dev, 0));
  EXPECT_EQ(dev.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE, 0u);
  DEVMODEA dm{};
  dm.dmSize = sizeof dm;
  ASSERT_TRUE(EnumDisplaySettingsA(dev.DeviceName, ENUM_CURRENT_SETTINGS, &dm));
  EXPECT_EQ(dm.dmPosition.x, 1024);
  EXPECT_EQ(dm.dmPosition.y, 0);
  EXPECT_EQ(dm.dmPelsWidth, 1280u);
  EXPECT_EQ(dm.dmPelsHeight, 1024u);
  EXPECT_EQ(dm.dmBitsPerPel, 32u);
  EXPECT_FALSE(EnumDisplayDevicesA(nullptr, 2, &dev, 0));
  EXPECT_EQ(GetSystemMetrics(SM_CXVIRTUALSCREEN), 2304);
  EXPECT_EQ(GetSystemMetrics(SM_CMONITORS), 2);
  EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
}

// The third case straddles the border at x = 1024: 124 columns lie on the first display and 276 on
// the second, so the second wins although the rectangle starts on the first.
TEST_F(Displays, MonitorFromRectPicksTheLargestOverlap) {
  const struct {
    RECT rect;
    DWORD flags;
    int expected;  // display index, -1 for none
  } cases[] = {
      {{0, 0, 1024, 768}, MONITOR_DEFAULTTONULL, 0},
      {{1024, 0, 2304, 1024}, MONITOR_DEFAULTTONULL, 1},
      {{900, 0, 1300, 100}, MONITOR_DEFAULTTONULL, 1},
      {{5000, 5000, 5100, 5100}, MONITOR_DEFAULTTONULL, -1},
      {{5000, 10, 5100, 20}, MONITOR_DEFAULTTONEAREST, 1},
      {{-500, -500, -400, -400}, MONITOR_DEFAULTTOPRIMARY, 0},
  };
  for (const auto& c : cases) {
    HMONITOR m = MonitorFromRect(&c.rect, c.flags);
    if (c.expected < 0) {
      EXPECT_EQ(m, nullptr);
      continue;
    }
    ASSERT_NE(m, nullptr);
    MONITORINFO mi{};
    mi.cbSize = sizeof mi;
    ASSERT_TRUE(GetMonitorInfoA(m, &mi));
    // The left edge alone tells the two displays apart.
    EXPECT_EQ(mi.rcMonitor.left, c.expected == 0 ? 0 : 1024);
  }
}

TEST(DisplaysFromSdl, OffscreenDriverGivesOnePrimaryDisplay) {
  const auto& list = platform::win32::Displays();
  ASSERT_FALSE(list.empty());
  EXPECT_TRUE(list[0].primary);
  EXPECT_GT(list[0].current.width, 0);
  EXPECT_FALSE(list[0].modes.empty());
}

}  // namespace
