// "AllMonitors" in full screen: a device, a room and a track of its own on every
// further monitor, with the vertex buffers and textures of each on its own device.
#include <gtest/gtest.h>

#include <vector>

#include "app/harness/frame_capture.h"
#include "app/room_saver.h"
#include "platform/d3d8/test_hooks.h"
#include "platform/host.h"
#include "platform/win32/display_list.h"
#include "tests/app/saver_test_support.h"

namespace {

class MonitorRoomSaver : public CRoomSaver {
 public:
  MonitorRoomSaver() { logSwitch = false; }
  ~MonitorRoomSaver() override {
    Shutdown();
    if (MainWindow() != nullptr && IsWindow(MainWindow())) DestroyWindow(MainWindow());
  }
};

// Two monitors side by side, of the smallest size the catalogue offers.
void InjectTwoMonitors() {
  std::vector<platform::win32::DisplayInfo> displays(2);
  for (int i = 0; i < 2; ++i) {
    displays[static_cast<size_t>(i)].bounds = RECT{i * 640, 0, i * 640 + 640, 480};
    displays[static_cast<size_t>(i)].primary = i == 0;
    displays[static_cast<size_t>(i)].current = platform::win32::DisplayMode{640, 480, 60, 32};
    displays[static_cast<size_t>(i)].modes = {displays[static_cast<size_t>(i)].current};
  }
  platform::win32::InjectDisplaysForTest(displays);
}

// The share of pixels that are not black: the room has been drawn.
double LitShare(IDirect3DDevice8* device) {
  std::vector<unsigned char> rgba;
  UINT width = 0, height = 0;
  EXPECT_EQ(ReadBackBuffer(device, &rgba, &width, &height), D3D_OK);
  size_t lit = 0;
  for (size_t i = 0; i + 3 < rgba.size(); i += 4)
    if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 30) ++lit;
  return rgba.empty() ? 0.0 : static_cast<double>(lit) / static_cast<double>(rgba.size() / 4);
}

// Creates the full-screen saver on two monitors and loads it as RunSaver does.
void LoadOnTwoMonitors(MonitorRoomSaver& saver, bool allMonitors) {
  UseOwnRuntimeDirectory();
  InjectTwoMonitors();
  const char* argv[] = {"velmora3d", "/s"};
  platform::host::SetCommandLineFromArgv(2, argv);
  saver.Create(GetModuleHandleA(nullptr));
  ASSERT_TRUE(saver.CanRun());
  ASSERT_EQ(saver.MonitorCount(), 2);
  saver.Settings().allMonitors = allMonitors ? 1 : 0;
  ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
  saver.LoadScene(saver.Device());
  saver.PostLoad(saver.Device());
}

class MonitorRoomsTest : public testing::Test {
 protected:
  void TearDown() override { platform::win32::InjectDisplaysForTest({}); }
};

TEST_F(MonitorRoomsTest, OffByDefaultLeavesTheOtherMonitorToItsWindow) {
  EXPECT_EQ(DefaultSettings().allMonitors, 0);
  MonitorRoomSaver saver;
  ASSERT_NO_FATAL_FAILURE(LoadOnTwoMonitors(saver, false));
  EXPECT_EQ(saver.OtherRoomCount(), 0);
}

TEST_F(MonitorRoomsTest, EveryMonitorGetsItsOwnDeviceRoomAndTrack) {
  MonitorRoomSaver saver;
  ASSERT_NO_FATAL_FAILURE(LoadOnTwoMonitors(saver, true));
  ASSERT_EQ(saver.OtherRoomCount(), 1);
  const MonitorRoom& other = saver.OtherRoom(0);
  EXPECT_EQ(other.window, saver.Monitor(1).window);
  ASSERT_NE(other.device, nullptr);
  EXPECT_NE(other.device, saver.Device());
  EXPECT_EQ(other.presentParameters.BackBufferWidth, 640u);
  EXPECT_NE(other.scene, saver.Scene());
  // A different first flight, though the clock seeded both scenes in the same second.
  ASSERT_GT(saver.TrackPlayer().TrackCount(), 1);
  EXPECT_NE(other.currentTrack, saver.CurrentTrack());

  // Each pool holds buffers of its own device only; the main pool is the selected one
  // again after the other room was loaded.
  ASSERT_GT(other.pool->SlotCount(), 0);
  for (int id = 0; id < other.pool->SlotCount(); ++id) {
    IDirect3DVertexBuffer8* buffer = other.pool->Slot(id).buffer;
    if (buffer == nullptr) continue;
    IDirect3DDevice8* owner = nullptr;
    ASSERT_EQ(buffer->GetDevice(&owner), D3D_OK);
    EXPECT_EQ(owner, other.device) << "slot " << id;
    owner->Release();
  }
  EXPECT_NE(&VertexBufferPool::Instance(), other.pool.get());

  // Frames: both monitors show the room, each from its own eye.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_EQ(saver.StepFrame(saver.Device(), 0.05), 0);
    ASSERT_EQ(saver.Render(saver.Device()), 0);
  }
  EXPECT_GT(LitShare(saver.Device()), 0.5);
  EXPECT_GT(LitShare(other.device), 0.5);
  EXPECT_NE(other.trackPlayer.Eye().x, saver.TrackPlayer().Eye().x);

  saver.Shutdown();
  EXPECT_EQ(saver.OtherRoomCount(), 0);
}

}  // namespace
