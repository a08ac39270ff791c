// The display gamma ramp from the GmCntrl setting (percent, 100 = unchanged).
#pragma once

#include "platform/d3d8.h"

// The same curve goes to red, green and blue. Up to 100 the ramp's slope
// falls by 2 per percent; above 100 the ramp is pinned at 65355 at the top and
// its slope falls by 1.5 per percent, lifting the dark tones.
void FillGammaRamp(int gamma, D3DGAMMARAMP* ramp);
void FillIdentityRamp(D3DGAMMARAMP* ramp);
