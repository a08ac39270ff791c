// Device basics: clear, read-back row order, pre-transformed pixel centres,
// present, loss and reset, gamma, reference counts.
#include <functional>

#include "tests/platform/d3d8/d3d8_fixture.h"

#include "platform/d3d8/test_hooks.h"
#include "platform/d3d8_stats.h"

namespace d3d8_test {
namespace {

using DeviceBasics = DeviceTest;

// The order matters: blue and red are cleared while the viewport still spans the whole target, and
// only the last clear is confined by the smaller one.
TEST_F(DeviceBasics, ClearFillsTheViewportAndRectsOnly) {
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff0000ff, 1.0f, 0), D3D_OK);
  D3DRECT rect{20, 10, 60, 40};
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0), D3D_OK);
  // D3DRECT above holds two corners, but a viewport holds an origin and a size: this one covers
  // columns 100..139 and rows 60..99.
  D3DVIEWPORT8 vp{100, 60, 40, 40, 0, 1};
  ASSERT_EQ(device->SetViewport(&vp), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0), D3D_OK);
  auto pixels = ReadBackBuffer();
  // Rows read back top first: the red rectangle sits near the top-left.
  EXPECT_TRUE(ColourNear(pixels[25 * kWidth + 40], 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(pixels[80 * kWidth + 120], 0xff00ff00, 0));
  EXPECT_TRUE(ColourNear(pixels[100 * kWidth + 40], 0xff0000ff, 0));
  // This probe also catches an upside-down read-back: row 30 mirrored is row 89, which lies inside
  // the green viewport.
  EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 120], 0xff0000ff, 0));
}

TEST_F(DeviceBasics, ClearIgnoresDrawingStatesAndKeepsRectsInsideTheViewport) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Depth writes off while clearing: the depth buffer is cleared all the same.
  device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  // Depth 0.3 is nearer than the quad drawn next at 0.5, so the default less-or-equal test rejects
  // the quad and the pixel stays black. White would mean the depth clear had been masked.
  ClearAll(0xff000000, 0.3f);
  device->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff, 0.5f);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff000000, 0)) << "depth cleared with writes off";
  // Blending and alpha test leave a clear alone.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // Each state on its own would keep the clear from showing if it applied: zero/one blending keeps
  // the old pixel, NEVER rejects every pixel, and the red-only mask drops the green. OpenGL's own
  // clear does honour the write masks, so they need handling around it.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_NEVER);
  device->SetRenderState(D3DRS_COLORWRITEENABLE, D3DCOLORWRITEENABLE_RED);
  ClearAll(0xff00ff00);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff00ff00, 0))
      << "clear under blending, alpha test and a colour write mask";
  // A rectangle reaching out of the viewport is cut to it.
  D3DVIEWPORT8 vp{0, 0, 80, 60, 0, 1};
  // The viewport covers 0..79 by 0..59 and the rectangle 40..119 by 30..89, so only 40..79 by
  // 30..59 may turn red. The red-only write mask is still set: a clear that honoured it would
  // leave yellow, red over the earlier green.
  device->SetViewport(&vp);
  D3DRECT rect{40, 30, 120, 90};
  ASSERT_EQ(device->Clear(1, &rect, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0), D3D_OK);
  auto pixels = ReadBackBuffer();
  struct Case {
    UINT x, y;
    uint32_t expected;
  } cases[] = {{60, 45, 0xffff0000}, {100, 45, 0xff00ff00}, {60, 75, 0xff00ff00}, {20, 20, 0xff00ff00}};
  // The four probes are inside both areas, right of the viewport, below the viewport, and inside
  // the viewport but outside the rectangle.
  for (const auto& c : cases)
    EXPECT_TRUE(ColourNear(pixels[c.y * kWidth + c.x], c.expected, 0)) << "pixel " << c.x << ", " << c.y;
}

