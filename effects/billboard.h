// The rotation that turns a quad drawn in the xy plane to face the camera.
#pragma once

#include "platform/d3dx8.h"

// The inverse of the view's rotation alone: the view with its translation row and its
// fourth column cleared (_44 kept), inverted. Its translation row is zero.
D3DXMATRIX CameraFacingRotation(const D3DXMATRIX& view);

// The same for a quad that is then placed by `world`: world's own turn is undone too,
// so the quad faces the camera however the frame it hangs in is turned. The turn is
// taken as world's rows at unit length, so a scaling in world still scales the quad.
D3DXMATRIX CameraFacingRotation(const D3DXMATRIX& view, const D3DXMATRIX& world);
