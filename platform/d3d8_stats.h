// Draw counters of the graphics layer, for the benchmark, the trace, the per-frame log
// (VELMORA_D3D8_STATS=1) and the tests. Our Direct3D 8 layer counts every draw and every
// GL call its state cache lets through; the system's runtime does not, and a build against
// it links a version of ReadDrawCounters that always answers false (d3d8/no_draw_counters.cpp).
// The layer also counts, for the benchmark, the samples that pass the depth test, through the
// GL's occlusion queries where it has them.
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

// Starts counting the samples that pass the depth test, until EndSampleCount; one count runs
// at a time. 0 when none can start: the layer cannot count, or a count is running.
unsigned BeginSampleCount(IDirect3DDevice8* device);
void EndSampleCount(IDirect3DDevice8* device, unsigned count);
// The samples of an ended count; the count is used up. It waits for the drawing it counted to
// finish, so a caller that measures time takes it a frame later. False when there is none.
bool TakeSampleCount(IDirect3DDevice8* device, unsigned count, unsigned long long* samples);

}  // namespace platform::d3d8
