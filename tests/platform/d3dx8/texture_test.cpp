// Texture creation on a real device: sizes, formats, levels and pixels as the callers ask.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <stb_image_write.h>

#include "platform/d3dx8.h"
#include "tests/support/test_device.h"
#include "tests/support/vectors.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Receives the encoded image from stb through its write callback. Output may arrive in several
// pieces, so each piece is added at the end of the vector behind `context`, and their order makes
// the file.
void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// A w × h TGA with alpha: left half opaque red, right half half-transparent blue.
Bytes MakeTga(int w, int h) {
  // Starts all zero, and the loop leaves p[1] alone, so green is 0 in every pixel.
  std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
      // Integer division: columns 0 to 3 are red when w is 8, columns 0 to 2 when it is 6.
      const bool left = x < w / 2;
      p[0] = left ? 255 : 0;
      p[2] = left ? 0 : 255;
      p[3] = left ? 255 : 128;
    }
  Bytes out;
  // Four components per pixel make stb write the alpha channel too; with three the
  // half-transparent side would be lost.
  stbi_write_tga_to_func(Append, &out, w, h, 4, rgba.data());
  return out;
}

// Writes the low byte first whatever the host's order, as DDS headers need: 0x81007 becomes 07 10
// 08 00.
void Put32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A 4 × 4 DXT1 file with one block: solid pure green (0x07E0 as both endpoints).
Bytes MakeDxt1() {
  Bytes h = {'D', 'D', 'S', ' '};
  // The 31 words are the 124 bytes that the first word announces. With the four magic bytes before
  // them and the one 8-byte block after them the file is 136 bytes long. The header declares a
  // single level.
  const uint32_t header[31] = {124, 0x81007, 4, 4, 8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               32, 0x4, 0x31545844, 0, 0, 0, 0, 0, 0x1000, 0, 0, 0, 0};
  for (uint32_t v : header) Put32(h, v);
  // Two 16-bit endpoints, low byte first, then 32 bits of indices. All indices are 0, so each of
  // the 16 texels takes the first endpoint.
  const uint8_t block[8] = {0xe0, 0x07, 0xe0, 0x07, 0, 0, 0, 0};
  h.insert(h.end(), block, block + 8);
  return h;
}

// A 4 × 4 uncompressed DDS of `bits` per pixel with the given masks, every pixel `pixel`.
Bytes MakeUncompressedDds(uint32_t bits, uint32_t r, uint32_t g, uint32_t b, uint32_t a, uint32_t pixel) {
  Bytes h = {'D', 'D', 'S', ' '};
  // The fifth word is the row pitch in bytes: 4 * 24 / 8 = 12 for 24-bit pixels. The alpha flag is
  // set just when an alpha mask is given, so a mask of 0 describes a file without alpha.
  const uint32_t header[31] = {124, 0x1007, 4, 4, 4 * bits / 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                               32, 0x40u | (a ? 0x1u : 0u), 0, bits, r, g, b, a, 0x1000, 0, 0, 0, 0};
  for (uint32_t v : header) Put32(h, v);
  // Sixteen pixels without row padding, each low byte first: the 24-bit pixel 0x102030 is stored
  // as 30 20 10.
  for (int i = 0; i < 16; ++i)
    for (uint32_t k = 0; k < bits / 8; ++k) h.push_back(static_cast<uint8_t>(pixel >> (8 * k)));
  return h;
}

// Returns the `bytes` low bytes of one texel, the rest zero. A failed lock gives 0xDEADBEEF, which
// matches none of the values expected below, so it shows up as a failed comparison. For a
// block-compressed level only (0, 0) is meaningful, as the pitch then spans a row of blocks.
DWORD ReadTexel(IDirect3DTexture8* texture, UINT level, int x, int y, UINT bytes) {
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(level, &locked, nullptr, D3DLOCK_READONLY))) return 0xDEADBEEF;
  DWORD v = 0;
  // Rows are stepped by the locked pitch, which may be larger than width times `bytes`.
  std::memcpy(&v, static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch + x * bytes, bytes);
  texture->UnlockRect(level);
  return v;
}

