// The recorded state: Set* stores and marks the group dirty (nothing when the
// value is unchanged), Get* returns what was set.
#include <algorithm>
#include <cstring>

#include "platform/d3d8/device.h"
#include "platform/d3d8/log.h"

namespace platform::d3d8 {
namespace {

// Maps a render state to the dirty groups that depend on it. A result of 0 tells SetRenderState
// that drawing does not use the state, so a state that starts to be drawn needs an entry here or
// its changes go unnoticed.
uint32_t RenderStateGroup(DWORD state) {
  switch (state) {
    case D3DRS_ZENABLE:
    case D3DRS_ZWRITEENABLE:
    case D3DRS_ZFUNC: return kDirtyDepth;
    case D3DRS_FILLMODE:
    case D3DRS_CULLMODE:
    case D3DRS_COLORWRITEENABLE:
    case D3DRS_DITHERENABLE:
    case D3DRS_MULTISAMPLEANTIALIAS:
    case D3DRS_POINTSIZE: return kDirtyRaster;
    case D3DRS_ALPHATESTENABLE:
    case D3DRS_ALPHAREF:
    case D3DRS_ALPHAFUNC: return kDirtyAlphaTest;
    case D3DRS_SRCBLEND:
    case D3DRS_DESTBLEND:
    case D3DRS_ALPHABLENDENABLE:
    case D3DRS_BLENDOP: return kDirtyBlend;
    case D3DRS_STENCILENABLE:
    case D3DRS_STENCILFAIL:
    case D3DRS_STENCILZFAIL:
    case D3DRS_STENCILPASS:
    case D3DRS_STENCILFUNC:
    case D3DRS_STENCILREF:
    case D3DRS_STENCILMASK:
    case D3DRS_STENCILWRITEMASK: return kDirtyStencil;
    // The factor is a uniform, so a new value costs an upload and not another program.
    case D3DRS_TEXTUREFACTOR: return kDirtyTextureFactor;
    case D3DRS_LIGHTING:
    case D3DRS_LOCALVIEWER:
    case D3DRS_COLORVERTEX:
    case D3DRS_NORMALIZENORMALS:
    case D3DRS_DIFFUSEMATERIALSOURCE:
    case D3DRS_SPECULARMATERIALSOURCE:
    case D3DRS_AMBIENTMATERIALSOURCE:
    case D3DRS_EMISSIVEMATERIALSOURCE: return kDirtyVertexKey;
    // Vertices blended on the processor are drawn with the view alone as their world-view, so
    // switching blending changes that matrix as well as the key.
    case D3DRS_VERTEXBLEND: return kDirtyVertexKey | kDirtyWorldView;
    // Specular is computed with the lighting but added after the texture stages, so both parts of
    // the key depend on it.
    case D3DRS_SPECULARENABLE: return kDirtyVertexKey | kDirtyFragmentKey;
    case D3DRS_AMBIENT: return kDirtyLights;
    default: return 0;
  }
}

// States stored and returned but without effect on drawing here; a value
// other than the default is reported once.
bool StoredOnly(DWORD state) {
  // SetRenderState asks here only after RenderStateGroup returned 0. A state in neither list is
  // reported as unknown, though its value is still stored.
  switch (state) {
    case D3DRS_SHADEMODE: case D3DRS_LINEPATTERN: case D3DRS_LASTPIXEL: case D3DRS_ZVISIBLE: case D3DRS_FOGENABLE:
    case D3DRS_FOGCOLOR: case D3DRS_FOGTABLEMODE: case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY:
    case D3DRS_EDGEANTIALIAS: case D3DRS_ZBIAS: case D3DRS_RANGEFOGENABLE: case D3DRS_WRAP0: case D3DRS_WRAP1:
    case D3DRS_WRAP2: case D3DRS_WRAP3: case D3DRS_WRAP4: case D3DRS_WRAP5: case D3DRS_WRAP6: case D3DRS_WRAP7:
    case D3DRS_CLIPPING: case D3DRS_FOGVERTEXMODE: case D3DRS_CLIPPLANEENABLE: case D3DRS_SOFTWAREVERTEXPROCESSING:
    case D3DRS_POINTSIZE_MIN: case D3DRS_POINTSPRITEENABLE: case D3DRS_POINTSCALEENABLE: case D3DRS_POINTSCALE_A:
    case D3DRS_POINTSCALE_B: case D3DRS_POINTSCALE_C: case D3DRS_MULTISAMPLEMASK: case D3DRS_PATCHEDGESTYLE:
    case D3DRS_PATCHSEGMENTS: case D3DRS_DEBUGMONITORTOKEN: case D3DRS_POINTSIZE_MAX:
    case D3DRS_INDEXEDVERTEXBLENDENABLE: case D3DRS_TWEENFACTOR: case D3DRS_POSITIONORDER: case D3DRS_NORMALORDER:
      return true;
    default: return false;
  }
}

// Stored states whose non-default values change nothing here, or barely.
bool HarmlessWhenIgnored(DWORD state) {
  // A subset of the StoredOnly list. Many entries are parameters of a feature whose switch is left
  // out on purpose of this list: fog colour and range stay quiet because D3DRS_FOGENABLE itself
  // gives the warning, and the point-scale factors because D3DRS_POINTSCALEENABLE does.
  switch (state) {
    case D3DRS_SHADEMODE: case D3DRS_LASTPIXEL: case D3DRS_CLIPPING: case D3DRS_SOFTWAREVERTEXPROCESSING:
    case D3DRS_EDGEANTIALIAS: case D3DRS_DEBUGMONITORTOKEN: case D3DRS_MULTISAMPLEMASK: case D3DRS_POINTSIZE_MIN:
    case D3DRS_POINTSIZE_MAX: case D3DRS_POINTSCALE_A: case D3DRS_POINTSCALE_B: case D3DRS_POINTSCALE_C:
    case D3DRS_PATCHSEGMENTS: case D3DRS_PATCHEDGESTYLE: case D3DRS_POSITIONORDER: case D3DRS_NORMALORDER:
    case D3DRS_FOGCOLOR: case D3DRS_FOGSTART: case D3DRS_FOGEND: case D3DRS_FOGDENSITY: case D3DRS_FOGTABLEMODE:
    case D3DRS_FOGVERTEXMODE: case D3DRS_RANGEFOGENABLE: case D3DRS_TWEENFACTOR:
      return true;
    default: return false;
  }
}

// Maps a texture-stage state to its dirty groups; 0 means the layer does not draw it.
uint32_t StageStateGroup(DWORD type) {
  switch (type) {
    case D3DTSS_COLOROP: case D3DTSS_COLORARG1: case D3DTSS_COLORARG2: case D3DTSS_ALPHAOP: case D3DTSS_ALPHAARG1:
    case D3DTSS_ALPHAARG2: case D3DTSS_COLORARG0: case D3DTSS_ALPHAARG0:
      // The number of live stages also decides which coordinates the vertex program makes.
      return kDirtyFragmentKey | kDirtyVertexKey;
    // Both feed the stage's entry in the pipeline key (texgen, coordSize, transformCount,
    // projected), so a change can select another program.
    case D3DTSS_TEXCOORDINDEX: case D3DTSS_TEXTURETRANSFORMFLAGS: return kDirtyVertexKey | kDirtyFragmentKey;
    // Sampling states live in sampler objects and not in the program key, so changing a filter or
    // address mode never builds a program.
    case D3DTSS_ADDRESSU: case D3DTSS_ADDRESSV: case D3DTSS_ADDRESSW: case D3DTSS_BORDERCOLOR: case D3DTSS_MAGFILTER:
    case D3DTSS_MINFILTER: case D3DTSS_MIPFILTER: case D3DTSS_MIPMAPLODBIAS: case D3DTSS_MAXMIPLEVEL:
    case D3DTSS_MAXANISOTROPY: return kDirtySamplers;
    default: return 0;
  }
}

}  // namespace

// Shows the order the setters here rely on: return if nothing changes, flush, store, mark dirty.
// Gathered draws are sent with whatever m_state holds at the flush, so storing first would draw
// them with the new value. Testing for equality first lets repeated sets of the same value keep a
// batch growing.
HRESULT D3D8Device::SetRenderState(D3DRENDERSTATETYPE State, DWORD Value) {
  // Guards the array index. Such a state is reported but accepted, and GetRenderState likewise
  // answers it with 0 and D3D_OK.
  if (State >= kRenderStateCount) {
    WarnOnce("render state", State, "is unknown; ignored");
    return D3D_OK;
  }
  DWORD& slot = m_state.renderStates[State];
  if (slot == Value) return D3D_OK;
  FlushBatch();
  slot = Value;
  uint32_t group = RenderStateGroup(State);
  if (group) {
    m_state.dirty |= group;
  } else if (StoredOnly(State)) {
    if (!HarmlessWhenIgnored(State)) WarnOnce("render state", State, "is stored but not drawn by this layer");
  } else {
    WarnOnce("render state", State, "is unknown; stored only");
  }
  return D3D_OK;
}

HRESULT D3D8Device::GetRenderState(D3DRENDERSTATETYPE State, DWORD* pValue) {
  if (!pValue) return D3DERR_INVALIDCALL;
  *pValue = State < kRenderStateCount ? m_state.renderStates[State] : 0;
  return D3D_OK;
}

HRESULT D3D8Device::SetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD Value) {
  // Unlike an unknown render state, a bad stage or type is an error to the caller.
  if (Stage >= kMaxStages || Type >= kStageStateCount) return D3DERR_INVALIDCALL;
  DWORD& slot = m_state.stageStates[Stage][Type];
  if (slot == Value) return D3D_OK;
  FlushBatch();
  slot = Value;
  uint32_t group = StageStateGroup(Type);
  // Stages from kShaderStages up are stored for GetTextureStageState but mark nothing dirty, as no
  // program reads them. They are reported only when a colour operation switches one on; their
  // other states have no effect by themselves.
  if (Stage < kShaderStages) {
    if (group)
      m_state.dirty |= group;
    else
      WarnOnce("texture-stage state", Type, "is stored but not drawn by this layer");
  } else if (Type == D3DTSS_COLOROP && Value != D3DTOP_DISABLE) {
    WarnOnce("texture stage", Stage, "is beyond the two stages this layer draws");
  }
  return D3D_OK;
}

