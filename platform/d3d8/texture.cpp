/*
 * Keeps a mip chain in one GL texture and, for lockable levels, in CPU copies held by the level
 * surfaces. Create makes the GL storage and must succeed before other methods use it. Writes reach
 * GL through UploadLevel, after which a managed texture may drop its copies; KeepCpuCopies brings
 * them back from GL and ends the dropping. The level surfaces do the locking, and this class
 * passes lock calls on to them.
 */
#include "platform/d3d8/texture.h"

#include <algorithm>
#include <new>

#include "platform/d3d8/device.h"
#include "platform/d3d8/dxt.h"

namespace platform::d3d8 {

D3D8Texture::D3D8Texture(D3D8Device* device, UINT width, UINT height, UINT levels, DWORD usage, const FormatInfo& info,
                         D3DPOOL pool)
    : Resource(device, pool), m_usage(usage), m_info(info) {
  // Counts the levels down to 1 x 1: for 256 x 64 the larger side halves 8 times, giving 9. A
  // request for 0 or for too many levels gets this full chain.
  UINT full = 1;
  for (UINT size = std::max(width, height); size > 1; size /= 2) ++full;
  if (levels == 0 || levels > full) levels = full;
  for (UINT level = 0; level < levels; ++level) {
    D3DSURFACE_DESC desc{};
    desc.Format = info.format;
    desc.Type = D3DRTYPE_SURFACE;
    desc.Usage = usage;
    desc.Pool = pool;
    // The shorter side stops at 1: level 7 of 256 x 64 is 2 x 1.
    desc.Width = std::max(1u, width >> level);
    desc.Height = std::max(1u, height >> level);
    desc.Size = LevelSize(info, desc.Width, desc.Height);
    desc.MultiSampleType = D3DMULTISAMPLE_NONE;
    m_levels.push_back(std::make_unique<D3D8Surface>(device, this, level, desc));
  }
}

D3D8Texture::~D3D8Texture() {
  if (m_texture) {
    m_device->MakeCurrent();
    // GL may hand out a deleted name again, and a cache that still held it could skip a needed
    // bind.
    m_device->Cache().ForgetTexture(m_texture);
    gl.glDeleteTextures(1, &m_texture);
  }
}

bool D3D8Texture::Create() {
  m_device->MakeCurrent();
  m_decodeOnCpu = m_info.compressed && !m_device->Limits().s3tc;
  gl.glGetError();
  gl.glGenTextures(1, &m_texture);
  GlCache& cache = m_device->Cache();
  cache.BindTextureToEdit(m_texture);
  // A chain that stops early counts as complete only if GL knows its last level: 3 levels give 2.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(m_levels.size()) - 1);
  for (UINT level = 0; level < m_levels.size(); ++level) {
    const auto& d = m_levels[level]->Desc();
    const auto w = static_cast<GLsizei>(d.Width), h = static_cast<GLsizei>(d.Height);
    if (m_info.compressed && !m_decodeOnCpu) {
      std::vector<uint8_t> zero(d.Size, 0);
      gl.glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), m_info.internalFormat, w, h, 0,
                                static_cast<GLsizei>(d.Size), zero.data());
    } else if (m_decodeOnCpu) {
      gl.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), GL_RGBA8, w, h, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    } else {
      gl.glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), static_cast<GLint>(m_info.internalFormat), w, h, 0,
                      m_info.transferFormat, m_info.transferType, nullptr);
    }
  }
  if (gl.glGetError() != GL_NO_ERROR) return false;
  // Lockable levels start as zeros, as their CPU copies do.
  if (!RenderTarget())
    for (UINT level = 0; level < m_levels.size(); ++level) UploadLevel(level);
  return true;
}

