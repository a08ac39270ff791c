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
    constexpr int kStride = kGlowSize + 1;
    for (int r = 0; r < height; ++r) {
      int row = 0;
      for (int c = 0; c < width; ++c) {
        const int at = r * kGlowSize + c;
        row += (planes.plane[0][at] | planes.plane[1][at] | planes.plane[2][at]) != 0 ? 1 : 0;
        litSums[(r + 1) * kStride + c + 1] = static_cast<uint16_t>(litSums[r * kStride + c + 1] + row);
      }
    }
    litKnown = true;
  }
  texture->UnlockRect(0);
}

bool CGlowEffect::AnyLit(int left, int top, int right, int bottom) const {
  constexpr int kStride = kGlowSize + 1;
  left = std::clamp(left, 0, width), right = std::clamp(right, 0, width);
  top = std::clamp(top, 0, height), bottom = std::clamp(bottom, 0, height);
  if (right <= left || bottom <= top) return false;
  return litSums[bottom * kStride + right] - litSums[top * kStride + right] - litSums[bottom * kStride + left] +
             litSums[top * kStride + left] !=
         0;
}

// Pixel p of an n-pixel span samples the texture at p / n of its texels, less half a texel:
// its two bilinear texels lie within one texel of that. A cell is lit when a texel one more
// step out on either side is not black, so nothing the texture adds falls in an unlit cell;
// the cells do not overlap, so nothing is added twice.
void CGlowEffect::DrawLitCells(const D3DVIEWPORT8& viewport) {
  constexpr DWORD kCells = 16;
  auto texel = [](DWORD pixel, DWORD pixels, int texels) {
    return static_cast<int>(std::floor(static_cast<double>(pixel) * texels / pixels - 0.5));
  };
  for (DWORD row = 0; row < kCells; ++row) {
    const DWORD y0 = viewport.Height * row / kCells, y1 = viewport.Height * (row + 1) / kCells;
    if (y1 <= y0) continue;
    const int top = texel(y0, viewport.Height, height) - 1, bottom = texel(y1 - 1, viewport.Height, height) + 3;
    DWORD runStart = 0;
    bool inRun = false;
    for (DWORD column = 0; column <= kCells; ++column) {
      bool lit = false;
      DWORD x0 = viewport.Width;
      if (column < kCells) {
        x0 = viewport.Width * column / kCells;
        const DWORD x1 = viewport.Width * (column + 1) / kCells;
        lit = x1 > x0 &&
              AnyLit(texel(x0, viewport.Width, width) - 1, top, texel(x1 - 1, viewport.Width, width) + 3, bottom);
      }
      if (lit && !inRun) runStart = x0, inRun = true;
      if (!lit && inRun) {
        // The quad starts at the target's origin whatever the viewport's.
        D3DVIEWPORT8 cells = viewport;
        cells.X = std::max(runStart, viewport.X);
        cells.Y = std::max(y0, viewport.Y);
        const DWORD right = std::min(x0, viewport.X + viewport.Width);
        const DWORD lower = std::min(y1, viewport.Y + viewport.Height);
        if (right > cells.X && lower > cells.Y) {
          cells.Width = right - cells.X, cells.Height = lower - cells.Y;
          device->SetViewport(&cells);
          device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
        }
        inRun = false;
      }
    }
  }
  device->SetViewport(&viewport);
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
  // Black adds nothing: only the cells round the glowing texels are drawn, the quad kept
  // whole and clipped to them by the viewport.
  if (litKnown)
    DrawLitCells(viewport);
  else
    device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(QuadVertex));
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
