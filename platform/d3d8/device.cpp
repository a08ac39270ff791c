/*
 * Runs the life of a Direct3D 8 device on an OpenGL context made by SDL: creation, presentation,
 * loss, reset and teardown, plus the small queries and the calls it refuses. Init must succeed
 * before anything is drawn; it checks and completes the parameters, makes the context, then the
 * back buffer and optional depth buffer. Drawing goes to those surfaces, and Present copies the
 * back buffer into the window. UpdateLoss keeps the loss state that TestCooperativeLevel reports
 * and that Present and Reset act on, and a successful Reset is what brings a lost device back. GL
 * work starts with MakeCurrent, which also draws whatever was gathered in the batch.
 */
#include "platform/d3d8/device.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "platform/d3d8/direct3d.h"
#include "platform/d3d8/fixed_function.h"
#include "platform/d3d8/log.h"
#include "platform/d3d8/test_hooks.h"
#include "platform/win32/backends/sdl_bridge.h"

namespace platform::d3d8 {

// Converting to the interface needs the complete class, which is known here through device.h.
IDirect3DDevice8* AsInterface(D3D8Device* device) { return device; }
// Positive when a default-pool object is made, negative when one goes. Reset refuses to run while
// the sum is above zero, so an unbalanced call blocks it.
void CountDefaultPoolObject(D3D8Device* device, int delta) { device->CountDefaultPool(delta); }

// The cast holds only for devices of this layer. The flag has no effect by itself; the next
// UpdateLoss reads it.
void SetDeviceLostForTest(IDirect3DDevice8* device, bool lost) {
  if (device) static_cast<D3D8Device*>(device)->ForceLost(lost);
}

namespace {

// Checks the parameters as the program gave them, before FillParams, so zero sizes are still legal
// for a windowed device. Malformed requests give D3DERR_INVALIDCALL, well-formed ones beyond the
// GL limits D3DERR_NOTAVAILABLE.
HRESULT ValidateParams(const D3DPRESENT_PARAMETERS& p, const D3D8Interface& d3d) {
  // Zero passes here and becomes one in FillParams.
  if (p.BackBufferCount > 3) return D3DERR_INVALIDCALL;
  // The valid effects start at 1, so a structure that was only zeroed is refused.
  if (p.SwapEffect < D3DSWAPEFFECT_DISCARD || p.SwapEffect > D3DSWAPEFFECT_COPY_VSYNC) return D3DERR_INVALIDCALL;
  if (!p.Windowed && (p.BackBufferWidth == 0 || p.BackBufferHeight == 0)) return D3DERR_INVALIDCALL;
  if ((p.Windowed || p.BackBufferFormat != D3DFMT_UNKNOWN) && p.BackBufferFormat != D3DFMT_UNKNOWN &&
      !D3D8Interface::DisplayFormat(p.BackBufferFormat))
    return D3DERR_INVALIDCALL;
  // Without a windowed device there is no default to fill in later, so the format must be named.
  if (!p.Windowed && p.BackBufferFormat == D3DFMT_UNKNOWN) return D3DERR_INVALIDCALL;
  if (p.MultiSampleType != D3DMULTISAMPLE_NONE) {
    if (p.MultiSampleType < D3DMULTISAMPLE_2_SAMPLES || p.MultiSampleType > D3DMULTISAMPLE_16_SAMPLES ||
        p.SwapEffect != D3DSWAPEFFECT_DISCARD || (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER))
      return D3DERR_INVALIDCALL;
    // The enum values are the sample counts themselves, which makes the cast a fair comparison:
    // with maxSamples 4, D3DMULTISAMPLE_4_SAMPLES passes and D3DMULTISAMPLE_8_SAMPLES does not.
    if (static_cast<int>(p.MultiSampleType) > d3d.Limits().maxSamples) return D3DERR_NOTAVAILABLE;
  }
  if (p.EnableAutoDepthStencil && !d3d.DepthFormat(p.AutoDepthStencilFormat)) return D3DERR_INVALIDCALL;
  // Each side is compared on its own, and a side equal to the limit still passes.
  const UINT limit = static_cast<UINT>(d3d.Limits().maxRenderbufferSize);
  if (p.BackBufferWidth > limit || p.BackBufferHeight > limit) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

// Zero sizes and an unknown format of a windowed device mean "the window's". A window drawn
// into a host's window (a screen-saver host's) always has the host window's size.
void FillParams(D3DPRESENT_PARAMETERS& p, SDL_Window* window) {
  if (p.BackBufferCount == 0) p.BackBufferCount = 1;
  // Done first and for fullscreen parameters too, so the host's size replaces even sizes the
  // program asked for; the zero checks below then find nothing to fill.
  if (int w = 0, h = 0; win32::HostedWindowSize(window, &w, &h) && w > 0 && h > 0) {
    p.BackBufferWidth = static_cast<UINT>(w);
    p.BackBufferHeight = static_cast<UINT>(h);
  }
  // Each zero field is filled separately: in a 640x480 window a request of 800x0 becomes 800x480.
  // A window that reports no size gives 1, so the back buffer never gets an empty side.
  if (p.Windowed) {
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    if (p.BackBufferWidth == 0) p.BackBufferWidth = static_cast<UINT>(w > 0 ? w : 1);
    if (p.BackBufferHeight == 0) p.BackBufferHeight = static_cast<UINT>(h > 0 ? h : 1);
    if (p.BackBufferFormat == D3DFMT_UNKNOWN) p.BackBufferFormat = D3DFMT_X8R8G8B8;
  }
}

// Describes a single-level surface. Size is that of one level without regard to the sample count,
// and 0 when the format is not in the table.
D3DSURFACE_DESC SurfaceDesc(D3DFORMAT format, DWORD usage, D3DPOOL pool, D3DMULTISAMPLE_TYPE ms, UINT w, UINT h) {
  D3DSURFACE_DESC d{};
  d.Format = format;
  d.Type = D3DRTYPE_SURFACE;
  d.Usage = usage;
  d.Pool = pool;
  d.MultiSampleType = ms;
  d.Width = w;
  d.Height = h;
  const FormatInfo* info = FindFormat(format);
  d.Size = info ? LevelSize(*info, w, h) : 0;
  return d;
}

}  // namespace

// Only records its arguments and takes a reference on the parent, which the destructor gives back.
// GL work waits for Init, which can report failure.
D3D8Device::D3D8Device(D3D8Interface* parent, UINT adapter, HWND focusWindow, SDL_Window* window,
                       DWORD behaviorFlags)
    : m_parent(parent), m_adapter(adapter), m_focusWindow(focusWindow), m_window(window),
      m_behaviorFlags(behaviorFlags) {
  m_parent->AddRef();
  const char* stats = std::getenv("VELMORA_D3D8_STATS");
  // Unset, empty or starting with 0 means off: "1" turns the per-frame line on, "0" and "01" do
  // not.
  m_stats = stats && *stats && *stats != '0';
}

D3D8Device::~D3D8Device() {
  // MakeCurrent below flushes the batch, so the count must be cleared before it.
  m_batch.count = 0;  // nothing is shown any more
  if (m_context) {
    MakeCurrent();
    // Dropping the bound objects may delete them; they need the context.
    m_state.SetDefaults(false, false, {});
    m_renderTarget.Reset(nullptr);
    m_depthStencil.Reset(nullptr);
    // Every surface reference goes while the context is still current, and the GL names the device
    // made itself are deleted after that.
    ReleaseSwapChainSurfaces();
    m_fixedFunction.reset();
    GLuint fbos[] = {m_drawFbo, m_readFbo, m_resolveFbo, m_copyFbo};
    gl.glDeleteFramebuffers(4, fbos);
    gl.glDeleteRenderbuffers(1, &m_resolveRenderbuffer);
    GLuint textures[] = {m_uploadTexture, m_whiteTexture};
    gl.glDeleteTextures(2, textures);
    gl.glDeleteSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
    if (!m_allQueries.empty()) gl.glDeleteQueries(static_cast<GLsizei>(m_allQueries.size()), m_allQueries.data());
    // The context is detached from the window before it is deleted.
    SDL_GL_MakeCurrent(m_window, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(m_context));
  }
  // Last, because the parent must outlive everything above that belongs to this device.
  m_parent->Release();
}

void D3D8Device::MakeCurrent() {
  // Switching contexts is costly, so it is skipped when ours is already current. The flush runs
  // either way: callers rely on earlier small draws reaching GL before their own work.
  if (SDL_GL_GetCurrentContext() != m_context) SDL_GL_MakeCurrent(m_window, static_cast<SDL_GLContext>(m_context));
  FlushBatch();
}

// Works on a copy of the parameters, so the caller's structure changes only on success. A failure
// part way leaves what was made so far to the destructor.
HRESULT D3D8Device::Init(D3DPRESENT_PARAMETERS* params) {
  HRESULT hr = ValidateParams(*params, *m_parent);
  if (FAILED(hr)) return hr;
  D3DPRESENT_PARAMETERS filled = *params;
  FillParams(filled, m_window);

  // The window's own framebuffer only receives Present's blit: no depth, no samples.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // SDL keeps these attributes globally and applies them when a context is created, so they all
  // have to be set before CreateWindowGlContext.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, 0);
  // SDL reads a foreign window's visual without checking that the window is still there,
  // and crashes on a host's window taken back a moment ago (seen with xscreensaver's
  // unblanking during start-up): look first.
  if (win32::HostedWindowLost(m_window)) return D3DERR_NOTAVAILABLE;
  m_context = win32::CreateWindowGlContext(m_window);
  if (!m_context) {
    std::fprintf(stderr, "d3d8: no OpenGL context on the device window: %s\n", SDL_GetError());
    return D3DERR_NOTAVAILABLE;
  }
  // The entry points are loaded with the context current, and every gl call below depends on that
  // load.
  MakeCurrent();
  const char* missing = nullptr;
  if (!gl.Load(&missing)) {
    std::fprintf(stderr, "d3d8: OpenGL lacks %s\n", missing);
    return D3DERR_NOTAVAILABLE;
  }
  m_limits = m_parent->Limits();
  m_cache.SetDefaults();
  gl.glGenFramebuffers(1, &m_drawFbo);
  gl.glGenFramebuffers(1, &m_readFbo);
  gl.glGenFramebuffers(1, &m_resolveFbo);
  gl.glGenFramebuffers(1, &m_copyFbo);
  gl.glGenRenderbuffers(1, &m_resolveRenderbuffer);
  gl.glGenTextures(1, &m_uploadTexture);
  gl.glGenTextures(1, &m_whiteTexture);
  // Stages without a texture sample opaque white, so untextured objects keep their lit colour.
  const uint32_t white = 0xffffffffu;
  m_cache.BindTextureToEdit(m_whiteTexture);
  gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
  gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
  gl.glGenSamplers(static_cast<GLsizei>(m_samplers.size()), m_samplers.data());
  m_fixedFunction = std::make_unique<FixedFunction>();

  hr = CreateSwapChainSurfaces(filled);
  if (FAILED(hr)) return hr;
  m_params = filled;
  *params = filled;
  // FullViewport reads the render target's size, so the defaults can be set only after the
  // surfaces exist.
  m_state.SetDefaults(m_params.EnableAutoDepthStencil != 0,
                      (m_behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0, FullViewport());
  // Only the immediate interval turns vertical sync off; every other value, the default included,
  // waits for one refresh.
  SDL_GL_SetSwapInterval(m_params.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  return D3D_OK;
}

// Makes one back buffer whatever BackBufferCount says, and a depth buffer if asked. On failure no
// surface of the pair is kept. Expects parameters already completed by FillParams, and the context
// current.
HRESULT D3D8Device::CreateSwapChainSurfaces(const D3DPRESENT_PARAMETERS& p) {
  auto desc = SurfaceDesc(p.BackBufferFormat, D3DUSAGE_RENDERTARGET, D3DPOOL_DEFAULT, p.MultiSampleType,
                          p.BackBufferWidth, p.BackBufferHeight);
  auto* back = new D3D8Surface(this, SurfaceKind::kRenderTarget, desc,
                               (p.Flags & D3DPRESENTFLAG_LOCKABLE_BACKBUFFER) != 0, false);
  // The PrivateRef takes hold before storage is made, so the failure path lets go of the surface
  // simply by resetting it.
  m_backBuffer.Reset(back);
  if (!CreateSurfaceStorage(back)) {
    m_backBuffer.Reset(nullptr);
    return D3DERR_OUTOFVIDEOMEMORY;
  }
  if (p.EnableAutoDepthStencil) {
    // Size and sample type follow the back buffer, since GL does not accept a framebuffer whose
    // attachments differ in sample count.
    auto depthDesc = SurfaceDesc(p.AutoDepthStencilFormat, D3DUSAGE_DEPTHSTENCIL, D3DPOOL_DEFAULT, p.MultiSampleType,
                                 p.BackBufferWidth, p.BackBufferHeight);
    auto* depth = new D3D8Surface(this, SurfaceKind::kDepthStencil, depthDesc, false, false);
    m_autoDepth.Reset(depth);
    if (!CreateSurfaceStorage(depth)) {
      ReleaseSwapChainSurfaces();
      return D3DERR_OUTOFVIDEOMEMORY;
    }
  }
  // Copying a PrivateRef adds a reference, so the back buffer stays alive in m_backBuffer when the
  // program binds another target. Without an automatic depth buffer, m_depthStencil becomes null
  // here.
  m_renderTarget = m_backBuffer;
  m_depthStencil = m_autoDepth;
  BindTargets();
  return D3D_OK;
}

void D3D8Device::ReleaseSwapChainSurfaces() {
  m_renderTarget.Reset(nullptr);
  m_depthStencil.Reset(nullptr);
  m_backBuffer.Reset(nullptr);
  m_autoDepth.Reset(nullptr);
  // GL may give a deleted object's name to a new one, so a remembered name could match the next
  // surface by accident. The value ~0u forgets all three.
  m_boundColourTexture = m_boundColourRenderbuffer = m_boundDepth = ~0u;
}

// Needs a bound render target; covers all of it, with the full depth range.
D3DVIEWPORT8 D3D8Device::FullViewport() const {
  const auto& d = m_renderTarget->Desc();
  return {0, 0, d.Width, d.Height, 0.0f, 1.0f};
}

// Moves the state from kNone to kLost while the window is away, and to kNotReset at the first call
// after it is back. It stays there until Reset succeeds, or drops to kLost again if the window
// goes once more. Called at the start of each method that depends on the state, since nothing
// updates it in between.
void D3D8Device::UpdateLoss() {
  bool lost = m_forcedLost;
  // A windowed device may lose focus or be minimised without being lost; only the test flag can do
  // that to it.
  if (!m_params.Windowed) {
    Uint32 flags = SDL_GetWindowFlags(m_window);
    bool focus = (flags & SDL_WINDOW_INPUT_FOCUS) != 0;
    // Windows that never had focus (offscreen and hidden ones) are not lost for lacking it.
    if (focus) m_windowHadFocus = true;
    lost = lost || (flags & SDL_WINDOW_MINIMIZED) || (m_windowHadFocus && !focus);
  }
  if (lost)
    m_loss = Loss::kLost;
  else if (m_loss == Loss::kLost)
    m_loss = Loss::kNotReset;
  // The host resized its window: a reset makes the back buffer its new size.
  if (int w = 0, h = 0; m_loss == Loss::kNone && win32::HostedWindowSize(m_window, &w, &h) && w > 0 && h > 0 &&
                        (static_cast<UINT>(w) != m_params.BackBufferWidth ||
                         static_cast<UINT>(h) != m_params.BackBufferHeight))
    m_loss = Loss::kNotReset;
}

// Lets a program tell "wait" (D3DERR_DEVICELOST) from "call Reset now" (D3DERR_DEVICENOTRESET),
// which Present does not distinguish.
HRESULT D3D8Device::TestCooperativeLevel() {
  UpdateLoss();
  switch (m_loss) {
    case Loss::kLost: return D3DERR_DEVICELOST;
    case Loss::kNotReset: return D3DERR_DEVICENOTRESET;
    case Loss::kNone: break;
  }
  return D3D_OK;
}

// Also allowed on a device that is not lost, for instance to change the size. All checks come
// before the first release, so refused parameters leave the surfaces and the recorded state as
// they were.
HRESULT D3D8Device::Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) try {
  if (!pPresentationParameters) return D3DERR_INVALIDCALL;
  UpdateLoss();
  if (m_loss == Loss::kLost) return D3DERR_DEVICELOST;
  // The program must have released its default-pool objects first.
  if (m_defaultPoolObjects > 0) return D3DERR_INVALIDCALL;
  HRESULT hr = ValidateParams(*pPresentationParameters, *m_parent);
  if (FAILED(hr)) return hr;
  D3DPRESENT_PARAMETERS filled = *pPresentationParameters;
  FillParams(filled, m_window);
  MakeCurrent();
  // Kept for the way back, should the new surfaces not fit.
  D3DPRESENT_PARAMETERS old = m_params;
  // The old surfaces go before the new ones are made, so video memory need not hold both sets.
  ReleaseSwapChainSurfaces();
  m_state.SetDefaults(false, false, {});
  hr = CreateSwapChainSurfaces(filled);
  if (FAILED(hr)) {
    // Keep a usable device with the old buffers; the reset is reported as failed.
    CreateSwapChainSurfaces(old);
    // m_params and m_loss are left alone on this path, so a device that needed a reset still needs
    // one.
    m_state.SetDefaults(old.EnableAutoDepthStencil != 0,
                        (m_behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0, FullViewport());
    return hr;
  }
  m_params = filled;
  *pPresentationParameters = filled;
  m_state.SetDefaults(m_params.EnableAutoDepthStencil != 0,
                      (m_behaviorFlags & D3DCREATE_SOFTWARE_VERTEXPROCESSING) != 0, FullViewport());
  // A scene left open does not survive the reset; the program starts again with BeginScene.
  m_inScene = false;
  m_loss = Loss::kNone;
  SDL_GL_SetSwapInterval(m_params.FullScreen_PresentationInterval == D3DPRESENT_INTERVAL_IMMEDIATE ? 0 : 1);
  return D3D_OK;
} catch (const std::bad_alloc&) {
  // An exception must not cross the COM interface, so running out of memory becomes a result code.
  return E_OUTOFMEMORY;
}

// The rectangles, window override and dirty region are ignored: the whole back buffer always goes
// to the whole device window.
HRESULT D3D8Device::Present(const RECT*, const RECT*, HWND, const RGNDATA*) {
  UpdateLoss();
  // A device waiting for Reset is reported as lost too; TestCooperativeLevel tells the two apart.
  if (m_loss != Loss::kNone) return D3DERR_DEVICELOST;
  // Mesa's software driver reads a window's size with an X request whose failure it does
  // not check: drawing into a host's window that is gone hands its rasteriser garbage
  // sizes (a crash, seen). The run ends then anyway; nothing is drawn into that window.
  if (win32::HostedWindowLost(m_window)) return D3DERR_DEVICELOST;
  // Also draws the gathered batch, which would otherwise miss this frame.
  MakeCurrent();
  D3D8Surface* back = m_backBuffer.Get();
  const auto& d = back->Desc();
  const GLint w = static_cast<GLint>(d.Width), h = static_cast<GLint>(d.Height);
  // The scissor test would clip the blits. Marking the viewport dirty has the next draw push that
  // group of state again.
  m_cache.Enable(GlCap::kScissorTest, false);
  m_state.dirty |= kDirtyViewport;
  m_cache.BindReadFramebuffer(m_readFbo);
  AttachColour(GL_READ_FRAMEBUFFER, back);
  // GL cannot scale while it resolves samples, so a multisampled buffer is first copied at its own
  // size to the resolve framebuffer, which then becomes the source for the window.
  if (d.MultiSampleType != D3DMULTISAMPLE_NONE) {
    PrepareResolve(back);
    m_cache.BindDrawFramebuffer(m_resolveFbo);
    gl.glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    m_cache.BindReadFramebuffer(m_resolveFbo);
  }
  int windowW = 0, windowH = 0;
  // SDL does not hear of a host window's resizes; the window layer does.
  if (!win32::HostedWindowSize(m_window, &windowW, &windowH)) SDL_GL_GetDrawableSize(m_window, &windowW, &windowH);
  // Framebuffer 0 is the window. With an 800x600 buffer and a 1024x768 window, the destination's y
  // runs from 768 down to 0, which turns the picture over, and the linear filter stretches it;
  // equal sizes are copied pixel for pixel.
  m_cache.BindDrawFramebuffer(0);
  // Surfaces keep Direct3D's rows (row 0 at the top); the window's row 0 is at the bottom.
  gl.glBlitFramebuffer(0, 0, w, h, 0, windowH, windowW, 0, GL_COLOR_BUFFER_BIT,
                       (windowW == w && windowH == h) ? GL_NEAREST : GL_LINEAR);
  SDL_GL_SwapWindow(m_window);
  ++m_frame;
  if (m_stats) {
    const auto& c = m_cache.counters;
    std::fprintf(stderr, "d3d8 frame %llu: draws %llu, triangles %llu, GL state changes %llu, binds %llu\n",
                 static_cast<unsigned long long>(m_frame), c.drawCalls, c.triangles, c.stateChanges, c.binds);
  }
  // Cleared whether or not statistics are printed, so the figures are those of one frame.
  m_cache.counters = {};
  return D3D_OK;
}

// Every valid index returns the same surface, as there is only one: with a count of 2, both 0 and
// 1 give it. The caller gets a public reference and must release it.
HRESULT D3D8Device::GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) {
  InitReturnPtr(ppBackBuffer);
  if (!ppBackBuffer || BackBuffer >= m_params.BackBufferCount || Type != D3DBACKBUFFER_TYPE_MONO)
    return D3DERR_INVALIDCALL;
  *ppBackBuffer = m_backBuffer.Get();
  (*ppBackBuffer)->AddRef();
  return D3D_OK;
}

HRESULT D3D8Device::GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) {
  if (!pRasterStatus) return D3DERR_INVALIDCALL;
  *pRasterStatus = {FALSE, 0};
  return D3D_OK;
}

void D3D8Device::SetGammaRamp(DWORD, const D3DGAMMARAMP* pRamp) {
  if (!pRamp) return;
  // An all-zero ramp would black out the display; it only ever comes from a
  // read of a display that has no ramp, so it is not applied.
  bool allZero = true;
  // Stops at the first entry that is not zero. Looking at entry 0 alone would not do, because an
  // ordinary ramp starts at zero as well.
  for (int i = 0; i < 256 && allZero; ++i) allZero = !pRamp->red[i] && !pRamp->green[i] && !pRamp->blue[i];
  if (allZero) return;
  SDL_SetWindowGammaRamp(m_window, pRamp->red, pRamp->green, pRamp->blue);
}

// Always leaves a usable ramp, so a program that saves it at start and sets it again on exit does
// not restore black.
void D3D8Device::GetGammaRamp(D3DGAMMARAMP* pRamp) {
  if (!pRamp) return;
  bool read = SDL_GetWindowGammaRamp(m_window, pRamp->red, pRamp->green, pRamp->blue) == 0;
  bool allZero = true;
  for (int i = 0; i < 256 && allZero; ++i) allZero = !pRamp->red[i] && !pRamp->green[i] && !pRamp->blue[i];
  // A read can succeed and still yield only zeros, so both cases are replaced. The factor 257
  // spreads 0..255 over the full 16 bits: 128 gives 32896 and 255 gives 65535.
  if (!read || allZero) {
    // No ramp to read: report the identity ramp.
    for (int i = 0; i < 256; ++i) pRamp->red[i] = pRamp->green[i] = pRamp->blue[i] = static_cast<WORD>(i * 257);
  }
}

// A fixed 512 MB; it does not shrink as textures are made.
UINT D3D8Device::GetAvailableTextureMem() { return 512u * 1024u * 1024u; }
HRESULT D3D8Device::ResourceManagerDiscardBytes(DWORD) { return D3D_OK; }

// The caller owns the added reference.
HRESULT D3D8Device::GetDirect3D(IDirect3D8** ppD3D8) {
  InitReturnPtr(ppD3D8);
  if (!ppD3D8) return D3DERR_INVALIDCALL;
  *ppD3D8 = m_parent;
  m_parent->AddRef();
  return D3D_OK;
}

HRESULT D3D8Device::GetDeviceCaps(D3DCAPS8* pCaps) {
  if (!pCaps) return D3DERR_INVALIDCALL;
  *pCaps = MakeCaps(m_adapter, m_limits);
  return D3D_OK;
}

// Windowed, the mode is the adapter's own; fullscreen, it is taken from the parameters, with the
// refresh rate just as the program gave it.
HRESULT D3D8Device::GetDisplayMode(D3DDISPLAYMODE* pMode) {
  if (!pMode) return D3DERR_INVALIDCALL;
  if (m_params.Windowed) return m_parent->GetAdapterDisplayMode(m_adapter, pMode);
  *pMode = {m_params.BackBufferWidth, m_params.BackBufferHeight, m_params.FullScreen_RefreshRateInHz,
            m_params.BackBufferFormat};
  return D3D_OK;
}

HRESULT D3D8Device::GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) {
  if (!pParameters) return D3DERR_INVALIDCALL;
  *pParameters = {m_adapter, D3DDEVTYPE_HAL, m_focusWindow, m_behaviorFlags};
  return D3D_OK;
}

// The bitmap is only checked for null and not used, so the pointer keeps its system shape.
HRESULT D3D8Device::SetCursorProperties(UINT, UINT, IDirect3DSurface8* pCursorBitmap) {
  return pCursorBitmap ? D3D_OK : D3DERR_INVALIDCALL;
}
void D3D8Device::SetCursorPosition(int, int, DWORD) {}
// Returns the visibility before the call; an error from SDL counts as hidden.
BOOL D3D8Device::ShowCursor(BOOL bShow) {
  int previous = SDL_ShowCursor(bShow ? SDL_ENABLE : SDL_DISABLE);
  return previous == SDL_ENABLE ? TRUE : FALSE;
}

HRESULT D3D8Device::CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS*, IDirect3DSwapChain8** pSwapChain) {
  InitReturnPtr(pSwapChain);
  return D3DERR_NOTAVAILABLE;
}

