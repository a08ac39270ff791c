// The Direct3D object's catalogue over an injected display list, format and
// multisample checks, caps, and device creation with its safe-mode fallback.
#include "tests/platform/d3d8/d3d8_fixture.h"

#include "platform/win32/display_list.h"

namespace d3d8_test {
namespace {

using platform::win32::DisplayInfo;
using platform::win32::DisplayMode;

// Tests the Direct3D object against two made-up displays, so that adapter and mode results do not
// depend on the machine. The fixture injects the displays before creating the object, and
// afterwards checks that its last reference goes and empties the injected list. Enumeration is
// tested without asking for OpenGL, while the format, caps and device tests skip themselves when
// HaveGl fails. The device tests work through a DeviceWindow with a Direct3D object of its own,
// separate from the fixture's d3d.
class Catalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    DisplayInfo first;
    first.deviceName = "\\\\.\\DISPLAY1";
    first.description = "First monitor";
    first.primary = true;
    first.current = {1024, 768, 60, 32};
    // Width, height, refresh rate and bits per pixel. Two sizes differ just in refresh rate, and
    // one mode is 16-bit, to exercise both rules of the mode list.
    first.modes = {{640, 480, 60, 32}, {640, 480, 75, 32}, {1024, 768, 60, 32}, {800, 600, 60, 16}};
    // The copy keeps the same four modes; name, primary flag and current mode are what set the
    // second display apart.
    DisplayInfo second = first;
    second.deviceName = "\\\\.\\DISPLAY2";
    second.description = "Second monitor";
    second.primary = false;
    second.current = {800, 600, 60, 16};
    platform::win32::InjectDisplaysForTest({first, second});
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    ASSERT_NE(d3d, nullptr);
  }
  void TearDown() override {
    // TearDown also runs when the assertion in SetUp fails, and d3d is then null. A count above
    // zero means that a test kept a reference.
    if (d3d) {
      EXPECT_EQ(d3d->Release(), 0u);
    }
    platform::win32::InjectDisplaysForTest({});
  }
  // Uses the HAL caps query as the probe for OpenGL: any result other than D3D_OK makes the
  // calling test skip.
  bool HaveGl() {
    D3DCAPS8 caps{};
    return d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps) == D3D_OK;
  }
  IDirect3D8* d3d = nullptr;
};

TEST_F(Catalogue, AdaptersAndModesComeFromTheDisplays) {
  EXPECT_EQ(Direct3DCreate8(120), nullptr) << "only the 8.1 SDK version is accepted";
  ASSERT_EQ(d3d->GetAdapterCount(), 2u);
  D3DADAPTER_IDENTIFIER8 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(1, 0, &id), D3D_OK);
  EXPECT_STREQ(id.Description, "Second monitor");
  // Two adapters are numbered 0 and 1, so 2 is the first index out of range.
  EXPECT_EQ(d3d->GetAdapterIdentifier(2, 0, &id), D3DERR_INVALIDCALL);
  // 32-bit modes come in X8R8G8B8 and R5G6B5, 16-bit modes in R5G6B5 only; refresh rates stay apart.
  struct Expected {
    UINT w, h, refresh;
    D3DFORMAT format;
  } expected[] = {{640, 480, 60, D3DFMT_X8R8G8B8},  {640, 480, 60, D3DFMT_R5G6B5},   {640, 480, 75, D3DFMT_X8R8G8B8},
                  {640, 480, 75, D3DFMT_R5G6B5},    {1024, 768, 60, D3DFMT_X8R8G8B8}, {1024, 768, 60, D3DFMT_R5G6B5},
                  {800, 600, 60, D3DFMT_R5G6B5}};
  // Three 32-bit modes give two entries each and the 16-bit mode gives one: 3 * 2 + 1 = 7. This
  // stops the test on a mismatch, before the loop walks the table.
  ASSERT_EQ(d3d->GetAdapterModeCount(0), std::size(expected));
  for (UINT i = 0; i < std::size(expected); ++i) {
    D3DDISPLAYMODE mode{};
    ASSERT_EQ(d3d->EnumAdapterModes(0, i, &mode), D3D_OK);
    EXPECT_EQ(mode.Width, expected[i].w) << i;
    EXPECT_EQ(mode.Height, expected[i].h) << i;
    EXPECT_EQ(mode.RefreshRate, expected[i].refresh) << i;
    EXPECT_EQ(mode.Format, expected[i].format) << i;
  }
  D3DDISPLAYMODE mode{};
  // One past the last valid index, 6.
  EXPECT_EQ(d3d->EnumAdapterModes(0, 7, &mode), D3DERR_INVALIDCALL);
  // The current mode follows the display's own depth: adapter 1 runs at 16 bits and reports
  // R5G6B5, adapter 0 at 32 bits and reports X8R8G8B8.
  ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
  EXPECT_EQ(mode.Width, 800u);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
}