TEST(D3dx8Texture, FileSizeFormatAndFullChain) {
  VELMORA_REQUIRE_DEVICE(t);
  const Bytes tga = MakeTga(8, 4);
  IDirect3DTexture8* texture = nullptr;
  D3DXIMAGE_INFO info{};
  // Width and height 0 take the file's size, level count 0 asks for the full chain, and
  // D3DFMT_UNKNOWN keeps the file's format.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(t.device, tga.data(), static_cast<UINT>(tga.size()), 0, 0, 0,
                                                      0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT,
                                                      0, &info, nullptr, &texture));
  EXPECT_EQ(8u, info.Width);
  EXPECT_EQ(D3DXIFF_TGA, info.ImageFileFormat);
  EXPECT_EQ(D3DFMT_A8R8G8B8, info.Format);
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(8u, desc.Width);
  EXPECT_EQ(4u, desc.Height);
  EXPECT_EQ(D3DFMT_A8R8G8B8, desc.Format);
  EXPECT_EQ(4u, texture->GetLevelCount());  // 8×4, 4×2, 2×1, 1×1
  // Column 1 lies in the red half, column 6 in the blue one, whose alpha of 128 is the 0x80 on
  // top.
  EXPECT_EQ(0xffff0000u, ReadTexel(texture, 0, 1, 1, 4));
  EXPECT_EQ(0x800000ffu, ReadTexel(texture, 0, 6, 2, 4));
  // The last level averages the halves.
  const DWORD last = ReadTexel(texture, 3, 0, 0, 4);
  // Alpha averages to (255 + 128) / 2 = 191.5 and red to 255 / 2 = 127.5. The tolerance of 2
  // leaves room for rounding at each of the three reductions.
  EXPECT_NEAR(0xbf, static_cast<int>(last >> 24), 2);
  EXPECT_NEAR(0x80, static_cast<int>((last >> 16) & 0xff), 2);
  texture->Release();

  // A size from the file rounds up to powers of two; an explicit size is kept.
  const Bytes odd = MakeTga(6, 3);
  struct Case {
    // The file is 6 × 3, so 6 rounds up to 8 and 3 to 4. The last case passes the same 6 × 3
    // explicitly: rounding depends on who names the size, not on the numbers.
    UINT width, height, expectedWidth, expectedHeight;
  } cases[] = {{D3DX_DEFAULT, D3DX_DEFAULT, 8, 4}, {0, 0, 8, 4}, {6, 3, 6, 3}};
  for (const Case& c : cases) {
    ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(t.device, odd.data(), static_cast<UINT>(odd.size()), c.width,
                                                        c.height, 1, 0, D3DFMT_UNKNOWN, D3DPOOL_MANAGED,
                                                        D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
    texture->GetLevelDesc(0, &desc);
    EXPECT_EQ(c.expectedWidth, desc.Width);
    EXPECT_EQ(c.expectedHeight, desc.Height);
    // The next case overwrites the pointer, so the reference has to go first.
    texture->Release();
  }
}

TEST(D3dx8Texture, ForcedSizeAndSixteenBitFormat) {
  VELMORA_REQUIRE_DEVICE(t);
  const Bytes tga = MakeTga(8, 4);
  IDirect3DTexture8* texture = nullptr;
  // Scales 8 × 4 up to 128 × 128, by 16 across and 32 down. Point filtering copies source texels
  // without blending, which is what allows exact comparisons below.
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(t.device, tga.data(), static_cast<UINT>(tga.size()), 128, 128,
                                                      1, 0, D3DFMT_R5G6B5, D3DPOOL_MANAGED, D3DX_FILTER_POINT,
                                                      D3DX_DEFAULT, 0, nullptr, nullptr, &texture));
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(128u, desc.Width);
  EXPECT_EQ(128u, desc.Height);
  EXPECT_EQ(D3DFMT_R5G6B5, desc.Format);
  EXPECT_EQ(1u, texture->GetLevelCount());
  // Column 10 comes from source column 10 / 16 = 0, red; column 100 from 100 / 16 = 6, blue.
  // R5G6B5 has no alpha, so the half-transparent blue is stored as full blue.
  EXPECT_EQ(0xf800u, ReadTexel(texture, 0, 10, 100, 2));
  EXPECT_EQ(0x001fu, ReadTexel(texture, 0, 100, 10, 2));
  texture->Release();
}

