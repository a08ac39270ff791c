// The room saver on a real device with the real media: the frame step's cap and its
// zero-second frame, the track change with its cross-fade, and device loss during
// the room.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "app/harness/frame_capture.h"
#include "app/harness/frame_trace.h"
#include "app/room_saver.h"
#include "platform/d3d8/test_hooks.h"
#include "platform/host.h"
#include "tests/app/saver_test_support.h"
#include "tests/support/temp_dir.h"
#include "tests/support/sanitizer.h"

namespace {


class TestRoomSaver : public CRoomSaver {
 public:
  TestRoomSaver() { logSwitch = false; }
  ~TestRoomSaver() override {
    Shutdown();
    if (MainWindow() != nullptr && IsWindow(MainWindow())) DestroyWindow(MainWindow());
  }
};

class RoomSaverTest : public testing::Test {
 protected:
  void SetUp() override {
    UseOwnRuntimeDirectory();
    const char* argv[] = {"velmora3d", "/t"};
    platform::host::SetCommandLineFromArgv(2, argv);
    saver.SetRunOptions(run);
    saver.Create(GetModuleHandleA(nullptr));
    ASSERT_TRUE(saver.CanRun());
    ASSERT_EQ(saver.CreateD3DDevice(saver.MainWindow()), DeviceCreation::Created);
    saver.LoadScene(saver.Device());
    ASSERT_GT(saver.TrackPlayer().TrackCount(), 2);
    ASSERT_FALSE(saver.Scene()->AllMeshes().empty());
  }

  // One frame moved on by a ten-thousandth of a second and drawn; the picture read back.
  std::vector<unsigned char> TinyStepFrame() {
    IDirect3DDevice8* device = saver.Device();
    EXPECT_EQ(saver.StepFrame(device, 1e-4), 0);
    EXPECT_EQ(saver.Render(device), 0);
    std::vector<unsigned char> rgba;
    UINT width = 0, height = 0;
    EXPECT_EQ(ReadBackBuffer(device, &rgba, &width, &height), D3D_OK);
    return rgba;
  }

  D3DXMATRIX View() {
    D3DXMATRIX view;
    saver.Device()->GetTransform(D3DTS_VIEW, &view);
    return view;
  }

