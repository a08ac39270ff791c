// The loading picture and the read-outs drawn on a real device from the
// saver's own interface archive.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/d3d8_stats.h"
#include "tests/overlay/overlay_test_device.h"

namespace {

using velmora::test::OverlayDevice;

// The interface archive's password, as the settings give it by default.
constexpr char kPassword[] = "PL H2H RN";

bool Golden(const OverlayDevice::Rgb& c) { return c.r > 120 && c.r > c.g + 20 && c.g > c.b + 20; }
bool Dark(const OverlayDevice::Rgb& c) { return c.r < 40 && c.g < 40 && c.b < 40; }
bool White(const OverlayDevice::Rgb& c) { return c.r > 245 && c.g > 245 && c.b > 245; }
bool Blue(const OverlayDevice::Rgb& c) { return c.r < 40 && c.g < 40 && c.b > 200; }
bool Grey(const OverlayDevice::Rgb& c) {
  auto near = [](int v) { return v > 0x70 && v < 0x90; };
  return near(c.r) && near(c.g) && near(c.b);
}

// Stands in for texture creation: refuses the picture at its own size (as a
// device short of memory or formats might) and records what it made instead.
struct Refusal {
  static inline int calls = 0;
  static inline D3DSURFACE_DESC made{};
  static HRESULT WINAPI Create(LPDIRECT3DDEVICE8 device, LPCVOID data, UINT size, UINT width, UINT height,
                               UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD filter,
                               DWORD mipFilter, D3DCOLOR key, D3DXIMAGE_INFO* info, PALETTEENTRY* palette,
                               LPDIRECT3DTEXTURE8* texture) {
    ++calls;
    if (width == 0) return D3DERR_OUTOFVIDEOMEMORY;
    const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(device, data, size, width, height, levels, usage, format,
                                                           pool, filter, mipFilter, key, info, palette, texture);
    if (SUCCEEDED(hr)) (*texture)->GetLevelDesc(0, &made);
    return hr;
  }
  static HRESULT WINAPI RefuseAll(LPDIRECT3DDEVICE8, LPCVOID, UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                  DWORD, DWORD, D3DCOLOR, D3DXIMAGE_INFO*, PALETTEENTRY*, LPDIRECT3DTEXTURE8* texture) {
    ++calls;
    *texture = nullptr;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
};

TEST(OverlayLoadingScreen, FillsTheScreenWithThePictureAndKeepsTheParity) {
  VELMORA_REQUIRE_OVERLAY_DEVICE(t);
  SaverLog log;
  for (int parity : {0, 1}) {
    int quadId = 77;
    int presented = parity;
    ShowLoadingPicture(t.device, kPassword, &quadId, &presented, log);
    EXPECT_EQ(presented, parity);  // two presents
    ASSERT_GE(quadId, 0);
    EXPECT_EQ(VertexBufferPool::Instance().Slot(quadId).fvf, kScreenVertexFvf);
    // The shield in the upper middle, black around it, stretched over the whole buffer.
    EXPECT_TRUE(Golden(t.At(128, 90)));
    EXPECT_TRUE(Dark(t.At(6, 6)));
    EXPECT_TRUE(Dark(t.At(250, 250)));
  }
  // The quad's fixed depth and rhw stay in the slot for the overlay.
  auto* v = static_cast<ScreenVertex*>(VertexBufferPool::Instance().Lock(0));
  ASSERT_NE(v, nullptr);
  EXPECT_FLOAT_EQ(v[2].z, 0.99f);
  EXPECT_FLOAT_EQ(v[2].rhw, 0.5f);
  VertexBufferPool::Instance().Unlock(0);
  IDirect3DBaseTexture8* bound = nullptr;
  t.device->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);  // the picture does not outlive the call
}

TEST(OverlayLoadingScreen, FallsBackToASmall16BitPictureThenToAPlainQuad) {
  VELMORA_REQUIRE_OVERLAY_DEVICE(t);
  SaverLog log;
  int quadId = -1;
  int presented = 0;
  Refusal::calls = 0;
  ShowLoadingPicture(t.device, kPassword, &quadId, &presented, log, Refusal::Create);
  EXPECT_EQ(Refusal::calls, 2);
  EXPECT_EQ(Refusal::made.Width, 128u);
  EXPECT_EQ(Refusal::made.Height, 128u);
  EXPECT_EQ(Refusal::made.Format, D3DFMT_R5G6B5);
  EXPECT_TRUE(Golden(t.At(128, 90)));  // still stretched over the whole buffer
  EXPECT_TRUE(Dark(t.At(6, 6)));

  Refusal::calls = 0;
  ShowLoadingPicture(t.device, kPassword, &quadId, &presented, log, Refusal::RefuseAll);
  EXPECT_EQ(Refusal::calls, 2);
  EXPECT_TRUE(White(t.At(128, 90)));  // no picture: the quad is drawn untextured
  EXPECT_TRUE(White(t.At(6, 6)));
  EXPECT_EQ(presented, 0);
}

// Big cells, so that each glyph covers many pixels: the clock along the top
// half, the frame rate along the bottom half, four cells across.
constexpr OverlayLayout kBigCells{0.5f, 0.25f, 1.0f, 0.0f, 0.0f, 0.0f, 0.5f};

class OverlayDraw : public testing::Test {
 protected:
  void SetUp() override {
    if (!t.device) GTEST_SKIP() << "no Direct3D device (no GL context here)";
    for (TextureRecord& g : glyphs) g = TextureRecord{"", -1};
    LoadGlyphTextures(kPassword, glyphs, log);
    ASSERT_TRUE(VertexBufferPool::Instance().Allocate(&quadId, kScreenVertexFvf, 4));
    auto* v = static_cast<ScreenVertex*>(VertexBufferPool::Instance().Lock(quadId));
    for (int i = 0; i < 4; ++i) v[i] = ScreenVertex{0, 0, 0.99f, 0.5f, 0xFFFFFFFF, 0, 0};
    VertexBufferPool::Instance().Unlock(quadId);
  }

