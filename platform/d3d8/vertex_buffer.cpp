/*
 * Keeps a buffer's bytes in CPU memory and copies them to a GL buffer on demand. Lock returns a
 * pointer into the CPU copy and widens one dirty range; Sync uploads that range, or the whole
 * buffer the first time, then empties it. Destroy makes GL calls, so the vertex buffer's
 * destructor makes the context current first.
 */
#include "platform/d3d8/buffer.h"

#include "platform/d3d8/device.h"

namespace platform::d3d8 {

HRESULT BufferStorage::Lock(UINT offset, UINT size, BYTE** ppbData, DWORD flags) {
  if (!ppbData) return D3DERR_INVALIDCALL;
  *ppbData = nullptr;
  // Size 0 means up to the end: offset 40 in a 100-byte buffer locks 60 bytes.
  if (size == 0) size = offset < Size() ? Size() - offset : 0;
  // Subtracting instead of adding keeps a huge size from wrapping past the check.
  if (offset > Size() || size > Size() - offset) return D3DERR_INVALIDCALL;
  if (!(flags & D3DLOCK_READONLY)) {
    // Equal ends mean clean. One range covers the gaps too: locks of 0-16 and 64-80 upload 0-80.
    if (m_dirtyBegin == m_dirtyEnd) {
      m_dirtyBegin = offset;
      m_dirtyEnd = offset + size;
    } else {
      m_dirtyBegin = std::min(m_dirtyBegin, offset);
      m_dirtyEnd = std::max(m_dirtyEnd, offset + size);
    }
  }
  ++m_lockCount;
  *ppbData = m_data.data() + offset;
  return D3D_OK;
}

HRESULT BufferStorage::Unlock() {
  if (m_lockCount == 0) return D3DERR_INVALIDCALL;
  --m_lockCount;
  return D3D_OK;
}

GLuint BufferStorage::Sync(GlCache& cache, GLenum target) {
  if (!m_buffer) gl.glGenBuffers(1, &m_buffer);
  auto bind = [&] {
    if (target == GL_ARRAY_BUFFER)
      cache.BindArrayBuffer(m_buffer);
    else
      cache.BindElementBuffer(m_buffer);
  };
  if (!m_allocated) {
    bind();
    gl.glBufferData(target, static_cast<GLsizeiptr>(m_data.size()), m_data.data(), GL_DYNAMIC_DRAW);
    m_allocated = true;
    m_dirtyBegin = m_dirtyEnd = 0;
  } else if (m_dirtyBegin != m_dirtyEnd) {
    bind();
    gl.glBufferSubData(target, m_dirtyBegin, m_dirtyEnd - m_dirtyBegin, m_data.data() + m_dirtyBegin);
    m_dirtyBegin = m_dirtyEnd = 0;
  }
  return m_buffer;
}

void BufferStorage::Destroy(GlCache& cache) {
  if (!m_buffer) return;
  // GL may reuse a deleted name, so a cached binding must not outlive it.
  cache.ForgetBuffer(m_buffer);
  gl.glDeleteBuffers(1, &m_buffer);
  m_buffer = 0;
}

D3D8VertexBuffer::D3D8VertexBuffer(D3D8Device* device, UINT length, DWORD usage, DWORD fvf, D3DPOOL pool)
    : Resource(device, pool), storage(length), m_usage(usage), m_fvf(fvf) {}

D3D8VertexBuffer::~D3D8VertexBuffer() {
  m_device->MakeCurrent();
  storage.Destroy(m_device->Cache());
}

HRESULT D3D8VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, m_usage, m_pool, storage.Size(), m_fvf};
  return D3D_OK;
}

}  // namespace platform::d3d8
