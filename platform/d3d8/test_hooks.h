// Hooks for tests of programs that use the Direct3D layer.
#pragma once

#include "platform/d3d8.h"

namespace platform::d3d8 {

// Makes the device behave as if its window were minimised (lost = true) or
// back again (lost = false): TestCooperativeLevel then reports
// D3DERR_DEVICELOST, and D3DERR_DEVICENOTRESET once the window is back.
void SetDeviceLostForTest(IDirect3DDevice8* device, bool lost);

}  // namespace platform::d3d8
