// A test device with the vertex-buffer pool and the texture store bound to
// it, as device creation binds them in a saver run.
#pragma once

#include "d3d/vertex_buffer_pool.h"
#include "model/texture_store.h"
#include "overlay/overlay.h"
#include "tests/support/test_device.h"

namespace velmora::test {

class OverlayDevice : public TestDevice {
 public:
  explicit OverlayDevice(int size = 256) : TestDevice(size, size) {
    if (!device) return;
    ClearTextureStore();
    InitTextureStore(d3d, device, D3DFMT_X8R8G8B8, window);
    VertexBufferPool::Instance().Clear();
    VertexBufferPool::Instance().Init(device, window);
  }
  ~OverlayDevice() {
    if (!device) return;
    device->SetTexture(0, nullptr);
    device->SetStreamSource(0, nullptr, 0);
    ReleaseTextures();
    ClearTextureStore();
    VertexBufferPool::Instance().Clear();
  }

  // Red, green and blue of a back-buffer pixel.
  struct Rgb {
    int r, g, b;
  };
  Rgb At(int x, int y) {
    const DWORD p = Pixel(x, y);
    return {static_cast<int>(p >> 16 & 255), static_cast<int>(p >> 8 & 255), static_cast<int>(p & 255)};
  }
};

}  // namespace velmora::test

#define VELMORA_REQUIRE_OVERLAY_DEVICE(name)                                        \
  ::velmora::test::OverlayDevice name;                                              \
  if (!name.device) GTEST_SKIP() << "no Direct3D device (no GL context here)"
