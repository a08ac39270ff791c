// The render state a saver run starts from, set after device creation and
// after every reset.
#pragma once

#include "platform/d3d8.h"

// Additive alpha blending from source alpha, alpha test at 32, modulated and
// filtered texture stage 0, dithering, depth test, no lighting, a white
// material and the identity world transform.
void SetDefaultRenderState(IDirect3DDevice8* device);
// The room's camera at rest: looking from the origin along +z, with a 45-degree
// field of view from 10 to 1500 units at the viewport's aspect ratio.
void SetRoomTransforms(IDirect3DDevice8* device);
