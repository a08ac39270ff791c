/*
 * Checks single entries of the gamma ramp against worked values for several settings, and the
 * identity ramp in full. The three colours must carry the same curve.
 */
#include "d3d/gamma.h"

#include <gtest/gtest.h>

namespace {

TEST(GammaRampTest, CurveFromTheSetting) {
  // Above 100 the curve ends at 65355 and its start rises: for 200, 65355 - 255 x 106 = 38325.
  // Below 100 it starts at 0, so for 10 the last entry is 255 x 76 = 19380.
  const struct {
    int gamma;
    int index;
    int entry;
  } cases[] = {
      {100, 0, 0}, {100, 1, 256}, {100, 255, 65280},     // identity
      {101, 255, 65355}, {101, 0, 585}, {101, 1, 839},   // slope 254.5 truncates to 254
      {10, 255, 19380}, {10, 0, 0}, {10, 100, 7600},     // slope 76
      {200, 0, 38325}, {200, 255, 65355}, {200, 128, 51893},  // slope 106
      {99, 255, 64770},                                  // slope 254
  };
  for (const auto& c : cases) {
    D3DGAMMARAMP ramp{};
    FillGammaRamp(c.gamma, &ramp);
    EXPECT_EQ(ramp.red[c.index], c.entry) << "gamma " << c.gamma << " entry " << c.index;
    EXPECT_EQ(ramp.green[c.index], c.entry);
    EXPECT_EQ(ramp.blue[c.index], c.entry);
  }
}

TEST(GammaRampTest, IdentityIs256PerStep) {
  D3DGAMMARAMP ramp{};
  FillIdentityRamp(&ramp);
  for (int i = 0; i < 256; ++i) ASSERT_EQ(ramp.red[i], 256 * i);
}

}  // namespace
