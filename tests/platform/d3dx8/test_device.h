// A small windowed device for tests that draw or create textures; tests skip when the
// machine has no GL context to give.
#pragma once

#include <gtest/gtest.h>

#include "platform/d3d8.h"
#include "platform/win32.h"

namespace velmora::test {

class TestDevice {
 public:
  TestDevice(int width = 64, int height = 64) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "VelmoraD3dxTest";
    RegisterClassA(&wc);
    window = CreateWindowExA(0, "VelmoraD3dxTest", "test", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                             nullptr);
    d3d = Direct3DCreate8(D3D_SDK_VERSION);
    if (!window || !d3d) return;
    D3DPRESENT_PARAMETERS pp = Parameters(width, height);
    d3d->CreateDevice(0, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &pp, &device);
  }
  // The windowed presentation the device is made with, and reset with.
  static D3DPRESENT_PARAMETERS Parameters(int width, int height) {
    D3DPRESENT_PARAMETERS pp{};
    pp.BackBufferWidth = width;
    pp.BackBufferHeight = height;
    pp.BackBufferFormat = D3DFMT_X8R8G8B8;
    pp.BackBufferCount = 1;
    pp.SwapEffect = D3DSWAPEFFECT_DISCARD;
    pp.Windowed = TRUE;
    pp.EnableAutoDepthStencil = TRUE;
    pp.AutoDepthStencilFormat = D3DFMT_D16;
    return pp;
  }
  ~TestDevice() {
    if (device) device->Release();
    if (d3d) d3d->Release();
    if (window) DestroyWindow(window);
  }
  TestDevice(const TestDevice&) = delete;
  TestDevice& operator=(const TestDevice&) = delete;

  // The ARGB value of the back buffer at (x, y), row 0 at the top (read through a copy into
  // an image surface, the way the device offers read-backs).
  DWORD Pixel(int x, int y) {
    IDirect3DSurface8* back = nullptr;
    IDirect3DSurface8* image = nullptr;
    DWORD value = 0;
    D3DSURFACE_DESC desc{};
    if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && SUCCEEDED(back->GetDesc(&desc)) &&
        SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image)) &&
        SUCCEEDED(device->CopyRects(back, nullptr, 0, image, nullptr))) {
      D3DLOCKED_RECT locked{};
      if (SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        value = static_cast<const DWORD*>(locked.pBits)[y * (locked.Pitch / 4) + x];
        image->UnlockRect();
      }
    }
    if (image) image->Release();
    if (back) back->Release();
    return value;
  }

  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

}  // namespace velmora::test

#define VELMORA_REQUIRE_DEVICE(name)                                              \
  ::velmora::test::TestDevice name;                                               \
  if (!name.device) GTEST_SKIP() << "no Direct3D device (no GL context here)"
