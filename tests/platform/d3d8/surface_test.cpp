// Surfaces and textures: formats, mip levels, render targets and their row
// order, the main depth buffer under a smaller target, CopyRects and locks.
#include "tests/platform/d3d8/d3d8_fixture.h"

namespace d3d8_test {
namespace {

using Surfaces = DeviceTest;

// One texel value per format and the colour it samples as (X8R8G8B8 read-back).
struct FormatCase {
  // The format goes unchanged to CreateTexture, and its number is printed when a check fails.
  D3DFORMAT format;
  // The first desc.Size / 16 bytes of this value are copied into each texel, which on a
  // little-endian machine are its low bytes.
  uint32_t texel;  // in the format's own bits (low bytes used for 8- and 16-bit formats)
  uint32_t expected;
  // Largest difference handed to ColourNear. It is 0 for most entries whose channels are all empty
  // or full, and 1 for those where widening a middle value may round either way.
  int tolerance;
};

// Read each texel by cutting it into the format's fields. For A4R4G4B4, 0x0f84 is alpha 0, red f,
// green 8, blue 4, and doubling each digit gives ff, 88, 44. For A1R5G5B5, 0x7fe0 is a clear alpha
// bit with red and green full, so yellow is expected even though its alpha is 0.
const FormatCase kFormats[] = {
    {D3DFMT_A8R8G8B8, 0xff336699, 0xff336699, 0},
    {D3DFMT_X8R8G8B8, 0x00336699, 0xff336699, 0},
    {D3DFMT_R5G6B5, 0xf800, 0xffff0000, 0},            // pure red
    {D3DFMT_R5G6B5, 0x07e0, 0xff00ff00, 0},            // pure green
    {D3DFMT_X1R5G5B5, 0x001f, 0xff0000ff, 0},          // pure blue
    {D3DFMT_A1R5G5B5, 0xfc00, 0xffff0000, 0},
    {D3DFMT_A4R4G4B4, 0xf0f0, 0xff00ff00, 0},
    {D3DFMT_L8, 0x80, 0xff808080, 1},
    // Channels widen by repeating their top bits: 5-bit 10000 is 0x84, 6-bit 100000 is 0x82, 4-bit 8 is 0x88.
    {D3DFMT_R5G6B5, 0x8410, 0xff848284, 1},
    {D3DFMT_X1R5G5B5, 0x4210, 0xff848484, 1},
    {D3DFMT_A1R5G5B5, 0x7fe0, 0xffffff00, 0},          // colour whatever the alpha bit
    {D3DFMT_A4R4G4B4, 0x0f84, 0xffff8844, 1},
    {D3DFMT_L8, 0xff, 0xffffffff, 0},
};

// Gives the back buffer an alpha channel, so a test can read back the alpha that a draw wrote and
// not just its colour.
class SurfacesWithAlpha : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    // An X8R8G8B8 back buffer has no alpha to keep, so the alpha values expected by the tests on
    // this fixture would have nowhere to be stored.
    p.BackBufferFormat = D3DFMT_A8R8G8B8;
    return p;
  }
};

// Draws one quad per format with stage 0 split: colour comes from the vertex and alpha from the
// texture. An alpha of fewer than 8 bits widens as colours do, so 0x7fff in A4R4G4B4 has alpha 7
// and reads as 0x77, while in A1R5G5B5 the same bits have alpha 0.
TEST_F(SurfacesWithAlpha, TextureFormatsSampleTheirAlpha) {
  // Alpha from the texture, colour from the vertex; formats without alpha read as opaque.
  struct Case {
    D3DFORMAT format;
    uint32_t texel;
    // The 8-bit alpha that should arrive in the back buffer.
    uint32_t alpha;
  } cases[] = {{D3DFMT_A8, 0x80, 0x80},           {D3DFMT_A8, 0x00, 0x00},           {D3DFMT_A4R4G4B4, 0x7fff, 0x77},
               {D3DFMT_A4R4G4B4, 0xf000, 0xff},   {D3DFMT_A1R5G5B5, 0x7fff, 0x00},   {D3DFMT_A1R5G5B5, 0x8000, 0xff},
               {D3DFMT_A8R8G8B8, 0x40ffffff, 0x40}, {D3DFMT_X8R8G8B8, 0x00ffffff, 0xff}, {D3DFMT_X1R5G5B5, 0x0000, 0xff},
               {D3DFMT_R5G6B5, 0x0000, 0xff},     {D3DFMT_L8, 0x00, 0xff}};
  // By default argument 1 is the texture and argument 2 the current colour, which in stage 0 is
  // the vertex diffuse.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  for (const auto& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.format;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(desc.Format, c.format);
    // The level has 4 x 4 = 16 texels, so this is the size of one texel: 64 / 16 = 4 for a 32-bit
    // format, 32 / 16 = 2 for a 16-bit one and 1 for A8 and L8. A change of texture size has to
    // change the divisor too.
    const UINT bytes = desc.Size / 16;
    // Rows are stepped by Pitch and not by 4 * bytes, since a row may be followed by padding.
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x)
        std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, &c.texel, bytes);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    // The clear colour is zero in all channels. In the cases that expect alpha 0 the vertex colour
    // 0x204080 still tells a drawn pixel from a cleared one.
    ClearAll(0);
    // The vertex alpha is 0xff, so taking alpha from the wrong argument shows up wherever the
    // texture's alpha is lower.
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xff204080);
    // The shift binds tighter than the or: alpha 0x80 gives 0x80204080.
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.alpha << 24 | 0x204080, 1, true))
        << "format " << c.format << " texel " << Hex(c.texel);
    // The device holds a reference to a bound texture, so it is unbound first and the Release
    // below can drop the last one.
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

