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