  // One frame of the overlay in blue over a grey background.
  void Draw(bool showTime, bool showFrameRate, int framesPerSecond) {
    t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF808080, 1.0f, 0);
    t.device->BeginScene();
    DrawOverlay(t.device, {glyphs, quadId, kBigCells, 0xFF0000FF, showTime, true, showFrameRate, "10:00:00",
                           framesPerSecond});
    t.device->EndScene();
  }

  OverlayDevice t;
  SaverLog log;
  TextureRecord glyphs[kGlyphCount];
  int quadId = -1;
};

TEST_F(OverlayDraw, LoadsEveryGlyphOfTheArchive) {
  for (int i = 0; i < kGlyphCount; ++i) EXPECT_GE(glyphs[i].index, 0) << i;
  EXPECT_STREQ(glyphs[0].name, "digit_0.JPG");
  EXPECT_STREQ(glyphs[kGlyphColon].name, "digit_ddot.JPG");
  EXPECT_STREQ(glyphs[kGlyphP].name, "digit_P.JPG");
}

TEST_F(OverlayDraw, GlyphsDarkenTheBackgroundAndAddTheirLight) {
  Draw(false, true, 10);
  // Cell 0 holds "1", cell 1 holds "0". The zero's ring is the glyph colour
  // alone (the grey behind it was darkened away first); its hole and the
  // room beside the read-out keep the background.
  int ring = 0;
  for (int x = 64; x < 128; ++x) ring += Blue(t.At(x, 192)) ? 1 : 0;
  EXPECT_GT(ring, 4);
  EXPECT_TRUE(Grey(t.At(96, 192)));
  EXPECT_TRUE(Grey(t.At(224, 192)));
  EXPECT_TRUE(Grey(t.At(128, 64)));  // the clock is off
}

TEST_F(OverlayDraw, AGlyphThatDidNotLoadBindsNoTexture) {
  glyphs[1] = TextureRecord{"", -1};
  Draw(false, true, 10);
  // Untextured, the darkening quad blacks out the whole cell and the glyph
  // pass fills it with the glyph colour.
  EXPECT_TRUE(Blue(t.At(32, 192)));
  EXPECT_TRUE(Blue(t.At(4, 132)));
  EXPECT_TRUE(Grey(t.At(96, 192)));  // the zero beside it still comes from its texture
}

TEST_F(OverlayDraw, BothReadoutsOffStillSwitchDepthAndBlendingBack) {
  t.device->SetRenderState(D3DRS_ZENABLE, D3DZB_USEW);
  t.device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  t.device->Present(nullptr, nullptr, nullptr, nullptr);  // resets the draw counters
  Draw(false, false, 123);
  DWORD z = 0;
  DWORD blend = 0;
  t.device->GetRenderState(D3DRS_ZENABLE, &z);
  t.device->GetRenderState(D3DRS_ALPHABLENDENABLE, &blend);
  EXPECT_EQ(z, static_cast<DWORD>(TRUE));
  EXPECT_EQ(blend, static_cast<DWORD>(FALSE));
  platform::d3d8::DrawCounters counters;
  ASSERT_TRUE(platform::d3d8::ReadDrawCounters(t.device, &counters));
  EXPECT_EQ(counters.drawCalls, 0u);
  EXPECT_TRUE(Grey(t.At(32, 192)));
}

TEST_F(OverlayDraw, CellsFollowTheReadouts) {
  // A three-digit rate takes three cells and leaves the fourth alone; the
  // 24-hour clock's first four cells fill the top half.
  Draw(true, true, 100);
  auto touched = [&](int cellX, int y) {
    for (int x = cellX; x < cellX + 64; ++x)
      if (!Grey(t.At(x, y))) return true;
    return false;
  };
  EXPECT_TRUE(touched(0, 192));
  EXPECT_TRUE(touched(64, 192));
  EXPECT_TRUE(touched(128, 192));
  EXPECT_FALSE(touched(192, 192));
  for (int cell = 0; cell < 4; ++cell) EXPECT_TRUE(touched(cell * 64, 64)) << cell;
  DWORD source = 0;
  DWORD dest = 0;
  t.device->GetRenderState(D3DRS_SRCBLEND, &source);
  t.device->GetRenderState(D3DRS_DESTBLEND, &dest);
  EXPECT_EQ(source, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  EXPECT_EQ(dest, static_cast<DWORD>(D3DBLEND_ONE));
}

}  // namespace