// Fills a 4 x 4 texture with one repeated texel, so filtering and texture coordinates cannot
// change the result, and compares the middle pixel with the table's colour.
TEST_F(Surfaces, TextureFormatsSampleAsTheirBitsSay) {
  // Takes the texture colour alone, leaving the vertex colour out of the result.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const auto& c : kFormats) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK) << c.format;
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    const UINT bytes = desc.Size / 16;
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

// A managed texture's levels, once written and drawn with, live in GL alone: locks and
// copies after that still read and write its texels, in every layout (16-bit rows of odd
// width, compressed blocks, the smallest levels).
TEST_F(Surfaces, DrawnManagedTexturesStillLockAndCopy) {
  // The sizes are chosen for their layouts: 3 texels of 16 bits make a 6-byte row, which is no
  // multiple of 4, and the 8 x 8 DXT1 chain ends in levels smaller than one 4 x 4 block.
  struct Case {
    D3DFORMAT format;
    UINT width, height;
    // Zero means that the drawn colour is not checked. In R5G6B5 the bytes 0x5a5a split into
    // unequal channels, so no plain grey comes out as it does for X8R8G8B8 and L8.
    uint32_t sampled;  // what a level of 0x5a bytes samples as, where it matters
  } cases[] = {{D3DFMT_X8R8G8B8, 8, 4, 0xff5a5a5a}, {D3DFMT_R5G6B5, 3, 3, 0}, {D3DFMT_L8, 5, 2, 0xff5a5a5a},
               {D3DFMT_DXT1, 8, 8, 0}};
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const Case& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    // A level count of 0 asks for the full chain down to 1 x 1: 8 x 4 gives four levels, 3 x 3
    // gives two.
    ASSERT_EQ(device->CreateTexture(c.width, c.height, 0, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    const DWORD levels = texture->GetLevelCount();
    // Size is taken from the level itself, so the same fill and compare loops serve texel formats
    // and DXT1, where a level is counted in whole blocks.
    auto levelBytes = [&](DWORD level) {
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(level, &desc);
      return desc.Size;
    };
    // Each level its own byte pattern, written through a lock.
    for (DWORD level = 0; level < levels; ++level) {
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      // Level 0 gets 0x5a, level 1 gets 0x11, level 2 gets 0x12 and so on. As the values differ,
      // reading back the wrong level is noticed.
      std::memset(locked.pBits, level == 0 ? 0x5a : static_cast<int>(0x10 + level), levelBytes(level));
      texture->UnlockRect(level);
    }
    device->SetTexture(0, texture);
    // This draw is what the test turns on: the locks and copies after it work on a texture that
    // has already been used for sampling.
    ClearAll();
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
    if (c.sampled != 0) {
      EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.sampled, 1)) << c.format;
    }

    // Read back through a lock: the bytes written before the draw (an X8R8G8B8 texel's unused
    // byte comes back as GL keeps it).
    for (DWORD level = 0; level < levels; ++level) {
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      const auto* bytes = static_cast<const uint8_t*>(locked.pBits);
      const uint8_t expected = level == 0 ? 0x5a : static_cast<uint8_t>(0x10 + level);
      size_t wrong = 0;
      // Little-endian X8R8G8B8 stores blue, green, red, then the unused byte, so offset 3 of each
      // texel is skipped. Mismatches are counted, which gives one failure per level and not one
      // per byte.
      for (UINT i = 0; i < levelBytes(level); ++i)
        if (c.format != D3DFMT_X8R8G8B8 || i % 4 != 3) wrong += bytes[i] != expected ? 1 : 0;
      EXPECT_EQ(wrong, 0u) << "format " << c.format << " level " << level;
      texture->UnlockRect(level);
    }
    // Into an image surface by CopyRects, and a new top level drawn after the copies came back.
    if (c.format != D3DFMT_DXT1) {
      IDirect3DSurface8* level0 = nullptr;
      IDirect3DSurface8* image = nullptr;
      ASSERT_EQ(texture->GetSurfaceLevel(0, &level0), D3D_OK);
      ASSERT_EQ(device->CreateImageSurface(c.width, c.height, c.format, &image), D3D_OK);
      // A null rectangle list with a count of 0 copies the whole surface. The image was created
      // with the same size and format as level 0, which such a copy needs.
      ASSERT_EQ(device->CopyRects(level0, nullptr, 0, image, nullptr), D3D_OK);
      D3DLOCKED_RECT locked{};
      ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
      // One byte is enough here, as level 0 was filled with the same byte throughout. For X8R8G8B8
      // it is a blue byte, not the unused one.
      EXPECT_EQ(static_cast<const uint8_t*>(locked.pBits)[0], 0x5a) << c.format;
      image->UnlockRect();
      image->Release();
      level0->Release();
    }
    if (c.format == D3DFMT_X8R8G8B8) {
      D3DLOCKED_RECT locked{};
      // The texture has stayed bound since before the first draw and is not set again. The new
      // bytes must therefore reach the next draw through the lock and unlock alone.
      ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
      std::memset(locked.pBits, 0xc0, levelBytes(0));
      texture->UnlockRect(0);
      ClearAll();
      DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
      EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), 0xffc0c0c0, 1));
    }
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

