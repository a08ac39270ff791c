#include <gtest/gtest.h>

#include <vector>

#include "effects/random.h"
#include "scene/light_map_flicker.h"
#include "scene/track_choice.h"

namespace {

// The first seed whose draws mod `modulus` start with `draws`.
unsigned SeedWithDraws(const std::vector<int>& draws, int modulus) {
  for (unsigned seed = 0;; ++seed) {
    crt::srand(seed);
    bool match = true;
    for (int want : draws) match = match && crt::rand() % modulus == want;
    if (match) return seed;
  }
}

}  // namespace

TEST(TrackChoice, EveryTrackOnceBeforeAnyRepeats) {
  // Draws 2, 2, 1, 1 (mod 3): the second walks from the shown 2 to 0, the third takes 1,
  // and the fourth finds all shown, clears the flags and takes its start, 1, again.
  crt::srand(SeedWithDraws({2, 2, 1, 1}, 3));
  CTrackChoice choice;
  choice.Reset(3);
  EXPECT_EQ(choice.Choose(), 2);
  EXPECT_EQ(choice.Choose(), 0);
  EXPECT_EQ(choice.Choose(), 1);
  EXPECT_TRUE(choice.AlreadyShown(0) && choice.AlreadyShown(1) && choice.AlreadyShown(2));
  EXPECT_EQ(choice.Choose(), 1);
  EXPECT_FALSE(choice.AlreadyShown(0));
  EXPECT_TRUE(choice.AlreadyShown(1));
  EXPECT_FALSE(choice.AlreadyShown(2));
}

TEST(TrackChoice, EveryRunOfThreeIsAPermutation) {
  for (unsigned seed : {0u, 1u, 7u, 12345u}) {
    crt::srand(seed);
    CTrackChoice choice;
    choice.Reset(3);
    std::vector<int> seen(3, 0);
    for (int i = 0; i < 3; ++i) ++seen[choice.Choose()];
    EXPECT_EQ(seen, std::vector<int>({1, 1, 1})) << "seed " << seed;
  }
}

TEST(TrackChoice, NoTracksNoChoice) {
  crt::srand(1);
  CTrackChoice choice;
  choice.Reset(0);
  EXPECT_EQ(choice.Choose(), -1);
  EXPECT_EQ(crt::rand(), 41);  // nothing was drawn
}

// From image 4 with target 4, a draw of 5 (target 0) walks 3, 2, 1, 0 a step each 0.1 s;
// only then is a new target drawn, repeatedly while the draws give 0 again (r = 3, which
// is 0 after clamping), until r = 20 gives 9 (15 clamped).
TEST(LightMapFlicker, WalksToItsTargetThenDrawsAgain) {
  crt::srand(SeedWithDraws({5, 3, 20}, 21));
  int frame = 4, target = 4;
  float clock = 0.0f;
  std::vector<int> frames;
  for (int i = 0; i < 5; ++i) {
    UpdateLightMapFlicker(0.06f, frame, clock, target);  // 0.06: not a step
    EXPECT_EQ(frame, frames.empty() ? 4 : frames.back());
    UpdateLightMapFlicker(0.06f, frame, clock, target);  // 0.12: a step, 0.02 kept
    EXPECT_NEAR(clock, 0.02f, 1e-6);
    frames.push_back(frame);
    clock = 0.0f;
  }
  EXPECT_EQ(frames, std::vector<int>({3, 2, 1, 0, 1}));
  EXPECT_EQ(target, 9);
}

TEST(LightMapFlicker, ClockAndClamping) {
  struct Case {
    int draw, target;
  } const cases[] = {{0, 0}, {5, 0}, {6, 1}, {14, 9}, {20, 9}};
  for (const Case& c : cases) {
    // From image 4 with target 4 every draw but one giving 4 (r = 9) is taken at once.
    if (c.target == 4) continue;
    crt::srand(SeedWithDraws({c.draw}, 21));
    int frame = 4, target = 4;
    float clock = 0.05f;
    UpdateLightMapFlicker(0.2f, frame, clock, target);  // 0.25 s: one step, 0.05 kept
    EXPECT_EQ(target, c.target) << "r = " << c.draw;
    EXPECT_EQ(frame, c.target > 4 ? 5 : 3) << "r = " << c.draw;
    EXPECT_NEAR(clock, 0.05f, 1e-6);
  }
  // Not above 0.1 s: nothing happens and nothing is drawn.
  crt::srand(1);
  int frame = 2, target = 2;
  float clock = 0.0f;
  UpdateLightMapFlicker(0.1f, frame, clock, target);
  EXPECT_EQ(frame, 2);
  EXPECT_EQ(crt::rand(), 41);
}
