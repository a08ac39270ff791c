/*
 * An index buffer keeps its bytes in storage and its creation arguments in fields, from which
 * GetDesc answers without asking GL.
 */
#include "platform/d3d8/buffer.h"
#include "platform/d3d8/device.h"

namespace platform::d3d8 {

D3D8IndexBuffer::D3D8IndexBuffer(D3D8Device* device, UINT length, DWORD usage, D3DFORMAT format, D3DPOOL pool)
    : Resource(device, pool), storage(length), m_usage(usage), m_format(format) {}

// The device's context is made current before the storage is destroyed, since GL object names
// belong to a context.
D3D8IndexBuffer::~D3D8IndexBuffer() {
  m_device->MakeCurrent();
  storage.Destroy(m_device->Cache());
}

HRESULT D3D8IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = {m_format, D3DRTYPE_INDEXBUFFER, m_usage, m_pool, storage.Size()};
  return D3D_OK;
}

}  // namespace platform::d3d8
