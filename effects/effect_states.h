// The states every additive effect draws with: blending that adds the source weighted by
// its alpha, and stage 0 giving texture × vertex colour in colour and alpha alike.
#pragma once

#include "platform/d3d8.h"

void SetAdditiveEffectStates(IDirect3DDevice8* device);
