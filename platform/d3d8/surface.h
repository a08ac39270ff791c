// IDirect3DSurface8: a texture level, a render target (the back buffer among
// them), a depth-stencil surface or an image surface in system memory.
#pragma once

#include <vector>

#include "platform/d3d8/device_child.h"
#include "platform/d3d8/formats.h"

namespace platform::d3d8 {

class D3D8Texture;

enum class SurfaceKind { kTextureLevel, kRenderTarget, kDepthStencil, kImage };

class D3D8Surface final : public DeviceChild<IDirect3DSurface8> {
 public:
  // A standalone surface; GL storage is made by the device.
  D3D8Surface(D3D8Device* device, SurfaceKind kind, const D3DSURFACE_DESC& desc, bool lockable, bool blocksReset);
  // Level `level` of a texture; counts go to the texture.
  D3D8Surface(D3D8Device* device, D3D8Texture* container, UINT level, const D3DSURFACE_DESC& desc);
  ~D3D8Surface() override;

  ULONG STDMETHODCALLTYPE AddRef() override;
  ULONG STDMETHODCALLTYPE Release() override;
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice8** ppDevice) override { return GetDeviceImpl(ppDevice); }
  HRESULT STDMETHODCALLTYPE SetPrivateData(REFGUID guid, const void* data, DWORD size, DWORD) override {
    return m_privateData.Set(guid, data, size);
  }
  HRESULT STDMETHODCALLTYPE GetPrivateData(REFGUID guid, void* data, DWORD* size) override {
    return m_privateData.Get(guid, data, size);
  }
  HRESULT STDMETHODCALLTYPE FreePrivateData(REFGUID guid) override { return m_privateData.Free(guid); }
  HRESULT STDMETHODCALLTYPE GetContainer(REFIID riid, void** ppContainer) override;
  HRESULT STDMETHODCALLTYPE GetDesc(D3DSURFACE_DESC* pDesc) override;
  HRESULT STDMETHODCALLTYPE LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE UnlockRect() override;

  // A texture level's private references, like its public ones, belong to the texture.
  void AddRefPrivate();
  void ReleasePrivate();

  SurfaceKind Kind() const { return m_kind; }
  const D3DSURFACE_DESC& Desc() const { return m_desc; }
  const FormatInfo& Info() const { return *m_info; }
  D3D8Texture* Container() const { return m_container; }
  UINT Level() const { return m_level; }
  bool Locked() const { return m_locked; }
  // GL storage: a renderbuffer, or a level of a GL texture.
  GLuint renderbuffer = 0;
  GLuint Texture() const;
  // CPU copy for image surfaces and levels of lockable textures; empty otherwise, and
  // while a texture level's copy is dropped.
  std::vector<uint8_t>& Memory() { return m_memory; }
  UINT Pitch() const { return RowPitch(*m_info, m_desc.Width); }
  bool OnGpu() const { return m_memory.empty(); }
  // A texture level whose pixels GL alone holds lets its CPU copy go; the copy comes back
  // from GL before anything reads or writes it again (a lock, a copy).
  void DropMemory();
  void RestoreMemory();

 private:
  SurfaceKind m_kind;
  D3DSURFACE_DESC m_desc;
  const FormatInfo* m_info;
  bool m_lockable;
  D3D8Texture* m_container = nullptr;
  UINT m_level = 0;
  std::vector<uint8_t> m_memory;
  bool m_memoryDropped = false;
  std::vector<uint8_t> m_lockBuffer;  // pixels of a locked GPU surface
  bool m_locked = false;
  RECT m_lockRect{};
  DWORD m_lockFlags = 0;
};

}  // namespace platform::d3d8