// Filling a texture may bind it in GL. If that binding were left in place, the second draw would
// sample green, because the test makes no SetTexture call between the two draws.
TEST_F(Surfaces, FillingAnotherTextureLeavesTheBoundOneInPlace) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  IDirect3DTexture8* red = MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xffff0000u; });
  device->SetTexture(0, red);
  ClearAll();
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  // A texture made and filled between two draws (as a loader does mid-frame).
  IDirect3DTexture8* green = MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xff00ff00u; });
  DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
  // The second quad covers the first completely, so this pixel tells which texture the second draw
  // used.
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
  // For block formats Pitch is the size of a row of blocks: 4 texels are one block, and a DXT1
  // block is 8 bytes.
  EXPECT_EQ(locked.Pitch, 8);
  // Colour 0 pure red, colour 1 pure blue, every texel index 0.
  const uint8_t block[8] = {0x00, 0xf8, 0x1f, 0x00, 0, 0, 0, 0};
  // The colours are little-endian R5G6B5: bytes 00 f8 are 0xf800 and 1f 00 are 0x001f. The first
  // being the larger selects the mode with four opaque colours. Index 0 names colour 0, so red is
  // expected, and blue would mean that the two were swapped.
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
  // The last argument asks for three levels, 64, 32 and 16 texels wide, which matches the three
  // entries of colours. A higher count would make the lambda read past the array.
  IDirect3DTexture8* texture =
      MakeTexture(64, 64, D3DFMT_X8R8G8B8, [&](UINT, UINT, UINT level) { return colours[level]; }, 3);
  ASSERT_EQ(texture->GetLevelCount(), 3u);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(2, &desc);
  EXPECT_EQ(desc.Width, 16u);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // POINT picks the nearest single level. The level of detail is log2(64 / size), so sizes 64, 32
  // and 16 give exactly 0, 1 and 2, and the colours are compared without tolerance.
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
  // The same 16-pixel quad gave blue from level 2 in the loop, so red here is due to the filter
  // change alone.
  DrawScreenQuad(0, 0, 16, 16, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(8, 8), 0xffff0000, 0));
  device->SetTexture(0, nullptr);
  texture->Release();
}

// Covers two things at once: drawing into a texture keeps row 0 at the top both when read back and
// when sampled, and depth values written with the back buffer still apply once the 64 x 64 target
// is set.
TEST_F(Surfaces, RenderTargetTextureKeepsRowOrderAndSharesTheMainDepthBuffer) {
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface8* level = nullptr, *back = nullptr, *depth = nullptr;
  target->GetSurfaceLevel(0, &level);
  // The back buffer and main depth surface are fetched before the switch, because they are needed
  // to restore the device afterwards. Each getter adds a reference, released at the end.
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&depth);
  // Depth 0.3 everywhere in the main buffer; the target then covers its top-left 64 x 64.
  ClearAll(0xff000000, 0.3f);
  ASSERT_EQ(device->SetRenderTarget(level, depth), D3D_OK);
  D3DVIEWPORT8 vp{};
  device->GetViewport(&vp);
  // Setting a render target resets the viewport to the whole of the new target, hence 64 and not
  // kWidth.
  EXPECT_EQ(vp.Width, 64u);
  // Without D3DCLEAR_ZBUFFER the depth argument 1.0 is ignored and the stored 0.3 survives.
  // Clearing depth here would let the green quad through.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0), D3D_OK);
  // Red top half; a green quad behind the stored depth must not show.
  DrawScreenQuad(0, 0, 64, 32, 0xffff0000, 0.1f);
  // With the usual less-or-equal test, 0.5 fails against the stored 0.3 and the blue clear colour
  // stays. The red quad at 0.1 passes.
  DrawScreenQuad(0, 32, 64, 64, 0xff00ff00, 0.5f);
  auto pixels = ReadSurface(level);
  // Pixels are indexed as y * 64 + x, so this is (32, 10). Had the rows come back in GL's
  // bottom-up order, row 10 would be blue.
  EXPECT_TRUE(ColourNear(pixels[10 * 64 + 32], 0xffff0000, 0)) << "row 0 is the top";
  EXPECT_TRUE(ColourNear(pixels[50 * 64 + 32], 0xff0000ff, 0)) << "depth test against the main buffer";
  // The texture must stop being the render target before it is sampled.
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

