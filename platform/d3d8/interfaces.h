// The Direct3D 8 interfaces, method for method in the order of the real API.
#pragma once

#include "platform/d3d8/caps.h"
#include "platform/d3d8/types.h"

// Declared ahead because the interfaces refer to each other: IDirect3D8::CreateDevice returns a
// device, and the device's GetDirect3D returns an IDirect3D8. Pointers to incomplete types are
// enough for that.
struct IDirect3D8;
struct IDirect3DDevice8;
struct IDirect3DResource8;
struct IDirect3DBaseTexture8;
struct IDirect3DTexture8;
struct IDirect3DSurface8;
struct IDirect3DVertexBuffer8;
struct IDirect3DIndexBuffer8;
// Interfaces this layer does not offer; the calls creating them fail.
struct IDirect3DSwapChain8;
// These stay incomplete, so code can pass such pointers along but can't call through them or
// convert them to IDirect3DBaseTexture8.
struct IDirect3DCubeTexture8;
struct IDirect3DVolumeTexture8;
struct IDirect3DVolume8;

// Covers only the part before the argument list, so a use continues with (arguments) = 0.
// D3D8_METHOD(UINT, GetAdapterCount)() = 0 becomes a pure virtual function with the COM calling
// convention.
#define D3D8_METHOD(type, name) virtual type STDMETHODCALLTYPE name

// Declaration order sets the vtable slots. IUnknown's QueryInterface, AddRef and Release come
// first in COM, which puts RegisterSoftwareDevice in slot 3 and CreateDevice in slot 15. Inserting
// or moving a method shifts the later ones, so callers and implementations must be built against
// the same order.
struct IDirect3D8 : IUnknown {
  D3D8_METHOD(HRESULT, RegisterSoftwareDevice)(void* pInitializeFunction) = 0;
  D3D8_METHOD(UINT, GetAdapterCount)() = 0;
  // Adapter counts from 0, so valid values end at GetAdapterCount() - 1.
  D3D8_METHOD(HRESULT, GetAdapterIdentifier)(UINT Adapter, DWORD Flags, D3DADAPTER_IDENTIFIER8* pIdentifier) = 0;
  D3D8_METHOD(UINT, GetAdapterModeCount)(UINT Adapter) = 0;
  // Mode is an index below GetAdapterModeCount for the same adapter: a count of 3 allows 0, 1 and
  // 2.
  D3D8_METHOD(HRESULT, EnumAdapterModes)(UINT Adapter, UINT Mode, D3DDISPLAYMODE* pMode) = 0;
  D3D8_METHOD(HRESULT, GetAdapterDisplayMode)(UINT Adapter, D3DDISPLAYMODE* pMode) = 0;
  // Display and back buffer formats are separate arguments because they can differ, for example a
  // back buffer with alpha on a display format without it.
  D3D8_METHOD(HRESULT, CheckDeviceType)(UINT Adapter, D3DDEVTYPE CheckType, D3DFORMAT DisplayFormat,
                                        D3DFORMAT BackBufferFormat, BOOL Windowed) = 0;
  // The answer depends on the combination: a format usable for a plain texture may be refused as a
  // render target or depth buffer.
  D3D8_METHOD(HRESULT, CheckDeviceFormat)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                          D3DRESOURCETYPE RType, D3DFORMAT CheckFormat) = 0;
  D3D8_METHOD(HRESULT, CheckDeviceMultiSampleType)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat,
                                                   BOOL Windowed, D3DMULTISAMPLE_TYPE MultiSampleType) = 0;
  // Asks about a pair of formats; a depth format that passes CheckDeviceFormat can still fail
  // beside a given render target.
  D3D8_METHOD(HRESULT, CheckDepthStencilMatch)(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                               D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat) = 0;
  D3D8_METHOD(HRESULT, GetDeviceCaps)(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS8* pCaps) = 0;
  D3D8_METHOD(HMONITOR, GetAdapterMonitor)(UINT Adapter) = 0;
  // The parameters are not const, because Direct3D may write back the back buffer settings it
  // chose. The new device comes back through the last argument.
  D3D8_METHOD(HRESULT, CreateDevice)(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                     D3DPRESENT_PARAMETERS* pPresentationParameters,
                                     IDirect3DDevice8** ppReturnedDeviceInterface) = 0;
};
typedef IDirect3D8* LPDIRECT3D8;

