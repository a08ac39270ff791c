// Device creation with its safe-mode fallback, the gamma setting, the default
// render state, and recovery from a lost device.
#include "app/device_state.h"
#include "app/saver_app.h"
#include "d3d/gamma.h"
#include "d3d/vertex_buffer_pool.h"
#include "model/texture_store.h"
#include "platform/d3dx8.h"

namespace {

// Hardware vertex processing needs transformed vertices from system memory
// and vertex shader version 1.0 or later.
constexpr DWORD kTLVertexSystemMemory = 0x40;
// The high word 0xFFFE marks a vertex shader version and the low word holds major and minor, so a
// plain >= compares versions: 1.1 is 0xFFFE0101 and passes.
constexpr DWORD kVertexShader10 = 0xFFFE0100;

}  // namespace

// Runs after creation and again after every reset, because a reset puts render states and
// transforms back to Direct3D's defaults.
HRESULT CSaverApp::RestoreDeviceState(IDirect3DDevice8* target) {
  SetDefaultRenderState(target);
  D3DXMATRIX projection;
  // A vertical field of view of 45 degrees (pi/4) at a fixed 4:3, whatever the back buffer's size.
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 4.0f / 3.0f, 1.0f, 1000.0f);
  target->SetTransform(D3DTS_PROJECTION, &projection);
  return 0;
}

