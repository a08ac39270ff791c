// Resource creation, render targets, Clear and the copies between surfaces.
#include <algorithm>
#include <cstring>
#include <new>

#include "platform/d3d8/device.h"
#include "platform/d3d8/direct3d.h"

namespace platform::d3d8 {
namespace {

// Any other pool, D3DPOOL_SCRATCH included, makes the create calls that check it here fail.
bool ValidPool(D3DPOOL pool) { return pool == D3DPOOL_DEFAULT || pool == D3DPOOL_MANAGED || pool == D3DPOOL_SYSTEMMEM; }

// Describes a surface that belongs to no texture. Size comes from LevelSize, the helper that
// texture levels use too, so both kinds report their bytes the same way.
D3DSURFACE_DESC StandaloneDesc(const FormatInfo& info, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE ms, UINT w,
                               UINT h) {
  D3DSURFACE_DESC d{};
  d.Format = info.format;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = usage;
  d.Pool = pool;
  d.Size = LevelSize(info, w, h);
  d.MultiSampleType = ms;
  d.Width = w;
  d.Height = h;
  return d;
}

// The cast is unchecked, so the pointer must be a surface made by this layer. Null stays null,
// which SetRenderTarget and CopyRects rely on.
D3D8Surface* Unwrap(IDirect3DSurface8* surface) { return static_cast<D3D8Surface*>(surface); }

}  // namespace

// Everything that can be refused is checked before an object exists. The function-level try turns
// a failed allocation into E_OUTOFMEMORY, so that bad_alloc does not cross the COM interface.
HRESULT D3D8Device::CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                  IDirect3DTexture8** ppTexture) try {
  InitReturnPtr(ppTexture);
  if (!ppTexture || Width == 0 || Height == 0 || !ValidPool(Pool)) return D3DERR_INVALIDCALL;
  const FormatInfo* info = FindFormat(Format);
  if (!info || !info->texture) return D3DERR_INVALIDCALL;
  // Testing the larger side covers both: 4096 x 16 is refused when the limit is 2048.
  if (static_cast<int>(std::max(Width, Height)) > m_limits.maxTextureSize) return D3DERR_INVALIDCALL;
  if (Usage & D3DUSAGE_RENDERTARGET) {
    if (Pool != D3DPOOL_DEFAULT || !info->renderTarget) return D3DERR_INVALIDCALL;
  }
  // Depth-stencil textures are not offered; depth buffers come from CreateDepthStencilSurface.
  if (Usage & D3DUSAGE_DEPTHSTENCIL) return D3DERR_INVALIDCALL;
  // A 2 x 1 texture passes as smaller than a block. For 6 x 4 the low bits of (6 | 4) are 2 and
  // the width is above 2, so the inner test finds 6 & 3 = 2 and refuses it.
  if (info->compressed && ((Width | Height) & 3) && (Width > 2 || Height > 2)) {
    // Compressed levels come in 4 x 4 blocks; only the smallest levels may be smaller.
    if ((Width & 3) || (Height & 3)) return D3DERR_INVALIDCALL;
  }
  MakeCurrent();
  auto* texture = new D3D8Texture(this, Width, Height, Levels, Usage, *info, Pool);
  if (!texture->Create()) {
    // No reference has been handed out yet, so the object is deleted directly instead of being
    // released.
    delete texture;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  // This is the caller's reference, taken only once GL has accepted the texture.
  texture->AddRef();
  *ppTexture = texture;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Device::CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                       IDirect3DVertexBuffer8** ppVertexBuffer) try {
  InitReturnPtr(ppVertexBuffer);
  if (!ppVertexBuffer || Length == 0 || !ValidPool(Pool)) return D3DERR_INVALIDCALL;
  auto* buffer = new D3D8VertexBuffer(this, Length, Usage, FVF, Pool);
  buffer->AddRef();
  *ppVertexBuffer = buffer;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Device::CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                      IDirect3DIndexBuffer8** ppIndexBuffer) try {
  InitReturnPtr(ppIndexBuffer);
  // The index format fixes the width of an index, so anything but the 16-bit and 32-bit formats is
  // refused.
  if (!ppIndexBuffer || Length == 0 || !ValidPool(Pool) ||
      (Format != D3DFMT_INDEX16 && Format != D3DFMT_INDEX32))
    return D3DERR_INVALIDCALL;
  auto* buffer = new D3D8IndexBuffer(this, Length, Usage, Format, Pool);
  buffer->AddRef();
  *ppIndexBuffer = buffer;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Gives a render target or depth surface its renderbuffer. On false the surface still belongs to
// the caller, which deletes it.
bool D3D8Device::CreateSurfaceStorage(D3D8Surface* surface) {
  MakeCurrent();
  const auto& d = surface->Desc();
  // Reads away an error left by earlier calls, so that the check at the end does not blame this
  // allocation for it.
  gl.glGetError();
  gl.glGenRenderbuffers(1, &surface->renderbuffer);
  m_cache.BindRenderbuffer(surface->renderbuffer);
  // The Direct3D enum values equal their sample counts: D3DMULTISAMPLE_4_SAMPLES is 4 and asks GL
  // for 4 samples. Zero samples gives plain storage.
  const GLsizei samples = d.MultiSampleType == D3DMULTISAMPLE_NONE ? 0 : static_cast<GLsizei>(d.MultiSampleType);
  gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, surface->Info().internalFormat,
                                      static_cast<GLsizei>(d.Width), static_cast<GLsizei>(d.Height));
  return gl.glGetError() == GL_NO_ERROR;
}

HRESULT D3D8Device::CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format, D3DMULTISAMPLE_TYPE MultiSample,
                                       BOOL Lockable, IDirect3DSurface8** ppSurface) try {
  InitReturnPtr(ppSurface);
  const FormatInfo* info = FindFormat(Format);
  if (!ppSurface || Width == 0 || Height == 0 || !info || !info->renderTarget) return D3DERR_INVALIDCALL;
  // With a limit of 4 samples, types 2 to 4 pass, while 1 and 5 are refused. A multisampled target
  // cannot be lockable as well.
  if (MultiSample != D3DMULTISAMPLE_NONE &&
      (MultiSample < D3DMULTISAMPLE_2_SAMPLES || static_cast<int>(MultiSample) > m_limits.maxSamples || Lockable))
    return D3DERR_INVALIDCALL;
  // An oversized target is reported as lack of video memory, where CreateTexture calls it an
  // invalid call.
  if (static_cast<int>(std::max(Width, Height)) > m_limits.maxRenderbufferSize) return D3DERR_OUTOFVIDEOMEMORY;
  auto* surface = new D3D8Surface(this, SurfaceKind::kRenderTarget,
                                  StandaloneDesc(*info, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, MultiSample, Width,
                                                 Height),
                                  Lockable != 0, true);
  if (!CreateSurfaceStorage(surface)) {
    delete surface;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  surface->AddRef();
  *ppSurface = surface;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

HRESULT D3D8Device::CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                              D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** ppSurface) try {
  InitReturnPtr(ppSurface);
  const FormatInfo* info = FindFormat(Format);
  // Being a depth format is not enough: the parent Direct3D object must accept it too.
  if (!ppSurface || Width == 0 || Height == 0 || !info || !info->depth || !m_parent->DepthFormat(Format))
    return D3DERR_INVALIDCALL;
  if (MultiSample != D3DMULTISAMPLE_NONE &&
      (MultiSample < D3DMULTISAMPLE_2_SAMPLES || static_cast<int>(MultiSample) > m_limits.maxSamples))
    return D3DERR_INVALIDCALL;
  if (static_cast<int>(std::max(Width, Height)) > m_limits.maxRenderbufferSize) return D3DERR_OUTOFVIDEOMEMORY;
  // Depth surfaces are created as not lockable, and there is no parameter to ask for it.
  auto* surface = new D3D8Surface(this, SurfaceKind::kDepthStencil,
                                  StandaloneDesc(*info, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, MultiSample, Width,
                                                 Height),
                                  false, true);
  if (!CreateSurfaceStorage(surface)) {
    delete surface;
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  surface->AddRef();
  *ppSurface = surface;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// An image surface gets no GL storage here, so neither the context nor the GL size limits come
// into it. CopyRects can move its pixels to and from surfaces that GL holds.
HRESULT D3D8Device::CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format, IDirect3DSurface8** ppSurface) try {
  InitReturnPtr(ppSurface);
  const FormatInfo* info = FindFormat(Format);
  if (!ppSurface || Width == 0 || Height == 0 || !info || info->depth || !info->texture) return D3DERR_INVALIDCALL;
  // Unlike the default-pool surfaces above, this one is lockable and passes false for blocksReset.
  auto* surface = new D3D8Surface(this, SurfaceKind::kImage,
                                  StandaloneDesc(*info, 0, D3DPOOL_SYSTEMMEM, D3DMULTISAMPLE_NONE, Width, Height),
                                  true, false);
  surface->AddRef();
  *ppSurface = surface;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  return E_OUTOFMEMORY;
}

// Changes whichever framebuffer is bound to the given target, so callers bind their own first.
// Serves both reading and drawing.
void D3D8Device::AttachColour(GLenum target, D3D8Surface* surface) {
  if (surface->Kind() == SurfaceKind::kTextureLevel) {
    gl.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
    gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, surface->Texture(),
                              static_cast<GLint>(surface->Level()));
  } else {
    gl.glFramebufferTexture2D(target, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    gl.glFramebufferRenderbuffer(target, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, surface->renderbuffer);
  }
}

// Readies a single-sample buffer into which a multisampled surface can be resolved. Storage is
// kept between calls and remade when size or format differs: reading the same 640 x 480 target
// twice allocates once. It may leave m_resolveFbo bound for drawing, which the caller has to undo.
void D3D8Device::PrepareResolve(D3D8Surface* surface) {
  const auto& d = surface->Desc();
  const GLenum format = surface->Info().internalFormat;
  if (m_resolveWidth != static_cast<int>(d.Width) || m_resolveHeight != static_cast<int>(d.Height) ||
      m_resolveFormat != format) {
    m_cache.BindRenderbuffer(m_resolveRenderbuffer);
    gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, format, static_cast<GLsizei>(d.Width),
                                        static_cast<GLsizei>(d.Height));
    m_resolveWidth = static_cast<int>(d.Width);
    m_resolveHeight = static_cast<int>(d.Height);
    m_resolveFormat = format;
    m_cache.BindDrawFramebuffer(m_resolveFbo);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, m_resolveRenderbuffer);
  }
}

