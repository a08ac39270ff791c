// Which glyph goes into which cell of the clock and the frame-rate read-out,
// and where the cells sit.
#include <cstdio>

#include "overlay/overlay.h"

ReadoutCells ClockCells(const char time[9], bool hour24) {
  ReadoutCells cells;
  if (hour24) {
    cells.count = 8;
    for (int k = 0; k < 8; ++k) cells.glyph[k] = time[k] - '0';
    return cells;
  }
  int hour = 10 * (time[0] - '0') + (time[1] - '0');
  const bool afternoon = hour >= 12;
  // The afternoon test comes before this folding, so "00" gives 12 AM, "12" gives 12 PM and "13"
  // gives 1 PM.
  if (hour > 12) hour -= 12;
  if (hour == 0) hour = 12;
  cells.count = 10;
  cells.glyph[0] = hour >= 10 ? hour / 10 : -1;
  cells.glyph[1] = hour % 10;
  for (int k = 2; k < 8; ++k) cells.glyph[k] = time[k] - '0';
  cells.glyph[8] = afternoon ? kGlyphP : kGlyphA;
  cells.glyph[9] = kGlyphM;
  return cells;
}

ReadoutCells FrameRateCells(int framesPerSecond) {
  char text[ReadoutCells::kCapacity];
  // The longest text, "-2147483648", has 11 characters and just fits with its terminator.
  const int length = std::snprintf(text, sizeof text, "%i", framesPerSecond);
  ReadoutCells cells;
  for (int k = 0; k < length && k < ReadoutCells::kCapacity; ++k) {
    const int glyph = text[k] - '0';
    // The minus sign lies three below '0', so -5 becomes the dot followed by glyph 5.
    cells.glyph[cells.count++] = glyph < 0 ? kGlyphDot : glyph;
  }
  return cells;
}

float ClockOriginX(const OverlayLayout& layout, bool hour24) {
  // With clockX 0.8, glyph width 0.02 and advance 0.5 the pitch is 0.01, so the 12-hour clock
  // starts at 0.78.
  return hour24 ? layout.clockX : CellX(layout, layout.clockX, -2);
}

float CellX(const OverlayLayout& layout, float originX, int cell) {
  return originX + static_cast<float>(cell) * layout.glyphWidth * layout.advanceFactor;
}
