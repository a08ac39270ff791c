/*
 * Implements surfaces in two forms: standalone ones, which belong to the device, and texture
 * levels, which pass their reference counting on to the texture that holds them. Pixels live in
 * CPU memory where the surface has any; a lock hands out a pointer into it, and unlocking tells
 * the texture that the level was written. A lockable surface without such memory is read from GL
 * into a buffer on lock and written back on unlock. A level's CPU copy can be dropped and later
 * fetched back from its texture.
 */
#include "platform/d3d8/surface.h"

#include <new>

#include "platform/d3d8/device.h"
#include "platform/d3d8/texture.h"

namespace platform::d3d8 {

D3D8Surface::D3D8Surface(D3D8Device* device, SurfaceKind kind, const D3DSURFACE_DESC& desc, bool lockable,
                         bool blocksReset)
    : DeviceChild(device, blocksReset), m_kind(kind), m_desc(desc), m_info(FindFormat(desc.Format)),
      m_lockable(lockable) {
  // Only image surfaces keep their pixels in CPU memory. For other standalone kinds m_memory stays
  // empty, which LockRect and UnlockRect take as the sign to go through GL.
  if (kind == SurfaceKind::kImage) m_memory.assign(LevelSize(*m_info, desc.Width, desc.Height), 0);
}

D3D8Surface::D3D8Surface(D3D8Device* device, D3D8Texture* container, UINT level, const D3DSURFACE_DESC& desc)
    : DeviceChild(device, false), m_kind(SurfaceKind::kTextureLevel), m_desc(desc),
      m_info(FindFormat(desc.Format)), m_lockable(!container->RenderTarget()), m_container(container),
      m_level(level) {
  if (m_lockable) m_memory.assign(LevelSize(*m_info, desc.Width, desc.Height), 0);
}

D3D8Surface::~D3D8Surface() {
  if (renderbuffer) {
    m_device->MakeCurrent();
    // Unbinding through the cache first keeps it from remembering a deleted name, which GL may
    // hand out again for a new renderbuffer.
    m_device->Cache().BindRenderbuffer(0);
    gl.glDeleteRenderbuffers(1, &renderbuffer);
  }
}

// A texture's levels share the texture's count, as in Direct3D.
ULONG D3D8Surface::AddRef() { return m_container ? m_container->AddRef() : DeviceChild::AddRef(); }
ULONG D3D8Surface::Release() { return m_container ? m_container->Release() : DeviceChild::Release(); }

void D3D8Surface::AddRefPrivate() {
  if (m_container)
    m_container->AddRefPrivate();
  else
    DeviceChild::AddRefPrivate();
}

void D3D8Surface::ReleasePrivate() {
  if (m_container)
    m_container->ReleasePrivate();
  else
    DeviceChild::ReleasePrivate();
}

void D3D8Surface::DropMemory() {
  if (!m_container || m_memory.empty()) return;
  // Swapping with an empty vector gives the storage back; clear() would keep the capacity. The
  // flag tells a dropped copy from a level that had none.
  std::vector<uint8_t>().swap(m_memory);
  m_memoryDropped = true;
}

void D3D8Surface::RestoreMemory() {
  if (!m_memoryDropped) return;
  m_memory.assign(LevelSize(*m_info, m_desc.Width, m_desc.Height), 0);
  m_container->FetchLevel(m_level, m_memory.data());
  m_memoryDropped = false;
}

GLuint D3D8Surface::Texture() const { return m_container ? m_container->GlTexture() : 0; }

HRESULT D3D8Surface::GetContainer(REFIID, void** ppContainer) {
  InitReturnPtr(ppContainer);
  if (!ppContainer) return D3DERR_INVALIDCALL;
  IUnknown* container = m_container ? static_cast<IUnknown*>(m_container) : AsInterface(m_device);
  // The caller receives its own reference and must release it.
  container->AddRef();
  *ppContainer = container;
  return D3D_OK;
}

HRESULT D3D8Surface::GetDesc(D3DSURFACE_DESC* pDesc) {
  if (!pDesc) return D3DERR_INVALIDCALL;
  *pDesc = m_desc;
  return D3D_OK;
}

HRESULT D3D8Surface::LockRect(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) try {
  if (!pLockedRect) return D3DERR_INVALIDCALL;
  pLockedRect->pBits = nullptr;
  pLockedRect->Pitch = 0;
  if (m_locked || !m_lockable || m_kind == SurfaceKind::kDepthStencil) return D3DERR_INVALIDCALL;
  RECT r = pRect ? *pRect : RECT{0, 0, static_cast<LONG>(m_desc.Width), static_cast<LONG>(m_desc.Height)};
  if (r.left < 0 || r.top < 0 || r.right > static_cast<LONG>(m_desc.Width) ||
      r.bottom > static_cast<LONG>(m_desc.Height) || r.left >= r.right || r.top >= r.bottom)
    return D3DERR_INVALIDCALL;
  // Compressed formats are addressed in 4 x 4 blocks, so a lock must start on a block corner.
  if (m_info->compressed && ((r.left | r.top) & 3)) return D3DERR_INVALIDCALL;
  if (m_memoryDropped) m_container->KeepCpuCopies();
  const UINT pitch = Pitch();
  // Offsets count block rows and blocks for compressed formats. With 16-byte blocks, left 8 and
  // top 4 give row 1 and column byte 32.
  const UINT rowOffset = m_info->compressed ? static_cast<UINT>(r.top) / 4 : static_cast<UINT>(r.top);
  const UINT columnOffset = m_info->compressed ? static_cast<UINT>(r.left) / 4 * m_info->blockBytes
                                               : static_cast<UINT>(r.left) * m_info->blockBytes;
  uint8_t* base;
  if (!m_memory.empty()) {
    base = m_memory.data();
  } else {
    // A lockable render target: its pixels come from GL now and go back on unlock.
    m_lockBuffer.resize(LevelSize(*m_info, m_desc.Width, m_desc.Height));
    m_device->ReadSurface(this, r, m_lockBuffer.data() + rowOffset * pitch + columnOffset, pitch);
    base = m_lockBuffer.data();
  }
  pLockedRect->pBits = base + rowOffset * pitch + columnOffset;
  pLockedRect->Pitch = static_cast<INT>(pitch);
  // The lock is recorded last, so a failed allocation above leaves the surface unlocked.
  m_locked = true;
  m_lockRect = r;
  m_lockFlags = Flags;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Surface::UnlockRect() {
  if (!m_locked) return D3DERR_INVALIDCALL;
  m_locked = false;
  // A read-only lock skips the write-back and leaves the level unmarked.
  if (m_lockFlags & D3DLOCK_READONLY) return D3D_OK;
  if (m_container) {
    // An image surface takes neither branch: the caller wrote straight into its memory.
    m_container->LevelWritten(m_level);
  } else if (m_memory.empty()) {
    const UINT pitch = Pitch();
    m_device->WriteSurface(this, m_lockRect,
                           m_lockBuffer.data() + static_cast<UINT>(m_lockRect.top) * pitch +
                               static_cast<UINT>(m_lockRect.left) * m_info->blockBytes,
                           pitch);
  }
  return D3D_OK;
}

}  // namespace platform::d3d8