// Copies a 40 x 40 piece from the back buffer to another place in an image, then checks that a
// rectangle too large and a differing format are refused.
TEST_F(Surfaces, CopyRectsMovesSubRectanglesAndChecksThem) {
  ClearAll(0xff000000);
  D3DRECT red{0, 0, 40, 30};
  device->Clear(1, &red, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
  IDirect3DSurface8* back = nullptr, *image = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  ASSERT_EQ(device->CreateImageSurface(64, 64, D3DFMT_X8R8G8B8, &image), D3D_OK);
  RECT source{20, 10, 60, 50};
  POINT to{8, 4};
  // A source pixel moves by the point minus the rectangle's corner, here (8 - 20, 4 - 10) = (-12,
  // -6). The piece fills x 8 to 47 and y 4 to 43 of the image.
  ASSERT_EQ(device->CopyRects(back, &source, 1, image, &to), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
  // The lambda reads through the locked pointer, so it may be called only until UnlockRect.
  auto at = [&](int x, int y) {
    return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch)[x];
  };
  EXPECT_TRUE(ColourNear(at(16, 10), 0xffff0000, 0));  // from back buffer (28, 16): red
  EXPECT_TRUE(ColourNear(at(40, 30), 0xff000000, 0));  // from (52, 36): black
  image->UnlockRect();
  RECT tooBig{0, 0, 100, 100};
  // The formats match, so the refusal comes from the size: 100 x 100 does not fit the 64 x 64
  // image.
  EXPECT_EQ(device->CopyRects(back, &tooBig, 1, image, nullptr), D3DERR_INVALIDCALL);
  IDirect3DSurface8* other = nullptr;
  device->CreateImageSurface(64, 64, D3DFMT_R5G6B5, &other);
  // With no point the rectangle keeps its place and ends at (60, 50), inside the 64 x 64 surface.
  // That leaves the format as the sole reason for refusal.
  EXPECT_EQ(device->CopyRects(back, &source, 1, other, nullptr), D3DERR_INVALIDCALL) << "formats differ";
  other->Release();
  image->Release();
  back->Release();
}

// Copies back buffer to target and image to back buffer. Each side has its own row order in GL, so
// the two-coloured square shows whether a copy turned the picture over.
TEST_F(Surfaces, CopyRectsBetweenTheBackBufferTargetsAndImages) {
  // Back buffer: top half red, bottom half blue.
  ClearAll(0xff0000ff);
  D3DRECT top{0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight / 2)};
  device->Clear(1, &top, D3DCLEAR_TARGET, 0xffff0000, 1.0f, 0);
  IDirect3DSurface8* back = nullptr;
  device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back);
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  IDirect3DSurface8* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  // The 32 x 32 square straddling the back buffer's middle row, into the target's top-left corner.
  RECT middle{40, 44, 72, 76};
  POINT corner{0, 0};
  // Rows 44 to 75 land in rows 0 to 31. Target row 8 is back buffer row 52, above the middle, and
  // row 24 is row 68, below it. A flipped copy would swap red and blue.
  ASSERT_EQ(device->CopyRects(back, &middle, 1, level, &corner), D3D_OK);
  // An image's green square into the back buffer at (100, 10).
  IDirect3DSurface8* image = nullptr;
  ASSERT_EQ(device->CreateImageSurface(16, 16, D3DFMT_X8R8G8B8, &image), D3D_OK);
  D3DLOCKED_RECT locked{};
  image->LockRect(&locked, nullptr, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xff00ff00;
  image->UnlockRect();
  POINT at{100, 10};
  // The point applies even with a null rectangle list: the whole 16 x 16 image goes to x 100 to
  // 115 and y 10 to 25. Pixel (108, 18) is then its centre and (90, 18) lies to its left.
  ASSERT_EQ(device->CopyRects(image, nullptr, 0, back, &at), D3D_OK);
  auto copied = ReadSurface(level);
  EXPECT_TRUE(ColourNear(copied[8 * 64 + 16], 0xffff0000, 0)) << "upper half of the square: red";
  EXPECT_TRUE(ColourNear(copied[24 * 64 + 16], 0xff0000ff, 0)) << "lower half of the square: blue";
  auto pixels = ReadBackBuffer();
  EXPECT_TRUE(ColourNear(pixels[18 * kWidth + 108], 0xff00ff00, 0)) << "image copied into the back buffer";
  EXPECT_TRUE(ColourNear(pixels[18 * kWidth + 90], 0xffff0000, 0)) << "back buffer beside it untouched";
  image->Release();
  level->Release();
  target->Release();
  back->Release();
}

