// Draw counters of the graphics layer, for the benchmark, the trace, the per-frame log
// (VELMORA_D3D8_STATS=1) and the tests. Our Direct3D 8 layer counts every draw and every
// GL call its state cache lets through; the system's runtime does not, and a build against
// it links a version of ReadDrawCounters that always answers false (d3d8/no_draw_counters.cpp).
#pragma once

#include "platform/d3d8.h"

namespace platform::d3d8 {

struct DrawCounters {
  unsigned long long drawCalls = 0;
  unsigned long long triangles = 0;
  unsigned long long stateChanges = 0;  // GL state calls that reached GL
  unsigned long long binds = 0;         // texture, buffer, program and framebuffer binds
};

// The device's counts since its last Present. False, with *counters left alone, when
// the layer keeps no counters.
bool ReadDrawCounters(IDirect3DDevice8* device, DrawCounters* counters);

}  // namespace platform::d3d8