// Makes m_drawFbo current for drawing and brings its attachments in line with the chosen surfaces.
// The m_bound fields remember what is attached, so other code must not change the attachments of
// m_drawFbo behind them.
void D3D8Device::BindTargets() {
  m_cache.BindDrawFramebuffer(m_drawFbo);
  // A colour target must be set by now, as it is used without a null test; the depth surface may
  // be absent.
  D3D8Surface* colour = m_renderTarget.Get();
  GLuint texture = colour->Kind() == SurfaceKind::kTextureLevel ? colour->Texture() : 0;
  if (texture != m_boundColourTexture || colour->renderbuffer != m_boundColourRenderbuffer) {
    AttachColour(GL_DRAW_FRAMEBUFFER, colour);
    m_boundColourTexture = texture;
    m_boundColourRenderbuffer = colour->renderbuffer;
  }
  GLuint depth = m_depthStencil ? m_depthStencil->renderbuffer : 0;
  if (depth != m_boundDepth) {
    // A depth format without stencil bits must not be attached as stencil. Passing 0 detaches, so
    // a removed depth surface clears both points.
    bool stencil = m_depthStencil && m_depthStencil->Info().stencil;
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    gl.glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencil ? depth : 0);
    m_boundDepth = depth;
  }
}

// A null colour surface keeps the current target, while a null depth surface removes the depth
// buffer. All checks come before the first change, so a refused call leaves the old targets in
// place.
HRESULT D3D8Device::SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) {
  D3D8Surface* colour = pRenderTarget ? Unwrap(pRenderTarget) : m_renderTarget.Get();
  D3D8Surface* depth = Unwrap(pNewZStencil);
  if (colour->Kind() != SurfaceKind::kRenderTarget && colour->Kind() != SurfaceKind::kTextureLevel)
    return D3DERR_INVALIDCALL;
  // A texture level carries its texture's usage, so levels of textures created without
  // D3DUSAGE_RENDERTARGET stop here.
  if (!(colour->Desc().Usage & D3DUSAGE_RENDERTARGET)) return D3DERR_INVALIDCALL;
  if (depth) {
    if (depth->Kind() != SurfaceKind::kDepthStencil) return D3DERR_INVALIDCALL;
    // The depth buffer must cover the target and sample like it.
    if (depth->Desc().Width < colour->Desc().Width || depth->Desc().Height < colour->Desc().Height ||
        depth->Desc().MultiSampleType != colour->Desc().MultiSampleType)
      return D3DERR_INVALIDCALL;
  }
  MakeCurrent();
  m_renderTarget.Reset(colour);
  m_depthStencil.Reset(depth);
  BindTargets();
  // A new target resets the viewport to its full size, so a caller that wants a smaller one must
  // set it after this call.
  m_state.viewport = FullViewport();
  m_state.dirty |= kDirtyViewport | kDirtyProjection | kDirtyDepth;
  return D3D_OK;
}