TEST_F(Catalogue, FormatChecks) {
  if (!HaveGl()) GTEST_SKIP() << "no OpenGL on this machine";
  // The lambdas capture nothing, so they convert to plain function pointers and take the object as
  // an argument. A new case needs just one more row.
  struct Check {
    const char* name;
    HRESULT (*run)(IDirect3D8*);
    HRESULT expected;
  } checks[] = {
      {"32-bit full screen", [](IDirect3D8* d) { return d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE); }, D3D_OK},
      {"16-bit full screen", [](IDirect3D8* d) { return d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R5G6B5, D3DFMT_R5G6B5, FALSE); }, D3D_OK},
      {"24-bit display", [](IDirect3D8* d) { return d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_R8G8B8, D3DFMT_R8G8B8, FALSE); }, D3DERR_NOTAVAILABLE},
      {"mismatched full screen", [](IDirect3D8* d) { return d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, FALSE); }, D3DERR_NOTAVAILABLE},
      {"reference device", [](IDirect3D8* d) { return d->CheckDeviceType(0, D3DDEVTYPE_REF, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE); }, D3DERR_NOTAVAILABLE},
      {"bad adapter", [](IDirect3D8* d) { return d->CheckDeviceType(5, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE); }, D3DERR_INVALIDCALL},
      {"D16 depth", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D16); }, D3D_OK},
      {"D24X8 depth", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D24X8); }, D3D_OK},
      {"D15S1 depth", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE, D3DFMT_D15S1); }, D3DERR_NOTAVAILABLE},
      {"A8R8G8B8 texture", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8); }, D3D_OK},
      {"DXT5 texture", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5); }, D3D_OK},
      {"P8 texture", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_P8); }, D3DERR_NOTAVAILABLE},
      {"render-target texture", [](IDirect3D8* d) { return d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DUSAGE_RENDERTARGET, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8); }, D3D_OK},
      {"depth match", [](IDirect3D8* d) { return d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_D16); }, D3D_OK},
      {"depth match, colour format", [](IDirect3D8* d) { return d->CheckDepthStencilMatch(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, D3DFMT_A8R8G8B8); }, D3DERR_NOTAVAILABLE},
      {"no multisampling", [](IDirect3D8* d) { return d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE, D3DMULTISAMPLE_NONE); }, D3D_OK},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a mismatch, and the name tells
  // which one failed.
  for (const auto& c : checks) EXPECT_EQ(c.run(d3d), c.expected) << c.name;
}

TEST_F(Catalogue, CapsAreHonest) {
  if (!HaveGl()) GTEST_SKIP() << "no OpenGL on this machine";
  D3DCAPS8 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.MaxActiveLights, 8u);
  EXPECT_EQ(caps.MaxVertexBlendMatrices, 4u);
  // A lower bound, because the texture limit may vary with the machine, whereas the light, blend
  // matrix and texture counts around it are fixed values.
  EXPECT_GE(caps.MaxTextureWidth, 2048u);
  EXPECT_EQ(caps.MaxSimultaneousTextures, 2u);
  EXPECT_TRUE(caps.TextureAddressCaps & D3DPTADDRESSCAPS_BORDER);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_CULLCCW);
  EXPECT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_REF, &caps), D3DERR_NOTAVAILABLE);
}