TEST(D3dx8Texture, DdsBlocksAndDefaults) {
  VELMORA_REQUIRE_DEVICE(t);
  const Bytes dds = MakeDxt1();
  IDirect3DTexture8* texture = nullptr;
  ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemory(t.device, dds.data(), static_cast<UINT>(dds.size()), &texture));
  D3DSURFACE_DESC desc{};
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(4u, desc.Width);
  // A device may lack DXT1 support, so both outcomes pass: the compressed block itself, or 32-bit
  // texels decoded from it.
  if (desc.Format == D3DFMT_DXT1) {
    EXPECT_EQ(0x07e007e0u, ReadTexel(texture, 0, 0, 0, 4));  // the block copied as it is
  } else {
    // The top byte is forced to ff on the read value, so the check covers colour alone and holds
    // with or without an alpha channel.
    EXPECT_EQ(0xff00ff00u, ReadTexel(texture, 0, 2, 2, 4) | 0xff000000u);  // decoded
  }
  // The file carries one level, yet the texture has 4 × 4, 2 × 2 and 1 × 1: the missing ones are
  // added.
  EXPECT_EQ(3u, texture->GetLevelCount());
  texture->Release();

  // A plain texture of the default size.
  ASSERT_EQ(S_OK, D3DXCreateTexture(t.device, D3DX_DEFAULT, D3DX_DEFAULT, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED,
                                    &texture));
  texture->GetLevelDesc(0, &desc);
  EXPECT_EQ(256u, desc.Width);
  texture->Release();
}

TEST(D3dx8Texture, BadDataCreatesNothing) {
  VELMORA_REQUIRE_DEVICE(t);
  const uint8_t junk[64] = {1, 2, 3};
  // Starts as a non-null dummy, so the null check after the call proves that the failing call
  // itself cleared the pointer.
  IDirect3DTexture8* texture = reinterpret_cast<IDirect3DTexture8*>(0x1);
  EXPECT_EQ(D3DXERR_INVALIDDATA, D3DXCreateTextureFromFileInMemory(t.device, junk, sizeof junk, &texture));
  EXPECT_EQ(nullptr, texture);
  // The data is just as bad here, but the missing device decides the code.
  EXPECT_EQ(D3DERR_INVALIDCALL, D3DXCreateTextureFromFileInMemory(nullptr, junk, sizeof junk, &texture));
  // Just failure is required for a missing file, not a particular code.
  EXPECT_NE(S_OK, D3DXCreateTextureFromFileA(t.device, "/nonexistent/velmora/texture.jpg", &texture));
  EXPECT_EQ(nullptr, texture);
}

