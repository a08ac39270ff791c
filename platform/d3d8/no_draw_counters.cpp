// The system's Direct3D 8 runtime keeps no draw counters.
#include "platform/d3d8_stats.h"

namespace platform::d3d8 {

bool ReadDrawCounters(IDirect3DDevice8*, DrawCounters*) { return false; }

}  // namespace platform::d3d8
