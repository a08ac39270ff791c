// IDirect3DDevice8 on an OpenGL context. The methods are spread over files by
// feature: device.cpp (lifetime, present, reset, loss, gamma), targets.cpp
// (surfaces, render targets, clear, copies), state.cpp (the recorded state),
// draw.cpp (vertex formats and draw calls), fixed_function.cpp (the generated
// GL programs) and state_flush.cpp (recorded state into the GL cache).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/d3d8/buffer.h"
#include "platform/d3d8/device_state.h"
#include "platform/d3d8/fixed_function.h"
#include "platform/d3d8/gl_cache.h"
#include "platform/d3d8/surface.h"
#include "platform/d3d8/texture.h"
#include "platform/d3d8/vertex_layout.h"

// SDL_Window is only named through a pointer here, so a forward declaration is enough and the
// header needs no SDL include for it.
struct SDL_Window;

namespace platform::d3d8 {

// Only a pointer is stored, so the full type is needed just where its members are called.
class D3D8Interface;

// What the GL context offers, read once per context.
struct GlLimits {
  int maxTextureSize = 2048;
  int maxRenderbufferSize = 2048;
  int maxSamples = 0;
  bool s3tc = false;
  bool occlusionQueries = false;  // GL 1.5 or GL_ARB_occlusion_query
  // Stays 1 when the anisotropic filter extension is absent. MakeCaps reports anisotropic
  // filtering only for values above 1.
  float maxAnisotropy = 1;
};

class D3D8Device final : public ComObject<IDirect3DDevice8> {
 public:
  // A constructor cannot return an HRESULT, so the steps that may fail are left to Init.
  // CreateDevice has already checked that window exists and was created with SDL_WINDOW_OPENGL.
  D3D8Device(D3D8Interface* parent, UINT adapter, HWND focusWindow, SDL_Window* window, DWORD behaviorFlags);
  // Also runs after a failed Init, when CreateDevice deletes the device directly. It must
  // therefore cope with a null context and GL names that are still 0.
  ~D3D8Device() override;
  // Makes the context and the back buffer; on failure the device is unusable and
  // the caller deletes it.
  HRESULT Init(D3DPRESENT_PARAMETERS* params);

