// IDirect3DVertexBuffer8 and IDirect3DIndexBuffer8: a CPU copy that Lock hands
// out, mirrored into a GL buffer before the next draw that reads it.
#pragma once

#include <algorithm>
#include <vector>

#include "platform/d3d8/device_child.h"
#include "platform/d3d8/gl.h"

namespace platform::d3d8 {

class GlCache;

// The storage and locking both buffer kinds share.
class BufferStorage {
 public:
  explicit BufferStorage(UINT size) : m_data(size) {}
  HRESULT Lock(UINT offset, UINT size, BYTE** ppbData, DWORD flags);
  HRESULT Unlock();
  // The GL buffer with every written byte in it.
  GLuint Sync(GlCache& cache, GLenum target);
  void Destroy(GlCache& cache);
  const BYTE* Data() const { return m_data.data(); }
  UINT Size() const { return static_cast<UINT>(m_data.size()); }

 private:
  std::vector<BYTE> m_data;
  GLuint m_buffer = 0;
  bool m_allocated = false;
  UINT m_dirtyBegin = 0, m_dirtyEnd = 0;
  int m_lockCount = 0;
};

class D3D8VertexBuffer final : public Resource<IDirect3DVertexBuffer8, D3DRTYPE_VERTEXBUFFER> {
 public:
  D3D8VertexBuffer(D3D8Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool);
  ~D3D8VertexBuffer() override;
  HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override {
    return storage.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  }
  HRESULT STDMETHODCALLTYPE Unlock() override { return storage.Unlock(); }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DVERTEXBUFFER_DESC* pDesc) override;

  BufferStorage storage;

 private:
  DWORD m_usage, m_fvf;
};

class D3D8IndexBuffer final : public Resource<IDirect3DIndexBuffer8, D3DRTYPE_INDEXBUFFER> {
 public:
  D3D8IndexBuffer(D3D8Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool);
  ~D3D8IndexBuffer() override;
  HRESULT STDMETHODCALLTYPE Lock(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) override {
    return storage.Lock(OffsetToLock, SizeToLock, ppbData, Flags);
  }
  HRESULT STDMETHODCALLTYPE Unlock() override { return storage.Unlock(); }
  HRESULT STDMETHODCALLTYPE GetDesc(D3DINDEXBUFFER_DESC* pDesc) override;

  D3DFORMAT Format() const { return m_format; }
  BufferStorage storage;

 private:
  DWORD m_usage;
  D3DFORMAT m_format;
};

}  // namespace platform::d3d8