// The results land in the members `device` and `presentParameters`, replacing what they held;
// `device` is null after a failed creation. The enumeration's mode must be selected beforehand,
// since size, formats and multisampling are read from it.
DeviceCreation CSaverApp::CreateD3DDevice(HWND window, UINT adapter) {
  IDirect3D8* direct3D = enumeration.Direct3D();
  if (direct3D == nullptr) return DeviceCreation::NoDevice;
  D3DDISPLAYMODE desktop{};
  const bool haveDesktop = SUCCEEDED(direct3D->GetAdapterDisplayMode(adapter, &desktop));
  // Without the desktop settings nothing below reads the desktop mode, so failing to get it is
  // then no obstacle.
  if (!haveDesktop && settings.useDesktopSettings) {
    log.Write("Cant get Desktop DisplayMode!");
    return DeviceCreation::NoDesktopMode;
  }

  const CurrentSelection& selection = enumeration.Selection();
  presentParameters = D3DPRESENT_PARAMETERS{};
  if (settings.useDesktopSettings) {
    RECT client{};
    GetClientRect(window, &client);
    presentParameters.BackBufferWidth = static_cast<UINT>(client.right - client.left);
    presentParameters.BackBufferHeight = static_cast<UINT>(client.bottom - client.top);
    // A 24-bit desktop format is replaced by 16-bit 5-6-5; other formats are taken over as they
    // are.
    presentParameters.BackBufferFormat = desktop.Format == D3DFMT_R8G8B8 ? D3DFMT_R5G6B5 : desktop.Format;
  } else {
    presentParameters.BackBufferWidth = selection.width;
    presentParameters.BackBufferHeight = selection.height;
    presentParameters.BackBufferFormat = selection.backBufferFormat;
  }
  // Devices of further monitors draw into their own window; the main window keeps the focus.
  const HWND focus = mainWindow != nullptr ? mainWindow : window;
  // Left null for the main window, in which case Direct3D presents to the focus window.
  if (window != focus) presentParameters.hDeviceWindow = window;
  presentParameters.BackBufferCount = 1;
  presentParameters.MultiSampleType = selection.multiSampleType;
  // Direct3D 8 allows multisampling only with the discard swap effect.
  presentParameters.SwapEffect = D3DSWAPEFFECT_DISCARD;
  presentParameters.Windowed = FALSE;
  presentParameters.EnableAutoDepthStencil = TRUE;
  presentParameters.AutoDepthStencilFormat = selection.depthFormat;
  // The default interval waits for the display's refresh, as a saver should.
  presentParameters.FullScreen_PresentationInterval =
      runOptions.uncappedFrames ? D3DPRESENT_INTERVAL_IMMEDIATE : D3DPRESENT_INTERVAL_DEFAULT;

  // Passed as both display and render target format, since in full screen the back buffer sets the
  // display mode.
  const D3DFORMAT format = presentParameters.BackBufferFormat;
  if (FAILED(direct3D->CheckDepthStencilMatch(adapter, D3DDEVTYPE_HAL, format, format,
                                              presentParameters.AutoDepthStencilFormat)))
    presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
  if (FAILED(direct3D->CheckDeviceMultiSampleType(adapter, D3DDEVTYPE_HAL, format, FALSE,
                                                  presentParameters.MultiSampleType)))
    presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;

  const D3DCAPS8& caps = enumeration.CurrentAdapter().caps;
  const DWORD vertexProcessing = (caps.DevCaps & kTLVertexSystemMemory) && caps.VertexShaderVersion >= kVertexShader10
                                     ? D3DCREATE_HARDWARE_VERTEXPROCESSING
                                     : D3DCREATE_SOFTWARE_VERTEXPROCESSING;

  if (FAILED(direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, focus, vertexProcessing, &presentParameters, &device))) {
    device = nullptr;
    log.Write("Cant create HAL D3D_Device, try use safe mode.");
    // The second attempt keeps the swap, windowing and interval fields and lowers only size,
    // formats, multisampling and vertex processing.
    presentParameters.BackBufferWidth = 640;
    presentParameters.BackBufferHeight = 480;
    presentParameters.BackBufferFormat = D3DFMT_R5G6B5;
    presentParameters.MultiSampleType = D3DMULTISAMPLE_NONE;
    presentParameters.AutoDepthStencilFormat = D3DFMT_D16;
    if (FAILED(direct3D->CreateDevice(adapter, D3DDEVTYPE_HAL, focus, D3DCREATE_SOFTWARE_VERTEXPROCESSING,
                                      &presentParameters, &device))) {
      device = nullptr;
      log.Write("Cant create any HAL D3D_Device!");
      return DeviceCreation::NoDevice;
    }
  }

  // The texture store and the buffer pool must know the new device before the loading screen is
  // drawn with it.
  InitTextureStore(direct3D, device, presentParameters.BackBufferFormat, window);
  VertexBufferPool::Instance().Init(device, window);

  D3DGAMMARAMP ramp;
  FillGammaRamp(settings.gmCntrl, &ramp);
  // The ramp acts on the whole display, so Shutdown sets an identity ramp before releasing the
  // device.
  device->SetGammaRamp(D3DSGR_CALIBRATE, &ramp);

  log.Write("Create D3D_Device Complete");
  RestoreDeviceState(device);
  log.Write("Init D3D_Device Complete");
  ShowLoadingScreen(device);
  return DeviceCreation::Created;
}

// Step calls this on each frame whose cooperative level check fails. While the device is still
// lost it returns at once, and the main loop's next Step asks again.
void CSaverApp::HandleLostDevice(HRESULT code) {
  if (code != D3DERR_DEVICENOTRESET) return;
  log.Write("Device was lost.");
  log.Write("Try to restore.");
  // Reset fails while default-pool objects exist, so they are dropped first and re-created only
  // after the device state is back.
  InvalidateDeviceObjects();
  device->Reset(&presentParameters);
  // A reset may change the back buffer's size (a host resized its window): the quads of
  // the loading picture and the overlay are placed in the new viewport.
  VertexBufferPool::Instance().Init(device, mainWindow);
  RestoreDeviceState(device);
  RestoreDeviceObjects();
  // Step returns without flipping the parity after a recovery, so the next frame is drawn with 1.
  presentedFrameParity = 1;
  log.Write("Restore state to complete.");
  log.Write("");
  // Keeps the reset's duration out of the next frame's elapsed time: an 800 ms reset would
  // otherwise count as an 800 ms step.
  lastFrameTime = static_cast<float>(timeGetTime());
}
