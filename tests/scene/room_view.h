// One frame of the room scene drawn on a test device from an eye looking at a point,
// with a square 45° view out to 1500 units.
#pragma once

#include "scene/room_scene.h"
#include "tests/support/test_device.h"

namespace velmora::test {

inline void DrawRoomFrom(TestDevice& t, CRoomScene& scene, const D3DXVECTOR3& eye, const D3DXVECTOR3& at) {
  const D3DXVECTOR3 up(0, 1, 0);
  D3DXMATRIX view, projection, identity;
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&projection, 0.7853982f, 1.0f, 10.0f, 1500.0f);
  D3DXMatrixIdentity(&identity);
  t.device->SetTransform(D3DTS_WORLD, &identity);
  t.device->SetTransform(D3DTS_VIEW, &view);
  t.device->SetTransform(D3DTS_PROJECTION, &projection);
  t.device->BeginScene();
  t.device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0, 1.0f, 0);
  scene.Render();
  t.device->EndScene();
}

}  // namespace velmora::test
