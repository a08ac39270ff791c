// The glow blur's arithmetic: the in-place order on a single bright pixel, saturation of a
// flat grey, the edges that are never written, black staying black, and no passes at all.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "scene/glow_blur.h"

namespace {

uint8_t At(const GlowPlanes& p, int plane, int row, int column) { return p.plane[plane][row * kGlowSize + column]; }

std::unique_ptr<GlowPlanes> Filled(uint8_t value) {
  auto p = std::make_unique<GlowPlanes>();
  std::memset(p->plane, value, sizeof p->plane);
  return p;
}

TEST(GlowBlur, SinglePixelSpreadsTowardsThePixelsVisitedLater) {
  auto p = Filled(0);
  for (auto& plane : p->plane) plane[64 * kGlowSize + 64] = 255;
  BlurGlowPlanes(*p, 1);
  const struct {
    int row, column;
    uint8_t value;
  } expected[] = {{63, 63, 35}, {63, 64, 39}, {63, 65, 40}, {64, 63, 45}, {64, 64, 21}, {64, 65, 14}};
  for (int plane = 0; plane < 3; ++plane)
    for (const auto& e : expected)
      EXPECT_EQ(e.value, At(*p, plane, e.row, e.column)) << plane << " " << e.row << "," << e.column;
  EXPECT_EQ(0, At(*p, 0, 62, 64));  // visited before the light reached it
}

TEST(GlowBlur, FlatGreySaturatesInsideAndKeepsItsEdges) {
  auto p = Filled(240);
  BlurGlowPlanes(*p, 1);
  for (int plane = 0; plane < 3; ++plane)
    for (int r = 0; r < kGlowSize; ++r)
      for (int c = 0; c < kGlowSize; ++c) {
        const bool edge = r == 0 || c == 0 || c == kGlowSize - 1;
        ASSERT_EQ(edge ? 240 : 255, At(*p, plane, r, c)) << plane << " " << r << "," << c;
      }
}

TEST(GlowBlur, LastRowTakesItselfAndTheRowAboveAsThisPassLeftIt) {
  // A last row of 200 under black. Row 126 fills first: column 1 gets 600 × 0.1375 = 82,
  // column 2 (82 + 600) × 0.1375 = 93. Then the last row's column 1 sums itself, its two
  // neighbours and those three above: (600 + 0 + 82 + 93) × 0.18333334 = 142.
  auto p = Filled(0);
  for (auto& plane : p->plane)
    for (int c = 0; c < kGlowSize; ++c) plane[(kGlowSize - 1) * kGlowSize + c] = 200;
  BlurGlowPlanes(*p, 1);
  EXPECT_EQ(82, At(*p, 2, kGlowSize - 2, 1));
  EXPECT_EQ(93, At(*p, 2, kGlowSize - 2, 2));
  EXPECT_EQ(142, At(*p, 2, kGlowSize - 1, 1));
  EXPECT_EQ(200, At(*p, 2, kGlowSize - 1, 0));
  EXPECT_EQ(200, At(*p, 2, kGlowSize - 1, kGlowSize - 1));
}

TEST(GlowBlur, BlackStaysBlackAndNoPassesChangeNothing) {
  auto black = Filled(0);
  BlurGlowPlanes(*black, 7);
  auto zero = Filled(0);
  EXPECT_EQ(0, std::memcmp(black->plane, zero->plane, sizeof zero->plane));

  auto image = Filled(0);
  for (int i = 0; i < kGlowPlaneBytes; ++i) image->plane[i % 3][i] = static_cast<uint8_t>(i * 7);
  const auto before = std::make_unique<GlowPlanes>(*image);
  for (int passes : {0, -1}) {
    BlurGlowPlanes(*image, passes);
    EXPECT_EQ(0, std::memcmp(before->plane, image->plane, sizeof image->plane)) << passes;
  }
}

}  // namespace