TEST_F(Catalogue, SafeModeSucceedsWhereTheFirstAttemptFailed) {
  if (!HaveGl()) GTEST_SKIP() << "no OpenGL on this machine";
  velmora::test::DeviceWindow host(640, 480);
  ASSERT_NE(host.window, nullptr);
  ASSERT_NE(host.d3d, nullptr);
  // The width is 1,048,576 pixels, which makes the first attempt fail whatever the driver.
  D3DPRESENT_PARAMETERS pp = velmora::test::PresentParameters(1u << 20, 768, D3DFMT_D24X8);  // beyond any GL limit
  pp.Windowed = FALSE;
  pp.MultiSampleType = D3DMULTISAMPLE_16_SAMPLES;
  // Starts as a non-null marker, so the check for null below proves that the failed call wrote to
  // the pointer.
  IDirect3DDevice8* failed = reinterpret_cast<IDirect3DDevice8*>(1);
  EXPECT_TRUE(FAILED(host.d3d->CreateDevice(0, D3DDEVTYPE_HAL, host.window, D3DCREATE_HARDWARE_VERTEXPROCESSING, &pp,
                                            &failed)));
  EXPECT_EQ(failed, nullptr);
  // The safe mode: 640 x 480, 16 bits, no multisampling, D16.
  pp = velmora::test::PresentParameters(640, 480, D3DFMT_D16);
  pp.BackBufferFormat = D3DFMT_R5G6B5;
  pp.Windowed = FALSE;
  // Goes through the same Direct3D object as the failed attempt, so that failure must have left it
  // usable.
  ASSERT_EQ(host.CreateDevice(&pp), D3D_OK);
  IDirect3DDevice8* device = host.device;
  // A 16-bit back buffer reads back in its own format.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xffff0000, 1.0f, 0);
  IDirect3DSurface8* back = nullptr, *image = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  ASSERT_EQ(device->CreateImageSurface(640, 480, D3DFMT_R5G6B5, &image), D3D_OK);
  // No rectangles and a count of 0 copy the whole surface.
  ASSERT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  // Pitch is in bytes, so it is halved to step in 16-bit pixels; this is the pixel (320, 240).
  // Full red in R5G6B5 is 31 << 11 = 0xf800.
  EXPECT_EQ(static_cast<const uint16_t*>(locked.pBits)[240 * locked.Pitch / 2 + 320], 0xf800);
  image->UnlockRect();
  // Both surfaces go before the device, because a surface still held would keep the device alive
  // and its final count above 0.
  image->Release();
  back->Release();
  D3DVIEWPORT8 vp{};
  // No viewport was set, so this reads the default, which covers the back buffer.
  device->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 640u);
  EXPECT_EQ(host.ReleaseDevice(), 0u);
}

TEST_F(Catalogue, MultisampledBackBufferReadsBackResolved) {
  // HaveGl is asked first, and the sample query is skipped when it fails.
  if (!HaveGl() || d3d->CheckDeviceMultiSampleType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, FALSE,
                                                   D3DMULTISAMPLE_4_SAMPLES) != D3D_OK)
    GTEST_SKIP() << "no 4-sample multisampling here";
  velmora::test::DeviceWindow host(64, 64);
  D3DPRESENT_PARAMETERS pp = velmora::test::PresentParameters(64, 64, D3DFMT_D24X8);
  pp.Windowed = FALSE;
  pp.MultiSampleType = D3DMULTISAMPLE_4_SAMPLES;
  ASSERT_EQ(host.CreateDevice(&pp), D3D_OK);
  IDirect3DDevice8* device = host.device;
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff0000ff, 1.0f, 0);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // A triangle whose long edge crosses the middle: pixels on it blend red and blue.
  ScreenVertex triangle[3] = {{0, 0, 0.5f, 1, 0xffff0000, 0, 0}, {64, 0, 0.5f, 1, 0xffff0000, 0, 0},
                              {0, 64, 0.5f, 1, 0xffff0000, 0, 0}};
  // The corners run clockwise on screen, so default culling keeps the triangle, and depth 0.5
  // passes against the cleared 1.0.
  device->SetVertexShader(kScreenFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, triangle, sizeof(ScreenVertex));
  IDirect3DSurface8* back = nullptr, *image = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image);
  // The image has one value per pixel, so the copy has to resolve the four samples of the back
  // buffer.
  ASSERT_EQ(device->CopyRects(back, nullptr, 0, image, nullptr), D3D_OK);
  D3DLOCKED_RECT locked{};
  image->LockRect(&locked, nullptr, D3DLOCK_READONLY);
  auto at = [&](int x, int y) { return static_cast<const uint32_t*>(locked.pBits)[y * locked.Pitch / 4 + x]; };
  // Far from the edge all samples agree, so no tolerance is allowed: 10 + 10 lies well inside the
  // triangle and 54 + 54 well outside.
  EXPECT_TRUE(ColourNear(at(10, 10), 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(at(54, 54), 0xff0000ff, 0));
  int mixed = 0;
  // Pixel centres on integers: the edge x + y = 64 runs through the centres of (x, 64 - x).
  for (int x = 1; x < 64; ++x) {
    uint32_t c = at(x, 64 - x);
    // Red comes from the triangle and blue from the clear, so a pixel with both was averaged from
    // samples on either side of the edge.
    if ((c & 0xff) != 0 && (c & 0xff0000) != 0) ++mixed;
  }
  // Asks for more than half of the 63 edge pixels, which leaves room for different sample
  // positions. With one sample per pixel the count would be 0.
  EXPECT_GT(mixed, 32) << "edge pixels are resolved from several samples";
  image->UnlockRect();
  image->Release();
  back->Release();
  EXPECT_EQ(host.ReleaseDevice(), 0u);
}

}  // namespace
}  // namespace d3d8_test
