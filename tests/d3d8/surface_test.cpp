// Surfaces and textures: formats, mip levels, render targets and their row
// order, the main depth buffer under a smaller target, CopyRects and locks.
#include "tests/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

using Surfaces = DeviceTest;

// One texel value per format and the colour it samples as (X8R8G8B8 read-back).
struct FormatCase {
  D3DFORMAT format;
  uint32_t texel;  // in the format's own bits (low bytes used for 8- and 16-bit formats)
  uint32_t expected;
  int tolerance;
};

// Full 4-, 5- and 6-bit fields have to widen to 0xff. 0xfc00 in A1R5G5B5 is 1 11111 00000 00000,
// opaque full red; 0xf0f0 in A4R4G4B4 is alpha 15, red 0, green 15, blue 0. L8 repeats its one
// byte in red, green and blue.
const FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, 0xff336699, 0xff336699, 0},
    {D3DFMT_X8R8G8B8, 0x00336699, 0xff336699, 0},
    {D3DFMT_R5G6B5, 0xf800, 0xffff0000, 0},            // pure red
    {D3DFMT_R5G6B5, 0x07e0, 0xff00ff00, 0},            // pure green
    {D3DFMT_X1R5G5B5, 0x001f, 0xff0000ff, 0},          // pure blue
    {D3DFMT_A1R5G5B5, 0xfc00, 0xffff0000, 0},
    {D3DFMT_A4R4G4B4, 0xf0f0, 0xff00ff00, 0},
    {D3DFMT_L8, 0x80, 0xff808080, 1},
};

TEST_F(Surfaces, TextureFormatsSampleAsTheirBitsSay) {
  // Selecting argument 1, by default the texture, leaves the quad's vertex colour out of the
  // result.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const auto& c : kFormats) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.format;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // Size covers the whole level of 16 texels: 64 / 16 = 4 bytes for the 32-bit formats, 32 / 16
    // = 2 for the 16-bit ones and 1 for L8.
    const UINT bytes = desc.Size / 16;
    // Rows advance by Pitch, which may be more than 4 texels. The copy takes the first bytes of
    // the 32-bit value, which are the low ones on a little-endian machine.
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, &c.texel, bytes);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    ClearAll();
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, c.tolerance)) << "format " << c.format;
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

TEST_F(Surfaces, FillingAnotherTextureLeavesTheBoundOneInPlace) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  IDirect3DTexture8* red = MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xffff0000u; });
  device->SetTexture(0, red);
  ClearAll();
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  // A texture made and filled between two draws (as a loader does mid-frame).
  IDirect3DTexture8* green = MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xff00ff00u; });
  // No SetTexture comes between the two draws, so this one must still sample red. It covers the
  // first quad entirely, so the pixel read below is its own.
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xffff0000, 0));
  device->SetTexture(0, nullptr);
  green->Release();
  red->Release();
}

TEST_F(Surfaces, Dxt1BlocksDecode) {
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, D3DFMT_DXT1, D3DPOOL_MANAGED, &texture), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
  // The pitch of a DXT format counts a row of 4 x 4 blocks, not of texels; one block of DXT1 is 8
  // bytes.
  EXPECT_EQ(locked.Pitch, 8);
  // Colour 0 pure red, colour 1 pure blue, every texel index 0.
  const uint8_t block[8] = {0x00, 0xf8, 0x1f, 0x00, 0, 0, 0, 0};
  std::memcpy(locked.pBits, block, sizeof block);
  texture->UnlockRect(0);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTexture(0, texture);
  ClearAll();
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xffff0000, 0));
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Surfaces, MipLevelsAreSelectedBySize) {
  // Level 0 red, level 1 green, level 2 blue; drawn 1:1, at half and at quarter size.
  const uint32_t colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
  IDirect3DTexture8* texture =
      MakeTexture(64, 64, D3DFMT_X8R8G8B8, [&](UINT, UINT, UINT level) { return colours[level]; }, 3);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(2, &desc);
  EXPECT_EQ(desc.Width, 16u);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // Point filtering picks one level without mixing: 64 texels over 32 pixels is 2 texels a pixel,
  // and log2(2) = 1 gives the green level.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTexture(0, texture);
  struct Case {
    float size;
    uint32_t expected;
  } cases[] = {{64, 0xffff0000}, {32, 0xff00ff00}, {16, 0xff0000ff}};
  for (const auto& c : cases) {
    ClearAll();
    DrawScreenQuad(0, 0, c.size, c.size, 0xffffffff);
    EXPECT_TRUE(ColourNear(Pixel(static_cast<UINT>(c.size / 2), static_cast<UINT>(c.size / 2)), c.expected, 0))
        << "size " << c.size;
  }
  // Without a mip filter level 0 is always used.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  ClearAll();
  DrawScreenQuad(0, 0, 16, 16, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(8, 8), 0xffff0000, 0));
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Surfaces, RenderTargetTextureKeepsRowOrderAndSharesTheMainDepthBuffer) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface8* level = nullptr, *back = nullptr, *depth = nullptr;
  // The three getters each add a reference, so each surface needs its own Release at the end.
  target->GetSurfaceLevel(0, &level);
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&depth);
  // Depth 0.3 everywhere in the main buffer; the target then covers its top-left 64 x 64.
  ClearAll(0xff000000, 0.3f);
  ASSERT_EQ(device->SetRenderTarget(level, depth), D3D_OK);
  D3DVIEWPORT8 vp{};
  device->GetViewport(&vp);
  // Setting a render target resets the viewport to the whole of it, so no SetViewport is needed
  // before drawing.
  EXPECT_EQ(vp.Width, 64u);
  // Only colour is cleared. Clearing depth as well would replace the stored 0.3 with 1.0, and the
  // green quad at 0.5 would then show.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0), D3D_OK);
  // Red top half; a green quad behind the stored depth must not show.
  DrawScreenQuad(0, 0, 64, 32, 0xffff0000, 0.1f);
  DrawScreenQuad(0, 32, 64, 64, 0xff00ff00, 0.5f);
  auto pixels = ReadSurface(level);
  EXPECT_TRUE(ColourNear(pixels[10 * 64 + 32], 0xffff0000, 0)) << "row 0 is the top";
  EXPECT_TRUE(ColourNear(pixels[50 * 64 + 32], 0xff0000ff, 0)) << "depth test against the main buffer";
  // The texture has to stop being the render target before it is sampled; drawing from a texture
  // into itself gives undefined results.
  ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
  // Drawn as a texture, the top stays on top.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTexture(0, target);
  ClearAll();
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 4), 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight * 3 / 4), 0xff0000ff, 0));
  device->SetTexture(0, nullptr);
  level->Release();
  back->Release();
  depth->Release();
  target->Release();
}