TEST_F(DeviceBasics, ClearChecksItsArguments) {
  // A rectangle count without an array is refused, and so is a clear that names no buffer.
  EXPECT_EQ(device->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->Clear(0, nullptr, 0, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

TEST_F(DeviceBasics, PretransformedQuadCoversItsPixelsWithDirect3DCentres) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0);
  ASSERT_EQ(device->BeginScene(), D3D_OK);
  // Pixel centres sit on integer coordinates: a quad from 10 to 20 covers pixels 10..19.
  DrawScreenQuad(10, 30, 20, 50, 0xffffffff);
  ASSERT_EQ(device->EndScene(), D3D_OK);
  auto pixels = ReadBackBuffer();
  // The probes come in pairs, one pixel inside and one outside each edge. Centres 10 and 30 lie
  // exactly on the left and top edges and count as covered; 20 and 50 lie on the right and bottom
  // edges and do not.
  struct Case {
    UINT x, y;
    uint32_t expected;
  } cases[] = {{10, 40, 0xffffffff}, {19, 40, 0xffffffff}, {9, 40, 0xff000000}, {20, 40, 0xff000000},
               {15, 30, 0xffffffff}, {15, 49, 0xffffffff}, {15, 29, 0xff000000}, {15, 50, 0xff000000}};
  for (const auto& c : cases)
    EXPECT_TRUE(ColourNear(pixels[c.y * kWidth + c.x], c.expected, 0)) << "pixel " << c.x << ", " << c.y;
}

TEST_F(DeviceBasics, SceneBracketsAndPresent) {
  // EndScene needs an open scene and scenes do not nest. The refused second BeginScene leaves the
  // first scene open, which is why the EndScene after it succeeds.
  EXPECT_EQ(device->EndScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  EXPECT_EQ(device->BeginScene(), D3DERR_INVALIDCALL);
  EXPECT_EQ(device->EndScene(), D3D_OK);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

// Walks the device through its states in order: working, lost, ready for reset, working again. The
// two buffers differ in pool because only the default-pool one has to be released before Reset.
TEST_F(DeviceBasics, LostDeviceNeedsResetWithDefaultPoolObjectsReleased) {
  IDirect3DTexture8* managed = MakeTexture(4, 4, D3DFMT_A8R8G8B8, [](UINT, UINT, UINT) { return 0xff00ff00u; });
  IDirect3DVertexBuffer8* deflt = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &deflt), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  platform::d3d8::SetDeviceLostForTest(device, true);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3DERR_DEVICELOST);
  // While the device is still lost even Reset is refused. It is accepted only once
  // TestCooperativeLevel has moved on to D3DERR_DEVICENOTRESET.
  EXPECT_EQ(device->Reset(&params), D3DERR_DEVICELOST);
  platform::d3d8::SetDeviceLostForTest(device, false);
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  // A default-pool object still held blocks the reset, as in Direct3D.
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  deflt->Release();
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
  // The managed texture survived with its contents; the state is back to defaults.
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(managed->LockRect(0, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  EXPECT_EQ(*static_cast<uint32_t*>(locked.pBits), 0xff00ff00u);
  managed->UnlockRect(0);
  DWORD lighting = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_EQ(lighting, static_cast<DWORD>(TRUE));
  // A live texture holds a reference on the device, so it has to go before TearDown expects the
  // count to reach 0.
  managed->Release();
}

TEST_F(DeviceBasics, GammaRampIsNeverReadBackAsZeros) {
  D3DGAMMARAMP ramp{};
  device->GetGammaRamp(&ramp);
  bool anyNonZero = false;
  for (int i = 0; i < 256; ++i) anyNonZero |= ramp.red[i] != 0;
  EXPECT_TRUE(anyNonZero);
  D3DGAMMARAMP zero{};
  device->SetGammaRamp(D3DSGR_CALIBRATE, &zero);  // ignored, never blacks out the display
  D3DGAMMARAMP after{};
  device->GetGammaRamp(&after);
  // The top entry of a ramp is its brightest, so a zero here would mean the all-zero ramp had been
  // taken over.
  EXPECT_NE(after.red[255], 0);
}

TEST_F(DeviceBasics, ResourcesHoldTheDeviceAndLevelsShareTheTextureCount) {
  IDirect3DTexture8* texture = nullptr;
  // Zero levels asks for the full chain: 16, 8, 4, 2 and 1 make the five levels expected below.
  ASSERT_EQ(device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);
  // AddRef returns the new count, so the call itself is the third reference. The Release after it
  // restores the count to 2.
  EXPECT_EQ(device->AddRef(), 3u);  // one for the test, one for the texture
  device->Release();
  IDirect3DSurface8* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
  // The surface of a level counts on its texture: one for the creator, one for the level, one for
  // this AddRef. Asking for the same level again returns the same pointer with another reference,
  // so both are released.
  EXPECT_EQ(texture->AddRef(), 3u);
  texture->Release();
  IDirect3DSurface8* again = nullptr;
  texture->GetSurfaceLevel(1, &again);
  EXPECT_EQ(level, again);
  again->Release();
  level->Release();
  ASSERT_EQ(device->SetTexture(0, texture), D3D_OK);
  // Binding does not show in the count that Release returns: the test gives up its only reference
  // and gets 0 with the texture still set on stage 0. The pointer is not used after this.
  EXPECT_EQ(texture->Release(), 0u);
  // Release never goes below zero.
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(4, 4, D3DFMT_A8R8G8B8, &image), D3D_OK);
  EXPECT_EQ(image->Release(), 0u);
  // Empties the stage, so the device no longer refers to the texture when TearDown releases it.
  ASSERT_EQ(device->SetTexture(0, nullptr), D3D_OK);
}

TEST_F(DeviceBasics, OutPointersAreNulledOnFailure) {
  // The pointers start as a non-null dummy, so finding null afterwards proves that the failing
  // call wrote it.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(1);
  EXPECT_EQ(device->CreateTexture(0, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture), D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  IDirect3DSurface8* surface = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(device->GetBackBuffer(1, D3DBACKBUFFER_TYPE_MONO, &surface), D3DERR_INVALIDCALL);
  EXPECT_EQ(surface, nullptr);
}

}  // namespace
}  // namespace d3d8_test

namespace d3d8_test {
namespace {

using StateTracking = DeviceTest;

// Returns a copy, so a snapshot taken before a draw stays as it was while later draws go on
// counting. The check is EXPECT because ASSERT needs a function returning void.
platform::d3d8::DrawCounters CountersOf(IDirect3DDevice8* device) {
  platform::d3d8::DrawCounters counters;
  EXPECT_TRUE(platform::d3d8::ReadDrawCounters(device, &counters));
  return counters;
}

TEST_F(StateTracking, RepeatedStatesDoNotReachGl) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  ClearAll();
  DrawScreenQuad(0, 0, 80, 60, 0xffffffff);
  // Taken after a first draw, which has already brought GL up to date. What is counted from here
  // on belongs to the second draw alone.
  const auto before = CountersOf(device);
  // The same states set again, as every pass of a frame does: the second draw changes nothing in GL.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // This value and the two below are Direct3D's defaults and were not set before in this test, so
  // filtering has to work against the initial state as well as against earlier calls.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTexture(0, nullptr);
  DrawScreenQuad(0, 0, 80, 60, 0xffffffff);
  const auto after = CountersOf(device);
  EXPECT_EQ(after.drawCalls, before.drawCalls + 1);
  // A strip of four vertices is two triangles.
  EXPECT_EQ(after.triangles, before.triangles + 2);
  EXPECT_EQ(after.stateChanges, before.stateChanges);
  EXPECT_EQ(after.binds, before.binds);
  // A real change reaches GL.
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  DrawScreenQuad(0, 0, 80, 60, 0xffffffff);
  EXPECT_GT(CountersOf(device).stateChanges, after.stateChanges);
  device->Present(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(CountersOf(device).drawCalls, 0u) << "counters are per frame";
}

TEST_F(StateTracking, ValuesChangedWhileAnotherProgramDrewReachTheFirst) {
  // Each case draws with one pipeline, draws with a different one, changes a value the first
  // one uses, and draws with the first again: the change must show.
  D3DLIGHT8 light{};
  light.Type = D3DLIGHT_DIRECTIONAL;
  light.Diffuse = {1, 1, 1, 1};
  // The light shines along +z and the quad's normal is -z, so they face each other squarely and
  // the diffuse term is at full strength.
  light.Direction = {0, 0, 1};
  auto material = [&](D3DCOLORVALUE diffuse) {
    D3DMATERIAL8 m{};
    m.Diffuse = diffuse;
    device->SetMaterial(&m);
  };
  auto lit = [&] {
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    // With vertex colours off the diffuse colour comes from the material. Otherwise the quad's
    // white could hide a stale material.
    device->SetRenderState(D3DRS_COLORVERTEX, FALSE);
    DrawWorldQuad(-1, -1, 1, 1, 0.5f, 0xffffffff);
  };
  auto unlit = [&] {
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Small and in the corner, so this draw switches pipelines without touching the middle pixel
    // that is checked.
    DrawScreenQuad(0, 0, 10, 10, 0xff808080);
  };
  struct Case {
    const char* name;
    std::function<void()> first, change;
    uint32_t expected;
  } cases[] = {
      {"material", [&] { material({1, 0, 0, 1}); lit(); }, [&] { material({0, 1, 0, 1}); lit(); }, 0xff00ff00},
      {"light colour",
       [&] { material({1, 1, 1, 1}); lit(); },
       [&] {
         D3DLIGHT8 dim = light;
         // Half of 255 is 127.5, which may round to 0x7f or 0x80; the tolerance of 2 at the check
         // allows either.
         dim.Diffuse = {0.5f, 0.5f, 0.5f, 1};
         device->SetLight(0, &dim);
         lit();
       },
       0xff808080},
      {"world transform",
       [&] { material({1, 1, 1, 1}); lit(); },
       [&] {
         D3DMATRIX world = Identity();
         // The quad now spans 0.5..2.5 in x, so the middle of the screen, x = 0, shows only the
         // cleared black.
         world._41 = 1.5f;  // moves the quad off the middle
         device->SetTransform(D3DTS_WORLD, &world);
         lit();
       },
       0xff000000},
      {"texture factor",
       [&] {
         device->SetRenderState(D3DRS_LIGHTING, FALSE);
         device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xffff0000);
         device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TFACTOR);
         device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
       },
       [&] {
         // The first argument is still the texture factor from the first draw; the loop resets it
         // only at the start of a case.
         device->SetRenderState(D3DRS_TEXTUREFACTOR, 0xff0000ff);
         device->SetRenderState(D3DRS_LIGHTING, FALSE);
         device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
         DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
       },
       0xff0000ff},
  };
  for (const auto& c : cases) {
    // Puts back what an earlier case may have changed: the dimmed light, the moved world matrix
    // and the stage settings.
    device->SetLight(0, &light);
    device->LightEnable(0, TRUE);
    D3DMATRIX identity = Identity();
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    ClearAll();
    c.first();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);  // another program
    unlit();
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);  // back to the first one's stages
    // Wipes the first draw, so the pixel checked can only come from the changed one. The world
    // transform case depends on it, as its old quad would otherwise still cover the middle.
    ClearAll();
    c.change();
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 2)) << c.name;
  }
}