// The returned pointer carries its own reference, which the caller must release.
HRESULT D3D8Device::GetRenderTarget(IDirect3DSurface8** ppRenderTarget) {
  InitReturnPtr(ppRenderTarget);
  if (!ppRenderTarget) return D3DERR_INVALIDCALL;
  *ppRenderTarget = m_renderTarget.Get();
  (*ppRenderTarget)->AddRef();
  return D3D_OK;
}

HRESULT D3D8Device::GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) {
  InitReturnPtr(ppZStencilSurface);
  if (!ppZStencilSurface) return D3DERR_INVALIDCALL;
  // Having no depth surface is a normal state and gets its own code, distinct from a bad argument.
  if (!m_depthStencil) return D3DERR_NOTFOUND;
  *ppZStencilSurface = m_depthStencil.Get();
  (*ppZStencilSurface)->AddRef();
  return D3D_OK;
}

HRESULT D3D8Device::Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z, DWORD Stencil) {
  if (Count > 0 && !pRects) return D3DERR_INVALIDCALL;
  // Asking for depth or stencil without such a surface fails the whole call, even if the colour
  // was to be cleared too.
  if ((Flags & (D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL)) && !m_depthStencil) return D3DERR_INVALIDCALL;
  // The test above guarantees a depth surface here, so these two lines must keep their order.
  if ((Flags & D3DCLEAR_STENCIL) && !m_depthStencil->Info().stencil) return D3DERR_INVALIDCALL;
  if (!(Flags & (D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL))) return D3DERR_INVALIDCALL;
  MakeCurrent();
  // glClear works on the bound draw framebuffer, so the current targets must be attached first.
  BindTargets();
  GLbitfield bits = 0;
  // Clear writes whatever the write masks say, as in Direct3D.
  if (Flags & D3DCLEAR_TARGET) {
    bits |= GL_COLOR_BUFFER_BIT;
    m_cache.ColorMask(0xf);
    // The colour is packed as ARGB: 0x80FF0000 gives red 1.0, green and blue 0, and alpha 128 /
    // 255, about 0.5.
    m_cache.ClearColor(((Color >> 16) & 0xff) / 255.0f, ((Color >> 8) & 0xff) / 255.0f, (Color & 0xff) / 255.0f,
                       ((Color >> 24) & 0xff) / 255.0f);
  }
  if (Flags & D3DCLEAR_ZBUFFER) {
    bits |= GL_DEPTH_BUFFER_BIT;
    m_cache.DepthMask(true);
    m_cache.ClearDepth(std::clamp(Z, 0.0f, 1.0f));
  }
  if (Flags & D3DCLEAR_STENCIL) {
    bits |= GL_STENCIL_BUFFER_BIT;
    m_cache.StencilMask(~0u);
    // The low eight bits are kept, so 0x1FF clears to 0xFF.
    m_cache.ClearStencil(static_cast<GLint>(Stencil & 0xff));
  }
  // The masks and the scissor set here no longer follow the render states, so these groups are
  // marked to be applied again.
  m_state.dirty |= kDirtyRaster | kDirtyDepth | kDirtyStencil | kDirtyViewport;
  const auto& vp = m_state.viewport;
  const LONG vx1 = static_cast<LONG>(vp.X), vy1 = static_cast<LONG>(vp.Y);
  const LONG vx2 = vx1 + static_cast<LONG>(vp.Width), vy2 = vy1 + static_cast<LONG>(vp.Height);
  // glClear takes no rectangle and ignores the GL viewport; the scissor box is what confines it.
  m_cache.Enable(GlCap::kScissorTest, true);
  // Clears the part of a rectangle that lies inside the viewport. With a viewport from (100, 100)
  // to (300, 300), the rectangle (0, 0, 150, 150) shrinks to (100, 100, 150, 150), a 50 x 50 box.
  // If nothing is left, no clear is issued. Rows are not flipped: row 0 in Direct3D is row 0 in
  // GL.
  auto clearRect = [&](LONG x1, LONG y1, LONG x2, LONG y2) {
    x1 = std::max(x1, vx1);
    y1 = std::max(y1, vy1);
    x2 = std::min(x2, vx2);
    y2 = std::min(y2, vy2);
    if (x1 >= x2 || y1 >= y2) return;
    m_cache.Scissor(x1, y1, x2 - x1, y2 - y1);
    gl.glClear(bits);
  };
  if (Count == 0) {
    // Without rectangles the viewport is cleared, which can be less than the whole target.
    clearRect(vx1, vy1, vx2, vy2);
  } else {
    for (DWORD i = 0; i < Count; ++i) clearRect(pRects[i].x1, pRects[i].y1, pRects[i].x2, pRects[i].y2);
  }
  return D3D_OK;
}

