// Frustum planes from the combined matrix M = view x projection (row vectors). A point p
// is inside the clip volume when -w <= x <= w, -w <= y <= w and -w <= z <= w, where
// (x, y, z, w) = p x M. Each inequality is a plane whose coefficients are sums and
// differences of M's columns: w - x >= 0 is the right plane, w + x >= 0 the left, and so
// on. The near plane is therefore w + z >= 0, which lies behind the projection's own near
// plane (z >= 0): a box just behind the near plane still counts as visible, harmlessly.
#include "scene/camera.h"

#include <cmath>

CCamera::CCamera(float aspectRatio, float verticalFov, float zNear, float zFar)
    : aspect(aspectRatio), fieldOfView(verticalFov), nearPlane(zNear), farPlane(zFar) {
  D3DXMatrixIdentity(&cameraMatrix);
  D3DXMatrixPerspectiveFovLH(&projection, fieldOfView, aspect, nearPlane, farPlane);
  ComputePlanes();
}

void CCamera::SetDevice(IDirect3DDevice8* target) {
  device = target;
  if (device == nullptr) return;
  D3DXMATRIX view;
  if (FAILED(device->GetTransform(D3DTS_VIEW, &view))) return;
  D3DXMatrixInverse(&cameraMatrix, nullptr, &view);
  ComputePlanes();
}

void CCamera::Update() {
  if (device == nullptr) return;
  D3DXMATRIX view, proj;
  if (FAILED(device->GetTransform(D3DTS_PROJECTION, &proj)) || FAILED(device->GetTransform(D3DTS_VIEW, &view)))
    return;
  SetTransforms(view, proj);
}

void CCamera::SetTransforms(const D3DXMATRIX& view, const D3DXMATRIX& proj) {
  projection = proj;
  // A singular view leaves the previous placement, as D3DXMatrixInverse leaves its output.
  D3DXMatrixInverse(&cameraMatrix, nullptr, &view);
  ComputePlanes();
}

void CCamera::ComputePlanes() {
  D3DXMATRIX view = cameraMatrix;
  D3DXMatrixInverse(&view, nullptr, &cameraMatrix);
  D3DXMATRIX m;
  D3DXMatrixMultiply(&m, &view, &projection);

  // Column c of M over the rows 1..4 gives (a, b, c, d); sign +1 adds, -1 subtracts.
  struct Recipe {
    int column;
    float sign;
  };
  static constexpr Recipe recipes[kPlaneCount] = {
      {0, -1.0f},  // right: w - x
      {0, 1.0f},   // left: w + x
      {1, 1.0f},   // bottom: w + y
      {1, -1.0f},  // top: w - y
      {2, -1.0f},  // far: w - z
      {2, 1.0f},   // near: w + z
  };
  for (int p = 0; p < kPlaneCount; ++p) {
    float v[4];
    for (int row = 0; row < 4; ++row) v[row] = m.m[row][3] + recipes[p].sign * m.m[row][recipes[p].column];
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A degenerate projection gives a plane without a normal; it is kept unscaled.
    if (length > 0.0f)
      for (float& x : v) x /= length;
    planes[p] = D3DXPLANE(v[0], v[1], v[2], v[3]);
  }
}

int CCamera::IsBoxVisible(const float corners[8][3]) const {
  for (const D3DXPLANE& plane : planes) {
    int outside = 0;
    for (int i = 0; i < 8; ++i) {
      const float* p = corners[i];
      if (plane.a * p[0] + plane.b * p[1] + plane.c * p[2] + plane.d < 0.0f) ++outside;
    }
    if (outside == 8) return 0;
  }
  return 1;
}