TEST_F(StateTracking, UnknownStatesAreStoredAndNeverFail) {
  const auto unknown = static_cast<D3DRENDERSTATETYPE>(200);
  EXPECT_EQ(device->SetRenderState(unknown, 1234), D3D_OK);
  DWORD value = 0;
  EXPECT_EQ(device->GetRenderState(unknown, &value), D3D_OK);
  EXPECT_EQ(value, 1234u);
  EXPECT_EQ(device->SetRenderState(D3DRS_FOGENABLE, TRUE), D3D_OK);
  device->GetRenderState(D3DRS_FOGENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(TRUE));
  // A number far larger than the other must be accepted too; it is only set, not read back.
  EXPECT_EQ(device->SetRenderState(static_cast<D3DRENDERSTATETYPE>(100000), 1), D3D_OK);
  ClearAll();
  // Lighting is still on by default, but it does not apply to pre-transformed vertices, so the
  // colour comes through unchanged.
  DrawScreenQuad(0, 0, 80, 60, 0xffffffff);  // still draws
  EXPECT_TRUE(ColourNear(Pixel(40, 30), 0xffffffff, 0));
}

}  // namespace
}  // namespace d3d8_test

namespace d3d8_test {
namespace {

using WindowLoss = DeviceTest;

TEST_F(WindowLoss, MinimisingTheFullScreenWindowLosesTheDevice) {
  ShowWindow(window, SW_MINIMIZE);
  // The queue is drained so that the window procedure has handled the minimise before the device
  // is asked for its state.
  MSG msg;
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  if (device->TestCooperativeLevel() == D3D_OK) GTEST_SKIP() << "this video driver does not minimise windows";
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICELOST);
  ShowWindow(window, SW_RESTORE);
  while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
  // Restoring the window does not revive the device by itself; it only makes Reset possible.
  EXPECT_EQ(device->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device->Reset(&params), D3D_OK);
  EXPECT_EQ(device->TestCooperativeLevel(), D3D_OK);
}

TEST_F(WindowLoss, ResetTakesTheNewSize) {
  // From here the back buffer is 200 wide, so the fixture's Pixel, which steps rows by kWidth,
  // would read the wrong place.
  D3DPRESENT_PARAMETERS bigger = params;
  bigger.BackBufferWidth = 200;
  bigger.BackBufferHeight = 100;
  ASSERT_EQ(device->Reset(&bigger), D3D_OK);
  D3DVIEWPORT8 vp{};
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 200u);
  EXPECT_EQ(vp.Height, 100u);
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 200u);
  // Released before the next Reset, since in Direct3D a held back buffer also makes Reset fail and
  // would mask the reason tested here.
  back->Release();
  // A refused reset leaves the device as it was.
  D3DPRESENT_PARAMETERS bad = params;
  // Direct3D 8 allows at most three back buffers. The copy asks for the fixture's width of 160, so
  // a half-applied reset would show as a viewport no longer 200 wide.
  bad.BackBufferCount = 7;
  EXPECT_EQ(device->Reset(&bad), D3DERR_INVALIDCALL);
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 200u);
}

}  // namespace
}  // namespace d3d8_test

