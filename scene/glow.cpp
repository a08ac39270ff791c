#include "scene/glow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/d3dx8.h"
#include "scene/pass_profile.h"

namespace {

constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_TEX1;

template <typename T>
void ReleaseAndNull(T*& p) {
  if (p) p->Release();
  p = nullptr;
}

}  // namespace

CGlowEffect::CGlowEffect() = default;

CGlowEffect::~CGlowEffect() { DeleteDeviceObjects(); }

// The target takes the back buffer's multisample type: it is drawn with the main depth
// buffer, and the two must match.
HRESULT CGlowEffect::CreateTarget() {
  IDirect3DSurface8* current = nullptr;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(device->GetRenderTarget(&current)) && current) {
    current->GetDesc(&desc);
    current->Release();
  }
  return device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, desc.MultiSampleType, FALSE, &target);
}

HRESULT CGlowEffect::InitDeviceObjects(IDirect3DDevice8* d) {
  device = d;
  if (!device) return E_FAIL;
  HRESULT hr = CreateTarget();
  if (FAILED(hr)) return hr;
  hr = D3DXCreateTexture(device, width, height, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture);
  if (FAILED(hr)) return hr;
  return 0;
}

HRESULT CGlowEffect::Begin() {
  // A null target would only swap the depth buffer and leave drawing on the back buffer.
  if (!device || !target) return E_FAIL;
  ReleaseAndNull(savedTarget);
  ReleaseAndNull(savedDepth);
  device->GetRenderTarget(&savedTarget);
  device->GetDepthStencilSurface(&savedDepth);
  const HRESULT hr = device->SetRenderTarget(target, savedDepth);
  if (FAILED(hr)) {
    // No glow pass this frame; the references go now so that none pile up frame by frame.
    ReleaseAndNull(savedTarget);
    ReleaseAndNull(savedDepth);
    return hr;
  }
  // The viewport is the target's now: only its corner of the depth buffer is cleared.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x00000000, 1.0f, 0);
  return 0;
}

HRESULT CGlowEffect::End() {
  if (!device) return E_FAIL;
  const HRESULT hr = device->SetRenderTarget(savedTarget, savedDepth);
  ReleaseAndNull(savedTarget);
  ReleaseAndNull(savedDepth);
  if (FAILED(hr)) return hr;

  {
    ProfiledPass pass(passProfile, "glow_readback");
    ReadBack();
  }
  if (passCount > 0) {
    {
      ProfiledPass pass(passProfile, "glow_blur");
      BlurGlowPlanes(planes, passCount);
    }
    ProfiledPass pass(passProfile, "glow_upload");
    Upload();
  }
  return 0;
}

// The target is copied into the texture's top level, which is then read as memory: the
// copy waits for the drawing to finish. A lock that yields no bits leaves the planes with
// the last frame's image.
void CGlowEffect::ReadBack() {
  if (!texture || !target) return;
  IDirect3DSurface8* level = nullptr;
  if (FAILED(texture->GetSurfaceLevel(0, &level)) || !level) return;
  device->CopyRects(target, nullptr, 0, level, nullptr);
  litKnown = false;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(level->LockRect(&locked, nullptr, 0))) {
    if (locked.pBits) {
      const BYTE* bits = static_cast<const BYTE*>(locked.pBits);
      for (int r = 0; r < height; ++r) {
        const BYTE* row = bits + static_cast<size_t>(r) * locked.Pitch;
        for (int c = 0; c < width; ++c) {
          const int at = r * kGlowSize + c;
          planes.plane[0][at] = row[4 * c + 0];
          planes.plane[1][at] = row[4 * c + 1];
          planes.plane[2][at] = row[4 * c + 2];
        }
      }
    }
    level->UnlockRect();
  }
  level->Release();
}

void CGlowEffect::Upload() {
  if (!texture) return;
  D3DLOCKED_RECT locked{};
  if (FAILED(texture->LockRect(0, &locked, nullptr, 0))) return;
  if (locked.pBits) {
    BYTE* bits = static_cast<BYTE*>(locked.pBits);
    for (int r = 0; r < height; ++r) {
      BYTE* row = bits + static_cast<size_t>(r) * locked.Pitch;
      for (int c = 0; c < width; ++c) {
        const int at = r * kGlowSize + c;
        const DWORD pixel = planes.plane[0][at] | planes.plane[1][at] << 8 | planes.plane[2][at] << 16;
        std::memcpy(row + 4 * c, &pixel, 4);
      }
    }
    // Where the uploaded image is not black: the compose need not touch the rest.
    litLeft = width, litTop = height, litRight = 0, litBottom = 0;
    for (int r = 0; r < height; ++r) {
      for (int c = 0; c < width; ++c) {
        const int at = r * kGlowSize + c;
        if ((planes.plane[0][at] | planes.plane[1][at] | planes.plane[2][at]) == 0) continue;
        litLeft = std::min(litLeft, c), litRight = std::max(litRight, c + 1);
        litTop = std::min(litTop, r), litBottom = std::max(litBottom, r + 1);
      }
    }
    litKnown = true;
  }
  texture->UnlockRect(0);
}

