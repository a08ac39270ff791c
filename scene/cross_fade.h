// CCrossFade hides the jump between camera tracks: the room is drawn once more, as
// seen at the end of the old track, into a square snapshot, which is then laid over
// the new view as a full-viewport quad whose opacity falls from 0.85 to 0 at 0.25 per
// second (3.4 s). The opacity is the fade level alone: whatever alpha the scene left
// in the snapshot does not count.
#pragma once

#include "platform/d3d8.h"

class CCrossFade {
 public:
  static constexpr float kStartLevel = 0.85f;
  static constexpr float kRate = 0.25f;  // level per second
  static constexpr UINT kMaxSnapshotSize = 512;

  CCrossFade();
  ~CCrossFade();
  CCrossFade(const CCrossFade&) = delete;
  CCrossFade& operator=(const CCrossFade&) = delete;

  // After device creation and after every reset: (re)creates the snapshot and its
  // depth surface. Failures are not reported; they make every capture fail.
  HRESULT InitDeviceObjects(IDirect3DDevice8* device);
  // Makes the snapshot the render target and clears it; below 0 when it cannot.
  HRESULT BeginCapture();
  // Puts the previous render target back.
  HRESULT EndCapture();
  void StartFade();
  void FrameMove(float dt);
  // Draws the snapshot over the viewport; only called while Level() is above 0.
  HRESULT Render();
  // Releases the snapshot and its depth surface (also before a device reset: both
  // live in the default pool).
  void DeleteDeviceObjects();

  float Level() const { return level; }
  // The alpha of the quad's vertices, truncate(level x 255).
  DWORD QuadAlpha() const { return quad[0].colour >> 24; }
  UINT SnapshotSize() const { return snapshotSize; }

 private:
  struct QuadVertex {
    float x, y, z, rhw;
    DWORD colour;
    float u, v;
  };
  static constexpr DWORD kQuadFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

  void ReleaseCaptureSurfaces();

  float level = 0.0f;
  float rate = 0.0f;
  QuadVertex quad[4];
  IDirect3DDevice8* device = nullptr;
  IDirect3DTexture8* snapshot = nullptr;
  IDirect3DSurface8* depth = nullptr;
  IDirect3DSurface8* savedTarget = nullptr;
  IDirect3DSurface8* snapshotSurface = nullptr;
  IDirect3DSurface8* savedDepth = nullptr;
  UINT snapshotSize = 0;
};