// Does nothing for a level without a CPU copy, be it a render target's or a dropped one.
void D3D8Texture::UploadLevel(UINT level) {
  D3D8Surface* surface = m_levels[level].get();
  if (surface->Memory().empty()) return;
  m_device->MakeCurrent();
  GlCache& cache = m_device->Cache();
  cache.BindTextureToEdit(m_texture);
  cache.UnpackRowLength(0);
  const auto& d = surface->Desc();
  const auto w = static_cast<GLsizei>(d.Width), h = static_cast<GLsizei>(d.Height);
  const uint8_t* bits = surface->Memory().data();
  if (m_decodeOnCpu) {
    // Without S3TC the GL texture is RGBA8, so the blocks are unpacked into 32-bit pixels first.
    std::vector<uint32_t> argb(d.Width * d.Height);
    DecodeDxt(m_info.format, bits, d.Width, d.Height, argb.data());
    gl.glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, argb.data());
  } else if (m_info.compressed) {
    gl.glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, m_info.internalFormat,
                                 static_cast<GLsizei>(d.Size), bits);
  } else {
    gl.glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, m_info.transferFormat,
                       m_info.transferType, bits);
  }
}

// Copies may go only if GL can return the same bytes. Where blocks were decoded on the CPU, GL
// holds plain pixels and the blocks would be lost; compressed levels also need the GL entry point
// that reads them back.
bool D3D8Texture::MayDropCopies() const {
  if (m_keepCopies || m_pool != D3DPOOL_MANAGED || RenderTarget() || m_decodeOnCpu) return false;
  return !m_info.compressed || gl.glGetCompressedTexImage;
}

void D3D8Texture::LevelWritten(UINT level) {
  // The upload must come first, since it reads the copy that is dropped below.
  UploadLevel(level);
  if (!MayDropCopies()) return;
  m_levels[level]->DropMemory();
  m_copiesDropped = true;
}

void D3D8Texture::DropCpuCopies() {
  if (!MayDropCopies()) return;
  // A locked level may still be written through its CPU copy, so one lock keeps all copies.
  for (const auto& level : m_levels)
    if (level->Locked()) return;
  for (const auto& level : m_levels) level->DropMemory();
  m_copiesDropped = true;
}

void D3D8Texture::KeepCpuCopies() {
  if (!m_copiesDropped) return;
  for (const auto& level : m_levels) level->RestoreMemory();
  m_copiesDropped = false;
  // From now on MayDropCopies refuses, so a texture that is locked repeatedly is read back from GL
  // once, not every time.
  m_keepCopies = true;
}

// The buffer must hold the whole level, as GL writes it in full.
void D3D8Texture::FetchLevel(UINT level, uint8_t* into) {
  m_device->MakeCurrent();
  GlCache& cache = m_device->Cache();
  cache.BindTextureToEdit(m_texture);
  cache.PackRowLength(0);
  if (m_info.compressed)
    gl.glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), into);
  else
    gl.glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), m_info.transferFormat, m_info.transferType, into);
}

DWORD D3D8Texture::SetLOD(DWORD lod) {
  DWORD old = m_lod;
  // The value is held to the last level: with 5 levels, 9 becomes 4. Other pools ignore the call
  // and return the unchanged value.
  if (m_pool == D3DPOOL_MANAGED) m_lod = std::min<DWORD>(lod, static_cast<DWORD>(m_levels.size()) - 1);
  return old;
}

HRESULT D3D8Texture::GetLevelDesc(UINT Level, D3DSURFACE_DESC* pDesc) {
  if (!pDesc || Level >= m_levels.size()) return D3DERR_INVALIDCALL;
  *pDesc = m_levels[Level]->Desc();
  return D3D_OK;
}

HRESULT D3D8Texture::GetSurfaceLevel(UINT Level, IDirect3DSurface8** ppSurfaceLevel) {
  InitReturnPtr(ppSurfaceLevel);
  if (!ppSurfaceLevel || Level >= m_levels.size()) return D3DERR_INVALIDCALL;
  *ppSurfaceLevel = m_levels[Level].get();
  (*ppSurfaceLevel)->AddRef();
  return D3D_OK;
}

HRESULT D3D8Texture::LockRect(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) try {
  if (Level >= m_levels.size()) {
    // A bad level also clears the caller's struct, so no stale pointer remains in it.
    if (pLockedRect) *pLockedRect = {0, nullptr};
    return D3DERR_INVALIDCALL;
  }
  return m_levels[Level]->LockRect(pLockedRect, pRect, Flags);
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Texture::UnlockRect(UINT Level) {
  if (Level >= m_levels.size()) return D3DERR_INVALIDCALL;
  return m_levels[Level]->UnlockRect();
}

}  // namespace platform::d3d8
