// The glow on a device: what is drawn into the target comes back blurred exactly as the
// processor blur gives it, occluders drawn without colour hide what lies behind them, no
// passes upload nothing, Compose adds the texture over the viewport, leaves the blending it
// documents and puts the sampling back as it found it, and the target survives a device reset.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scene/glow.h"
#include "tests/support/test_device.h"

namespace {

constexpr int kSize = 256;  // the back buffer, and with it the depth buffer the glow shares

struct ColourVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
};

// A rectangle of pixels [x0, x1) × [y0, y1) at depth z, in pre-transformed coordinates.
void DrawRect(IDirect3DDevice8* device, float x0, float y0, float x1, float y1, float z, D3DCOLOR colour) {
  const ColourVertex quad[4] = {{x0, y1, z, 1, colour}, {x0, y0, z, 1, colour}, {x1, y1, z, 1, colour},
                                {x1, y0, z, 1, colour}};
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
  device->SetTexture(0, nullptr);
  device->SetVertexShader(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ColourVertex));
}

// The glow image the device should read back: the colour in the rectangle, black elsewhere.
std::unique_ptr<GlowPlanes> Expected(int x0, int y0, int x1, int y1, D3DCOLOR colour, int passes) {
  auto p = std::make_unique<GlowPlanes>();
  std::memset(p->plane, 0, sizeof p->plane);
  for (int r = y0; r < y1; ++r)
    for (int c = x0; c < x1; ++c)
      for (int plane = 0; plane < 3; ++plane) p->plane[plane][r * kGlowSize + c] = (colour >> (8 * plane)) & 0xff;
  BlurGlowPlanes(*p, passes);
  return p;
}

DWORD Texel(IDirect3DTexture8* texture, int row, int column) {
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(S_OK, texture->LockRect(0, &locked, nullptr, D3DLOCK_READONLY));
  const DWORD v = static_cast<const DWORD*>(locked.pBits)[row * (locked.Pitch / 4) + column];
  texture->UnlockRect(0);
  return v;
}

void GlowFrame(IDirect3DDevice8* device, CGlowEffect& glow, D3DCOLOR colour) {
  device->BeginScene();
  ASSERT_EQ(0, glow.Begin());
  DrawRect(device, 20, 30, 70, 90, 0.5f, colour);
  ASSERT_EQ(0, glow.End());
  device->EndScene();
}

#define REQUIRE_GLOW_DEVICE(name)                   \
  ::velmora::test::TestDevice name(kSize, kSize); \
  if (!name.device) GTEST_SKIP() << "no Direct3D device (no GL context here)"

ULONG References(IDirect3DDevice8* device) {
  device->AddRef();
  return device->Release();
}

TEST(GlowDevice, TargetComesBackBlurredAsTheProcessorBlurs) {
  REQUIRE_GLOW_DEVICE(t);
  const ULONG before = References(t.device);
  CGlowEffect glow;
  glow.SetPassCount(2);
  ASSERT_EQ(S_OK, glow.InitDeviceObjects(t.device));
  GlowFrame(t.device, glow, 0xff804020u);
  const auto expected = Expected(20, 30, 70, 90, 0xff804020u, 2);
  EXPECT_EQ(0, std::memcmp(expected->plane, glow.Planes().plane, sizeof expected->plane));
  // Uploaded as blue | green << 8 | red << 16 with no alpha.
  for (int at : {0, 31 * kGlowSize + 21, 60 * kGlowSize + 45, 91 * kGlowSize + 71}) {
    const DWORD want = expected->plane[0][at] | expected->plane[1][at] << 8 | expected->plane[2][at] << 16;
    EXPECT_EQ(want, Texel(glow.Texture(), at / kGlowSize, at % kGlowSize)) << at;
  }
  // Drawing went back to the back buffer, and nothing of the glow stayed referenced.
  IDirect3DSurface8* current = nullptr;
  IDirect3DSurface8* back = nullptr;
  t.device->GetRenderTarget(&current);
  t.device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(back, current);
  current->Release();
  back->Release();
  glow.DeleteDeviceObjects();
  EXPECT_EQ(before, References(t.device));
}

TEST(GlowDevice, OccludersDrawnWithoutColourHideTheGlowBehindThem) {
  REQUIRE_GLOW_DEVICE(t);
  CGlowEffect glow;
  glow.SetPassCount(0);
  ASSERT_EQ(S_OK, glow.InitDeviceObjects(t.device));
  t.device->BeginScene();
  ASSERT_EQ(0, glow.Begin());
  t.device->SetRenderState(D3DRS_COLORWRITEENABLE, 0);
  DrawRect(t.device, 0, 0, 64, 128, 0.2f, 0xffffffffu);  // the left half, nearer
  t.device->SetRenderState(D3DRS_COLORWRITEENABLE, 15);
  DrawRect(t.device, 0, 0, 128, 128, 0.5f, 0xff00ff00u);
  ASSERT_EQ(0, glow.End());
  t.device->EndScene();
  EXPECT_EQ(0, glow.Planes().plane[1][64 * kGlowSize + 32]);
  EXPECT_EQ(255, glow.Planes().plane[1][64 * kGlowSize + 96]);
  // With no passes nothing is uploaded: the texture holds the target's copy, alpha and all.
  EXPECT_EQ(0xff00ff00u, Texel(glow.Texture(), 64, 96));
  glow.DeleteDeviceObjects();
}