// Copies a rectangle from GL into CPU memory. The memory pointer addresses the rectangle's first
// pixel, not the surface's, and pitch is the byte distance between destination rows.
void D3D8Device::ReadSurface(D3D8Surface* surface, const RECT& rect, uint8_t* memory, UINT pitch) {
  MakeCurrent();
  // Blits obey the scissor test, so a box left from drawing would cut the resolve below. The dirty
  // flag lets the drawing state set it up again.
  m_cache.Enable(GlCap::kScissorTest, false);
  m_state.dirty |= kDirtyViewport;
  m_cache.BindReadFramebuffer(m_readFbo);
  AttachColour(GL_READ_FRAMEBUFFER, surface);
  const auto& d = surface->Desc();
  // glReadPixels cannot read a multisampled framebuffer, so the samples are first resolved into a
  // plain buffer.
  if (d.MultiSampleType != D3DMULTISAMPLE_NONE) {
    PrepareResolve(surface);
    m_cache.BindDrawFramebuffer(m_resolveFbo);
    // The whole surface is resolved, not just the rectangle, so the rectangle's coordinates hold
    // unchanged in the resolve buffer.
    const auto w = static_cast<GLint>(d.Width), h = static_cast<GLint>(d.Height);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_cache.BindReadFramebuffer(m_resolveFbo);
    // Drawing expects m_drawFbo to be bound, and the resolve has replaced it.
    m_cache.BindDrawFramebuffer(m_drawFbo);
  }
  const FormatInfo& info = surface->Info();
  // GL counts the row length in pixels: a pitch of 2560 bytes at 4 bytes a pixel becomes 640.
  m_cache.PackRowLength(static_cast<GLint>(pitch / info.blockBytes));
  gl.glReadPixels(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, info.transferFormat,
                  info.transferType, memory);
}

