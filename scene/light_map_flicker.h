// The light-map flicker: every 0.1 s the image number shown on all light-mapped surfaces
// steps by one towards a target image drawn at random; a new target is drawn only once
// the old one is reached. The draw r = rand() mod 21 gives the target r - 5 clamped to
// 0..9, so the two ends are drawn most often (0 with 6/21, 9 with 7/21) and the light
// mostly walks between dim and bright. At most one step is taken per call.
#pragma once

// One flicker update by dt seconds on the scene's own fields: the image shown (0..9), the
// time since the last step, and the image walked towards (0..9).
void UpdateLightMapFlicker(float dt, int& lightMapFrame, float& flickerClock, int& lightMapTarget);
