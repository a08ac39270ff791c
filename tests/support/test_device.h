// Direct3D devices for tests, benchmarks and the room preview, on a popup window that
// nothing shows. Where the machine has no GL context to give, no device is made; each
// caller says so in its own way (a test skips, a benchmark reports an error).
#pragma once

#include <vector>

#include "platform/d3d8.h"
#include "platform/win32.h"

namespace velmora::test {

// One X8R8G8B8 back buffer of width x height, discarded at each present, with a depth
// buffer in depthFormat; windowed. Callers change what their device needs otherwise.
D3DPRESENT_PARAMETERS PresentParameters(UINT width, UINT height, D3DFORMAT depthFormat = D3DFMT_D16);

// A width x height popup window and the Direct3D object; CreateDevice makes the device on
// them. The destructor releases the device, then the Direct3D object, then destroys the
// window.
class DeviceWindow {
 public:
  DeviceWindow(int width, int height);
  ~DeviceWindow();
  DeviceWindow(const DeviceWindow&) = delete;
  DeviceWindow& operator=(const DeviceWindow&) = delete;

  // The Direct3D object's answer (E_FAIL without a window or Direct3D object), which fills
  // in *parameters as it does; device stays null when it fails.
  HRESULT CreateDevice(D3DPRESENT_PARAMETERS* parameters, DWORD behaviour = D3DCREATE_SOFTWARE_VERTEXPROCESSING);
  // Releases the device and returns the count Release gave: 0 unless something still
  // holds a reference to it.
  ULONG ReleaseDevice();

  HWND window = nullptr;
  IDirect3D8* d3d = nullptr;
  IDirect3DDevice8* device = nullptr;
};

// The back buffer's pixels, read through a copy into an image surface (the way the device
// offers read-backs); row 0 at the top. Empty when the buffer cannot be read.
struct BackBufferPixels {
  UINT width = 0;
  UINT height = 0;
  std::vector<DWORD> argb;  // a 32-bit format's values as they are stored
};
BackBufferPixels ReadBackBuffer(IDirect3DDevice8* device);

// A device made at once with PresentParameters(width, height, depthFormat).
class TestDevice : public DeviceWindow {
 public:
  explicit TestDevice(int width = 64, int height = 64, D3DFORMAT depthFormat = D3DFMT_D16);

  // The ARGB value of the back buffer at (x, y), row 0 at the top; 0 when it cannot be read.
  DWORD Pixel(int x, int y);
};

}  // namespace velmora::test

// For GoogleTest cases: a TestDevice named `name`, or the case skipped.
#define VELMORA_REQUIRE_DEVICE(name)                                              \
  ::velmora::test::TestDevice name;                                               \
  if (!name.device) GTEST_SKIP() << "no Direct3D device (no GL context here)"
