// A device per test, in the manner of Direct3D conformance tests: big quads in
// saturated colours, read back through GetBackBuffer + CopyRects into an image
// surface, compared in the middle of regions with a tolerance. Every test ends
// with the device's reference count at 0.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d8.h"
#include "platform/win32.h"
#include "tests/support/test_device.h"

namespace d3d8_test {

constexpr UINT kWidth = 160;
constexpr UINT kHeight = 120;

struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// The 36-byte lit vertex of effects and meshes.
struct LitVertex {
  float x, y, z, nx, ny, nz;
  D3DCOLOR colour;
  float u, v;
};
constexpr DWORD kLitFvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE | D3DFVF_TEX1;

inline D3DMATRIX Identity() {
  D3DMATRIX m{};
  m._11 = m._22 = m._33 = m._44 = 1;
  return m;
}

inline std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", v);
  return text;
}

// Colours match when every channel is within tolerance.
inline ::testing::AssertionResult ColourNear(uint32_t got, uint32_t expected, int tolerance, bool alpha = false) {
  for (int shift = 0; shift < (alpha ? 32 : 24); shift += 8) {
    int a = static_cast<int>((got >> shift) & 0xff), b = static_cast<int>((expected >> shift) & 0xff);
    if (std::abs(a - b) > tolerance)
      return ::testing::AssertionFailure() << "got " << Hex(got) << ", expected " << Hex(expected) << " (+-"
                                           << tolerance << ")";
  }
  return ::testing::AssertionSuccess();
}

class DeviceTest : public ::testing::Test, public velmora::test::DeviceWindow {
 protected:
  DeviceTest() : DeviceWindow(kWidth, kHeight) {}

  void SetUp() override {
    ASSERT_NE(window, nullptr);
    ASSERT_NE(d3d, nullptr);
    params = DefaultParams();
    HRESULT hr = CreateDevice(&params);
    if (FAILED(hr)) GTEST_SKIP() << "no Direct3D device on this machine's OpenGL (" << Hex(static_cast<uint32_t>(hr)) << ")";
  }

  void TearDown() override {
    if (device) {
      EXPECT_EQ(ReleaseDevice(), 0u) << "the test leaked device objects";
    }
  }

  // Full screen at the fixture's size, with depth and stencil.
  virtual D3DPRESENT_PARAMETERS DefaultParams() {
    D3DPRESENT_PARAMETERS p = velmora::test::PresentParameters(kWidth, kHeight, D3DFMT_D24S8);
    p.hDeviceWindow = window;
    p.Windowed = FALSE;
    return p;
  }

  // The pixels of a surface of the back buffer's size and format (A8R8G8B8 or X8R8G8B8), row 0 first.
  std::vector<uint32_t> ReadSurface(IDirect3DSurface8* source) {
    D3DSURFACE_DESC desc{};
    source->GetDesc(&desc);
    IDirect3DSurface8* image = nullptr;
    EXPECT_EQ(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image), D3D_OK);
    EXPECT_EQ(device->CopyRects(source, nullptr, 0, image, nullptr), D3D_OK);
    std::vector<uint32_t> pixels(desc.Width * desc.Height);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(image->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      std::memcpy(&pixels[y * desc.Width], static_cast<const uint8_t*>(locked.pBits) + y * locked.Pitch,
                  desc.Width * 4);
    image->UnlockRect();
    image->Release();
    return pixels;
  }

  std::vector<uint32_t> ReadBackBuffer() {
    IDirect3DSurface8* back = nullptr;
    EXPECT_EQ(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    auto pixels = ReadSurface(back);
    back->Release();
    return pixels;
  }

  // Pixel (x, y) of the back buffer.
  uint32_t Pixel(UINT x, UINT y) { return ReadBackBuffer()[y * kWidth + x]; }

  // A pre-transformed quad from (x1, y1) to (x2, y2) in pixels, one colour, texture 0..1.
  void DrawScreenQuad(float x1, float y1, float x2, float y2, D3DCOLOR colour, float z = 0.5f) {
    ScreenVertex quad[4] = {{x1, y2, z, 1, colour, 0, 1},
                            {x1, y1, z, 1, colour, 0, 0},
                            {x2, y2, z, 1, colour, 1, 1},
                            {x2, y1, z, 1, colour, 1, 0}};
    ASSERT_EQ(device->SetVertexShader(kScreenFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(ScreenVertex)), D3D_OK);
  }

  // A quad in world space from (x1, y1) to (x2, y2) at depth z, normal towards the viewer (-z).
  // With identity transforms the square -1..1 fills the back buffer.
  void DrawWorldQuad(float x1, float y1, float x2, float y2, float z, D3DCOLOR colour) {
    LitVertex quad[4] = {{x1, y1, z, 0, 0, -1, colour, 0, 1},
                         {x1, y2, z, 0, 0, -1, colour, 0, 0},
                         {x2, y1, z, 0, 0, -1, colour, 1, 1},
                         {x2, y2, z, 0, 0, -1, colour, 1, 0}};
    ASSERT_EQ(device->SetVertexShader(kLitFvf), D3D_OK);
    ASSERT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(LitVertex)), D3D_OK);
  }

  void ClearAll(D3DCOLOR colour = 0xff000000, float z = 1.0f) {
    ASSERT_EQ(device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, colour, z, 0), D3D_OK);
  }

  // A texture filled by colourAt(x, y, level), every level of its chain.
  template <class F>
  IDirect3DTexture8* MakeTexture(UINT w, UINT h, D3DFORMAT format, F colourAt, UINT levels = 1) {
    IDirect3DTexture8* texture = nullptr;
    EXPECT_EQ(device->CreateTexture(w, h, levels, 0, format, D3DPOOL_MANAGED, &texture), D3D_OK);
    if (!texture) return nullptr;
    for (UINT level = 0; level < texture->GetLevelCount(); ++level) {
      D3DSURFACE_DESC desc{};
      texture->GetLevelDesc(level, &desc);
      D3DLOCKED_RECT locked{};
      EXPECT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
      for (UINT y = 0; y < desc.Height; ++y)
        for (UINT x = 0; x < desc.Width; ++x)
          reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
              colourAt(x, y, level);
      texture->UnlockRect(level);
    }
    return texture;
  }

  D3DPRESENT_PARAMETERS params{};
};

}  // namespace d3d8_test