// DXT3 and DXT5 blocks are 16 bytes, 8 of alpha followed by 8 of colour. The colour half is the
// same in all cases, so the expected values differ in alpha alone.
TEST_F(SurfacesWithAlpha, CompressedBlocksCarryTheirAlpha) {
  // Colour half of each block: colour 0 pure red, colour 1 pure blue, every index 0.
  const uint8_t colour[8] = {0x00, 0xf8, 0x1f, 0x00, 0, 0, 0, 0};
  struct Case {
    D3DFORMAT format;
    // DXT3 stores 4 bits per texel, and 8 widens to 0x88. DXT5 stores two 8-bit alphas and then
    // sixteen 3-bit indices, lowest bits first: index 1 repeated sets bits 0, 3, 6, 9 and so on,
    // which gives the bytes 49 92 24 twice.
    uint8_t alphaHalf[8];
    uint32_t expected;
  } cases[] = {
      {D3DFMT_DXT3, {0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88, 0x88}, 0x88ff0000},  // 4-bit alpha 8 everywhere
      {D3DFMT_DXT5, {0x80, 0x40, 0, 0, 0, 0, 0, 0}, 0x80ff0000},                    // every index 0: alpha 0
      {D3DFMT_DXT5, {0x80, 0x40, 0x49, 0x92, 0x24, 0x49, 0x92, 0x24}, 0x40ff0000},  // every index 1: alpha 1
  };
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
  for (const auto& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(4, 4, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(0, &locked, nullptr, 0), D3D_OK);
    // One block across, at 16 bytes a block, twice the DXT1 pitch.
    EXPECT_EQ(locked.Pitch, 16);
    std::memcpy(locked.pBits, c.alphaHalf, 8);
    std::memcpy(static_cast<uint8_t*>(locked.pBits) + 8, colour, 8);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    ClearAll(0);
    // The vertex alpha 0xff matches none of the expected alphas, so the alpha read back has to
    // come from the block.
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
    EXPECT_TRUE(ColourNear(Pixel(kWidth / 2, kHeight / 2), c.expected, 1, true)) << "format " << Hex(c.format);
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

// Fills an 8 x 8 texture, then marks one quarter through a partial lock. The formats cover 4, 2
// and 1 bytes per texel, because the horizontal offset of the rectangle depends on that size.
TEST_F(Surfaces, LockingASubRectangleAddressesItsTexels) {
  struct Case {
    D3DFORMAT format;
    UINT bytes;
    uint32_t fill, mark, expected;  // mark is written into the rectangle; expected is how it samples
  } cases[] = {{D3DFMT_X8R8G8B8, 4, 0xff000000, 0xffff0000, 0xffff0000},
               {D3DFMT_R5G6B5, 2, 0x0000, 0x07e0, 0xff00ff00},
               {D3DFMT_L8, 1, 0x00, 0xff, 0xffffffff}};
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  for (const auto& c : cases) {
    IDirect3DTexture8* texture = nullptr;
    ASSERT_EQ(device->CreateTexture(8, 8, 1, 0, c.format, D3DPOOL_MANAGED, &texture), D3D_OK);
    D3DLOCKED_RECT locked{};
    texture->LockRect(0, &locked, nullptr, 0);
    for (UINT y = 0; y < 8; ++y)
      for (UINT x = 0; x < 8; ++x) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.bytes, &c.fill, c.bytes);
    texture->UnlockRect(0);
    // The right half of the bottom half, through a locked rectangle: its first byte is texel (4, 4).
    RECT quarter{4, 4, 8, 8};
    // pBits now stands for texel (4, 4), so the loops below count from 0. Pitch is still the
    // distance between rows of the whole texture, not the width of the rectangle.
    ASSERT_EQ(texture->LockRect(0, &locked, &quarter, 0), D3D_OK);
    for (UINT y = 0; y < 4; ++y)
      for (UINT x = 0; x < 4; ++x) std::memcpy(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch + x * c.bytes, &c.mark, c.bytes);
    texture->UnlockRect(0);
    device->SetTexture(0, texture);
    ClearAll();
    DrawScreenQuad(0, 0, kWidth, kHeight, 0xffffffff);
    auto pixels = ReadBackBuffer();
    // The texture fills the screen, so the probes fall in three of its quarters. A wrong column
    // offset would mark the bottom left and a wrong row offset the top right.
    EXPECT_TRUE(ColourNear(pixels[90 * kWidth + 120], c.expected, 1)) << "format " << c.format << ", marked quarter";
    EXPECT_TRUE(ColourNear(pixels[90 * kWidth + 40], 0xff000000, 0)) << "format " << c.format << ", bottom left";
    EXPECT_TRUE(ColourNear(pixels[30 * kWidth + 120], 0xff000000, 0)) << "format " << c.format << ", top right";
    device->SetTexture(0, nullptr);
    texture->Release();
  }
}

// Gives a render target a depth surface of its own in place of the main one, and checks that the
// depth test uses it and that one smaller than the target is refused.
TEST_F(Surfaces, CreatedDepthSurfacesServeTheirTargets) {
  IDirect3DSurface8* target = nullptr, *depth = nullptr, *back = nullptr, *mainDepth = nullptr;
  ASSERT_EQ(device->CreateRenderTarget(128, 128, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, FALSE, &target), D3D_OK);
  ASSERT_EQ(device->CreateDepthStencilSurface(128, 128, D3DFMT_D24S8, D3DMULTISAMPLE_NONE, &depth), D3D_OK);
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&mainDepth);
  ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK);
  IDirect3DSurface8* current = nullptr;
  device->GetDepthStencilSurface(&current);
  // The getter must return the very object that was set, not another wrapper around the same
  // storage. It adds a reference too, dropped on the next line.
  EXPECT_EQ(current, depth);
  current->Release();
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Both are cleared, since neither new surface has contents that the test could rely on.
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 1.0f, 0), D3D_OK);
  // Near quad first, a farther one over all of it: the depth surface keeps the near one in front.
  DrawScreenQuad(0, 0, 64, 128, 0xffff0000, 0.2f);
  // On the left 0.6 fails against the 0.2 left by the red quad. On the right it passes against the
  // cleared 1.0, which shows that the quad was really drawn.
  DrawScreenQuad(0, 0, 128, 128, 0xff00ff00, 0.6f);
  auto pixels = ReadSurface(target);
  EXPECT_TRUE(ColourNear(pixels[64 * 128 + 32], 0xffff0000, 0));
  EXPECT_TRUE(ColourNear(pixels[64 * 128 + 96], 0xff00ff00, 0));
  // A depth surface smaller than the target is refused.
  IDirect3DSurface8* small = nullptr;
  ASSERT_EQ(device->CreateDepthStencilSurface(64, 64, D3DFMT_D16, D3DMULTISAMPLE_NONE, &small), D3D_OK);
  EXPECT_EQ(device->SetRenderTarget(target, small), D3DERR_INVALIDCALL);
  // Also makes the device let go of target and depth before they are released.
  ASSERT_EQ(device->SetRenderTarget(back, mainDepth), D3D_OK);
  small->Release();
  mainDepth->Release();
  back->Release();
  depth->Release();
  target->Release();
}

