// Decoded channels to 16-bit stereo: each Vorbis channel order to its sides,
// clipping, and samples that are not numbers.
#include "platform/audio/stereo_mix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

using platform::audio::MixToStereo;

// One frame of `channels`, each channel c at (c + 1) / 64, mixed.
std::vector<std::int16_t> MixOneFrame(int channels) {
  std::vector<std::vector<float>> samples(channels);
  std::vector<const float*> pointers;
  for (int c = 0; c < channels; ++c) {
    samples[c] = {0.0f, static_cast<float>(c + 1) / 64};  // frame 1 is mixed, frame 0 skipped
    pointers.push_back(samples[c].data());
  }
  std::vector<std::int16_t> out(2);
  MixToStereo(pointers.data(), channels, 1, 1, out.data());
  return out;
}

TEST(StereoMix, EachChannelOrderGoesToItsSides) {
  constexpr double kUnit = 32768.0 / 64, kCentre = 0.70710678;
  struct Case {
    int channels;
    double left, right;  // in units of 1/64 of full scale
  } cases[] = {
      {1, 1, 1},                                      // mono on both sides
      {2, 1, 2},                                      // L R
      {3, 1 + 2 * kCentre, 3 + 2 * kCentre},          // L C R
      {4, 1 + 3, 2 + 4},                              // FL FR RL RR
      {6, 1 + 2 * kCentre + 4, 3 + 2 * kCentre + 5},  // FL C FR RL RR, LFE (6) left out
      {8, 1 + 2 * kCentre + 4 + 6, 3 + 2 * kCentre + 5 + 7},  // FL C FR SL SR RL RR LFE
      {10, 1 + 3 + 5 + 7 + 9, 2 + 4 + 6 + 8 + 10},            // beyond 8: even left, odd right
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channels);
    const std::vector<std::int16_t> out = MixOneFrame(c.channels);
    EXPECT_NEAR(out[0], c.left * kUnit, 1.0);
    EXPECT_NEAR(out[1], c.right * kUnit, 1.0);
  }
}

TEST(StereoMix, SumsAreClippedAndNonNumbersAreSilent) {
  const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
  const std::vector<float> left = {2.0f, -2.0f, nan, inf, -inf, 3e38f, 0.5f};
  const std::vector<float> right = {0.25f, 1.0f, 0.0f, 0.0f, 0.0f, -3e38f, -1.0f};
  const float* channels[] = {left.data(), right.data()};
  std::vector<std::int16_t> out(2 * left.size());
  MixToStereo(channels, 2, 0, static_cast<int>(left.size()), out.data());
  EXPECT_EQ(out, (std::vector<std::int16_t>{32767, 8192, -32768, 32767, 0, 0, 32767, 0, -32768, 0, 32767, -32768,
                                            16384, -32768}));
}

}  // namespace