HRESULT D3D8Device::GetTextureStageState(DWORD Stage, D3DTEXTURESTAGESTATETYPE Type, DWORD* pValue) {
  if (!pValue) return D3DERR_INVALIDCALL;
  if (Stage >= kMaxStages || Type >= kStageStateCount) {
    *pValue = 0;
    return D3DERR_INVALIDCALL;
  }
  *pValue = m_state.stageStates[Stage][Type];
  return D3D_OK;
}

// Picks the matrix and its dirty group, then stores through one common path. World matrix 0 may
// change without a flush because Gather has already moved the batched vertices with the value
// current at their draw.
HRESULT D3D8Device::SetTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  D3DMATRIX* slot = nullptr;
  uint32_t group = 0;
  if (State == D3DTS_VIEW) {
    slot = &m_state.view;
    // Lighting is done in camera space, so light positions and directions must be transformed
    // again when the view changes.
    group = kDirtyWorldView | kDirtyLights;
  } else if (State == D3DTS_PROJECTION) {
    slot = &m_state.projection;
    group = kDirtyProjection;
  } else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7) {
    slot = &m_state.texture[State - D3DTS_TEXTURE0];
    group = kDirtyTexMatrix;
  } else if (State >= 256 && State < 512) {
    // World matrices occupy the states from 256 on: 256 is D3DTS_WORLD and goes to world[0], 257
    // to world[1], up to 511 at world[255].
    slot = &m_state.world[State - 256];
    // Matrices beyond those used for blending are stored only and leave the world-view clean.
    group = State < 256 + kMaxBlendMatrices ? uint32_t{kDirtyWorldView} : 0u;
  } else {
    return D3DERR_INVALIDCALL;
  }
  // Compares bits, not values: 0.0 and -0.0 count as a change, which costs an update but never
  // misses one.
  if (std::memcmp(slot, pMatrix, sizeof(D3DMATRIX)) == 0) return D3D_OK;
  // Gathered draws carry their own world matrix; every other matrix is shared.
  if (slot != &m_state.world[0]) FlushBatch();
  *slot = *pMatrix;
  m_state.dirty |= group;
  return D3D_OK;
}

