// Draw counters of the graphics layer, for the benchmark and the trace. Our Direct3D 8
// layer counts every draw; the system's runtime does not, and a build against it links
// a version of ReadDrawCounters that always answers false (d3d8/no_draw_counters.cpp).
#pragma once

#include "platform/d3d8.h"

namespace platform::d3d8 {

struct DrawCounters {
  unsigned long long drawCalls = 0;
  unsigned long long triangles = 0;
};

// The device's counts since its last Present. False, with *counters left alone, when
// the layer keeps no counters.
bool ReadDrawCounters(IDirect3DDevice8* device, DrawCounters* counters);

}  // namespace platform::d3d8
