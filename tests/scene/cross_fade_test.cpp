// The track-change cross-fade: its levels frame by frame, the quad's alpha, and a
// snapshot drawn at the fade level whatever alpha the scene left in it.
#include <gtest/gtest.h>

#include "scene/cross_fade.h"
#include "tests/support/test_device.h"

namespace {

TEST(CrossFade, LevelsAtTwoTenthsOfASecond) {
  CCrossFade fade;
  EXPECT_EQ(fade.Level(), 0.0f);
  fade.FrameMove(0.2f);  // idle: nothing moves
  EXPECT_EQ(fade.Level(), 0.0f);

  fade.StartFade();
  // 0.8 already in the frame of the capture, then 0.05 less each frame, down to 0.
  const float expected[] = {0.8f, 0.75f, 0.7f, 0.65f, 0.6f};
  for (float level : expected) {
    fade.FrameMove(0.2f);
    EXPECT_NEAR(fade.Level(), level, 1e-5f);
    EXPECT_EQ(fade.QuadAlpha(), static_cast<DWORD>(static_cast<int>(fade.Level() * 255.0f)));
  }
  for (int frame = 0; frame < 20; ++frame) fade.FrameMove(0.2f);
  EXPECT_EQ(fade.Level(), 0.0f);
  EXPECT_EQ(fade.QuadAlpha(), 0u);
}

TEST(CrossFade, QuadAlphaIsTheTruncatedLevel) {
  const struct {
    float step;  // seconds after the start of a fade
    DWORD alpha;
  } cases[] = {
      {1e-7f, 216},                       // 0.85 x 255 = 216.75
      {(0.85f - 0.5f) / 0.25f, 127},      // 0.5 x 255 = 127.5
      {(0.85f - 0.003f) / 0.25f, 0},      // 0.765
      {10.0f, 0},                         // past the end: level 0, never negative
  };
  for (const auto& c : cases) {
    CCrossFade fade;
    fade.StartFade();
    fade.FrameMove(c.step);
    EXPECT_EQ(fade.QuadAlpha(), c.alpha) << c.step;
    EXPECT_GE(fade.Level(), 0.0f);
  }
}

// The snapshot holds red with alpha 0, as a scene whose passes wrote no alpha leaves
// it; at level 0.5 over black the quad still gives half red.
TEST(CrossFade, OpacityIsTheLevelWhateverTheSnapshotsAlpha) {
  VELMORA_REQUIRE_DEVICE(t);
  CCrossFade fade;
  fade.InitDeviceObjects(t.device);
  EXPECT_EQ(fade.SnapshotSize(), 512u);
  ASSERT_GE(fade.BeginCapture(), 0);
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00FF0000, 1.0f, 0);
  fade.EndCapture();
  fade.StartFade();
  fade.FrameMove((0.85f - 0.5f) / 0.25f);

  // The scene's leftover stage state: alpha from the texture alone.
  t.device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  t.device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
  t.device->BeginScene();
  fade.Render();
  t.device->EndScene();
  const DWORD pixel = t.Pixel(32, 32);
  EXPECT_NEAR(static_cast<int>((pixel >> 16) & 0xFF), 127, 3);
  EXPECT_EQ(pixel & 0xFFFF, 0u);
  DWORD alphaOp = 0;
  t.device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  EXPECT_EQ(alphaOp, static_cast<DWORD>(D3DTOP_SELECTARG1));  // put back as found

  // The back buffer is the target again after the capture.
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* back = nullptr;
  t.device->GetRenderTarget(&target);
  t.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(target, back);
  target->Release();
  back->Release();
  fade.DeleteDeviceObjects();
}

}  // namespace
