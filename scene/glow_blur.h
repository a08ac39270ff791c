// The glow image and its blur: three 128 × 128 byte planes (blue, green, red), pixel
// (row, column) at row × 128 + column. Plain arithmetic, no device.
#pragma once

#include <cstdint>

inline constexpr int kGlowSize = 128;                        // rows and columns
inline constexpr int kGlowPlaneBytes = kGlowSize * kGlowSize;

struct GlowPlanes {
  uint8_t plane[3][kGlowPlaneBytes];  // blue, green, red
};

// One blur pass over one plane, in place.
void BlurGlowPlane(uint8_t* plane);
// passCount passes over each of the three planes (none when passCount ≤ 0).
void BlurGlowPlanes(GlowPlanes& planes, int passCount);