TEST_F(Surfaces, CopyRectsMovesSubRectanglesAndChecksThem) {
  ClearAll(0xff000000);
  D3DRECT red{0, 0, 40, 30};
  device->Clear(1, &red, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
  IDirect3DSurface8* back = nullptr, *image = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  ASSERT_EQ(device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image), D3D_OK);
  // The copy moves everything by (-12, -6), from (20, 10) to (8, 4), so the red area's corner at
  // (40, 30) lands at (28, 24) in the image.
  RECT source{20, 10, 60, 50};
  POINT to{8, 4};
  ASSERT_EQ(device->CopyRects(back, &source, 1, image, &to), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  auto at = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
  };
  EXPECT_TRUE(ColourNear(at(16, 10), 0xffff0000, 0));  // from back buffer (28, 16): red
  EXPECT_TRUE(ColourNear(at(40, 30), 0xff000000, 0));  // from (52, 36): black
  image->UnlockRect();
  RECT tooBig{0, 0, 100, 100};
  // 100 x 100 fits the back buffer but not the 64 x 64 image, so the destination is what rules it
  // out.
  EXPECT_EQ(device->CopyRects(back, &tooBig, 1, image, nullptr), D3DERR_INVALIDCALL);
  IDirect3DSurface8* other = nullptr;
  device->CreateImageSurface(64, 64, D3DFMT_R5G6B5, &other);
  // Without a point the rectangle keeps its place, and (20, 10) to (60, 50) fits in 64 x 64, so
  // the size can't be the cause of this failure.
  EXPECT_EQ(device->CopyRects(back, &source, 1, other, nullptr), D3DERR_INVALIDCALL) << "formats differ";
  other->Release();
  image->Release();
  back->Release();
}

class LockableBackBuffer : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    // Assignment replaces the whole Flags field; the other parameters stay those of the base
    // fixture.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    return p;
  }
};

TEST_F(LockableBackBuffer, LockReadsAndWritesPixels) {
  ClearAll(0xff00ff00);
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT locked{};
  RECT rect{10, 20, 30, 40};
  ASSERT_EQ(back->LockRect(&locked, &rect, 0), D3D_OK);
  // With a rectangle given, pBits points at its top-left pixel, (10, 20), and the loops below
  // count from there.
  EXPECT_TRUE(ColourNear(*static_cast<uint32_t*>(locked.pBits), 0xff00ff00, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xffff00ff;
  ASSERT_EQ(back->UnlockRect(), D3D_OK);
  // The written block covers x 10 to 29 and y 20 to 39, right and bottom edges excluded: (20, 30)
  // is inside, (40, 30) outside.
  EXPECT_TRUE(ColourNear(Pixel(20, 30), 0xffff00ff, 0));
  EXPECT_TRUE(ColourNear(Pixel(40, 30), 0xff00ff00, 0));
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, kWidth);
  EXPECT_EQ(desc.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(desc.Usage, static_cast<DWORD>(D3DUSAGE_RENDERTARGET));
  back->Release();
}

TEST_F(Surfaces, BackBufferWithoutTheFlagCannotBeLocked) {
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DLOCKED_RECT locked{};
  EXPECT_EQ(back->LockRect(&locked, nullptr, 0), D3DERR_INVALIDCALL);
  // The pointer starts null and has to be null after the refusal, so a caller that ignores the
  // error holds no address.
  EXPECT_EQ(locked.pBits, nullptr);
  back->Release();
}

TEST_F(Surfaces, RenderTargetsAndDepthSurfacesAreDefaultPoolObjects) {
  IDirect3DSurface8* target = nullptr, *depth = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(128, 128, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target), D3D_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(128, 128, D3DFMT_D24X8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  D3DSURFACE_DESC desc{};
  target->GetDesc(&desc);
  EXPECT_EQ(desc.Pool, D3DPOOL_DEFAULT);
  // Reset refuses while default-pool objects exist, and the target and the depth surface are both
  // still held. Once they are released the same call has to succeed, so a refused Reset must leave
  // the device fit for another try.
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  target->Release();
  depth->Release();
  EXPECT_EQ(device->Reset(&params), D3D_OK);
}

}  // namespace
}  // namespace d3d8_test