// Requests a back buffer that may be locked. BackBufferWithoutTheFlagCannotBeLocked covers the
// plain fixture, where the same call is refused.
class LockableBackBuffer : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    // This assigns the flags and does not add to them, so any that the base fixture sets are
    // replaced.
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
  // pBits points at pixel (10, 20), the corner of the rectangle. Green here shows that the lock
  // hands out what was rendered before it.
  EXPECT_TRUE(ColourNear(*static_cast<uint32_t*>(locked.pBits), 0xff00ff00, 0));
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xffff00ff;
  // The written pixels are checked after this call, since a lock's changes are due on the surface
  // once it is unlocked. (20, 30) lies inside the rectangle and (40, 30) to its right.
  ASSERT_EQ(back->UnlockRect(), D3D_OK);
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
  // The structure starts zeroed, so this also checks that a refused lock leaves no pointer behind.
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
  // Default-pool objects do not survive a reset, so Reset is refused while the application still
  // holds any. Both are held here, though neither was ever set on the device.
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL);
  target->Release();
  depth->Release();
  // The earlier refusal must not stop a second attempt with the same parameters.
  EXPECT_EQ(device->Reset(&params), D3D_OK);
}

// A back buffer tall enough for 128 x 128 targets drawn with its depth buffer.
class SurfacesOnLargeBackBuffer : public DeviceTest {
 protected:
  D3DPRESENT_PARAMETERS DefaultParams() override {
    auto p = DeviceTest::DefaultParams();
    // A depth buffer must be at least as large as the target in both directions, and 256 x 192
    // leaves room for 128 x 128.
    p.BackBufferWidth = 256;
    p.BackBufferHeight = 192;
    return p;
  }
};

// Runs the same drawing on a render-target texture and on a plain render-target surface, as the
// two are created by different calls but should behave alike.
TEST_F(SurfacesOnLargeBackBuffer, TargetsOf128DrawWithTheMainDepthAndClearTheirViewport) {
  IDirect3DSurface8* back = nullptr, *depth = nullptr;
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&depth);
  for (bool asTexture : {true, false}) {
    const char* kind = asTexture ? "render-target texture" : "render-target surface";
    IDirect3DTexture8* texture = nullptr;
    IDirect3DSurface8* target = nullptr;
    if (asTexture) {
      ASSERT_EQ(device->CreateTexture(128, 128, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &texture),
                D3D_OK);
      texture->GetSurfaceLevel(0, &target);
    } else {
      ASSERT_EQ(device->CreateRenderTarget(128, 128, D3DFMT_X8R8G8B8, D3DMULTISAMPLE_NONE, TRUE, &target), D3D_OK);
    }
    // Depth 0.4 in the main buffer everywhere; the target's own colours start blue.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xff000000, 0.4f, 0), D3D_OK);
    // The target is set after the clear above, which therefore put depth 0.4 and black into the
    // main buffers.
    ASSERT_EQ(device->SetRenderTarget(target, depth), D3D_OK) << kind;
    IDirect3DSurface8* current = nullptr;
    device->GetRenderTarget(&current);
    EXPECT_EQ(current, target) << kind;
    current->Release();
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff0000ff, 1.0f, 0), D3D_OK);
    // Clear honours the viewport of the target: only 32..96 turns white.
    D3DVIEWPORT8 inner{32, 32, 64, 64, 0, 1};
    device->SetViewport(&inner);
    // The viewport covers x and y from 32 up to but not including 96. Null rectangles mean the
    // whole viewport, not the whole surface, so the blue border stays.
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffffffff, 1.0f, 0), D3D_OK);
    D3DVIEWPORT8 whole{0, 0, 128, 128, 0, 1};
    // Without the full viewport the quads at the top and bottom, both outside 32 to 96, would be
    // clipped away.
    device->SetViewport(&whole);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    // Red at the top in front of the stored depth, green at the bottom behind it.
    DrawScreenQuad(0, 0, 128, 16, 0xffff0000, 0.2f);
    // 0.6 lies behind the stored 0.4, so blue is expected in these rows. Green would mean that the
    // main depth buffer was not in use.
    DrawScreenQuad(0, 112, 128, 128, 0xff00ff00, 0.6f);
    auto pixels = ReadSurface(target);
    struct Probe {
      UINT x, y;
      uint32_t expected;
      const char* what;
    } probes[] = {{64, 8, 0xffff0000, "row 0 is the top"},
                  {64, 120, 0xff0000ff, "the depth test used the main buffer"},
                  {64, 64, 0xffffffff, "inside the cleared viewport"},
                  {16, 64, 0xff0000ff, "outside the cleared viewport"},
                  {100, 40, 0xff0000ff, "outside the cleared viewport, right"}};
    for (const auto& p : probes)
      EXPECT_TRUE(ColourNear(pixels[p.y * 128 + p.x], p.expected, 0)) << kind << ": " << p.what;
    // Restored within the loop, because the next pass begins by clearing the main buffers through
    // whatever target is set.
    ASSERT_EQ(device->SetRenderTarget(back, depth), D3D_OK);
    // The back buffer was not touched by any of it.
    EXPECT_TRUE(ColourNear(Pixel(64, 8), 0xff000000, 0)) << kind;
    target->Release();
    // Stays null in the second pass, where the surface was created on its own.
    if (texture) texture->Release();
  }
  back->Release();
  depth->Release();
}

