// IDirect3D8: the catalogue of adapters (one per SDL display), their modes,
// the formats and multisample types GL offers, and device creation.
#pragma once

#include <vector>

#include "platform/d3d8/com.h"
#include "platform/d3d8/device.h"

namespace platform::d3d8 {

class D3D8Interface final : public ComObject<IDirect3D8> {
 public:
  D3D8Interface();
  ~D3D8Interface() override;

  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void* pInitializeFunction) override;
  UINT STDMETHODCALLTYPE GetAdapterCount() override;
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) override;
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT Adapter) override;
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                            D3DFORMAT BackBufferFormat, BOOL Windowed) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                              D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) override;
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                       BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) override;
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                                   D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) override;
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT Adapter) override;
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                         D3DPRESENT_PARAMETERS* pPresentationParameters,
                                         IDirect3DDevice8** ppReturnedDeviceInterface) override;

  // The GL limits the catalogue reports, read from a probe context; false when
  // there is no usable GL.
  bool ProbeGl();
  const GlLimits& Limits() const { return m_limits; }
  // The back-buffer formats a device can have, and the depth formats GL gave.
  static bool DisplayFormat(D3DFORMAT format);
  bool DepthFormat(D3DFORMAT format) const;

 private:
  std::vector<D3DDISPLAYMODE> Modes(UINT adapter) const;

  GlLimits m_limits;
  bool m_glUsable = false;
  std::vector<D3DFORMAT> m_depthFormats;
};

// Direct3D's caps for a context with these limits.
D3DCAPS8 MakeCaps(UINT adapter, const GlLimits& limits);

}  // namespace platform::d3d8