// Accepts the same state ranges as SetTransform and leaves the output untouched when the state is
// outside them.
HRESULT D3D8Device::GetTransform(D3DTRANSFORMSTATETYPE State, D3DMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  if (State == D3DTS_VIEW)
    *pMatrix = m_state.view;
  else if (State == D3DTS_PROJECTION)
    *pMatrix = m_state.projection;
  else if (State >= D3DTS_TEXTURE0 && State <= D3DTS_TEXTURE7)
    *pMatrix = m_state.texture[State - D3DTS_TEXTURE0];
  else if (State >= 256 && State < 512)
    *pMatrix = m_state.world[State - 256];
  else
    return D3DERR_INVALIDCALL;
  return D3D_OK;
}

HRESULT D3D8Device::MultiplyTransform(D3DTRANSFORMSTATETYPE State, const D3DMATRIX* pMatrix) {
  if (!pMatrix) return D3DERR_INVALIDCALL;
  D3DMATRIX current;
  HRESULT hr = GetTransform(State, &current);
  if (FAILED(hr)) return hr;
  // The given matrix goes on the left; with row vectors the left factor is applied to a vertex
  // first.
  D3DMATRIX product = Multiply(*pMatrix, current);
  // Storing through SetTransform brings the equality test, the flush and the dirty marks with it.
  return SetTransform(State, &product);
}