// A pixel at x of a W-wide viewport samples the texture at u = x / W: its two bilinear
// texels lie within half a texel of u * width - 0.5. The rectangle takes two pixels more on
// each side, so nothing the texture adds falls outside it.
bool CGlowEffect::LitViewport(const D3DVIEWPORT8& viewport, D3DVIEWPORT8* lit) const {
  *lit = viewport;
  if (!litKnown) return true;
  if (litRight <= litLeft || litBottom <= litTop) return false;
  auto span = [](int first, int end, int texels, DWORD pixels, DWORD* from, DWORD* to) {
    const double scale = static_cast<double>(pixels) / texels;
    const double low = std::floor((first - 0.5) * scale) - 2.0, high = std::ceil((end + 0.5) * scale) + 2.0;
    *from = static_cast<DWORD>(std::clamp(low, 0.0, static_cast<double>(pixels)));
    *to = static_cast<DWORD>(std::clamp(high, 0.0, static_cast<double>(pixels)));
  };
  DWORD x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  span(litLeft, litRight, width, viewport.Width, &x0, &x1);
  span(litTop, litBottom, height, viewport.Height, &y0, &y1);
  // The quad starts at the target's origin whatever the viewport's; the lit rectangle is
  // cut to the viewport.
  x0 = std::max(x0, viewport.X), y0 = std::max(y0, viewport.Y);
  x1 = std::min(x1, viewport.X + viewport.Width), y1 = std::min(y1, viewport.Y + viewport.Height);
  if (x1 <= x0 || y1 <= y0) return false;
  lit->X = x0, lit->Y = y0, lit->Width = x1 - x0, lit->Height = y1 - y0;
  return true;
}

HRESULT CGlowEffect::Compose() {
  // Without a texture there is nothing to add (an untextured quad would paint the screen).
  if (!device || !texture) return 0;
  D3DVIEWPORT8 viewport{};
  device->GetViewport(&viewport);
  const float w = static_cast<float>(viewport.Width), h = static_cast<float>(viewport.Height);
  quad[0] = {0.0f, h, 1.0f, 1.0f, 0.0f, 1.0f};
  quad[1] = {0.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f};
  quad[2] = {w, h, 1.0f, 1.0f, 1.0f, 1.0f};
  quad[3] = {w, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f};

  DWORD lighting = 0, zEnable = 0, alphaTest = 0, addressU = 0, addressV = 0, mipFilter = 0;
  device->GetRenderState(D3DRS_LIGHTING, &lighting);
  device->GetRenderState(D3DRS_ZENABLE, &zEnable);
  device->GetRenderState(D3DRS_ALPHATESTENABLE, &alphaTest);
  device->GetTextureStageState(0, D3DTSS_ADDRESSU, &addressU);
  device->GetTextureStageState(0, D3DTSS_ADDRESSV, &addressV);
  device->GetTextureStageState(0, D3DTSS_MIPFILTER, &mipFilter);

  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_LIGHTING, FALSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, D3DTADDRESS_MIRROR);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, D3DTADDRESS_MIRROR);
  // Only the top level of the glow texture is ever written: a small viewport must not
  // sample the empty levels below it.
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, D3DTEXF_NONE);
  device->SetTexture(0, texture);
  device->SetVertexShader(kQuadFvf);
  // Black adds nothing: only the rectangle round the glowing texels is drawn, the quad
  // kept whole and clipped to it by the viewport.
  D3DVIEWPORT8 lit{};
  if (LitViewport(viewport, &lit)) {
    device->SetViewport(&lit);
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
    device->SetViewport(&viewport);
  }
  device->SetTexture(0, nullptr);

  // The room's tiled textures repeat: the addressing goes back to what it was.
  device->SetTextureStageState(0, D3DTSS_ADDRESSU, addressU);
  device->SetTextureStageState(0, D3DTSS_ADDRESSV, addressV);
  device->SetTextureStageState(0, D3DTSS_MIPFILTER, mipFilter);
  device->SetRenderState(D3DRS_LIGHTING, lighting);
  device->SetRenderState(D3DRS_ZENABLE, zEnable);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, alphaTest);
  return 0;
}

HRESULT CGlowEffect::InvalidateDeviceObjects() {
  ReleaseAndNull(savedTarget);
  ReleaseAndNull(savedDepth);
  ReleaseAndNull(target);
  return 0;
}

HRESULT CGlowEffect::RestoreDeviceObjects() {
  if (target || !device) return 0;
  const HRESULT hr = CreateTarget();
  return FAILED(hr) ? hr : 0;
}

HRESULT CGlowEffect::DeleteDeviceObjects() {
  ReleaseAndNull(savedTarget);
  ReleaseAndNull(savedDepth);
  ReleaseAndNull(target);
  ReleaseAndNull(texture);
  return 0;
}
