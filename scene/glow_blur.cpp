// The glow blur.
//
// The glow image is small (128 × 128) and is stretched over the whole screen, so the blur
// only has to soften it by a pixel or two per pass; the stretch does the rest. Each pass
// replaces a pixel by the sum of its eight neighbours times 0.1375. That kernel leaves the
// pixel itself out and its weights add up to 1.1, so a pass also brightens by 10 %: a
// bright highlight spreads into a halo instead of fading as it widens, and values that
// would pass 255 are held at 255 (a flat grey of 240 saturates in one pass).
//
// The pass works in place, row by row and left to right, reading neighbours as they are at
// that moment: those above and to the left already hold this pass's values, those to the
// right and below still hold the last pass's. That makes the blur lopsided — light travels
// further towards the pixels visited later (down and right) — and needs no second buffer;
// the look of the room depends on this order, so it is kept exactly, including truncation
// toward zero of each single-precision product.
//
// Row 0 and the first and last columns are never written. The last row has no row below,
// so it takes the pixel itself, its two row neighbours and the three pixels above, times
// 0.18333334 (again 1.1 in all).
#include "scene/glow_blur.h"

namespace {

constexpr float kInteriorWeight = 0.1375f;
constexpr float kLastRowWeight = 0.18333334f;

uint8_t Clamped(int sum, float weight) {
  float v = static_cast<float>(sum) * weight;
  if (v > 255.0f) v = 255.0f;
  return static_cast<uint8_t>(static_cast<int>(v));
}

}  // namespace

void BlurGlowPlane(uint8_t* p) {
  constexpr int w = kGlowSize;
  for (int r = 1; r < kGlowSize - 1; ++r) {
    for (int c = 1; c < w - 1; ++c) {
      const int up = (r - 1) * w + c, at = r * w + c, down = (r + 1) * w + c;
      const int sum = p[up - 1] + p[up] + p[up + 1] + p[at - 1] + p[at + 1] + p[down - 1] + p[down] + p[down + 1];
      p[at] = Clamped(sum, kInteriorWeight);
    }
  }
  const int r = kGlowSize - 1;
  for (int c = 1; c < w - 1; ++c) {
    const int at = r * w + c, up = (r - 1) * w + c;
    const int sum = p[at - 1] + p[at] + p[at + 1] + p[up - 1] + p[up] + p[up + 1];
    p[at] = Clamped(sum, kLastRowWeight);
  }
}

void BlurGlowPlanes(GlowPlanes& planes, int passCount) {
  for (int pass = 0; pass < passCount; ++pass)
    for (uint8_t* plane : planes.plane) BlurGlowPlane(plane);
}