HRESULT D3D8Device::SetViewport(const D3DVIEWPORT8* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  const auto& d = m_renderTarget->Desc();
  const D3DVIEWPORT8& v = *pViewport;
  // The rectangle must be non-empty and lie inside the current render target: on a target 640
  // wide, X = 600 with Width = 64 reaches 664 and is refused.
  if (v.Width == 0 || v.Height == 0 || v.X + v.Width > d.Width || v.Y + v.Height > d.Height || v.MinZ < 0 ||
      v.MaxZ > 1 || v.MinZ > v.MaxZ)
    return D3DERR_INVALIDCALL;
  FlushBatch();
  m_state.viewport = v;
  m_state.dirty |= kDirtyViewport | kDirtyProjection;
  return D3D_OK;
}

HRESULT D3D8Device::GetViewport(D3DVIEWPORT8* pViewport) {
  if (!pViewport) return D3DERR_INVALIDCALL;
  *pViewport = m_state.viewport;
  return D3D_OK;
}

// There is no equality test here, so each call with a material ends the current batch, even if the
// values are the same.
HRESULT D3D8Device::SetMaterial(const D3DMATERIAL8* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  FlushBatch();
  m_state.material = *pMaterial;
  m_state.dirty |= kDirtyMaterial;
  return D3D_OK;
}

HRESULT D3D8Device::GetMaterial(D3DMATERIAL8* pMaterial) {
  if (!pMaterial) return D3DERR_INVALIDCALL;
  *pMaterial = m_state.material;
  return D3D_OK;
}

