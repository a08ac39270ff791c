// A Direct3D object that describes made-up adapters, for catalogue tests:
// every mode, format check, depth check and multisample check answers from
// the description.
#pragma once

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "platform/d3d8.h"

// Describes one adapter by what its checks accept. The format sets start empty, so a test has to
// fill usableFormats before a mode can pass the device check. The multisample set starts with 0,
// which is no multisampling.
struct FakeAdapter {
  std::string description;
  std::vector<D3DDISPLAYMODE> modes;
  std::set<D3DFORMAT> usableFormats;           // CheckDeviceType succeeds
  std::set<D3DFORMAT> depthFormats;            // CheckDeviceFormat + CheckDepthStencilMatch succeed
  std::set<int> multiSampleTypes{0};           // CheckDeviceMultiSampleType succeeds
  // Reported by GetAdapterDisplayMode alone. It is not added to modes, so the enumeration does not
  // see it there.
  D3DDISPLAYMODE desktop{1024, 768, 60, D3DFMT_X8R8G8B8};
};

// Looks up each answer in the description by adapter index, and an index past the end gets an
// error or a zero count. It does not delete itself, so whoever created it must keep it alive while
// it is in use.
class FakeDirect3D final : public IDirect3D8 {
 public:
  explicit FakeDirect3D(std::vector<FakeAdapter> description) : adapters(std::move(description)) {}

  // Starts at 1 for the reference the factory hands out. It is public so that a test can check
  // that the count went back to zero.
  ULONG references = 1;

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    // No other interface is offered, and the out pointer has been cleared first, as COM requires
    // on failure.
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
  // Stops at zero, so one release too many does not wrap the unsigned count. Reaching zero frees
  // nothing, which lets a test read the count afterwards.
  ULONG STDMETHODCALLTYPE Release() override { return references > 0 ? --references : 0; }
  HRESULT STDMETHODCALLTYPE RegisterSoftwareDevice(void*) override { return E_NOTIMPL; }
  UINT STDMETHODCALLTYPE GetAdapterCount() override { return static_cast<UINT>(adapters.size()); }
  HRESULT STDMETHODCALLTYPE GetAdapterIdentifier(UINT a, DWORD, D3DADAPTER_IDENTIFIER8* id) override {
    if (a >= adapters.size()) return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER8{};
    // Copies at most one byte less than the field holds. The structure was zeroed just before, so
    // a long name is cut but still ends in a zero.
    std::strncpy(id->Description, adapters[a].description.c_str(), sizeof id->Description - 1);
    return D3D_OK;
  }
  UINT STDMETHODCALLTYPE GetAdapterModeCount(UINT a) override {
    return a < adapters.size() ? static_cast<UINT>(adapters[a].modes.size()) : 0;
  }
  HRESULT STDMETHODCALLTYPE EnumAdapterModes(UINT a, UINT m, D3DDISPLAYMODE* mode) override {
    if (a >= adapters.size() || m >= adapters[a].modes.size()) return D3DERR_INVALIDCALL;
    *mode = adapters[a].modes[m];
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE GetAdapterDisplayMode(UINT a, D3DDISPLAYMODE* mode) override {
    if (a >= adapters.size()) return D3DERR_INVALIDCALL;
    *mode = adapters[a].desktop;
    return D3D_OK;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceType(UINT a, D3DDEVTYPE, D3DFORMAT display, D3DFORMAT back, BOOL) override {
    // The display and back buffer formats must be equal as well as listed. The windowed flag and
    // the device type do not affect the answer.
    return a < adapters.size() && display == back && adapters[a].usableFormats.count(display) ? D3D_OK
                                                                                             : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceFormat(UINT a, D3DDEVTYPE, D3DFORMAT, DWORD usage, D3DRESOURCETYPE,
                                              D3DFORMAT check) override {
    // Just the depth-stencil usage can succeed, so a question about a texture or a render target
    // is refused whatever the format.
    return a < adapters.size() && usage == D3DUSAGE_DEPTHSTENCIL && adapters[a].depthFormats.count(check)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDeviceMultiSampleType(UINT a, D3DDEVTYPE, D3DFORMAT, BOOL,
                                                       D3DMULTISAMPLE_TYPE type) override {
    // The answer depends on the sample count alone, so a test cannot make it differ between
    // formats or between windowed and full screen.
    return a < adapters.size() && adapters[a].multiSampleTypes.count(type) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE CheckDepthStencilMatch(UINT a, D3DDEVTYPE, D3DFORMAT, D3DFORMAT,
                                                   D3DFORMAT depth) override {
    // Reads the same set as CheckDeviceFormat, so a depth format that passes one check passes the
    // other.
    return a < adapters.size() && adapters[a].depthFormats.count(depth) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(UINT a, D3DDEVTYPE, D3DCAPS8* caps) override {
    if (a >= adapters.size()) return D3DERR_INVALIDCALL;
    *caps = D3DCAPS8{};
    // The one field filled in. It lets a test tell which adapter a catalogue entry came from after
    // others were skipped.
    caps->AdapterOrdinal = a;
    return D3D_OK;
  }
  HMONITOR STDMETHODCALLTYPE GetAdapterMonitor(UINT) override { return nullptr; }
  HRESULT STDMETHODCALLTYPE CreateDevice(UINT, D3DDEVTYPE, HWND, DWORD, D3DPRESENT_PARAMETERS*,
                                         IDirect3DDevice8** device) override {
    *device = nullptr;
    // Device creation fails in all cases, with the out pointer cleared, so this object serves the
    // catalogue and not drawing.
    return D3DERR_NOTAVAILABLE;
  }

 private:
  std::vector<FakeAdapter> adapters;
};
