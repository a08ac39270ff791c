#include "effects/billboard.h"

D3DXMATRIX CameraFacingRotation(const D3DXMATRIX& view) {
  D3DXMATRIX rotation = view;
  rotation._14 = rotation._24 = rotation._34 = 0.0f;
  rotation._41 = rotation._42 = rotation._43 = 0.0f;
  // A singular view (never set) leaves the quad unturned rather than undefined.
  D3DXMATRIX facing;
  D3DXMatrixIdentity(&facing);
  D3DXMatrixInverse(&facing, nullptr, &rotation);
  return facing;
}

D3DXMATRIX CameraFacingRotation(const D3DXMATRIX& view, const D3DXMATRIX& world) {
  D3DXMATRIX turn;
  D3DXMatrixIdentity(&turn);
  for (int row = 0; row < 3; ++row) {
    D3DXVECTOR3 axis(world.m[row][0], world.m[row][1], world.m[row][2]);
    // A row scaled to nothing has no direction to undo: it keeps the unit axis.
    if (D3DXVec3LengthSq(&axis) == 0.0f) continue;
    D3DXVec3Normalize(&axis, &axis);
    turn.m[row][0] = axis.x, turn.m[row][1] = axis.y, turn.m[row][2] = axis.z;
  }
  return CameraFacingRotation(turn * view);
}