TEST(GlowDevice, ComposeAddsTheGlowOverTheViewport) {
  REQUIRE_GLOW_DEVICE(t);
  CGlowEffect glow;
  glow.SetPassCount(2);
  ASSERT_EQ(S_OK, glow.InitDeviceObjects(t.device));
  GlowFrame(t.device, glow, 0xff804020u);
  t.device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  t.device->SetRenderState(D3DRS_ZENABLE, TRUE);
  t.device->SetRenderState(D3DRS_LIGHTING, TRUE);
  // The room's own sampling, which the quad must leave as it found it.
  t.device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_WRAP);
  t.device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP);
  t.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff101010u, 1.0f, 0);
  t.device->BeginScene();
  EXPECT_EQ(0, glow.Compose());
  t.device->EndScene();
  // Texel (60, 45), inside the flat middle of the rectangle, covers pixels (90..91, 120..121).
  const uint8_t* p[3] = {glow.Planes().plane[0], glow.Planes().plane[1], glow.Planes().plane[2]};
  const DWORD pixel = t.Pixel(91, 121);
  for (int plane = 0; plane < 3; ++plane)
    EXPECT_NEAR(0x10 + p[plane][60 * kGlowSize + 45], static_cast<int>((pixel >> (8 * plane)) & 0xff), 2) << plane;
  EXPECT_EQ(0x101010u, t.Pixel(200, 200) & 0xffffff);  // black glow adds nothing

  const struct {
    D3DRENDERSTATETYPE state;
    DWORD value;
  } left[] = {{D3DRS_ALPHATESTENABLE, TRUE}, {D3DRS_ZENABLE, TRUE},       {D3DRS_LIGHTING, TRUE},
              {D3DRS_ALPHABLENDENABLE, TRUE}, {D3DRS_SRCBLEND, D3DBLEND_ONE}, {D3DRS_DESTBLEND, D3DBLEND_ONE}};
  for (const auto& l : left) {
    DWORD v = 0;
    t.device->GetRenderState(l.state, &v);
    EXPECT_EQ(l.value, v) << l.state;
  }
  const struct {
    D3DTEXTURESTAGESTATETYPE state;
    DWORD value;
  } kept[] = {{D3DTSS_ADDRESSU, D3DTADDRESS_WRAP}, {D3DTSS_ADDRESSV, D3DTADDRESS_CLAMP},
              {D3DTSS_MIPFILTER, D3DTEXF_LINEAR}};
  for (const auto& k : kept) {
    DWORD v = 0;
    t.device->GetTextureStageState(0, k.state, &v);
    EXPECT_EQ(k.value, v) << k.state;
  }
  IDirect3DBaseTexture8* bound = reinterpret_cast<IDirect3DBaseTexture8*>(1);
  t.device->GetTexture(0, &bound);
  EXPECT_EQ(nullptr, bound);
  glow.DeleteDeviceObjects();
}

// In a viewport smaller than the glow image the quad is minified; only the top level is
// ever written, so the glow must come from it whatever mip filter the room uses.
TEST(GlowDevice, ASmallViewportStillShowsTheGlow) {
  REQUIRE_GLOW_DEVICE(t);
  CGlowEffect glow;
  glow.SetPassCount(0);
  ASSERT_EQ(S_OK, glow.InitDeviceObjects(t.device));
  GlowFrame(t.device, glow, 0xff00c000u);  // texels (20..69, 30..89)
  t.device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  const D3DVIEWPORT8 small = {0, 0, 32, 32, 0.0f, 1.0f};
  t.device->SetViewport(&small);
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000u, 1.0f, 0);
  t.device->BeginScene();
  EXPECT_EQ(0, glow.Compose());
  t.device->EndScene();
  // Texel (60, 45) lands on pixel (11, 15) at a quarter of the size.
  EXPECT_NEAR(0xc0, static_cast<int>((t.Pixel(11, 15) >> 8) & 0xff), 8);
  glow.DeleteDeviceObjects();
}

TEST(GlowDevice, TargetIsDroppedForAResetAndMadeAgain) {
  REQUIRE_GLOW_DEVICE(t);
  CGlowEffect glow;
  glow.SetPassCount(1);
  ASSERT_EQ(S_OK, glow.InitDeviceObjects(t.device));
  D3DPRESENT_PARAMETERS pp = velmora::test::PresentParameters(kSize, kSize);
  EXPECT_EQ(D3DERR_INVALIDCALL, t.device->Reset(&pp));  // the default-pool target blocks it
  EXPECT_EQ(0, glow.InvalidateDeviceObjects());
  // Without its target the glow pass is refused and drawing stays on the back buffer.
  EXPECT_LT(glow.Begin(), 0);
  ASSERT_EQ(D3D_OK, t.device->Reset(&pp));
  EXPECT_EQ(0, glow.RestoreDeviceObjects());
  GlowFrame(t.device, glow, 0xff0000ffu);
  const auto expected = Expected(20, 30, 70, 90, 0xff0000ffu, 1);
  EXPECT_EQ(0, std::memcmp(expected->plane, glow.Planes().plane, sizeof expected->plane));
  glow.DeleteDeviceObjects();
}

}  // namespace
