/*
 * Builds a Direct3D 8 device on a popup window and copies its back buffer into memory for
 * checking. The window and Direct3D object come first, CreateDevice then makes the device on them,
 * and TestDevice runs both steps in its constructor. Failures show up as null pointers, a failed
 * HRESULT or an empty pixel list.
 */
#include "tests/support/test_device.h"

namespace velmora::test {

namespace {

constexpr char kWindowClass[] = "VelmoraTestDevice";

}  // namespace

D3DPRESENT_PARAMETERS PresentParameters(UINT width, UINT height, D3DFORMAT depthFormat) {
  D3DPRESENT_PARAMETERS parameters{};
  parameters.BackBufferWidth = width;
  parameters.BackBufferHeight = height;
  parameters.BackBufferFormat = D3DFMT_X8R8G8B8;
  parameters.BackBufferCount = 1;
  // Discard leaves the back buffer undefined after Present, so pixels must be read before
  // presenting.
  parameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  parameters.Windowed = TRUE;
  parameters.EnableAutoDepthStencil = TRUE;
  parameters.AutoDepthStencilFormat = depthFormat;
  return parameters;
}

DeviceWindow::DeviceWindow(int width, int height) {
  // Registering the class again, for the next window, fails harmlessly.
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = DefWindowProcA;
  windowClass.lpszClassName = kWindowClass;
  RegisterClassA(&windowClass);
  window = CreateWindowExA(0, kWindowClass, "test", WS_POPUP, 0, 0, width, height, nullptr, nullptr, nullptr,
                           nullptr);
  d3d = Direct3DCreate8(D3D_SDK_VERSION);
}

DeviceWindow::~DeviceWindow() {
  // The null checks cover setup that failed partway and a device already given up through
  // ReleaseDevice.
  if (device) device->Release();
  if (d3d) d3d->Release();
  if (window) DestroyWindow(window);
}

HRESULT DeviceWindow::CreateDevice(D3DPRESENT_PARAMETERS* parameters, DWORD behaviour) {
  if (!window || !d3d) return E_FAIL;
  return d3d->CreateDevice(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, window, behaviour, parameters, &device);
}

ULONG DeviceWindow::ReleaseDevice() {
  const ULONG count = device->Release();
  // Cleared so that the destructor does not release the device again.
  device = nullptr;
  return count;
}

BackBufferPixels ReadBackBuffer(IDirect3DDevice8* device) {
  BackBufferPixels pixels;
  IDirect3DSurface8* back = nullptr;
  IDirect3DSurface8* image = nullptr;
  D3DSURFACE_DESC desc{};
  // Each call needs the one before it. The image repeats the buffer's size and format because
  // CopyRects neither stretches nor converts.
  if (SUCCEEDED(device->GetBackBuffer(0, D3DBACKBUFFER_TYPE_MONO, &back)) && SUCCEEDED(back->GetDesc(&desc)) &&
      SUCCEEDED(device->CreateImageSurface(desc.Width, desc.Height, desc.Format, &image)) &&
      SUCCEEDED(device->CopyRects(back, nullptr, 0, image, nullptr))) {
    D3DLOCKED_RECT locked{};
    if (SUCCEEDED(image->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
      pixels.width = desc.Width;
      pixels.height = desc.Height;
      pixels.argb.reserve(static_cast<size_t>(desc.Width) * desc.Height);
      for (UINT y = 0; y < desc.Height; ++y) {
        // Pitch counts bytes and may include padding: a pitch of 256 steps 64 DWORDs per row.
        const DWORD* row = static_cast<const DWORD*>(locked.pBits) + y * (locked.Pitch / 4);
        pixels.argb.insert(pixels.argb.end(), row, row + desc.Width);
      }
      image->UnlockRect();
    }
  }
  // Released on failure too; a leftover back buffer reference would keep ReleaseDevice's count
  // above 0.
  if (image) image->Release();
  if (back) back->Release();
  return pixels;
}

TestDevice::TestDevice(int width, int height, D3DFORMAT depthFormat) : DeviceWindow(width, height) {
  D3DPRESENT_PARAMETERS parameters = PresentParameters(static_cast<UINT>(width), static_cast<UINT>(height), depthFormat);
  CreateDevice(&parameters);
}

DWORD TestDevice::Pixel(int x, int y) {
  const BackBufferPixels pixels = ReadBackBuffer(device);
  if (pixels.argb.empty()) return 0;
  // Row-major: (3, 2) at width 64 is index 131. x and y must lie inside the buffer.
  return pixels.argb[static_cast<size_t>(y) * pixels.width + static_cast<size_t>(x)];
}

}  // namespace velmora::test
