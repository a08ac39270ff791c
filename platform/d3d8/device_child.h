// Base of every object a device creates: it holds the device while the
// program holds it, and counts towards the default-pool objects that block a
// Reset.
#pragma once

#include "platform/d3d8/com.h"

namespace platform::d3d8 {

class D3D8Device;
IDirect3DDevice8* AsInterface(D3D8Device* device);
void CountDefaultPoolObject(D3D8Device* device, int delta);

template <class Interface>
class DeviceChild : public ComObject<Interface> {
 protected:
  // blocksReset: a default-pool object the program must release before Reset.
  DeviceChild(D3D8Device* device, bool blocksReset) : m_device(device), m_blocksReset(blocksReset) {}

  void OnFirstReference() override {
    AsInterface(m_device)->AddRef();
    if (m_blocksReset) CountDefaultPoolObject(m_device, 1);
  }
  void OnLastReference() override {
    D3D8Device* device = m_device;
    if (m_blocksReset) CountDefaultPoolObject(device, -1);
    if (this->PrivateCount() == 0) delete this;
    AsInterface(device)->Release();
  }
  HRESULT GetDeviceImpl(IDirect3DDevice8** ppDevice) {
    InitReturnPtr(ppDevice);
    if (!ppDevice) return D3DERR_INVALIDCALL;
    *ppDevice = AsInterface(m_device);
    (*ppDevice)->AddRef();
    return D3D_OK;
  }

  D3D8Device* m_device;
  bool m_blocksReset;
  PrivateData m_privateData;
};

// The IDirect3DResource8 methods shared by textures and buffers.
template <class Interface, D3DRESOURCETYPE kType>
class Resource : public DeviceChild<Interface> {
 public:
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override { return this->GetDeviceImpl(ppDevice); }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD) override {
    return this->m_privateData.Set(guid, data, size);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override {
    return this->m_privateData.Get(guid, data, size);
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return this->m_privateData.Free(guid); }
  DWORD STDMETHODCALLTYPE SetPriority(DWORD priority) override {
    DWORD old = m_priority;
    if (m_pool == D3DPOOL_MANAGED) m_priority = priority;
    return old;
  }
  DWORD STDMETHODCALLTYPE GetPriority() override { return m_priority; }
  void STDMETHODCALLTYPE PreLoad() override {}
  D3DRESOURCETYPE STDMETHODCALLTYPE GetType() override { return kType; }

 protected:
  Resource(D3D8Device* device, D3DPOOL pool) : DeviceChild<Interface>(device, pool == D3DPOOL_DEFAULT), m_pool(pool) {}

  D3DPOOL m_pool;
  DWORD m_priority = 0;
};

}  // namespace platform::d3d8
