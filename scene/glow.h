// CGlowEffect: the glow of gold, gems and torch halos. The scene draws those objects into
// a 128 × 128 render target that shares the main depth buffer; the effect reads the image
// back, blurs it on the processor (scene/glow_blur.h), loads it into a texture and adds
// that texture over the whole viewport.
#pragma once

#include "platform/d3d8.h"
#include "scene/glow_blur.h"

class PassProfile;

class CGlowEffect {
 public:
  CGlowEffect();
  ~CGlowEffect();
  CGlowEffect(const CGlowEffect&) = delete;
  CGlowEffect& operator=(const CGlowEffect&) = delete;

  void SetPassCount(int n) { passCount = n; }
  // End's read-back, blur and upload are measured into this profile (none when null).
  void SetPassProfile(PassProfile* profile) { passProfile = profile; }
  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  // Redirects drawing to the glow target (with the main depth buffer) and clears it.
  HRESULT Begin();
  // Back to the saved target; reads the glow back, blurs it and uploads it.
  HRESULT End();
  // Adds the glow texture over the viewport.
  HRESULT Compose();
  HRESULT InvalidateDeviceObjects();
  HRESULT RestoreDeviceObjects();
  HRESULT DeleteDeviceObjects();

  GlowPlanes& Planes() { return planes; }
  const GlowPlanes& Planes() const { return planes; }
  IDirect3DTexture8* Texture() const { return texture; }

 private:
  struct QuadVertex {
    float x, y, z, rhw, u, v;
  };

  HRESULT CreateTarget();
  void ReadBack();
  void Upload();
  // Whether any texel of rows top..bottom - 1, columns left..right - 1 is not black.
  bool AnyLit(int left, int top, int right, int bottom) const;
  // Draws the quad (already filled for `viewport`) over the parts of the viewport that the
  // texture can add to: a grid of cells, a run of lit cells in a row at a time.
  void DrawLitCells(const D3DVIEWPORT8& viewport);

  int height = kGlowSize;
  int width = kGlowSize;
  int passCount = 1;
  QuadVertex quad[4] = {};
  // Counts of the texels that are not black, summed from the top-left corner:
  // litSums[r * (kGlowSize + 1) + c] covers rows 0..r - 1 and columns 0..c - 1. All zero at
  // first (the texture starts black). litKnown is false while the texture holds the
  // target's copy rather than uploaded planes.
  uint16_t litSums[(kGlowSize + 1) * (kGlowSize + 1)] = {};
  bool litKnown = true;
  GlowPlanes planes = {};
  IDirect3DDevice8* device = nullptr;  // not owned
  IDirect3DTexture8* texture = nullptr;
  IDirect3DSurface8* savedTarget = nullptr;
  IDirect3DSurface8* target = nullptr;
  IDirect3DSurface8* savedDepth = nullptr;
  PassProfile* passProfile = nullptr;  // not owned
};
