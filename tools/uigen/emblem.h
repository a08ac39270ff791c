// The saver's emblem, a golden heater shield bearing a crowned V, and the
// title lettering. Shared by the loading picture, the logo and the icon.
#pragma once

#include "tools/imaging/image.h"
#include "tools/imaging/text.h"

namespace art {

// The emblem filling a size x size image; alpha is the shield's coverage.
// `golden` gilds the field too (the charges then stand out in relief only).
Image Emblem(int size, const Font& serif, bool golden = false);

// Gold lettering with a dark rim and a soft shadow, composited over `target`
// with its baseline centred at (cx, baseline).
void DrawGoldText(Image& target, const Font& font, const std::string& text, float cx, float baseline, float px);

// `top` over `bottom` by top's alpha, placed with its top-left at (x, y).
void Composite(Image& bottom, const Image& top, int x, int y);

}  // namespace art
