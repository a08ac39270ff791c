// The room scene's culling camera. It mirrors the device's view and projection once a
// frame and keeps the six frustum planes in world space, so that boxes given by their
// eight world-space corners can be tested before anything is drawn.
#pragma once

#include "platform/d3d8.h"
#include "platform/d3dx8.h"

class CCamera {
 public:
  // Plane order of `planes`; every plane's (a, b, c) has length 1 and points inside.
  enum Plane { kRight, kLeft, kBottom, kTop, kFar, kNear, kPlaneCount };

  CCamera(float aspect, float fieldOfView, float nearPlane, float farPlane);

  // Takes over the device's current view (not owned); the projection stays the one held.
  void SetDevice(IDirect3DDevice8* device);
  // Takes over the device's current view and projection.
  void Update();
  // The same step without a device: cameraMatrix = inverse(view), projection as given.
  void SetTransforms(const D3DXMATRIX& view, const D3DXMATRIX& projection);

  // 0 when all eight corners lie outside one plane, else 1 (boxes on a plane are visible).
  int IsBoxVisible(const float corners[8][3]) const;

  const D3DXPLANE& PlaneAt(int index) const { return planes[index]; }

 private:
  void ComputePlanes();

  IDirect3DDevice8* device = nullptr;
  D3DXMATRIX cameraMatrix;  // the camera's placement in the world: inverse of the view
  D3DXMATRIX projection;
  float aspect;
  float fieldOfView;  // radians, vertical
  float nearPlane;
  float farPlane;
  D3DXPLANE planes[kPlaneCount];
};
