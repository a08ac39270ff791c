// The device a saver run creates, the frames it presents, and its recovery
// from a lost device, on the real device layer (headless).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "app/harness/frame_capture.h"
#include "d3d/vertex_buffer_pool.h"
#include "platform/d3d8/test_hooks.h"
#include "tests/app/saver_test_support.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Stops once the window exists and leaves the device to each test, so a test can still change
// settings that CreateD3DDevice reads. There is no TearDown: the destructor of TestSaver shuts the
// saver down and then destroys the window.
class SaverDeviceTest : public testing::Test {
 protected:
  void SetUp() override {
    saver.CreateFor("/t");
    ASSERT_TRUE(saver.CanRun());
    ASSERT_NE(saver.MainWindow(), nullptr);
  }
  TestSaver saver;
};

TEST_F(SaverDeviceTest, DesktopSettingsGiveTheWindowSizedBackBuffer) {
  ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
  const D3DPRESENT_PARAMETERS& p = saver.PresentParameters();
  EXPECT_EQ(p.BackBufferWidth, 600u);
  EXPECT_EQ(p.BackBufferHeight, 400u);
  EXPECT_EQ(p.BackBufferCount, 1u);
  EXPECT_EQ(p.SwapEffect, D3DSWAPEFFECT_DISCARD);
  EXPECT_EQ(p.Windowed, FALSE);
  EXPECT_EQ(p.EnableAutoDepthStencil, TRUE);
  EXPECT_NE(p.BackBufferFormat, D3DFMT_R8G8B8);
  // The pool reads the device's viewport.
  EXPECT_EQ(VertexBufferPool::Instance().Viewport().Width, 600u);
  EXPECT_EQ(VertexBufferPool::Instance().Viewport().Height, 400u);
}

TEST_F(SaverDeviceTest, SelectedModeSizesTheBackBufferWhenDesktopSettingsAreOff) {
  // Has to be cleared before the device is created, because that call works out the present
  // parameters. The expected size and format then come from the enumeration's current selection,
  // not from the 600 x 400 client area.
  saver.Settings().useDesktopSettings = 0;
  ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
  const CurrentSelection& s = saver.Enumeration().Selection();
  EXPECT_EQ(saver.PresentParameters().BackBufferWidth, s.width);
  EXPECT_EQ(saver.PresentParameters().BackBufferHeight, s.height);
  EXPECT_EQ(saver.PresentParameters().BackBufferFormat, s.backBufferFormat);
}

// A host that resizes its window gets a reset to the new size; the overlay's quads must
// then be placed in the new viewport, not the one the device was created with.
TEST_F(SaverDeviceTest, ResetToANewSizeMovesThePoolToTheNewViewport) {
  ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
  ASSERT_EQ(VertexBufferPool::Instance().Viewport().Width, 600u);
  IDirect3DDevice8* device = saver.Device();
  // One growth and one shrink, with the height going 400, 1024, 119, so a viewport kept from
  // creation or from the previous reset fails. Each size takes three turns: the first finds the
  // device lost, the second resets it and still returns D3DERR_DEVICENOTRESET, the third draws.
  for (const auto& [width, height] : {std::pair{1280u, 1024u}, std::pair{1099u, 119u}}) {
    saver.presentParameters.BackBufferWidth = width;
    saver.presentParameters.BackBufferHeight = height;
    platform::d3d8::SetDeviceLostForTest(device, true);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICELOST);
    platform::d3d8::SetDeviceLostForTest(device, false);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICENOTRESET);
    const D3DVIEWPORT8& viewport = VertexBufferPool::Instance().Viewport();
    EXPECT_EQ(viewport.Width, width);
    EXPECT_EQ(viewport.Height, height);
    EXPECT_EQ(saver.Step(), 0);
  }
}