namespace d3d8_test {
namespace {

// ReadSurface, and with it ReadBackBuffer and Pixel, copies four bytes per pixel, so tests on this
// device must read the 16-bit pixels themselves.
class DeviceIn16Bit : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    p.BackBufferFormat = D3DFMT_R5G6B5;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    return p;
  }
};

TEST_F(DeviceIn16Bit, BackBufferReadsBackInItsOwnFormat) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  ClearAll(0xff808080);
  DrawScreenQuad(0, 0, 80, 60, 0xffff0000);
  IDirect3DSurface8* back = nullptr, *image = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Format, D3DFMT_R5G6B5);
  ASSERT_EQ(device->CreateImageSurface(kWidth, kHeight, D3DFMT_R5G6B5, &image), D3D_OK);
  ASSERT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    // Pitch is in bytes, so the row is found on a byte pointer before the cast to 16-bit pixels.
    // It may be called only while the image is locked.
    return reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
  };
  // Red in the top-left quarter; the clear grey 0x80 keeps its top 5 and 6 bits.
  struct Case {
    int x, y;
    uint16_t expected;
  } cases[] = {{40, 30, 0xf800}, {120, 90, 0x8410}, {120, 30, 0x8410}};
  // Pure red is 31 << 11 = 0xf800. Grey 0x80 becomes 16, 32 and 16 in 5, 6 and 5 bits: 0x8000 +
  // 0x0400 + 0x0010 = 0x8410.
  for (const auto& c : cases) EXPECT_EQ(at(c.x, c.y), c.expected) << "pixel " << c.x << ", " << c.y;
  image->UnlockRect();
  image->Release();
  back->Release();
}

}  // namespace
}  // namespace d3d8_test