// A DDS whose masks are not exactly its label's is converted, never copied: its pixels come
// out right in the file's own format and in a forced one.
TEST(D3dx8Texture, DdsOfNoDirect3DFormatIsConverted) {
  VELMORA_REQUIRE_DEVICE(t);
  struct Case {
    const char* name;
    Bytes dds;
    D3DFORMAT format;  // asked for; D3DFMT_UNKNOWN takes the file's
    // In the first case the masks pick red 10, green 20, blue 30 and alpha 80 out of 0x80302010,
    // giving 0x80102030. In the 16-bit cases 0x0321 holds red 1, green 2 and blue 3; each 4-bit
    // value is widened by repeating its digit, to 11, 22 and 33. Without an alpha mask the top
    // byte must be ff, in X8R8G8B8 as well.
    DWORD expected;    // texel (0, 0) as stored in a 32-bit format
  } cases[] = {
      {"32 bits, red and blue swapped", MakeUncompressedDds(32, 0xff, 0xff00, 0xff0000, 0xff000000u, 0x80302010u),
       D3DFMT_UNKNOWN, 0x80102030u},
      {"16 bits, blue high", MakeUncompressedDds(16, 0xf, 0xf0, 0xf00, 0, 0x0321), D3DFMT_UNKNOWN, 0xff112233u},
      {"16 bits, blue high, into X8R8G8B8", MakeUncompressedDds(16, 0xf, 0xf0, 0xf00, 0, 0x0321), D3DFMT_X8R8G8B8,
       0xff112233u},
      {"24 bits, red and blue swapped", MakeUncompressedDds(24, 0xff, 0xff00, 0xff0000, 0, 0x102030), D3DFMT_UNKNOWN,
       0xff302010u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IDirect3DTexture8* texture = nullptr;
    D3DXIMAGE_INFO info{};
    ASSERT_EQ(S_OK, D3DXCreateTextureFromFileInMemoryEx(t.device, c.dds.data(), static_cast<UINT>(c.dds.size()), 0, 0,
                                                        1, 0, c.format, D3DPOOL_MANAGED, D3DX_FILTER_NONE,
                                                        D3DX_DEFAULT, 0, &info, nullptr, &texture));
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(0, &desc);
    // Stops the test for any other format, since the four-byte read below makes sense only for
    // 32-bit texels.
    ASSERT_TRUE(desc.Format == D3DFMT_A8R8G8B8 || desc.Format == D3DFMT_X8R8G8B8) << desc.Format;
    // All pixels of the file are equal, so the far corner must hold the same value; reaching it
    // also depends on every row before it having been laid out correctly.
    EXPECT_EQ(c.expected, ReadTexel(texture, 0, 3, 3, 4));
    texture->Release();
  }
}

// Every input that once broke a parser of ours or a decoder we use, through the whole texture
// path in the file's format, a forced 16-bit one and a size of our own: made or refused.
TEST(D3dx8Texture, FuzzFindingsMakeTexturesOrFailCleanly) {
  VELMORA_REQUIRE_VECTORS(vectors);
  VELMORA_REQUIRE_DEVICE(t);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(vectors / "fuzz")) {
    // Notes kept beside the inputs are not inputs, and subdirectories are not entered.
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++files;
    std::ifstream in(entry.path(), std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const Bytes data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The three requests take different paths: everything from the file, a conversion to 16 bits
    // with a single level, and a resize to 3 × 5, which is no power of two, with a full chain.
    struct Request {
      UINT width, height, levels;
      D3DFORMAT format;
    } requests[] = {{D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, D3DFMT_UNKNOWN},
                    {D3DX_DEFAULT, D3DX_DEFAULT, 1, D3DFMT_R5G6B5},
                    {3, 5, 0, D3DFMT_A8R8G8B8}};
    for (const Request& r : requests) {
      SCOPED_TRACE(entry.path().filename().string() + " as " + std::to_string(r.format));
      IDirect3DTexture8* texture = nullptr;
      const HRESULT hr = D3DXCreateTextureFromFileInMemoryEx(
          t.device, data.data(), static_cast<UINT>(data.size()), r.width, r.height, r.levels, 0, r.format,
          D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr, nullptr, &texture);
      if (SUCCEEDED(hr)) {
        ASSERT_NE(nullptr, texture);
        texture->Release();
      } else {
        // A refusal must carry this one code and leave no texture; any other failure code counts
        // as a finding.
        EXPECT_EQ(D3DXERR_INVALIDDATA, hr);
        EXPECT_EQ(nullptr, texture);
      }
    }
  }
  // Without this an empty directory would pass with nothing tested.
  EXPECT_GT(files, 0);
}

}  // namespace
