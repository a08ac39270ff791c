// The system's Direct3D 8 runtime keeps no draw counters, and Direct3D 8 has no
// occlusion queries.
#include "platform/d3d8_stats.h"

namespace platform::d3d8 {

bool ReadDrawCounters(IDirect3DDevice8*, DrawCounters*) { return false; }
unsigned BeginSampleCount(IDirect3DDevice8*) { return 0; }
void EndSampleCount(IDirect3DDevice8*, unsigned) {}
bool TakeSampleCount(IDirect3DDevice8*, unsigned, unsigned long long*) { return false; }

}  // namespace platform::d3d8