TEST_F(SaverDeviceTest, CaptureTakesEachPresentedFrameAndEndsTheRun) {
  CaptureOptions options;
  options.enabled = true;
  options.directory = (velmora::test::FreshTestDir("saver_device_capture") / "frames").string();
  options.frames = 2;
  FrameCapture capture(options);
  ASSERT_TRUE(capture.Prepare());
  RunOptions run;
  run.capture = &capture;
  saver.SetRunOptions(run);
  // The loading picture's two presents are not room frames: nothing is
  // captured and the presented-frame parity is where it was.
  ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
  EXPECT_EQ(capture.FramesWritten(), 0);
  EXPECT_EQ(saver.presentedFrameParity, 0);

  EXPECT_EQ(saver.Step(), 0);
  EXPECT_EQ(capture.FramesWritten(), 1);
  EXPECT_FALSE(saver.WasShutDown());
  // The second of the two requested frames: the turn still returns 0, but the saver has shut
  // itself down by the time Step returns.
  EXPECT_EQ(saver.Step(), 0);
  EXPECT_EQ(capture.FramesWritten(), 2) << capture.Error();
  EXPECT_TRUE(saver.WasShutDown());
  EXPECT_TRUE(fs::exists(fs::path(options.directory) / "frame_0001.png"));
  // The fixture's saver outlives this function and the capture does not, so the pointer is taken
  // out before the capture goes out of scope.
  saver.SetRunOptions(RunOptions{});
}

// The log is written to the current folder, so this test runs in a folder of its own.
class SaverDeviceLogTest : public testing::Test {
 protected:
  void SetUp() override {
    // The current folder belongs to the whole process; the old one is kept so that TearDown can
    // put it back for later tests.
    previous = fs::current_path();
    dir = velmora::test::FreshTestDir("saver_device_log");
    fs::current_path(dir);
  }
  void TearDown() override { fs::current_path(previous); }
  fs::path previous;
  fs::path dir;
};

TEST_F(SaverDeviceLogTest, LostDeviceSkipsFramesThenIsResetAndLogged) {
  {
    // The block ends the saver's life before the log is read. Shutdown runs twice, at the end of
    // the block and in the destructor, and the expected text still has one closing line.
    TestSaver saver;
    saver.EnableLog();
    saver.CreateFor("/t");
    ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
    IDirect3DDevice8* device = saver.Device();
    EXPECT_EQ(saver.Step(), 0);
    EXPECT_EQ(saver.presentedFrameParity, 1);

    platform::d3d8::SetDeviceLostForTest(device, true);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICELOST);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICELOST);
    EXPECT_EQ(saver.framesCounted, 1);  // lost frames are not drawn
    // Losing the device calls neither hook; both run in the turn that resets it, and the joined
    // string checks their order and that each ran once.
    EXPECT_EQ(saver.resetHooks, "");

    platform::d3d8::SetDeviceLostForTest(device, false);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICENOTRESET);  // this turn resets, the next one draws
    EXPECT_EQ(saver.resetHooks, "invalidate restore ");
    EXPECT_EQ(saver.presentedFrameParity, 1);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(saver.Step(), 0);
    EXPECT_EQ(saver.framesCounted, 2);
    saver.Shutdown();
  }
  std::ifstream in(dir / "Saver_Log.txt", std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), {});
  // Compared whole, so order, blank lines and line ends count too. Two turns found the device
  // lost, yet the loss is logged once. A log that could not be opened reads as an empty string and
  // fails here.
  EXPECT_EQ(log,
            "Log started\r\n\r\n"
            "\xD1reate D3D complete\r\n"
            "Enumerate Device List complete\r\n"
            "Create Saver Window complete\r\n"
            "Create D3D_Device Complete\r\n"
            "Init D3D_Device Complete\r\n"
            "Load Loading Texture complete.\r\n"
            "Draw Loading Screen complete.\r\n"
            "Unload Loading Data complete.\r\n"
            "\r\n"
            "Device was lost.\r\n"
            "Try to restore.\r\n"
            "Restore state to complete.\r\n"
            "\r\n"
            "\r\nLog finished\r\n");
  EXPECT_FALSE(fs::exists(dir / "Config_Log.txt"));
}

TEST_F(SaverDeviceLogTest, SwitchedOffLeavesNoFile) {
  {
    // No EnableLog call here: the TestSaver constructor has switched the log off, whatever the
    // build's default. The folder is checked after the destructor, so a file written late would be
    // found too.
    TestSaver saver;
    saver.CreateFor("/t");
    ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
    saver.Shutdown();
  }
  EXPECT_TRUE(fs::is_empty(dir));
}

}  // namespace
