// The public face of the device's draw counters (platform/d3d8_stats.h).
#include "platform/d3d8/device.h"
#include "platform/d3d8_stats.h"

namespace platform::d3d8 {

bool ReadDrawCounters(IDirect3DDevice8* device, DrawCounters* counters) {
  if (device == nullptr || counters == nullptr) return false;
  *counters = static_cast<D3D8Device*>(device)->Cache().counters;
  return true;
}

}  // namespace platform::d3d8