// The reverse of ReadSurface: memory again addresses the first pixel of the rectangle. Texture
// levels take the pixels directly, renderbuffers by way of m_uploadTexture.
void D3D8Device::WriteSurface(D3D8Surface* surface, const RECT& rect, const uint8_t* memory, UINT pitch) {
  MakeCurrent();
  const FormatInfo& info = surface->Info();
  const GLsizei w = rect.right - rect.left, h = rect.bottom - rect.top;
  m_cache.UnpackRowLength(static_cast<GLint>(pitch / info.blockBytes));
  if (surface->Kind() == SurfaceKind::kTextureLevel) {
    m_cache.BindTextureToEdit(surface->Texture());
    gl.glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(surface->Level()), rect.left, rect.top, w, h,
                       info.transferFormat, info.transferType, memory);
    // Zero means rows as wide as the image; a later upload would otherwise inherit this stride.
    m_cache.UnpackRowLength(0);
    return;
  }
  // Renderbuffers take pixels through a texture and a blit.
  m_cache.BindTextureToEdit(m_uploadTexture);
  // The upload texture gets level 0 alone, and this limit makes it complete without further mips.
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  // The texture is remade at the rectangle's size, so the blit below is 1:1. For the rectangle
  // (10, 20, 74, 52) it is 64 x 32, and its corner (0, 0) lands on (10, 20).
  gl.glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(info.internalFormat), w, h, 0, info.transferFormat,
                  info.transferType, memory);
  m_cache.UnpackRowLength(0);
  m_cache.Enable(GlCap::kScissorTest, false);
  m_state.dirty |= kDirtyViewport;
  m_cache.BindReadFramebuffer(m_readFbo);
  gl.glFramebufferRenderbuffer(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, 0);
  gl.glFramebufferTexture2D(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_uploadTexture, 0);
  // A separate framebuffer takes the destination, so the attachments of m_drawFbo stay as
  // BindTargets remembers them.
  m_cache.BindDrawFramebuffer(m_copyFbo);
  AttachColour(GL_DRAW_FRAMEBUFFER, surface);
  gl.glBlitFramebuffer(0, 0, w, h, rect.left, rect.top, rect.right, rect.bottom, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  m_cache.BindDrawFramebuffer(m_drawFbo);
}

