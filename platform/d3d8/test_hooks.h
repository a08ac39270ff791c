// Hooks for tests of programs that use the Direct3D layer.
#pragma once

#include "platform/d3d8.h"

namespace platform::d3d8 {

// Makes the device behave as if its window were minimised (lost = true) or
// back again (lost = false): TestCooperativeLevel then reports
// D3DERR_DEVICELOST, and D3DERR_DEVICENOTRESET once the window is back.
void SetDeviceLostForTest(IDirect3DDevice8* device, bool lost);

// The device's counters since the last Present: what the introspection switch
// (VELMORA_D3D8_STATS=1) prints once a frame.
struct FrameCounters {
  unsigned long long drawCalls = 0, triangles = 0, glStateChanges = 0, binds = 0;
};
FrameCounters FrameCountersForTest(IDirect3DDevice8* device);

}  // namespace platform::d3d8
