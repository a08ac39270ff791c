/*
 * Answers a program's questions about displays, formats and limits, and creates Direct3D 8 devices
 * that draw through OpenGL in SDL windows. Direct3DCreate8 starts SDL video and then has ProbeGl
 * measure the driver in a hidden window. The Check* calls and GetDeviceCaps answer from the stored
 * results (m_glUsable, m_limits, m_depthFormats), and CreateDevice refuses to go on when
 * m_glUsable is false. Adapter numbers are indices into win32::Displays(), so they are checked
 * before use.
 */
#include "platform/d3d8/direct3d.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/d3d8/gl.h"
#include "platform/win32/backends/sdl_bridge.h"
#include "platform/win32/display_list.h"

namespace platform::d3d8 {
namespace {

// Each entry needs a FormatInfo, because ProbeGl dereferences FindFormat's result for these
// without a null check. DepthFormat accepts only formats from this list that passed the probe.
constexpr D3DFORMAT kDepthCandidates[] = {D3DFMT_D16, D3DFMT_D24X8, D3DFMT_D24S8, D3DFMT_D32};

bool ValidAdapter(UINT adapter) { return adapter < win32::Displays().size(); }

// Only a depth of exactly 16 maps to R5G6B5; 24, 32 or an unknown depth of 0 is reported as
// X8R8G8B8.
D3DFORMAT DesktopFormat(int bitsPerPixel) { return bitsPerPixel == 16 ? D3DFMT_R5G6B5 : D3DFMT_X8R8G8B8; }

bool TextureFormat(D3DFORMAT format) {
  const FormatInfo* info = FindFormat(format);
  return info && info->texture;
}

}  // namespace

D3D8Interface::D3D8Interface() = default;

// Balances the SDL_InitSubSystem in Direct3DCreate8. SDL counts these calls, so other users of the
// video subsystem keep it running. An interface must therefore be built only after a successful
// start.
D3D8Interface::~D3D8Interface() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

// Needs SDL video to be running. Making the probe context also makes it current, so the caller's
// window and context are saved first and put back at the end; otherwise later GL calls of an
// existing device would have no context.
bool D3D8Interface::ProbeGl() {
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  // SDL reads these attributes when it creates the window and the context, so they are set before
  // both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_Window* window = SDL_CreateWindow("", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (!window) return false;
  SDL_GLContext context = SDL_GL_CreateContext(window);
  bool usable = false;
  if (context) {
    const char* missing = nullptr;
    // The entry points must be loaded before any gl.* call below. On failure, missing names what
    // the message prints.
    usable = gl.Load(&missing);
    if (usable) {
      gl.glGetIntegerv(GL_MAX_TEXTURE_SIZE, &m_limits.maxTextureSize);
      gl.glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &m_limits.maxRenderbufferSize);
      gl.glGetIntegerv(GL_MAX_SAMPLES, &m_limits.maxSamples);
      m_limits.s3tc = SDL_GL_ExtensionSupported("GL_EXT_texture_compression_s3tc") == SDL_TRUE;
      int major = 0, minor = 0;
      // Takes the leading numbers of the version string: "2.1.0" gives 2 and 1. Without a string
      // or leading digits both stay 0, and the extension alone decides below.
      if (const auto* version = reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)))
        std::sscanf(version, "%d.%d", &major, &minor);
      // Having the entry points is not enough, since a driver may export functions it does not
      // support; the version must be at least 1.5 or the extension present.
      m_limits.occlusionQueries = gl.HasOcclusionQueries() &&
                                  (major > 1 || (major == 1 && minor >= 5) ||
                                   SDL_GL_ExtensionSupported("GL_ARB_occlusion_query") == SDL_TRUE);
      if (SDL_GL_ExtensionSupported("GL_EXT_texture_filter_anisotropic"))
        gl.glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &m_limits.maxAnisotropy);
      // A depth format counts when GL makes a complete framebuffer with it.
      GLuint fbo = 0, colour = 0, depth = 0;
      gl.glGenFramebuffers(1, &fbo);
      gl.glGenRenderbuffers(1, &colour);
      gl.glBindFramebuffer(GL_FRAMEBUFFER, fbo);
      gl.glBindRenderbuffer(GL_RENDERBUFFER, colour);
      // A sample count of 0 asks for ordinary single-sampled storage. The small colour buffer
      // stays attached throughout, so that the depth buffer is the only part that changes between
      // candidates.
      gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, GL_RGBA8, 16, 16);
      gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
      for (D3DFORMAT format : kDepthCandidates) {
        const FormatInfo* info = FindFormat(format);
        gl.glGenRenderbuffers(1, &depth);
        gl.glBindRenderbuffer(GL_RENDERBUFFER, depth);
        gl.glRenderbufferStorageMultisample(GL_RENDERBUFFER, 0, info->internalFormat, 16, 16);
        // A format with stencil bits is one packed image and has to fill both the depth and the
        // stencil point.
        GLenum attachment = info->stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, depth);
        // glGetError also clears the error it returns, so a refused format does not count against
        // the next one. Completeness is asked only if storage and attachment raised no error.
        if (gl.glGetError() == GL_NO_ERROR &&
            gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
          m_depthFormats.push_back(format);
        // Detached through the same point that took it, so a packed format leaves no stencil half
        // behind when a depth-only candidate follows.
        gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, 0);
        gl.glDeleteRenderbuffers(1, &depth);
      }
      gl.glBindFramebuffer(GL_FRAMEBUFFER, 0);
      gl.glDeleteRenderbuffers(1, &colour);
      gl.glDeleteFramebuffers(1, &fbo);
    } else {
      std::fprintf(stderr, "d3d8: OpenGL lacks %s; no Direct3D device can be made\n", missing);
    }
    SDL_GL_DeleteContext(context);
  }
  SDL_DestroyWindow(window);
  // Restored only after the probe's context and window are gone. With no previous context there is
  // nothing to make current.
  if (previousContext) SDL_GL_MakeCurrent(previousWindow, previousContext);
  m_glUsable = usable;
  return usable;
}