namespace d3d8_test {
namespace {

class WindowedDevice : public DeviceTest {
 protected:
  // As windowed programs ask: the desktop's format, the size left to the window.
  D3DPRESENT_PARAMETERS DefaultParams() override {
    D3DDISPLAYMODE mode{};
    EXPECT_EQ(d3d->GetAdapterDisplayMode(D3DADAPTER_DEFAULT, &mode), D3D_OK);
    // Width, height and device window stay zero: the size then comes from the window's client
    // area, and the focus window serves as the device window.
    D3DPRESENT_PARAMETERS p{};
    p.Windowed = TRUE;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    // A windowed Direct3D 8 back buffer has to suit the desktop's format, so it is asked for
    // rather than fixed.
    p.BackBufferFormat = mode.Format;
    p.EnableAutoDepthStencil = TRUE;
    p.AutoDepthStencilFormat = D3DFMT_D16;
    return p;
  }
};

TEST_F(WindowedDevice, BackBufferTakesTheWindowsSizeAndDraws) {
  IDirect3DSurface8* back = nullptr;
  ASSERT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  back->Release();
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(desc.Width, static_cast<UINT>(client.right - client.left));
  EXPECT_EQ(desc.Height, static_cast<UINT>(client.bottom - client.top));
  ASSERT_EQ(desc.Width, kWidth) << "the rest of this test reads a back buffer of the fixture's size";
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  ClearAll(0xff000080);
  DrawScreenQuad(0, 0, 80, 60, 0xff00ff00);
  EXPECT_TRUE(ColourNear(Pixel(40, 30), 0xff00ff00, 0));
  EXPECT_TRUE(ColourNear(Pixel(120, 90), 0xff000080, 0));
  EXPECT_EQ(device->Present(nullptr, nullptr, nullptr, nullptr), D3D_OK);
}

}  // namespace
}  // namespace d3d8_test