TEST_F(Surfaces, CopyRectsCopiesSeveralRectanglesAndNullPointsKeepPlaces) {
  IDirect3DSurface8* source = nullptr, *dest = nullptr;
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &source), D3D_OK);
  ASSERT_EQ(device->CreateImageSurface(32, 32, D3DFMT_A8R8G8B8, &dest), D3D_OK);
  // The colour function is called for each texel position, and rows are stepped by Pitch. The
  // surface must not be locked already.
  auto fill = [](IDirect3DSurface8* surface, auto colourAt) {
    D3DLOCKED_RECT locked{};
    surface->LockRect(&locked, nullptr, 0);
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = colourAt(x, y);
    surface->UnlockRect();
  };
  // Each texel records its own place, y in green and x in blue: (12, 21) holds 0xff00150c. A
  // copied texel thus tells where it came from.
  fill(source, [](int x, int y) { return 0xff000000u | static_cast<uint32_t>(y) << 8 | static_cast<uint32_t>(x); });
  fill(dest, [](int, int) { return 0u; });
  // Right and bottom are exclusive: 4 x 4 texels, and 4 x 2 texels starting at (10, 20).
  const RECT rects[2] = {{0, 0, 4, 4}, {10, 20, 14, 22}};
  struct Case {
    bool withPoints;
    int x, y;
    uint32_t expected;
  } cases[] = {{false, 1, 1, 0xff000101}, {false, 12, 21, 0xff00150c}, {false, 5, 5, 0},
               {true, 17, 18, 0xff000101}, {true, 3, 4, 0xff00150b},  {true, 1, 1, 0}};
  // Point i belongs to rectangle i. Source (1, 1) goes to (17, 18), and (11, 21) goes to (2 + 1, 3
  // + 1) = (3, 4), where 0xff00150b is expected.
  const POINT points[2] = {{16, 17}, {2, 3}};
  for (bool withPoints : {false, true}) {
    // Emptied for each pass. Otherwise (1, 1), written in place by the first pass, would still be
    // there when the second expects 0.
    fill(dest, [](int, int) { return 0u; });
    ASSERT_EQ(device->CopyRects(source, rects, 2, dest, withPoints ? points : nullptr), D3D_OK);
    D3DLOCKED_RECT locked{};
    dest->LockRect(&locked, nullptr, D3DLOCK_READONLY);
    for (const auto& c : cases) {
      if (c.withPoints != withPoints) continue;
      uint32_t got = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.pBits) + c.y * locked.Pitch)[c.x];
      EXPECT_EQ(got, c.expected) << (withPoints ? "to points" : "in place") << " at " << c.x << ", " << c.y;
    }
    dest->UnlockRect();
  }
  // A destination point that pushes the rectangle off the surface is refused.
  const POINT off{30, 30};
  // The first rectangle is 4 wide, so at 30 it would end at 34 on a surface of 32.
  EXPECT_EQ(device->CopyRects(source, rects, 1, dest, &off), D3DERR_INVALIDCALL);
  dest->Release();
  source->Release();
}