// Covers back buffers as well as displays, which is why A8R8G8B8 is listed; CheckDeviceType rules
// that one out again as a display format.
bool D3D8Interface::DisplayFormat(D3DFORMAT format) {
  return format == D3DFMT_X8R8G8B8 || format == D3DFMT_R5G6B5 || format == D3DFMT_X1R5G5B5 ||
         format == D3DFMT_A8R8G8B8;
}

bool D3D8Interface::DepthFormat(D3DFORMAT format) const {
  return std::find(m_depthFormats.begin(), m_depthFormats.end(), format) != m_depthFormats.end();
}

HRESULT D3D8Interface::RegisterSoftwareDevice(void*) { return D3DERR_NOTAVAILABLE; }

UINT D3D8Interface::GetAdapterCount() { return static_cast<UINT>(win32::Displays().size()); }

HRESULT D3D8Interface::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER8* pIdentifier) {
  if (!pIdentifier || !ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  const auto& display = win32::Displays()[Adapter];
  *pIdentifier = {};
  std::snprintf(pIdentifier->Driver, sizeof pIdentifier->Driver, "velmora-gl");
  // The description goes through "%s" so that a percent sign in a display's name is not read as a
  // format. snprintf cuts long names to the fixed array and still terminates them.
  std::snprintf(pIdentifier->Description, sizeof pIdentifier->Description, "%s",
                display.description.empty() ? "OpenGL display" : display.description.c_str());
  pIdentifier->DriverVersion.QuadPart = 0x0008000100000000LL;  // 8.1.0.0
  // The first field differs by adapter, so each display has its own stable identifier: adapter 1
  // gets 0x8f1a2c41.
  pIdentifier->DeviceIdentifier = {0x8f1a2c40u + Adapter, 0x5d3e, 0x4b71, {0x9a, 0x0c, 0x6e, 0x21, 0x47, 0xb3, 0xd5, 0x18}};
  pIdentifier->WHQLLevel = 0;
  return D3D_OK;
}

// Builds the list afresh on each call, in the display's own order. GetAdapterModeCount and
// EnumAdapterModes both use it, so a mode index agrees with the count as long as the display list
// does not change. An invalid adapter gives an empty list.
std::vector<D3DDISPLAYMODE> D3D8Interface::Modes(UINT adapter) const {
  std::vector<D3DDISPLAYMODE> modes;
  if (!ValidAdapter(adapter)) return modes;
  const auto& display = win32::Displays()[adapter];
  auto add = [&](const win32::DisplayMode& mode) {
    auto put = [&](D3DFORMAT format) {
      D3DDISPLAYMODE m{static_cast<UINT>(mode.width), static_cast<UINT>(mode.height),
                       static_cast<UINT>(mode.refreshRate), format};
      // Needed because the modes overlap: 800x600 at 60 Hz in 32 bits already yields X8R8G8B8 and
      // R5G6B5, so the same mode listed in 16 bits adds nothing.
      bool known = std::any_of(modes.begin(), modes.end(), [&](const D3DDISPLAYMODE& o) {
        return o.Width == m.Width && o.Height == m.Height && o.RefreshRate == m.RefreshRate && o.Format == m.Format;
      });
      if (!known && m.Width > 0 && m.Height > 0) modes.push_back(m);
    };
    // Every mode can be drawn with a 32- or a 16-bit back buffer.
    if (mode.bitsPerPixel != 16) put(D3DFMT_X8R8G8B8);
    put(D3DFMT_R5G6B5);
  };
  for (const auto& mode : display.modes) add(mode);
  // A display that lists no modes still offers its current one, unless its size is zero.
  if (display.modes.empty()) add(display.current);
  return modes;
}

UINT D3D8Interface::GetAdapterModeCount(UINT Adapter) { return static_cast<UINT>(Modes(Adapter).size()); }

HRESULT D3D8Interface::EnumAdapterModes(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) {
  if (!pMode || !ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  auto modes = Modes(Adapter);
  if (Mode >= modes.size()) return D3DERR_INVALIDCALL;
  *pMode = modes[Mode];
  return D3D_OK;
}

HRESULT D3D8Interface::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode) {
  if (!pMode || !ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  const auto& current = win32::Displays()[Adapter].current;
  // Checked before the casts, which would turn a negative size into a huge unsigned one.
  if (current.width <= 0 || current.height <= 0) return D3DERR_NOTAVAILABLE;
  *pMode = {static_cast<UINT>(current.width), static_cast<UINT>(current.height),
            static_cast<UINT>(current.refreshRate), DesktopFormat(current.bitsPerPixel)};
  return D3D_OK;
}

HRESULT D3D8Interface::CheckDeviceType(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                       D3DFORMAT BackBufferFormat, BOOL Windowed) {
  if (!ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  if (CheckType != D3DDEVTYPE_HAL || !m_glUsable) return D3DERR_NOTAVAILABLE;
  // The qualified name is needed because the parameter DisplayFormat hides the method.
  if (DisplayFormat == D3DFMT_A8R8G8B8 || !D3D8Interface::DisplayFormat(DisplayFormat) ||
      !D3D8Interface::DisplayFormat(BackBufferFormat))
    return D3DERR_NOTAVAILABLE;
  // Full screen, the back buffer has the display's format (or adds alpha to it).
  bool sameKind = BackBufferFormat == DisplayFormat ||
                  (DisplayFormat == D3DFMT_X8R8G8B8 && BackBufferFormat == D3DFMT_A8R8G8B8) ||
                  (DisplayFormat == D3DFMT_X1R5G5B5 && BackBufferFormat == D3DFMT_A1R5G5B5);
  // In a window the formats may differ: an R5G6B5 back buffer on an X8R8G8B8 display passes
  // windowed but not full screen.
  if (!Windowed && !sameKind) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT D3D8Interface::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                         D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) {
  if (!ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  if (DeviceType != D3DDEVTYPE_HAL || !m_glUsable || !DisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
  const FormatInfo* info = FindFormat(CheckFormat);
  if (!info) return D3DERR_NOTAVAILABLE;
  // Depth usage is tested first and decides alone, even if the render target bit is also set.
  // Without either usage the format must be one that textures can use, for surfaces too.
  if (Usage & D3DUSAGE_DEPTHSTENCIL)
    return RType == D3DRTYPE_SURFACE && DepthFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  if (Usage & D3DUSAGE_RENDERTARGET)
    return (RType == D3DRTYPE_SURFACE || RType == D3DRTYPE_TEXTURE) && info->renderTarget ? D3D_OK
                                                                                          : D3DERR_NOTAVAILABLE;
  if (RType == D3DRTYPE_TEXTURE || RType == D3DRTYPE_SURFACE)
    return TextureFormat(CheckFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
  return D3DERR_NOTAVAILABLE;
}

HRESULT D3D8Interface::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                  BOOL, D3DMULTISAMPLE_TYPE MultiSampleType) {
  if (!ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  if (DeviceType != D3DDEVTYPE_HAL || !m_glUsable) return D3DERR_NOTAVAILABLE;
  const FormatInfo* info = FindFormat(SurfaceFormat);
  // A depth format must also have passed ProbeGl; being in the format table is not enough.
  if (!info || !(info->renderTarget || (info->depth && DepthFormat(SurfaceFormat)))) return D3DERR_NOTAVAILABLE;
  if (MultiSampleType == D3DMULTISAMPLE_NONE) return D3D_OK;
  if (MultiSampleType < D3DMULTISAMPLE_2_SAMPLES || MultiSampleType > D3DMULTISAMPLE_16_SAMPLES)
    return D3DERR_INVALIDCALL;
  // The enumeration's values equal their sample counts. With maxSamples at 8, 4 samples pass and
  // 16 are unavailable, while 17 was already rejected above as an invalid call.
  return static_cast<int>(MultiSampleType) <= m_limits.maxSamples ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Depth and colour formats are judged separately; any depth format that passed the probe is
// accepted with any render target format.
HRESULT D3D8Interface::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                              D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) {
  if (!ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  if (DeviceType != D3DDEVTYPE_HAL || !m_glUsable || !DisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
  const FormatInfo* target = FindFormat(RenderTargetFormat);
  if (!target || !target->renderTarget || !DepthFormat(DepthStencilFormat)) return D3DERR_NOTAVAILABLE;
  return D3D_OK;
}

HRESULT D3D8Interface::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) {
  if (!pCaps || !ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  if (DeviceType != D3DDEVTYPE_HAL || !m_glUsable) return D3DERR_NOTAVAILABLE;
  *pCaps = MakeCaps(Adapter, m_limits);
  return D3D_OK;
}

HMONITOR D3D8Interface::GetAdapterMonitor(UINT Adapter) {
  // The offset keeps adapter 0 apart from the null returned for an invalid adapter.
  if (!ValidAdapter(Adapter)) return nullptr;
  // Monitor handles are display indices plus one, as the window layer hands them out.
  return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(Adapter) + 1);
}

HRESULT D3D8Interface::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                    D3DPRESENT_PARAMETERS* pPresentationParameters,
                                    IDirect3DDevice8** ppReturnedDeviceInterface) try {
  InitReturnPtr(ppReturnedDeviceInterface);
  if (!ppReturnedDeviceInterface || !pPresentationParameters || !ValidAdapter(Adapter)) return D3DERR_INVALIDCALL;
  if (DeviceType != D3DDEVTYPE_HAL || !m_glUsable) return D3DERR_NOTAVAILABLE;
  // Exactly one processing mode must be chosen. No flag, or two together such as software and
  // hardware, equals none of the three values and fails.
  const DWORD processing = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                            D3DCREATE_MIXED_VERTEXPROCESSING);
  if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
      processing != D3DCREATE_MIXED_VERTEXPROCESSING)
    return D3DERR_INVALIDCALL;
  HWND deviceWindow = pPresentationParameters->hDeviceWindow ? pPresentationParameters->hDeviceWindow : hFocusWindow;
  SDL_Window* window = win32::SdlWindowFromHwnd(deviceWindow);
  // SDL can create a GL context only for a window made with the OpenGL flag.
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return D3DERR_INVALIDCALL;

  auto* device = new D3D8Device(this, Adapter, hFocusWindow, window, BehaviorFlags);
  HRESULT hr = device->Init(pPresentationParameters);
  if (FAILED(hr)) {
    // This function has taken no reference yet, so the device is deleted directly rather than
    // released.
    delete device;
    return hr;
  }
  // This is the reference the program owns and must release.
  device->AddRef();
  *ppReturnedDeviceInterface = device;
  return D3D_OK;
} catch (const std::bad_alloc&) {
  // The handler covers the whole function body, so running out of memory becomes a result code
  // instead of an exception crossing the COM boundary.
  return E_OUTOFMEMORY;
}

// Starts from zeroes, so a capability not set here reads as unsupported. Programs choose their
// rendering paths from these values, so one should change only together with the code that
// implements it.
D3DCAPS8 MakeCaps(UINT adapter, const GlLimits& limits) {
  D3DCAPS8 c{};
  c.DeviceType = D3DDEVTYPE_HAL;
  c.AdapterOrdinal = adapter;
  c.Caps2 = D3DCAPS2_FULLSCREENGAMMA | D3DCAPS2_CANRENDERWINDOWED | D3DCAPS2_CANMANAGERESOURCE |
            D3DCAPS2_DYNAMICTEXTURES;
  c.Caps3 = 0;
  c.PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
  // Programs look at the transform-and-light bit when deciding whether to ask for hardware vertex
  // processing.
  c.DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY | D3DDEVCAPS_TLVERTEXVIDEOMEMORY |
              D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY | D3DDEVCAPS_DRAWPRIMTLVERTEX |
              D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 | D3DDEVCAPS_DRAWPRIMITIVES2EX |
              D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION;
  c.PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                        D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_BLENDOP;
  c.RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_MIPMAPLODBIAS |
                 D3DPRASTERCAPS_COLORPERSPECTIVE | (limits.maxAnisotropy > 1 ? D3DPRASTERCAPS_ANISOTROPY : 0u);
  const DWORD allCompares = D3DPCMPCAPS_NEVER | D3DPCMPCAPS_LESS | D3DPCMPCAPS_EQUAL | D3DPCMPCAPS_LESSEQUAL |
                            D3DPCMPCAPS_GREATER | D3DPCMPCAPS_NOTEQUAL | D3DPCMPCAPS_GREATEREQUAL |
                            D3DPCMPCAPS_ALWAYS;
  c.ZCmpCaps = c.AlphaCmpCaps = allCompares;
  // Thirteen bits, from ZERO at 0x1 to BOTHINVSRCALPHA at 0x1000.
  c.SrcBlendCaps = c.DestBlendCaps = 0x1fffu;  // every blend factor up to BOTHINVSRCALPHA
  c.ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND;
  // Leaving out the POW2 and SQUAREONLY bits tells programs that texture sides may be of any
  // length and need not match.
  c.TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                  D3DPTEXTURECAPS_MIPMAP;
  c.TextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                        D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR |
                        (limits.maxAnisotropy > 1 ? D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC
                                                  : 0u);
  c.TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                         D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV | D3DPTADDRESSCAPS_MIRRORONCE;
  c.LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP;
  c.MaxTextureWidth = c.MaxTextureHeight = static_cast<DWORD>(limits.maxTextureSize);
  c.MaxTextureRepeat = 8192;
  // Equal to the largest side, so even a texture one texel high may have full width.
  c.MaxTextureAspectRatio = static_cast<DWORD>(limits.maxTextureSize);
  c.MaxAnisotropy = static_cast<DWORD>(limits.maxAnisotropy);
  c.MaxVertexW = 1e10f;
  c.GuardBandLeft = c.GuardBandTop = -8192;
  c.GuardBandRight = c.GuardBandBottom = 8192;
  c.StencilCaps = 0xffu;  // every stencil operation
  c.FVFCaps = 8;  // texture coordinate sets
  c.TextureOpCaps = D3DTEXOPCAPS_DISABLE | D3DTEXOPCAPS_SELECTARG1 | D3DTEXOPCAPS_SELECTARG2 | D3DTEXOPCAPS_MODULATE |
                    D3DTEXOPCAPS_MODULATE2X | D3DTEXOPCAPS_MODULATE4X | D3DTEXOPCAPS_ADD | D3DTEXOPCAPS_ADDSIGNED |
                    D3DTEXOPCAPS_ADDSIGNED2X | D3DTEXOPCAPS_SUBTRACT | D3DTEXOPCAPS_ADDSMOOTH |
                    D3DTEXOPCAPS_BLENDDIFFUSEALPHA | D3DTEXOPCAPS_BLENDTEXTUREALPHA | D3DTEXOPCAPS_BLENDFACTORALPHA |
                    D3DTEXOPCAPS_BLENDTEXTUREALPHAPM | D3DTEXOPCAPS_BLENDCURRENTALPHA |
                    D3DTEXOPCAPS_MODULATEALPHA_ADDCOLOR | D3DTEXOPCAPS_MODULATECOLOR_ADDALPHA |
                    D3DTEXOPCAPS_MODULATEINVALPHA_ADDCOLOR | D3DTEXOPCAPS_MODULATEINVCOLOR_ADDALPHA |
                    D3DTEXOPCAPS_DOTPRODUCT3 | D3DTEXOPCAPS_MULTIPLYADD | D3DTEXOPCAPS_LERP;
  // Two stages, the number the generated pipeline implements, although DeviceState records eight.
  c.MaxTextureBlendStages = kShaderStages;
  c.MaxSimultaneousTextures = kShaderStages;
  c.VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                           D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER;
  c.MaxActiveLights = kMaxActiveLights;
  c.MaxUserClipPlanes = 0;
  c.MaxVertexBlendMatrices = kMaxBlendMatrices;
  // Zero means no indexed blending: vertices can carry weights but not matrix indices.
  c.MaxVertexBlendMatrixIndex = 0;
  c.MaxPointSize = 64;
  c.MaxPrimitiveCount = 0xfffff;
  // A value above 0xffff tells programs that 32-bit indices may be used.
  c.MaxVertexIndex = 0xffffff;
  // Programs are told to use one stream, though DeviceState has room for sixteen.
  c.MaxStreams = 1;
  c.MaxStreamStride = 255;
  c.VertexShaderVersion = 0;  // fixed function only
  c.MaxVertexShaderConst = 0;
  c.PixelShaderVersion = 0;
  c.MaxPixelShaderValue = 1;
  return c;
}

}  // namespace platform::d3d8

// Returns null on a version mismatch or if SDL video does not start. Neither path builds an
// interface, so no destructor runs and there is no unmatched SDL_QuitSubSystem.
extern "C" IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion) {
  if (SDKVersion != D3D_SDK_VERSION) return nullptr;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    std::fprintf(stderr, "d3d8: SDL video failed to start: %s\n", SDL_GetError());
    return nullptr;
  }
  auto* d3d = new platform::d3d8::D3D8Interface();
  // The result is not checked: without usable GL the program still gets an interface that can list
  // adapters and modes, and learns of the problem when it asks about or creates a device.
  d3d->ProbeGl();
  d3d->AddRef();
  return d3d;
}