namespace d3d8_test {
namespace {

class DeviceWithoutDepth : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    p.EnableAutoDepthStencil = FALSE;
    return p;
  }
};

TEST_F(DeviceWithoutDepth, DepthTestStartsOffAndDrawsWithoutADepthBuffer) {
  // A dummy that is neither on nor off, so D3DZB_FALSE must have been written by the call. The
  // default follows EnableAutoDepthStencil.
  DWORD zenable = 0xdead;
  device->GetRenderState(D3DRS_ZENABLE, &zenable);
  EXPECT_EQ(zenable, static_cast<DWORD>(D3DZB_FALSE));
  IDirect3DSurface8* depth = reinterpret_cast<IDirect3DSurface8*>(1);
  EXPECT_EQ(device->GetDepthStencilSurface(&depth), D3DERR_NOTFOUND);
  EXPECT_EQ(depth, nullptr);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // ClearAll is not used here because it also clears depth, which Direct3D refuses on a device
  // without a depth buffer.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff000000, 1.0f, 0), D3D_OK);
  // Even with the depth test asked for, two quads draw in order.
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffff0000, 0.2f);
  // Farther than the red quad at 0.2: a working depth test would reject it and leave red, so green
  // shows that drawing order alone decides.
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xff00ff00, 0.8f);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xff00ff00, 0));
}

}  // namespace
}  // namespace d3d8_test
