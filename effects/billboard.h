// The rotation that turns a quad drawn in the xy plane to face the camera.
#pragma once

#include "platform/d3dx8.h"

// The inverse of the view's rotation alone: the view with its translation row and its
// fourth column cleared (_44 kept), inverted. Its translation row is zero.
D3DXMATRIX CameraFacingRotation(const D3DXMATRIX& view);
