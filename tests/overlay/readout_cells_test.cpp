// The read-outs' cells without a device: which glyph each cell shows and
// where the cells sit.
#include <gtest/gtest.h>

#include <vector>

#include "overlay/overlay.h"

namespace {

constexpr OverlayLayout kRoomLayout{0.06375f, 0.047f, 0.79f, 0.69f, 0.92f, 0.01f, 0.01f};
constexpr int kEmpty = -1;
constexpr int kColon = kGlyphColon;

std::vector<int> Glyphs(const ReadoutCells& cells) { return {cells.glyph, cells.glyph + cells.count}; }

struct ClockCase {
  const char* time;
  bool hour24;
  std::vector<int> glyphs;
};

TEST(OverlayCells, Clock) {
  const ClockCase cases[] = {
      {"09:05:07", true, {0, 9, kColon, 0, 5, kColon, 0, 7}},  // the hour's leading zero is drawn
      {"23:59:59", true, {2, 3, kColon, 5, 9, kColon, 5, 9}},
      {"09:05:07", false, {kEmpty, 9, kColon, 0, 5, kColon, 0, 7, kGlyphA, kGlyphM}},
      {"00:30:00", false, {1, 2, kColon, 3, 0, kColon, 0, 0, kGlyphA, kGlyphM}},
      {"12:30:00", false, {1, 2, kColon, 3, 0, kColon, 0, 0, kGlyphP, kGlyphM}},
      {"23:59:59", false, {1, 1, kColon, 5, 9, kColon, 5, 9, kGlyphP, kGlyphM}},
      {"13:00:00", false, {kEmpty, 1, kColon, 0, 0, kColon, 0, 0, kGlyphP, kGlyphM}},
      {"11:59:59", false, {1, 1, kColon, 5, 9, kColon, 5, 9, kGlyphA, kGlyphM}},
  };
  for (const ClockCase& c : cases)
    EXPECT_EQ(Glyphs(ClockCells(c.time, c.hour24)), c.glyphs) << c.time << (c.hour24 ? " 24-hour" : " 12-hour");
}

TEST(OverlayCells, FrameRate) {
  EXPECT_EQ(Glyphs(FrameRateCells(0)), (std::vector<int>{0}));
  EXPECT_EQ(Glyphs(FrameRateCells(7)), (std::vector<int>{7}));
  EXPECT_EQ(Glyphs(FrameRateCells(144)), (std::vector<int>{1, 4, 4}));
  // A negative count cannot happen, but would show its sign as the dot.
  EXPECT_EQ(Glyphs(FrameRateCells(-5)), (std::vector<int>{kGlyphDot, 5}));
  EXPECT_EQ(FrameRateCells(-2147483647 - 1).count, 11);
}

TEST(OverlayCells, CellPositions) {
  const float pitch = 0.047f * 0.79f;
  EXPECT_FLOAT_EQ(ClockOriginX(kRoomLayout, true), 0.69f);
  EXPECT_NEAR(ClockOriginX(kRoomLayout, false), 0.6157f, 1e-4f);
  EXPECT_NEAR(CellX(kRoomLayout, 0.69f, 1) - 0.69f, pitch, 1e-6f);
  // Both styles end in the same place: the last 24-hour cell is the last 12-hour cell.
  EXPECT_FLOAT_EQ(CellX(kRoomLayout, ClockOriginX(kRoomLayout, true), 7),
                  CellX(kRoomLayout, ClockOriginX(kRoomLayout, false), 9));
  // The 24-hour clock reaches about 0.997 of the width.
  EXPECT_NEAR(CellX(kRoomLayout, 0.69f, 7) + kRoomLayout.glyphWidth, 0.9969f, 1e-3f);
  EXPECT_FLOAT_EQ(CellX(kRoomLayout, kRoomLayout.frameRateX, 0), 0.01f);
}

}  // namespace