  RunOptions run;  // the saver's, from its creation on
  TestRoomSaver saver;
};

// The same room every time: a fixed seed (the first track looks at the dragon, the gold
// pile, a gem and the banners) and a clock standing on a whole second.
class SeededRoomSaverTest : public RoomSaverTest {
 protected:
  SeededRoomSaverTest() {
    run.seed = 1;
    run.clockStart = 12 * 3600;
  }
};

TEST_F(RoomSaverTest, AZeroSecondFrameTouchesNothingAndStallsAreCapped) {
  IDirect3DDevice8* device = saver.Device();
  saver.StepFrame(device, 0.1);
  const float time = saver.Scene()->Time();
  const D3DXVECTOR3 eye = saver.TrackPlayer().Eye();
  const float covered = saver.TrackPlayer().Covered();
  const D3DXMATRIX view = View();

  saver.StepFrame(device, 0.0);
  EXPECT_EQ(saver.LastStep(), 0.0f);
  EXPECT_EQ(saver.Scene()->Time(), time);
  EXPECT_EQ(saver.TrackPlayer().Covered(), covered);
  EXPECT_EQ(std::memcmp(&saver.TrackPlayer().Eye(), &eye, sizeof eye), 0);
  const D3DXMATRIX after = View();
  EXPECT_EQ(std::memcmp(&after, &view, sizeof view), 0);

  // A five-second stall moves everything by 0.2 s.
  saver.StepFrame(device, 5.0);
  EXPECT_FLOAT_EQ(saver.LastStep(), 0.2f);
  EXPECT_NEAR(saver.Scene()->Time(), time + 0.2f, 1e-5f);
}

// At a track change the old view is captured and the fade starts: 0.8 in that very
// frame at 0.2 s a frame, then 0.75.
TEST_F(RoomSaverTest, ATrackChangeStartsTheCrossFade) {
  IDirect3DDevice8* device = saver.Device();
  const int first = saver.CurrentTrack();
  int frames = 0;
  while (saver.CurrentTrack() == first && frames < 3000) {
    saver.StepFrame(device, 0.2);
    ++frames;
    if (saver.CurrentTrack() == first) {
      ASSERT_EQ(saver.CrossFade().Level(), 0.0f) << frames;
    }
  }
  ASSERT_NE(saver.CurrentTrack(), first) << "no track change in " << frames << " frames";
  EXPECT_NEAR(saver.CrossFade().Level(), 0.8f, 1e-5f);
  saver.StepFrame(device, 0.2);
  EXPECT_NEAR(saver.CrossFade().Level(), 0.75f, 1e-5f);
  // The room drawn into the snapshot left the back buffer as the target.
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* back = nullptr;
  device->GetRenderTarget(&target);
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(target, back);
  target->Release();
  back->Release();
}

// Pixels whose red, green or blue differ by more than 8 of 255.
size_t ChangedPixels(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
  size_t changed = 0;
  for (size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
    changed += std::abs(a[i] - b[i]) > 8 || std::abs(a[i + 1] - b[i + 1]) > 8 || std::abs(a[i + 2] - b[i + 2]) > 8;
  return changed;
}

// Three frames of one view a ten-thousandth of a second apart look alike: a pass that
// leaves a state behind (a texture addressing, a filter, a blend) shows as a second
// frame that differs from the first more than the third differs from the second. Once
// from the start and once while the cross-fade is drawn over the room.
TEST_F(SeededRoomSaverTest, EveryFrameDrawsTheRoomAsTheFirstDid) {
  IDirect3DDevice8* device = saver.Device();
  for (bool fading : {false, true}) {
    SCOPED_TRACE(fading ? "during a cross-fade" : "from the start");
    if (fading) {
      const int first = saver.CurrentTrack();
      // Steps of an eighth of a second add up exactly: the clock stays on a whole second.
      for (int frames = 0; saver.CurrentTrack() == first && frames < 3000; ++frames) saver.StepFrame(device, 0.125);
      ASSERT_GT(saver.CrossFade().Level(), 0.0f);
    }
    // No light map changes while the three are drawn.
    const int lightMap = saver.Scene()->LightMapFrame();
    saver.Scene()->SetFlickerState(lightMap, lightMap, 0.0f);
    const std::vector<unsigned char> frames[3] = {TinyStepFrame(), TinyStepFrame(), TinyStepFrame()};
    ASSERT_FALSE(frames[0].empty());
    const size_t pixels = frames[0].size() / 4;
    const size_t first = ChangedPixels(frames[0], frames[1]), next = ChangedPixels(frames[1], frames[2]);
    EXPECT_LE(first, next + pixels / 1000) << "of " << pixels << " pixels";
  }
}

// The banner's lowest point below its modelled bottom, in parts of its height.
float BannerSag(const CRoomScene& scene) {
  const float* box = scene.Banner().Banners().front()->GetMeshBox();
  float lowest = box[4];
  for (const ClothParticle& p : scene.Banner().Cloth().particles) lowest = std::min(lowest, p.position.y);
  return (box[1] - lowest) / (box[4] - box[1]);
}

// The room starts warm: before the first frame the fires burn and smoke, and the banner
// hangs where the draught holds it (from its modelled pose it would sag a quarter of its
// height over the first 18 s).
TEST_F(RoomSaverTest, TheFirstFrameShowsBurningFiresAndASettledBanner) {
  const CRoomScene& scene = *saver.Scene();
  const CFlame& flame = scene.Torches().GetFlame();
  EXPECT_GT(flame.Main().CountAlive(), 50u);
  EXPECT_GT(flame.Core().CountAlive(), 5u);
  EXPECT_GT(scene.Smoke(0).CountAlive(), 10u);
  EXPECT_GT(scene.Smoke(1).CountAlive(), 10u);

  ASSERT_FALSE(scene.Banner().Banners().empty());
  const float first = BannerSag(scene);
  EXPECT_GT(first, 0.1f);
  for (int frame = 0; frame < 360; ++frame) {
    saver.StepFrame(saver.Device(), 1.0 / 30.0);
    ASSERT_NEAR(BannerSag(scene), first, 0.03f) << "at frame " << frame;
  }
}

// 100 losses and resets: every reset succeeds (nothing of the default pool is left
// behind), memory does not grow, and the frame after each draws the room.
TEST_F(RoomSaverTest, DeviceLossAndResetDuringTheRoom) {
  IDirect3DDevice8* device = saver.Device();
  const auto dir = velmora::test::FreshTestDir("room_saver_reset");
  FrameTrace trace;
  ASSERT_TRUE(trace.Open((dir / "trace.jsonl").string()));
  RunOptions traced;
  traced.trace = &trace;
  saver.SetRunOptions(traced);
  auto cycle = [&] {
    platform::d3d8::SetDeviceLostForTest(device, true);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICELOST);
    platform::d3d8::SetDeviceLostForTest(device, false);
    EXPECT_EQ(saver.Step(), D3DERR_DEVICENOTRESET);
    EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
    EXPECT_EQ(saver.Step(), 0);
  };
  for (int i = 0; i < 10; ++i) cycle();
  PROCESS_MEMORY_COUNTERS before{};
  GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
  for (int i = 0; i < 90; ++i) cycle();
  PROCESS_MEMORY_COUNTERS after{};
  GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
  // AddressSanitizer keeps freed blocks resident in its quarantine, so only a build
  // without it can tell a leak from churn.
  if (!kAddressSanitizer) {
    EXPECT_LT(after.WorkingSetSize, before.WorkingSetSize + (16u << 20));
  }
  saver.SetRunOptions(RunOptions{});
  ASSERT_TRUE(trace.Close());

  std::ifstream in(dir / "trace.jsonl");
  std::string line;
  int lines = 0;
  while (std::getline(in, line)) {
    ++lines;
    const size_t at = line.find("\"triangles\": ");
    ASSERT_NE(at, std::string::npos) << line;
    EXPECT_GT(std::stoll(line.substr(at + 13)), 1000) << "frame " << lines << " drew nothing";
  }
  EXPECT_EQ(lines, 100);
}

}  // namespace

namespace {

TEST(SaverClock, GivenStartRunsOnWithTheFrameSteps) {
  TestSaver saver;
  char text[9];
  RunOptions run;
  run.clockStart = 23 * 3600 + 59 * 60 + 58;
  saver.SetRunOptions(run);
  saver.ClockText(text);
  EXPECT_STREQ(text, "23:59:58");
  saver.AdvanceClock(0.9);
  saver.ClockText(text);
  EXPECT_STREQ(text, "23:59:58");  // whole seconds only
  saver.AdvanceClock(2.6);
  saver.ClockText(text);
  EXPECT_STREQ(text, "00:00:01");  // past midnight
}

}  // namespace