HRESULT D3D8Device::SetLight(DWORD Index, const D3DLIGHT8* pLight) {
  if (!pLight || pLight->Type < D3DLIGHT_POINT || pLight->Type > D3DLIGHT_DIRECTIONAL || pLight->Range < 0)
    return D3DERR_INVALIDCALL;
  FlushBatch();
  // Both arrays grow together so that one size check covers them. Setting light 5 first creates
  // entries 0 to 5, and lightDefined stays false for 0 to 4, which is how GetLight tells a gap
  // from a light that was set.
  if (Index >= m_state.lights.size()) {
    m_state.lights.resize(Index + 1);
    m_state.lightDefined.resize(Index + 1, false);
  }
  m_state.lights[Index].light = *pLight;
  m_state.lightDefined[Index] = true;
  // A disabled light does not affect drawing, so nothing is marked; LightEnable marks the same
  // groups when it is switched on. The vertex key is included because the light's type is part of
  // it.
  if (m_state.lights[Index].enabled) m_state.dirty |= kDirtyLights | kDirtyVertexKey;
  return D3D_OK;
}

HRESULT D3D8Device::GetLight(DWORD Index, D3DLIGHT8* pLight) {
  if (!pLight || Index >= m_state.lights.size() || !m_state.lightDefined[Index]) return D3DERR_INVALIDCALL;
  *pLight = m_state.lights[Index].light;
  return D3D_OK;
}

HRESULT D3D8Device::LightEnable(DWORD Index, BOOL Enable) {
  if (Index >= m_state.lights.size() || !m_state.lightDefined[Index]) {
    // Enabling a light never set gives Direct3D's default: white, directional, along +z.
    D3DLIGHT8 light{};
    light.Type = D3DLIGHT_DIRECTIONAL;
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    // SetLight also grows the arrays, which makes the indexing below valid. This happens when
    // disabling an undefined light too: it becomes defined and stays off.
    HRESULT hr = SetLight(Index, &light);
    if (FAILED(hr)) return hr;
  }
  bool on = Enable != FALSE;
  if (m_state.lights[Index].enabled != on) {
    FlushBatch();
    m_state.lights[Index].enabled = on;
    m_state.dirty |= kDirtyLights | kDirtyVertexKey;
  }
  return D3D_OK;
}

HRESULT D3D8Device::GetLightEnable(DWORD Index, BOOL* pEnable) {
  if (!pEnable || Index >= m_state.lights.size() || !m_state.lightDefined[Index]) return D3DERR_INVALIDCALL;
  // Direct3D 8 reports an enabled light as 128 (TRUE is not what it returns).
  *pEnable = m_state.lights[Index].enabled ? 128 : FALSE;
  return D3D_OK;
}

// Reads four floats. The plane is kept for GetClipPlane and no dirty group is marked, as
// D3DRS_CLIPPLANEENABLE is among the stored-only states.
HRESULT D3D8Device::SetClipPlane(DWORD Index, const float* pPlane) {
  if (!pPlane || Index >= m_state.clipPlanes.size()) return D3DERR_INVALIDCALL;
  FlushBatch();
  std::copy(pPlane, pPlane + 4, m_state.clipPlanes[Index].begin());
  return D3D_OK;
}

HRESULT D3D8Device::GetClipPlane(DWORD Index, float* pPlane) {
  if (!pPlane || Index >= m_state.clipPlanes.size()) return D3DERR_INVALIDCALL;
  std::copy(m_state.clipPlanes[Index].begin(), m_state.clipPlanes[Index].end(), pPlane);
  return D3D_OK;
}

HRESULT D3D8Device::SetTexture(DWORD Stage, IDirect3DBaseTexture8* pTexture) {
  if (Stage >= kMaxStages) return D3DERR_INVALIDCALL;
  // An unchecked downcast: the texture must be a D3D8Texture or null.
  auto* texture = static_cast<D3D8Texture*>(pTexture);
  if (m_state.textures[Stage].Get() == texture) return D3D_OK;
  // The gathered draws use the texture still bound, so they must go out before the slot changes.
  FlushBatch();
  m_state.textures[Stage].Reset(texture);
  if (texture) texture->DropCpuCopies();
  return D3D_OK;
}

