/*
 * Lays a fading copy of an earlier picture over the current one. After InitDeviceObjects the
 * caller draws its scene between BeginCapture and EndCapture, which divert the device to the
 * snapshot and back, and then calls StartFade. FrameMove lowers the level and writes it into the
 * quad's alpha; Render fits that same quad to the viewport and blends it. The surfaces held during
 * a capture are counted references, given up when it ends.
 */
#include "scene/cross_fade.h"

#include <algorithm>

#include "platform/d3dx8.h"

namespace {

template <typename T>
void ReleaseAndNull(T*& object) {
  if (object != nullptr) object->Release();
  object = nullptr;
}

}  // namespace

CCrossFade::CCrossFade() {
  // Texture corners for a strip over (0, H), (0, 0), (W, H), (W, 0).
  const float uv[4][2] = {{0.0f, 1.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 0.0f}};
  // The positions are already in screen space, hence an rhw of 1. Zero alpha keeps the quad
  // invisible until FrameMove writes a level.
  for (int i = 0; i < 4; ++i) quad[i] = QuadVertex{0.0f, 0.0f, 1.0f, 1.0f, 0x00FFFFFF, uv[i][0], uv[i][1]};
}

CCrossFade::~CCrossFade() {
  ReleaseCaptureSurfaces();
  DeleteDeviceObjects();
}

HRESULT CCrossFade::InitDeviceObjects(IDirect3DDevice8* target) {
  device = target;
  D3DCAPS8 caps{};
  device->GetDeviceCaps(&caps);
  snapshotSize = std::min({kMaxSnapshotSize, static_cast<UINT>(caps.MaxTextureWidth),
                           static_cast<UINT>(caps.MaxTextureHeight)});
  // The old pair goes first: the create calls below overwrite both pointers and would leak what
  // they held.
  DeleteDeviceObjects();
  if (FAILED(D3DXCreateTexture(device, snapshotSize, snapshotSize, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8,
                               D3DPOOL_DEFAULT, &snapshot)))
    snapshot = nullptr;
  if (FAILED(device->CreateDepthStencilSurface(snapshotSize, snapshotSize, D3DFMT_D24X8, D3DMULTISAMPLE_NONE,
                                               &depth)))
    depth = nullptr;
  return 0;
}

HRESULT CCrossFade::BeginCapture() {
  if (device == nullptr || snapshot == nullptr) return E_FAIL;
  // A capture left open still holds references, which the calls below would overwrite.
  ReleaseCaptureSurfaces();
  HRESULT hr = device->GetRenderTarget(&savedTarget);
  if (SUCCEEDED(hr)) hr = device->GetDepthStencilSurface(&savedDepth);
  if (SUCCEEDED(hr)) hr = snapshot->GetSurfaceLevel(0, &snapshotSurface);
  // The snapshot gets its own depth surface of equal size, as the frame's may be smaller or
  // multisampled differently.
  if (SUCCEEDED(hr)) hr = device->SetRenderTarget(snapshotSurface, depth);
  if (SUCCEEDED(hr)) hr = device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  // A capture that cannot start leaves the frame's own target in place and holds nothing.
  if (FAILED(hr)) EndCapture();
  return hr;
}

HRESULT CCrossFade::EndCapture() {
  // The target is changed only after both pointers were obtained, so if either is null there is
  // nothing to put back.
  if (savedTarget != nullptr && savedDepth != nullptr) device->SetRenderTarget(savedTarget, savedDepth);
  ReleaseCaptureSurfaces();
  return 0;
}

void CCrossFade::ReleaseCaptureSurfaces() {
  ReleaseAndNull(savedTarget);
  ReleaseAndNull(savedDepth);
  ReleaseAndNull(snapshotSurface);
}

void CCrossFade::StartFade() {
  // The vertices keep their old alpha until the next FrameMove, which therefore has to run before
  // Render.
  level = kStartLevel;
  rate = kRate;
}

void CCrossFade::FrameMove(float dt) {
  if (!(level > 0.0f)) return;
  level -= dt * rate;
  // Without this a level of -0.01 would truncate to -2 and mask to 254, almost opaque.
  if (level < 0.0f) level = 0.0f;
  // From 0.85, a step of 0.1 s gives 0.825; 210.375 truncates to 210, so the colour is 0xD2FFFFFF.
  const DWORD alpha = static_cast<DWORD>(static_cast<int>(level * 255.0f)) & 0xFF;
  for (QuadVertex& vertex : quad) vertex.colour = alpha << 24 | 0x00FFFFFF;
}

HRESULT CCrossFade::Render() {
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  const float width = static_cast<float>(viewport.Width);
  const float height = static_cast<float>(viewport.Height);
  const float corners[4][2] = {{0.0f, height}, {0.0f, 0.0f}, {width, height}, {width, 0.0f}};
  // Set on each call because the viewport may have changed; the corner order matches the texture
  // corners from the constructor.
  for (int i = 0; i < 4; ++i) quad[i].x = corners[i][0], quad[i].y = corners[i][1];

  DWORD lighting = 0, zEnable = 0, alphaTest = 0, alphaOp = 0, alphaArg2 = 0, addressU = 0, addressV = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  device->GetRenderState(D3DRS_ZENABLE, &zEnable);
  device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
  device->GetTextureStageState(0, D3DTSS_ALPHAOP, &alphaOp);
  device->GetTextureStageState(0, D3DTSS_ALPHAARG2, &alphaArg2);
  device->GetTextureStageState(0, D3DTSS_ADDRESSU, &addressU);
  device->GetTextureStageState(0, D3DTSS_ADDRESSV, &addressV);

  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  // At alpha 210 the result is about 82% snapshot and 18% new view.
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  // Filtering at the border then meets the same edge's texels instead of wrapping to the opposite
  // side.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
  // The opacity is the vertices' alpha (the level) alone: the snapshot's alpha is
  // whatever the scene's passes happened to write and would scale the fade.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);

  device->SetTexture(0, snapshot);
  device->SetVertexShader(kQuadFvf);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
  // Unbound so that the snapshot is not still a texture source when a capture makes it the render
  // target.
  device->SetTexture(0, nullptr);

  // The next frame's room draws its tiled textures with the addressing it found.
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, alphaOp);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, alphaArg2);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, addressU);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, addressV);
  device->SetRenderState(D3DRS_LIGHTING, lighting);
  device->SetRenderState(D3DRS_ZENABLE, zEnable);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
  return 0;
}

void CCrossFade::DeleteDeviceObjects() {
  // Nulling the pointers makes a repeated call harmless and lets BeginCapture refuse until the
  // snapshot exists again.
  ReleaseAndNull(snapshot);
  ReleaseAndNull(depth);
}