  // IDirect3DDevice8
  HRESULT STDMETHODCALLTYPE TestCooperativeLevel() override;
  UINT STDMETHODCALLTYPE GetAvailableTextureMem() override;
  HRESULT STDMETHODCALLTYPE ResourceManagerDiscardBytes(DWORD Bytes) override;
  HRESULT STDMETHODCALLTYPE GetDirect3D(IDirect3D8** ppD3D8) override;
  HRESULT STDMETHODCALLTYPE GetDeviceCaps(D3DCAPS8* pCaps) override;
  HRESULT STDMETHODCALLTYPE GetDisplayMode(D3DDISPLAYMODE* pMode) override;
  HRESULT STDMETHODCALLTYPE GetCreationParameters(D3DDEVICE_CREATION_PARAMETERS* pParameters) override;
  HRESULT STDMETHODCALLTYPE SetCursorProperties(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap) override;
  void STDMETHODCALLTYPE SetCursorPosition(int X, int Y, DWORD Flags) override;
  BOOL STDMETHODCALLTYPE ShowCursor(BOOL bShow) override;
  HRESULT STDMETHODCALLTYPE CreateAdditionalSwapChain(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                      IDirect3DSwapChain8** pSwapChain) override;
  HRESULT STDMETHODCALLTYPE Reset(D3DPRESENT_PARAMETERS* pPresentationParameters) override;
  HRESULT STDMETHODCALLTYPE Present(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                    const RGNDATA* pDirtyRegion) override;
  HRESULT STDMETHODCALLTYPE GetBackBuffer(UINT BackBuffer, D3DBACKBUFFER_TYPE Type,
                                          IDirect3DSurface8** ppBackBuffer) override;
  HRESULT STDMETHODCALLTYPE GetRasterStatus(D3DRASTER_STATUS* pRasterStatus) override;
  void STDMETHODCALLTYPE SetGammaRamp(DWORD Flags, const D3DGAMMARAMP* pRamp) override;
  void STDMETHODCALLTYPE GetGammaRamp(D3DGAMMARAMP* pRamp) override;
  HRESULT STDMETHODCALLTYPE CreateTexture(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                          D3DPOOL Pool, IDirect3DTexture8** ppTexture) override;
  HRESULT STDMETHODCALLTYPE CreateVolumeTexture(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                                D3DFORMAT Format, D3DPOOL Pool,
                                                IDirect3DVolumeTexture8** ppVolumeTexture) override;
  HRESULT STDMETHODCALLTYPE CreateCubeTexture(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                              D3DPOOL Pool, IDirect3DCubeTexture8** ppCubeTexture) override;
  HRESULT STDMETHODCALLTYPE CreateVertexBuffer(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                               IDirect3DVertexBuffer8** ppVertexBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateIndexBuffer(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                              IDirect3DIndexBuffer8** ppIndexBuffer) override;
  HRESULT STDMETHODCALLTYPE CreateRenderTarget(UINT Width, UINT Height, D3DFORMAT Format,
                                               D3DMULTISAMPLE_TYPE MultiSample, BOOL Lockable,
                                               IDirect3DSurface8** ppSurface) override;
  HRESULT STDMETHODCALLTYPE CreateDepthStencilSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                                      D3DMULTISAMPLE_TYPE MultiSample,
                                                      IDirect3DSurface8** ppSurface) override;
  HRESULT STDMETHODCALLTYPE CreateImageSurface(UINT Width, UINT Height, D3DFORMAT Format,
                                               IDirect3DSurface8** ppSurface) override;
  HRESULT STDMETHODCALLTYPE CopyRects(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                                      IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) override;
  HRESULT STDMETHODCALLTYPE UpdateTexture(IDirect3DBaseTexture8* pSourceTexture,
                                          IDirect3DBaseTexture8* pDestinationTexture) override;
  HRESULT STDMETHODCALLTYPE GetFrontBuffer(IDirect3DSurface8* pDestSurface) override;
  HRESULT STDMETHODCALLTYPE SetRenderTarget(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) override;
  HRESULT STDMETHODCALLTYPE GetRenderTarget(IDirect3DSurface8** ppRenderTarget) override;
  HRESULT STDMETHODCALLTYPE GetDepthStencilSurface(IDirect3DSurface8** ppZStencilSurface) override;
  HRESULT STDMETHODCALLTYPE BeginScene() override;
  HRESULT STDMETHODCALLTYPE EndScene() override;
  HRESULT STDMETHODCALLTYPE Clear(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                                  DWORD Stencil) override;
  HRESULT STDMETHODCALLTYPE SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) override;
  HRESULT STDMETHODCALLTYPE SetViewport(const D3DVIEWPORT8* pViewport) override;
  HRESULT STDMETHODCALLTYPE GetViewport(D3DVIEWPORT8* pViewport) override;
  HRESULT STDMETHODCALLTYPE SetMaterial(const D3DMATERIAL8* pMaterial) override;
  HRESULT STDMETHODCALLTYPE GetMaterial(D3DMATERIAL8* pMaterial) override;
  HRESULT STDMETHODCALLTYPE SetLight(DWORD Index, const D3DLIGHT8* pLight) override;
  HRESULT STDMETHODCALLTYPE GetLight(DWORD Index, D3DLIGHT8* pLight) override;
  HRESULT STDMETHODCALLTYPE LightEnable(DWORD Index, BOOL Enable) override;
  HRESULT STDMETHODCALLTYPE GetLightEnable(DWORD Index, BOOL* pEnable) override;
  // DeviceState has room for 32 planes, but MakeCaps reports MaxUserClipPlanes as 0, so a program
  // that follows the caps sets none.
  HRESULT STDMETHODCALLTYPE SetClipPlane(DWORD Index, const float* pPlane) override;
  HRESULT STDMETHODCALLTYPE GetClipPlane(DWORD Index, float* pPlane) override;
  HRESULT STDMETHODCALLTYPE SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) override;
  HRESULT STDMETHODCALLTYPE GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE BeginStateBlock() override;
  HRESULT STDMETHODCALLTYPE EndStateBlock(DWORD* pToken) override;
  HRESULT STDMETHODCALLTYPE ApplyStateBlock(DWORD Token) override;
  HRESULT STDMETHODCALLTYPE CaptureStateBlock(DWORD Token) override;
  HRESULT STDMETHODCALLTYPE DeleteStateBlock(DWORD Token) override;
  HRESULT STDMETHODCALLTYPE CreateStateBlock(D3DSTATEBLOCKTYPE Type, DWORD* pToken) override;
  HRESULT STDMETHODCALLTYPE SetClipStatus(const D3DCLIPSTATUS8* pClipStatus) override;
  HRESULT STDMETHODCALLTYPE GetClipStatus(D3DCLIPSTATUS8* pClipStatus) override;
  HRESULT STDMETHODCALLTYPE GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) override;
  // Eight stages can be recorded (kMaxStages), while the generated pipeline implements the first
  // two (kShaderStages). MakeCaps reports two for the same reason.
  HRESULT STDMETHODCALLTYPE SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) override;
  HRESULT STDMETHODCALLTYPE GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) override;
  HRESULT STDMETHODCALLTYPE SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) override;
  HRESULT STDMETHODCALLTYPE ValidateDevice(DWORD* pNumPasses) override;
  HRESULT STDMETHODCALLTYPE GetInfo(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) override;
  HRESULT STDMETHODCALLTYPE SetPaletteEntries(UINT PaletteNumber, const PALETTEENTRY* pEntries) override;
  HRESULT STDMETHODCALLTYPE GetPaletteEntries(UINT PaletteNumber, PALETTEENTRY* pEntries) override;
  HRESULT STDMETHODCALLTYPE SetCurrentTexturePalette(UINT PaletteNumber) override;
  HRESULT STDMETHODCALLTYPE GetCurrentTexturePalette(UINT* PaletteNumber) override;
  HRESULT STDMETHODCALLTYPE DrawPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex,
                                          UINT PrimitiveCount) override;
  // No base vertex is passed in: in Direct3D 8 it is set with SetIndices, and DeviceState keeps it
  // as baseVertexIndex. minIndex and NumVertices describe the range of vertices the indices reach,
  // counted from that base.
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitive(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                                 UINT startIndex, UINT primCount) override;
  // The vertices belong to the caller, who may overwrite them as soon as the call returns. A draw
  // that is put off therefore needs its own copy, which is why the batch stores vertex bytes and
  // not pointers.
  HRESULT STDMETHODCALLTYPE DrawPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                            const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) override;
  HRESULT STDMETHODCALLTYPE DrawIndexedPrimitiveUP(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                                   UINT NumVertexIndices, UINT PrimitiveCount, const void* pIndexData,
                                                   D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                                   UINT VertexStreamZeroStride) override;
  HRESULT STDMETHODCALLTYPE ProcessVertices(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                            IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) override;
  HRESULT STDMETHODCALLTYPE CreateVertexShader(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                                               DWORD Usage) override;
  // The handle is recorded in DeviceState::vertexShader as an FVF code, and m_layout describes the
  // vertices of that code. The two have to change together.
  HRESULT STDMETHODCALLTYPE SetVertexShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE GetVertexShader(DWORD* pHandle) override;
  HRESULT STDMETHODCALLTYPE DeleteVertexShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE SetVertexShaderConstant(DWORD Register, const void* pConstantData,
                                                    DWORD ConstantCount) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderDeclaration(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
  HRESULT STDMETHODCALLTYPE GetVertexShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
  // DeviceState records up to 16 streams, but MakeCaps offers one, so fixed-function vertices are
  // expected to come from stream 0.
  HRESULT STDMETHODCALLTYPE SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData,
                                            UINT Stride) override;
  HRESULT STDMETHODCALLTYPE GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData,
                                            UINT* pStride) override;
  HRESULT STDMETHODCALLTYPE SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) override;
  HRESULT STDMETHODCALLTYPE GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) override;
  // MakeCaps reports pixel shader version 0, so programs that respect the caps use the texture
  // stage states instead.
  HRESULT STDMETHODCALLTYPE CreatePixelShader(const DWORD* pFunction, DWORD* pHandle) override;
  HRESULT STDMETHODCALLTYPE SetPixelShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE GetPixelShader(DWORD* pHandle) override;
  HRESULT STDMETHODCALLTYPE DeletePixelShader(DWORD Handle) override;
  HRESULT STDMETHODCALLTYPE SetPixelShaderConstant(DWORD Register, const void* pConstantData,
                                                   DWORD ConstantCount) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderConstant(DWORD Register, void* pConstantData, DWORD ConstantCount) override;
  HRESULT STDMETHODCALLTYPE GetPixelShaderFunction(DWORD Handle, void* pData, DWORD* pSizeOfData) override;
  // MakeCaps sets no patch bits in DevCaps, so neither patch call is advertised to programs.
  HRESULT STDMETHODCALLTYPE DrawRectPatch(UINT Handle, const float* pNumSegs,
                                          const D3DRECTPATCH_INFO* pRectPatchInfo) override;
  HRESULT STDMETHODCALLTYPE DrawTriPatch(UINT Handle, const float* pNumSegs,
                                         const D3DTRIPATCH_INFO* pTriPatchInfo) override;
  HRESULT STDMETHODCALLTYPE DeletePatch(UINT Handle) override;

  // Inside the layer. Making the context current first draws the gathered small draws, so
  // whatever reaches GL next sees them (draw_batch.cpp).
  void MakeCurrent();
  GlCache& Cache() { return m_cache; }
  const GlLimits& Limits() const { return m_limits; }
  void CountDefaultPool(int delta) { m_defaultPoolObjects += delta; }
  // Storage for a standalone colour or depth surface; false when GL refuses.
  bool CreateSurfaceStorage(D3D8Surface* surface);
  // Pixels of a GPU surface into memory of its format (rows of `pitch` bytes), and back.
  void ReadSurface(D3D8Surface* surface, const RECT& rect, uint8_t* memory, UINT pitch);
  void WriteSurface(D3D8Surface* surface, const RECT& rect, const uint8_t* memory, UINT pitch);
  // Counts of the samples that pass the depth test (platform/d3d8_stats.h): a GL occlusion
  // query per count, one running at a time; 0 when none can start.
  GLuint BeginSampleCount();
  void EndSampleCount(GLuint query);
  bool TakeSampleCount(GLuint query, unsigned long long* samples);
  // Test hook: a lost window (true) or its return (false).
  void ForceLost(bool lost) { m_forcedLost = lost; }

 private:
  // Direct3D ends a loss in two steps: the device is first lost, then ready but not reset, and it
  // becomes usable again only through a successful Reset.
  enum class Loss { kNone, kLost, kNotReset };
  HRESULT CreateSwapChainSurfaces(const D3DPRESENT_PARAMETERS& params);
  void ReleaseSwapChainSurfaces();
  void UpdateLoss();
  void BindTargets();
  void AttachColour(GLenum target, D3D8Surface* surface);
  // Sizes the resolve renderbuffer for a multisampled surface and attaches it to the resolve FBO.
  void PrepareResolve(D3D8Surface* surface);
  // Yields the kind of value that DeviceState::SetDefaults wants for its fullViewport argument.
  D3DVIEWPORT8 FullViewport() const;
  // Where a draw's vertices and indices are: client memory or GL buffers.
  struct DrawSource {
    // Because this is set even when vertexBuffer is not 0, work done on the CPU can read the
    // vertices without mapping a GL buffer.
    const BYTE* cpuVertices = nullptr;  // the vertex data in memory (always set)
    // GL never hands out 0 as a buffer name, so 0 can mean that there is no buffer. The same holds
    // for indexBuffer.
    GLuint vertexBuffer = 0;            // GL buffer holding the same data, or 0
    // Bytes from the start of one vertex to the next: with a stride of 32, vertex 10 begins at
    // byte 320.
    UINT stride = 0;
    const BYTE* cpuIndices = nullptr;   // index data in memory when indexed
    GLuint indexBuffer = 0;
    // Turns a byte offset into Draw's first and back: 2-byte indices that begin at byte 12 give
    // first = 6. Divide by it only for indexed draws, as it is 0 otherwise.
    UINT indexSize = 0;                 // 2 or 4; 0 for non-indexed draws
    // Set for vertices such as those of the batch, whose positions are stored in world space.
    // Applying the world matrix to them again would move them twice.
    bool worldSpace = false;            // positions already moved by the world matrix
  };
  // Shared checks and the GL work of the draw calls (draw.cpp). first is the
  // first vertex (non-indexed) or the first index's byte offset / indexSize.
  HRESULT Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, const DrawSource& source, UINT first, int baseVertex,
               UINT minIndex, UINT vertexRange);
  // Gathering of small unlit draws from memory (draw_batch.cpp): whether the draw may wait,
  // adding it to the list, and drawing the list. FlushBatch runs before any state but the
  // world matrix changes.
  bool CanGather(D3DPRIMITIVETYPE type, UINT vertexCount, UINT stride);
  // The list holds separate triangles, so a strip or fan has to be unrolled to fit: 4 strip
  // vertices make 2 triangles, which are 6 list vertices.
  void Gather(D3DPRIMITIVETYPE type, UINT vertexCount, const BYTE* vertices, UINT stride);
  // The list stores vertices but no state, so it is drawn with whatever state is current at that
  // moment. Flushing after a change would draw old triangles with new settings. The world matrix
  // is exempt because it is already worked into the stored positions.
  void FlushBatch();
  // Pushes dirty state groups to the GL cache (state_flush.cpp).
  bool FlushState(const VertexLayout& layout, bool blendedOnCpu);
  void FlushSamplers();
  // blendedOnCpu has to match the vertices being drawn: once the blend matrices have been applied
  // in memory, the vertex program must not apply them again.
  void UpdateUniforms(bool blendedOnCpu);
  // Const, so a key can be made at any time without touching the recorded state or its dirty bits.
  PipelineKey MakeKey(const VertexLayout& layout) const;

  D3D8Interface* m_parent;
  UINT m_adapter;
  HWND m_focusWindow;
  SDL_Window* m_window;
  DWORD m_behaviorFlags;
  void* m_context = nullptr;  // SDL_GLContext
  GlLimits m_limits;
  GlCache m_cache;
  DeviceState m_state;
  std::unique_ptr<FixedFunction> m_fixedFunction;
  D3DPRESENT_PARAMETERS m_params{};
  PrivateRef<D3D8Surface> m_backBuffer, m_autoDepth, m_renderTarget, m_depthStencil;
  GLuint m_drawFbo = 0, m_readFbo = 0, m_resolveFbo = 0, m_resolveRenderbuffer = 0, m_uploadTexture = 0,
         m_copyFbo = 0;
  GLuint m_boundColourTexture = 0, m_boundColourRenderbuffer = 0, m_boundDepth = 0;
  GLuint m_whiteTexture = 0;
  std::array<GLuint, kShaderStages> m_samplers{};
  int m_resolveWidth = 0, m_resolveHeight = 0;
  GLenum m_resolveFormat = 0;
  int m_defaultPoolObjects = 0;
  bool m_inScene = false;
  bool m_forcedLost = false;
  bool m_windowHadFocus = false;
  Loss m_loss = Loss::kNone;
  UniformBlock m_uniforms;
  VertexLayout m_layout;              // of the current vertex shader (FVF)
  bool m_lastDrawBlended = false;
  bool m_viewportPretransformed = false;  // the GL viewport is set for pre-transformed vertices
  std::vector<float> m_blendedPositions, m_blendedNormals;
  struct Batch {
    std::vector<BYTE> vertices;  // triangle list, positions in world space; grows, never shrinks
    size_t count = 0;            // vertices gathered
    UINT stride = 0;
    bool flushing = false;
  } m_batch;
  uint64_t m_frame = 0;
  bool m_stats = false;
  GLuint m_runningQuery = 0;
  std::vector<GLuint> m_freeQueries;  // finished queries, for the next counts
  std::vector<GLuint> m_allQueries;   // every query made, deleted with the context
};

}  // namespace platform::d3d8