// The rendering state lives here: Set calls change it, and draw calls use whatever is set at that
// moment. By COM's rule, an interface handed back through a pointer argument, as by
// GetRenderTarget or GetTexture, carries a reference the caller must release.
struct IDirect3DDevice8 : IUnknown {
  // The result tells a lost device that must wait (D3DERR_DEVICELOST) from one ready for Reset
  // (D3DERR_DEVICENOTRESET).
  D3D8_METHOD(HRESULT, TestCooperativeLevel)() = 0;
  D3D8_METHOD(UINT, GetAvailableTextureMem)() = 0;
  D3D8_METHOD(HRESULT, ResourceManagerDiscardBytes)(DWORD Bytes) = 0;
  D3D8_METHOD(HRESULT, GetDirect3D)(IDirect3D8** ppD3D8) = 0;
  D3D8_METHOD(HRESULT, GetDeviceCaps)(D3DCAPS8* pCaps) = 0;
  D3D8_METHOD(HRESULT, GetDisplayMode)(D3DDISPLAYMODE* pMode) = 0;
  D3D8_METHOD(HRESULT, GetCreationParameters)(D3DDEVICE_CREATION_PARAMETERS* pParameters) = 0;
  D3D8_METHOD(HRESULT, SetCursorProperties)(UINT XHotSpot, UINT YHotSpot, IDirect3DSurface8* pCursorBitmap) = 0;
  D3D8_METHOD(void, SetCursorPosition)(int X, int Y, DWORD Flags) = 0;
  D3D8_METHOD(BOOL, ShowCursor)(BOOL bShow) = 0;
  D3D8_METHOD(HRESULT, CreateAdditionalSwapChain)(D3DPRESENT_PARAMETERS* pPresentationParameters,
                                                  IDirect3DSwapChain8** pSwapChain) = 0;
  // In Direct3D 8 the resources in D3DPOOL_DEFAULT have to be released before this call, and the
  // device's state must be set again after it.
  D3D8_METHOD(HRESULT, Reset)(D3DPRESENT_PARAMETERS* pPresentationParameters) = 0;
  // Null rectangles mean the whole back buffer and the whole client area; a null window means the
  // one from the presentation parameters.
  D3D8_METHOD(HRESULT, Present)(const RECT* pSourceRect, const RECT* pDestRect, HWND hDestWindowOverride,
                                const RGNDATA* pDirtyRegion) = 0;
  D3D8_METHOD(HRESULT, GetBackBuffer)(UINT BackBuffer, D3DBACKBUFFER_TYPE Type, IDirect3DSurface8** ppBackBuffer) = 0;
  D3D8_METHOD(HRESULT, GetRasterStatus)(D3DRASTER_STATUS* pRasterStatus) = 0;
  D3D8_METHOD(void, SetGammaRamp)(DWORD Flags, const D3DGAMMARAMP* pRamp) = 0;
  D3D8_METHOD(void, GetGammaRamp)(D3DGAMMARAMP* pRamp) = 0;
  // Levels of 0 asks for the full mipmap chain: 256 by 64 gives 9 levels, from 256 by 64 down to 1
  // by 1.
  D3D8_METHOD(HRESULT, CreateTexture)(UINT Width, UINT Height, UINT Levels, DWORD Usage, D3DFORMAT Format,
                                      D3DPOOL Pool, IDirect3DTexture8** ppTexture) = 0;
  D3D8_METHOD(HRESULT, CreateVolumeTexture)(UINT Width, UINT Height, UINT Depth, UINT Levels, DWORD Usage,
                                            D3DFORMAT Format, D3DPOOL Pool,
                                            IDirect3DVolumeTexture8** ppVolumeTexture) = 0;
  D3D8_METHOD(HRESULT, CreateCubeTexture)(UINT EdgeLength, UINT Levels, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                          IDirect3DCubeTexture8** ppCubeTexture) = 0;
  // Length is in bytes, not vertices. An FVF of 0 leaves the vertex layout unstated.
  D3D8_METHOD(HRESULT, CreateVertexBuffer)(UINT Length, DWORD Usage, DWORD FVF, D3DPOOL Pool,
                                           IDirect3DVertexBuffer8** ppVertexBuffer) = 0;
  // Length is in bytes here too: 300 indices in D3DFMT_INDEX16 need 600.
  D3D8_METHOD(HRESULT, CreateIndexBuffer)(UINT Length, DWORD Usage, D3DFORMAT Format, D3DPOOL Pool,
                                          IDirect3DIndexBuffer8** ppIndexBuffer) = 0;
  D3D8_METHOD(HRESULT, CreateRenderTarget)(UINT Width, UINT Height, D3DFORMAT Format,
                                           D3DMULTISAMPLE_TYPE MultiSample, BOOL Lockable,
                                           IDirect3DSurface8** ppSurface) = 0;
  D3D8_METHOD(HRESULT, CreateDepthStencilSurface)(UINT Width, UINT Height, D3DFORMAT Format,
                                                  D3DMULTISAMPLE_TYPE MultiSample, IDirect3DSurface8** ppSurface) = 0;
  D3D8_METHOD(HRESULT, CreateImageSurface)(UINT Width, UINT Height, D3DFORMAT Format,
                                           IDirect3DSurface8** ppSurface) = 0;
  // The destination is given as points, not rectangles, so copies can't be scaled. A null
  // rectangle array means the whole surface, and null points keep the source positions.
  D3D8_METHOD(HRESULT, CopyRects)(IDirect3DSurface8* pSourceSurface, const RECT* pSourceRectsArray, UINT cRects,
                                  IDirect3DSurface8* pDestinationSurface, const POINT* pDestPointsArray) = 0;
  // Takes the base interface and no level argument, since it works on whole textures rather than
  // single surfaces.
  D3D8_METHOD(HRESULT, UpdateTexture)(IDirect3DBaseTexture8* pSourceTexture,
                                      IDirect3DBaseTexture8* pDestinationTexture) = 0;
  D3D8_METHOD(HRESULT, GetFrontBuffer)(IDirect3DSurface8* pDestSurface) = 0;
  // Sets colour and depth together: a null render target keeps the current one, whereas a null
  // depth surface leaves the device without a depth buffer. The viewport is reset to cover the new
  // target.
  D3D8_METHOD(HRESULT, SetRenderTarget)(IDirect3DSurface8* pRenderTarget, IDirect3DSurface8* pNewZStencil) = 0;
  D3D8_METHOD(HRESULT, GetRenderTarget)(IDirect3DSurface8** ppRenderTarget) = 0;
  D3D8_METHOD(HRESULT, GetDepthStencilSurface)(IDirect3DSurface8** ppZStencilSurface) = 0;
  D3D8_METHOD(HRESULT, BeginScene)() = 0;
  D3D8_METHOD(HRESULT, EndScene)() = 0;
  // With Count 0 and null rectangles the whole viewport is cleared. Flags picks the buffers, so Z
  // and Stencil matter only when their flags are given.
  D3D8_METHOD(HRESULT, Clear)(DWORD Count, const D3DRECT* pRects, DWORD Flags, D3DCOLOR Color, float Z,
                              DWORD Stencil) = 0;
  D3D8_METHOD(HRESULT, SetTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  D3D8_METHOD(HRESULT, GetTransform)(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) = 0;
  // Combines with the matrix already set, so repeated calls accumulate, unlike SetTransform, which
  // replaces it.
  D3D8_METHOD(HRESULT, MultiplyTransform)(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) = 0;
  D3D8_METHOD(HRESULT, SetViewport)(const D3DVIEWPORT8* pViewport) = 0;
  D3D8_METHOD(HRESULT, GetViewport)(D3DVIEWPORT8* pViewport) = 0;
  D3D8_METHOD(HRESULT, SetMaterial)(const D3DMATERIAL8* pMaterial) = 0;
  D3D8_METHOD(HRESULT, GetMaterial)(D3DMATERIAL8* pMaterial) = 0;
  // Only stores the light's properties; it has no effect on drawing until LightEnable turns on the
  // same index.
  D3D8_METHOD(HRESULT, SetLight)(DWORD Index, const D3DLIGHT8* pLight) = 0;
  D3D8_METHOD(HRESULT, GetLight)(DWORD Index, D3DLIGHT8* pLight) = 0;
  D3D8_METHOD(HRESULT, LightEnable)(DWORD Index, BOOL Enable) = 0;
  D3D8_METHOD(HRESULT, GetLightEnable)(DWORD Index, BOOL* pEnable) = 0;
  D3D8_METHOD(HRESULT, SetClipPlane)(DWORD Index, const float* pPlane) = 0;
  D3D8_METHOD(HRESULT, GetClipPlane)(DWORD Index, float* pPlane) = 0;
  // Float states also travel as a DWORD holding the float's bits, not a converted number: 1.0f is
  // passed as 0x3F800000, not 1.
  D3D8_METHOD(HRESULT, SetRenderState)(D3DRENDERSTATETYPE State, DWORD Value) = 0;
  D3D8_METHOD(HRESULT, GetRenderState)(D3DRENDERSTATETYPE State, DWORD* pValue) = 0;
  // Set calls made from here to EndStateBlock are recorded rather than applied, and EndStateBlock
  // returns the token for the recording.
  D3D8_METHOD(HRESULT, BeginStateBlock)() = 0;
  D3D8_METHOD(HRESULT, EndStateBlock)(DWORD* pToken) = 0;
  D3D8_METHOD(HRESULT, ApplyStateBlock)(DWORD Token) = 0;
  // Refreshes the values of the states the block already holds, without adding others to it.
  D3D8_METHOD(HRESULT, CaptureStateBlock)(DWORD Token) = 0;
  D3D8_METHOD(HRESULT, DeleteStateBlock)(DWORD Token) = 0;
  // Captures the current values at once, with no recording in between. The token stays in use
  // until DeleteStateBlock.
  D3D8_METHOD(HRESULT, CreateStateBlock)(D3DSTATEBLOCKTYPE Type, DWORD* pToken) = 0;
  D3D8_METHOD(HRESULT, SetClipStatus)(const D3DCLIPSTATUS8* pClipStatus) = 0;
  D3D8_METHOD(HRESULT, GetClipStatus)(D3DCLIPSTATUS8* pClipStatus) = 0;
  D3D8_METHOD(HRESULT, GetTexture)(DWORD Stage, IDirect3DBaseTexture8** ppTexture) = 0;
  // Null clears the stage. The base type lets one method serve the different kinds of texture.
  D3D8_METHOD(HRESULT, SetTexture)(DWORD Stage, IDirect3DBaseTexture8* pTexture) = 0;
  D3D8_METHOD(HRESULT, GetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) = 0;
  // In Direct3D 8 the filter and address modes are stage states as well, so sampling belongs to
  // the stage and not to the texture.
  D3D8_METHOD(HRESULT, SetTextureStageState)(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) = 0;
  D3D8_METHOD(HRESULT, ValidateDevice)(DWORD* pNumPasses) = 0;
  D3D8_METHOD(HRESULT, GetInfo)(DWORD DevInfoID, void* pDevInfoStruct, DWORD DevInfoStructSize) = 0;
  D3D8_METHOD(HRESULT, SetPaletteEntries)(UINT PaletteNumber, const PALETTEENTRY* pEntries) = 0;
  D3D8_METHOD(HRESULT, GetPaletteEntries)(UINT PaletteNumber, PALETTEENTRY* pEntries) = 0;
  D3D8_METHOD(HRESULT, SetCurrentTexturePalette)(UINT PaletteNumber) = 0;
  D3D8_METHOD(HRESULT, GetCurrentTexturePalette)(UINT* PaletteNumber) = 0;
  // Counts primitives, not vertices: two triangles read 6 vertices as a list but 4 as a strip.
  D3D8_METHOD(HRESULT, DrawPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT StartVertex, UINT PrimitiveCount) = 0;
  // The base vertex comes from SetIndices rather than from this call: with a base of 100, index 5
  // fetches vertex 105. minIndex and NumVertices describe the range of vertices used, before the
  // base is added.
  D3D8_METHOD(HRESULT, DrawIndexedPrimitive)(D3DPRIMITIVETYPE PrimitiveType, UINT minIndex, UINT NumVertices,
                                             UINT startIndex, UINT primCount) = 0;
  // Reads vertices from the caller's memory in place of a stream. Direct3D clears stream 0
  // afterwards, so a later DrawPrimitive needs SetStreamSource again.
  D3D8_METHOD(HRESULT, DrawPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT PrimitiveCount,
                                        const void* pVertexStreamZeroData, UINT VertexStreamZeroStride) = 0;
  // Index data comes from the caller as well, so its format has to be passed, and the index buffer
  // setting is cleared along with stream 0.
  D3D8_METHOD(HRESULT, DrawIndexedPrimitiveUP)(D3DPRIMITIVETYPE PrimitiveType, UINT MinVertexIndex,
                                               UINT NumVertexIndices, UINT PrimitiveCount, const void* pIndexData,
                                               D3DFORMAT IndexDataFormat, const void* pVertexStreamZeroData,
                                               UINT VertexStreamZeroStride) = 0;
  D3D8_METHOD(HRESULT, ProcessVertices)(UINT SrcStartIndex, UINT DestIndex, UINT VertexCount,
                                        IDirect3DVertexBuffer8* pDestBuffer, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, CreateVertexShader)(const DWORD* pDeclaration, const DWORD* pFunction, DWORD* pHandle,
                                           DWORD Usage) = 0;
  // The handle is either one from CreateVertexShader or a plain FVF code, which selects the fixed
  // vertex pipeline.
  D3D8_METHOD(HRESULT, SetVertexShader)(DWORD Handle) = 0;
  D3D8_METHOD(HRESULT, GetVertexShader)(DWORD* pHandle) = 0;
  D3D8_METHOD(HRESULT, DeleteVertexShader)(DWORD Handle) = 0;
  // ConstantCount is in registers of four floats: a 4 by 4 matrix is 4 registers, or 64 bytes.
  D3D8_METHOD(HRESULT, SetVertexShaderConstant)(DWORD Register, const void* pConstantData, DWORD ConstantCount) = 0;
  D3D8_METHOD(HRESULT, GetVertexShaderConstant)(DWORD Register, void* pConstantData, DWORD ConstantCount) = 0;
  // pSizeOfData goes both ways: it gives the room in pData and receives the size needed. A null
  // pData only asks for the size.
  D3D8_METHOD(HRESULT, GetVertexShaderDeclaration)(DWORD Handle, void* pData, DWORD* pSizeOfData) = 0;
  D3D8_METHOD(HRESULT, GetVertexShaderFunction)(DWORD Handle, void* pData, DWORD* pSizeOfData) = 0;
  D3D8_METHOD(HRESULT, SetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) = 0;
  D3D8_METHOD(HRESULT, GetStreamSource)(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) = 0;
  // BaseVertexIndex is kept with the buffer and added to the indices of later indexed draws.
  D3D8_METHOD(HRESULT, SetIndices)(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) = 0;
  D3D8_METHOD(HRESULT, GetIndices)(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) = 0;
  D3D8_METHOD(HRESULT, CreatePixelShader)(const DWORD* pFunction, DWORD* pHandle) = 0;
  // Handle 0 goes back to the texture stage states for pixel colours.
  D3D8_METHOD(HRESULT, SetPixelShader)(DWORD Handle) = 0;
  D3D8_METHOD(HRESULT, GetPixelShader)(DWORD* pHandle) = 0;
  D3D8_METHOD(HRESULT, DeletePixelShader)(DWORD Handle) = 0;
  D3D8_METHOD(HRESULT, SetPixelShaderConstant)(DWORD Register, const void* pConstantData, DWORD ConstantCount) = 0;
  D3D8_METHOD(HRESULT, GetPixelShaderConstant)(DWORD Register, void* pConstantData, DWORD ConstantCount) = 0;
  D3D8_METHOD(HRESULT, GetPixelShaderFunction)(DWORD Handle, void* pData, DWORD* pSizeOfData) = 0;
  D3D8_METHOD(HRESULT, DrawRectPatch)(UINT Handle, const float* pNumSegs, const D3DRECTPATCH_INFO* pRectPatchInfo) = 0;
  D3D8_METHOD(HRESULT, DrawTriPatch)(UINT Handle, const float* pNumSegs, const D3DTRIPATCH_INFO* pTriPatchInfo) = 0;
  D3D8_METHOD(HRESULT, DeletePatch)(UINT Handle) = 0;
};
typedef IDirect3DDevice8* LPDIRECT3DDEVICE8;

// Shared start of textures and buffers. Its own methods take slots 3 to 10 after IUnknown, so
// those of a derived interface begin at slot 11.
struct IDirect3DResource8 : IUnknown {
  D3D8_METHOD(HRESULT, GetDevice)(IDirect3DDevice8** ppDevice) = 0;
  // With the D3DSPD_IUNKNOWN flag, pData is an interface pointer whose reference is held, rather
  // than bytes to copy.
  D3D8_METHOD(HRESULT, SetPrivateData)(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, GetPrivateData)(REFGUID refguid, void* pData, DWORD* pSizeOfData) = 0;
  D3D8_METHOD(HRESULT, FreePrivateData)(REFGUID refguid) = 0;
  D3D8_METHOD(DWORD, SetPriority)(DWORD PriorityNew) = 0;
  D3D8_METHOD(DWORD, GetPriority)() = 0;
  D3D8_METHOD(void, PreLoad)() = 0;
  D3D8_METHOD(D3DRESOURCETYPE, GetType)() = 0;
};

// SetLOD returns the previous value. The level of detail applies to managed textures, where it is
// the most detailed level to use.
struct IDirect3DBaseTexture8 : IDirect3DResource8 {
  D3D8_METHOD(DWORD, SetLOD)(DWORD LODNew) = 0;
  D3D8_METHOD(DWORD, GetLOD)() = 0;
  D3D8_METHOD(DWORD, GetLevelCount)() = 0;
};
typedef IDirect3DBaseTexture8* LPDIRECT3DBASETEXTURE8;

// Levels count from 0, the largest, and each halves both sides down to 1: level 3 of a 256 by 64
// texture is 32 by 8.
struct IDirect3DTexture8 : IDirect3DBaseTexture8 {
  D3D8_METHOD(HRESULT, GetLevelDesc)(UINT Level, D3DSURFACE_DESC* pDesc) = 0;
  D3D8_METHOD(HRESULT, GetSurfaceLevel)(UINT Level, IDirect3DSurface8** ppSurfaceLevel) = 0;
  // Rows are Pitch bytes apart in the returned memory, which may be more than the width needs. A
  // null rectangle locks the whole level, and the matching UnlockRect must name the same level.
  D3D8_METHOD(HRESULT, LockRect)(UINT Level, D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, UnlockRect)(UINT Level) = 0;
  D3D8_METHOD(HRESULT, AddDirtyRect)(const RECT* pDirtyRect) = 0;
};
typedef IDirect3DTexture8* LPDIRECT3DTEXTURE8;

// Derives from IUnknown and not from IDirect3DResource8, so the private data methods are repeated
// here and there is no GetType or priority. A surface pointer can't be used as a resource: slot 7
// is GetContainer here but SetPriority there.
struct IDirect3DSurface8 : IUnknown {
  D3D8_METHOD(HRESULT, GetDevice)(IDirect3DDevice8** ppDevice) = 0;
  D3D8_METHOD(HRESULT, SetPrivateData)(REFGUID refguid, const void* pData, DWORD SizeOfData, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, GetPrivateData)(REFGUID refguid, void* pData, DWORD* pSizeOfData) = 0;
  D3D8_METHOD(HRESULT, FreePrivateData)(REFGUID refguid) = 0;
  // The caller names the interface it expects; a texture level belongs to its texture, a
  // standalone surface to the device.
  D3D8_METHOD(HRESULT, GetContainer)(REFIID riid, void** ppContainer) = 0;
  D3D8_METHOD(HRESULT, GetDesc)(D3DSURFACE_DESC* pDesc) = 0;
  D3D8_METHOD(HRESULT, LockRect)(D3DLOCKED_RECT* pLockedRect, const RECT* pRect, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, UnlockRect)() = 0;
};
typedef IDirect3DSurface8* LPDIRECT3DSURFACE8;

struct IDirect3DVertexBuffer8 : IDirect3DResource8 {
  // Offset and size are in bytes, and 0 for both locks the whole buffer. The pointer is good only
  // until Unlock.
  D3D8_METHOD(HRESULT, Lock)(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, Unlock)() = 0;
  D3D8_METHOD(HRESULT, GetDesc)(D3DVERTEXBUFFER_DESC* pDesc) = 0;
};
typedef IDirect3DVertexBuffer8* LPDIRECT3DVERTEXBUFFER8;

// Same layout as the vertex buffer interface, but a separate type with its own description, so the
// two can't be swapped by mistake in SetIndices or SetStreamSource.
struct IDirect3DIndexBuffer8 : IDirect3DResource8 {
  D3D8_METHOD(HRESULT, Lock)(UINT OffsetToLock, UINT SizeToLock, BYTE** ppbData, DWORD Flags) = 0;
  D3D8_METHOD(HRESULT, Unlock)() = 0;
  D3D8_METHOD(HRESULT, GetDesc)(D3DINDEXBUFFER_DESC* pDesc) = 0;
};
typedef IDirect3DIndexBuffer8* LPDIRECT3DINDEXBUFFER8;

#undef D3D8_METHOD

// Creates the Direct3D object; null when SDKVersion is not D3D_SDK_VERSION or
// the video system cannot start.
extern "C" IDirect3D8* WINAPI Direct3DCreate8(UINT SDKVersion);