TEST_F(Surfaces, MipLevelsLockedThroughTheirSurfacesAndBlendedByLinearMipFilter) {
  const uint32_t colours[] = {0xffff0000, 0xff00ff00, 0xff0000ff};
  IDirect3DTexture8* texture =
      MakeTexture(64, 64, D3DFMT_X8R8G8B8, [&](UINT, UINT, UINT level) { return colours[level]; }, 3);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_POINT);
  device->SetTexture(0, texture);
  ClearAll();
  DrawScreenQuad(0, 0, 32, 32, 0xffffffff);
  ASSERT_TRUE(ColourNear(Pixel(16, 16), 0xff00ff00, 0));
  // Level 1 rewritten through its surface after a draw: the next draw samples the new texels.
  IDirect3DSurface8* level = nullptr;
  // The surface is a view of the texture's level 1, so writes through it change what the texture
  // samples.
  ASSERT_EQ(texture->GetSurfaceLevel(1, &level), D3D_OK);
  D3DSURFACE_DESC desc{};
  level->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 32u);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(level->LockRect(&locked, nullptr, 0), D3D_OK);
  for (UINT y = 0; y < 32; ++y)
    for (UINT x = 0; x < 32; ++x)
      reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] = 0xffffff00;
  level->UnlockRect();
  level->Release();
  ClearAll();
  DrawScreenQuad(0, 0, 32, 32, 0xffffffff);
  EXPECT_TRUE(ColourNear(Pixel(16, 16), 0xffffff00, 0)) << "level 1 after its surface was locked";
  // Halfway between levels 0 and 1 (64 texels over 64 / sqrt 2 pixels, lod 0.5), LINEAR mixes them evenly.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_LINEAR);
  // The texture is still bound, and level 1 is now yellow while level 0 is still red.
  ClearAll();
  DrawScreenQuad(0, 0, 45.25f, 45.25f, 0xffffffff);
  // Half red (ff, 00, 00) and half yellow (ff, ff, 00) is (ff, 80, 00). The wide tolerance allows
  // for a level of detail that is not exactly 0.5.
  EXPECT_TRUE(ColourNear(Pixel(22, 22), 0xffff8000, 12)) << "red and yellow mixed";
  device->SetTexture(0, nullptr);
  texture->Release();
}

// Draws a managed texture from a managed vertex buffer before and after a reset without filling
// either again, then makes a new default-pool target in place of the released one.
TEST_F(Surfaces, ResetKeepsManagedObjectsDrawableAndDefaultOnesAreMadeAgain) {
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  IDirect3DTexture8* managed = MakeTexture(4, 4, D3DFMT_X8R8G8B8, [](UINT, UINT, UINT) { return 0xff00ff00u; });
  IDirect3DVertexBuffer8* vb = nullptr;
  ASSERT_EQ(device->CreateVertexBuffer(4 * sizeof(ScreenVertex), D3DUSAGE_WRITEONLY, kScreenFvf, D3DPOOL_MANAGED, &vb),
            D3D_OK);
  ScreenVertex* v = nullptr;
  vb->Lock(0, 0, reinterpret_cast<BYTE**>(&v), 0);
  // The strip runs bottom left, top left, bottom right, top right, and covers 80 x 60 pixels. The
  // coordinates are already in screen space.
  const ScreenVertex quad[4] = {{0, 60, 0.5f, 1, 0xffffffff, 0, 1}, {0, 0, 0.5f, 1, 0xffffffff, 0, 0},
                                {80, 60, 0.5f, 1, 0xffffffff, 1, 1}, {80, 0, 0.5f, 1, 0xffffffff, 1, 0}};
  std::memcpy(v, quad, sizeof quad);
  vb->Unlock();
  IDirect3DTexture8* target = nullptr;
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  // Draw once so every object has its GL side, then reset: the default-pool target must go first.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTexture(0, managed);
  device->SetVertexShader(kScreenFvf);
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  ClearAll();
  device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2);
  EXPECT_EQ(device->Reset(&params), D3DERR_INVALIDCALL) << "a default-pool texture is still held";
  target->Release();
  // The managed texture and buffer are still held, and that does not stop the reset. Only the
  // default-pool target had to go.
  ASSERT_EQ(device->Reset(&params), D3D_OK);
  // Bindings are gone after a reset; the managed objects themselves still draw.
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  // Reset returns render and stage states to their defaults, so the states, the vertex format and
  // the stream are all set again before drawing.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTexture(0, managed);
  device->SetVertexShader(kScreenFvf);
  device->SetStreamSource(0, vb, sizeof(ScreenVertex));
  ClearAll();
  ASSERT_EQ(device->DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2), D3D_OK);
  // (40, 30) is the middle of the quad and (120, 90) lies outside it, where the clear colour must
  // remain.
  EXPECT_TRUE(ColourNear(Pixel(40, 30), 0xff00ff00, 0)) << "managed texture and buffer after Reset";
  EXPECT_TRUE(ColourNear(Pixel(120, 90), 0xff000000, 0));
  // A new render target works as before.
  ASSERT_EQ(device->CreateTexture(64, 64, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &target), D3D_OK);
  IDirect3DSurface8* level = nullptr, *back = nullptr, *depth = nullptr;
  target->GetSurfaceLevel(0, &level);
  device->GetRenderTarget(&back);
  device->GetDepthStencilSurface(&depth);
  ASSERT_EQ(device->SetRenderTarget(level, depth), D3D_OK);
  ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xffff00ff, 1.0f, 0), D3D_OK);
  EXPECT_TRUE(ColourNear(ReadSurface(level)[32 * 64 + 32], 0xffff00ff, 0));
  // The main surfaces go back in place and the bindings are cleared before the releases, so the
  // device keeps no reference to the objects made here.
  device->SetRenderTarget(back, depth);
  device->SetTexture(0, nullptr);
  device->SetStreamSource(0, nullptr, 0);
  level->Release();
  back->Release();
  depth->Release();
  target->Release();
  vb->Release();
  managed->Release();
}

}  // namespace
}  // namespace d3d8_test