// Copies rectangles between two surfaces of one format, without conversion or scaling. Where each
// side keeps its pixels, in CPU memory or in GL, picks one of four paths for each rectangle.
HRESULT D3D8Device::CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                              IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) {
  D3D8Surface* src = Unwrap(pSourceSurface);
  D3D8Surface* dst = Unwrap(pDestinationSurface);
  if (!src || !dst || src == dst) return D3DERR_INVALIDCALL;
  if (src->Desc().Format != dst->Desc().Format || src->Info().depth || dst->Info().depth) return D3DERR_INVALIDCALL;
  if (src->Locked() || dst->Locked() || dst->Desc().MultiSampleType != D3DMULTISAMPLE_NONE) return D3DERR_INVALIDCALL;
  const FormatInfo& info = src->Info();
  const RECT whole{0, 0, static_cast<LONG>(src->Desc().Width), static_cast<LONG>(src->Desc().Height)};
  // Without rectangles, or with a count of 0, the whole source is copied as a single rectangle.
  const UINT count = (cRects == 0 || !pSourceRectsArray) ? 1 : cRects;
  // Check every rectangle before copying any.
  for (UINT i = 0; i < count; ++i) {
    const RECT r = (cRects == 0 || !pSourceRectsArray) ? whole : pSourceRectsArray[i];
    // Without destination points a rectangle keeps its source position.
    const POINT p = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
    // Nothing is clipped: empty, inverted or overhanging rectangles fail the call. A rectangle 64
    // wide placed at x = 200 in a surface 256 wide would end at 264 and is refused.
    if (r.left < 0 || r.top < 0 || r.left >= r.right || r.top >= r.bottom || r.right > whole.right ||
        r.bottom > whole.bottom || p.x < 0 || p.y < 0 ||
        p.x + (r.right - r.left) > static_cast<LONG>(dst->Desc().Width) ||
        p.y + (r.bottom - r.top) > static_cast<LONG>(dst->Desc().Height))
      return D3DERR_INVALIDCALL;
    // A block cannot be split, so both corners must lie on multiples of 4.
    if (info.compressed && ((r.left | r.top | p.x | p.y) & 3)) return D3DERR_INVALIDCALL;
  }
  // Levels whose CPU copies were dropped take them back: the copy then runs as it always has.
  for (D3D8Surface* surface : {src, dst})
    if (surface->Container()) surface->Container()->KeepCpuCopies();
  MakeCurrent();
  for (UINT i = 0; i < count; ++i) {
    const RECT r = (cRects == 0 || !pSourceRectsArray) ? whole : pSourceRectsArray[i];
    const POINT p = pDestPointsArray ? pDestPointsArray[i] : POINT{r.left, r.top};
    const RECT target{p.x, p.y, p.x + (r.right - r.left), p.y + (r.bottom - r.top)};
    // Finds the byte offset of a pixel, or of its block. With 8-byte blocks and a pitch of 128,
    // the point (8, 4) is in block column 2 of block row 1: 1 * 128 + 2 * 8 = 144.
    auto offset = [&](D3D8Surface* s, LONG x, LONG y) {
      return info.compressed ? static_cast<UINT>(y / 4) * s->Pitch() + static_cast<UINT>(x / 4) * info.blockBytes
                             : static_cast<UINT>(y) * s->Pitch() + static_cast<UINT>(x) * info.blockBytes;
    };
    // OnGpu only means that the CPU copy is empty. Restoring dropped copies before the loop keeps
    // a managed level from being taken for one that lives in GL alone.
    if (!src->OnGpu() && !dst->OnGpu()) {
      // Rows are copied one at a time because the two pitches may differ and the bytes beside the
      // rectangle must survive.
      const UINT rows = RowCount(info, static_cast<UINT>(r.bottom - r.top));
      const UINT bytes = RowPitch(info, static_cast<UINT>(r.right - r.left));
      for (UINT row = 0; row < rows; ++row)
        std::memcpy(dst->Memory().data() + offset(dst, p.x, p.y) + row * dst->Pitch(),
                    src->Memory().data() + offset(src, r.left, r.top) + row * src->Pitch(), bytes);
    } else if (src->OnGpu() && !dst->OnGpu()) {
      ReadSurface(src, r, dst->Memory().data() + offset(dst, p.x, p.y), dst->Pitch());
    } else if (!src->OnGpu() && dst->OnGpu()) {
      WriteSurface(dst, target, src->Memory().data() + offset(src, r.left, r.top), src->Pitch());
    } else {
      // Both sides live in GL, so the pixels go across in a blit and do not pass through CPU
      // memory.
      m_cache.Enable(GlCap::kScissorTest, false);
      m_state.dirty |= kDirtyViewport;
      m_cache.BindReadFramebuffer(m_readFbo);
      AttachColour(GL_READ_FRAMEBUFFER, src);
      m_cache.BindDrawFramebuffer(m_copyFbo);
      AttachColour(GL_DRAW_FRAMEBUFFER, dst);
      gl.glBlitFramebuffer(r.left, r.top, r.right, r.bottom, target.left, target.top, target.right, target.bottom,
                           GL_COLOR_BUFFER_BIT, GL_NEAREST);
      m_cache.BindDrawFramebuffer(m_drawFbo);
    }
    // The copy changed the CPU side of a texture level, so GL needs it before the texture is
    // drawn. The entire level is sent, once for each rectangle.
    if (dst->Container() && !dst->OnGpu()) dst->Container()->UploadLevel(dst->Level());
  }
  return D3D_OK;
}

}  // namespace platform::d3d8