// Begin and end must alternate: a second BeginScene, or an EndScene without one, fails and leaves
// the flag as it was.
HRESULT D3D8Device::BeginScene() {
  if (m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = true;
  return D3D_OK;
}

HRESULT D3D8Device::EndScene() {
  if (!m_inScene) return D3DERR_INVALIDCALL;
  m_inScene = false;
  return D3D_OK;
}

// What this layer does not offer: volume and cube textures, swap chains,
// programmable shaders, palettes, patches and state blocks.
HRESULT D3D8Device::CreateVolumeTexture(UINT, UINT, UINT, UINT, DWORD, D3DFORMAT, D3DPOOL,
                                        IDirect3DVolumeTexture8** ppVolumeTexture) {
  InitReturnPtr(ppVolumeTexture);
  return D3DERR_NOTAVAILABLE;
}
HRESULT D3D8Device::CreateCubeTexture(UINT, UINT, DWORD, D3DFORMAT, D3DPOOL, IDirect3DCubeTexture8** ppCubeTexture) {
  InitReturnPtr(ppCubeTexture);
  return D3DERR_NOTAVAILABLE;
}
HRESULT D3D8Device::UpdateTexture(IDirect3DBaseTexture8*, IDirect3DBaseTexture8*) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::GetFrontBuffer(IDirect3DSurface8*) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::BeginStateBlock() { return D3DERR_NOTAVAILABLE; }
// Handles and tokens are zeroed on failure here and in the creating calls below, so a program that
// ignores the result does not go on with a stray value.
HRESULT D3D8Device::EndStateBlock(DWORD* pToken) {
  if (pToken) *pToken = 0;
  return D3DERR_INVALIDCALL;
}
// No state block can ever be created, so any token passed to these three is invalid. Deleting
// shaders and patches follows the same reasoning.
HRESULT D3D8Device::ApplyStateBlock(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::CaptureStateBlock(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::DeleteStateBlock(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::CreateStateBlock(D3DSTATEBLOCKTYPE, DWORD* pToken) {
  if (pToken) *pToken = 0;
  return D3DERR_NOTAVAILABLE;
}
HRESULT D3D8Device::SetClipStatus(const D3DCLIPSTATUS8*) { return D3D_OK; }
HRESULT D3D8Device::GetClipStatus(D3DCLIPSTATUS8* pClipStatus) {
  if (!pClipStatus) return D3DERR_INVALIDCALL;
  *pClipStatus = {0, 0};
  return D3D_OK;
}
// Answers one pass for any setup, without looking at the texture stages.
HRESULT D3D8Device::ValidateDevice(DWORD* pNumPasses) {
  if (!pNumPasses) return D3DERR_INVALIDCALL;
  *pNumPasses = 1;
  return D3D_OK;
}
// S_FALSE passes a SUCCEEDED test although nothing is written to the buffer.
HRESULT D3D8Device::GetInfo(DWORD, void*, DWORD) { return S_FALSE; }
HRESULT D3D8Device::SetPaletteEntries(UINT, const PALETTEENTRY*) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::GetPaletteEntries(UINT, PALETTEENTRY*) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::SetCurrentTexturePalette(UINT) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::GetCurrentTexturePalette(UINT* PaletteNumber) {
  if (PaletteNumber) *PaletteNumber = 0xffff;
  return D3DERR_NOTAVAILABLE;
}
HRESULT D3D8Device::ProcessVertices(UINT, UINT, UINT, IDirect3DVertexBuffer8*, DWORD) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::CreateVertexShader(const DWORD*, const DWORD*, DWORD* pHandle, DWORD) {
  if (pHandle) *pHandle = 0;
  return D3DERR_NOTAVAILABLE;
}
HRESULT D3D8Device::DeleteVertexShader(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::SetVertexShaderConstant(DWORD, const void*, DWORD) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::GetVertexShaderConstant(DWORD, void*, DWORD) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::GetVertexShaderDeclaration(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::GetVertexShaderFunction(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::CreatePixelShader(const DWORD*, DWORD* pHandle) {
  if (pHandle) *pHandle = 0;
  return D3DERR_NOTAVAILABLE;
}
// Handle 0 means no pixel shader, so programs that switch shaders off as a matter of routine still
// succeed.
HRESULT D3D8Device::SetPixelShader(DWORD Handle) { return Handle == 0 ? D3D_OK : D3DERR_INVALIDCALL; }
// Zero is the only handle SetPixelShader accepts, so it is always the current one.
HRESULT D3D8Device::GetPixelShader(DWORD* pHandle) {
  if (!pHandle) return D3DERR_INVALIDCALL;
  *pHandle = 0;
  return D3D_OK;
}
HRESULT D3D8Device::DeletePixelShader(DWORD) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::SetPixelShaderConstant(DWORD, const void*, DWORD) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::GetPixelShaderConstant(DWORD, void*, DWORD) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::GetPixelShaderFunction(DWORD, void*, DWORD*) { return D3DERR_INVALIDCALL; }
HRESULT D3D8Device::DrawRectPatch(UINT, const float*, const D3DRECTPATCH_INFO*) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::DrawTriPatch(UINT, const float*, const D3DTRIPATCH_INFO*) { return D3DERR_NOTAVAILABLE; }
HRESULT D3D8Device::DeletePatch(UINT) { return D3DERR_INVALIDCALL; }

}  // namespace platform::d3d8