HRESULT D3D8Device::GetTexture(DWORD Stage, IDirect3DBaseTexture8** ppTexture) {
  InitReturnPtr(ppTexture);
  if (!ppTexture || Stage >= kMaxStages) return D3DERR_INVALIDCALL;
  if (D3D8Texture* texture = m_state.textures[Stage].Get()) {
    // The caller receives its own reference and must release it. An empty stage is not an error
    // and also returns D3D_OK.
    texture->AddRef();
    *ppTexture = texture;
  }
  return D3D_OK;
}

HRESULT D3D8Device::SetVertexShader(DWORD Handle) {
  // Without programmable shaders every handle is an FVF code; shader handles have bit 0 set.
  if (Handle & D3DFVF_RESERVED0) return D3DERR_INVALIDCALL;
  if (m_state.vertexShader != Handle) {
    FlushBatch();
    m_state.vertexShader = Handle;
    // The FVF code says which normals, colours and coordinate sets a vertex has, and those are
    // part of the key.
    m_state.dirty |= kDirtyVertexKey | kDirtyFragmentKey;
  }
  return D3D_OK;
}

HRESULT D3D8Device::GetVertexShader(DWORD* pHandle) {
  if (!pHandle) return D3DERR_INVALIDCALL;
  *pHandle = m_state.vertexShader;
  return D3D_OK;
}

// Needs no flush, unlike the other setters: Gather copied its vertices, so the batch no longer
// depends on the stream. A different stride is handled by Gather, which flushes before mixing two
// strides.
HRESULT D3D8Device::SetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8* pStreamData, UINT Stride) {
  if (StreamNumber >= kMaxStreams) return D3DERR_INVALIDCALL;
  auto& stream = m_state.streams[StreamNumber];
  stream.buffer.Reset(static_cast<D3D8VertexBuffer*>(pStreamData));
  stream.stride = Stride;
  return D3D_OK;
}

HRESULT D3D8Device::GetStreamSource(UINT StreamNumber, IDirect3DVertexBuffer8** ppStreamData, UINT* pStride) {
  InitReturnPtr(ppStreamData);
  if (!ppStreamData || !pStride || StreamNumber >= kMaxStreams) return D3DERR_INVALIDCALL;
  const auto& stream = m_state.streams[StreamNumber];
  if (stream.buffer) {
    // As in GetTexture, the reference added here belongs to the caller.
    stream.buffer->AddRef();
    *ppStreamData = stream.buffer.Get();
  }
  *pStride = stream.stride;
  return D3D_OK;
}

// The base vertex index is set together with the buffer, as Direct3D 8 draw calls do not take one.
// No flush is needed because the batch is a plain triangle list with its own vertices.
HRESULT D3D8Device::SetIndices(IDirect3DIndexBuffer8* pIndexData, UINT BaseVertexIndex) {
  m_state.indices.Reset(static_cast<D3D8IndexBuffer*>(pIndexData));
  m_state.baseVertexIndex = BaseVertexIndex;
  return D3D_OK;
}

// Both outputs are required. With no index buffer set, the call still succeeds and reports the
// stored base index.
HRESULT D3D8Device::GetIndices(IDirect3DIndexBuffer8** ppIndexData, UINT* pBaseVertexIndex) {
  InitReturnPtr(ppIndexData);
  if (!ppIndexData || !pBaseVertexIndex) return D3DERR_INVALIDCALL;
  if (m_state.indices) {
    m_state.indices->AddRef();
    *ppIndexData = m_state.indices.Get();
  }
  *pBaseVertexIndex = m_state.baseVertexIndex;
  return D3D_OK;
}

}  // namespace platform::d3d8
