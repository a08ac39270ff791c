/*
 * Fills all 256 ramp entries from one straight line; the identity ramp is simply the line for 100.
 */
#include "d3d/gamma.h"

void FillGammaRamp(int gamma, D3DGAMMARAMP* ramp) {
  for (int i = 0; i < 256; ++i) {
    int entry;
    if (gamma <= 100) {
      const int slope = 256 - 2 * (100 - gamma);
      entry = slope * i;
    } else {
      // At 150 the slope is 181, so entry 0 is 65355 - 181 * 255 = 19200.
      const int slope = static_cast<int>(256 - 1.5 * (gamma - 100));
      entry = 65355 - slope * (255 - i);
    }
    const WORD value = static_cast<WORD>(entry);
    ramp->red[i] = value;
    ramp->green[i] = value;
    ramp->blue[i] = value;
  }
}

void FillIdentityRamp(D3DGAMMARAMP* ramp) { FillGammaRamp(100, ramp); }
