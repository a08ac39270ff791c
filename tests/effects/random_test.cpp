/*
 * Pins the generator to known draws per seed, since simulations replay only if the sequence stays
 * the same.
 */
#include "effects/random.h"

#include <gtest/gtest.h>

// Draws of the Microsoft run-time generator, known from its constants.
TEST(Random, MicrosoftSequenceForKnownSeeds) {
  struct Case {
    unsigned seed;
    int draws[4];
  } const cases[] = {
      {1, {41, 18467, 6334, 26500}},
      {0, {38, 7719, 21238, 2437}},
      {12345, {7584, 19164, 25795, 22125}},
  };
  for (const Case& c : cases) {
    crt::srand(c.seed);
    for (int expected : c.draws) EXPECT_EQ(crt::rand(), expected) << "seed " << c.seed;
  }
}

// Each call takes two draws and subtracts the second: (41 - 18467) / 32767 is about -0.56, and
// swapping them would flip the sign.
TEST(Random, SymmetricRandomTakesTheFirstDrawFirst) {
  crt::srand(1);
  EXPECT_FLOAT_EQ(SymmetricRandom(), (41.0f - 18467.0f) / 32767.0f);
  EXPECT_FLOAT_EQ(SymmetricRandom(), (6334.0f - 26500.0f) / 32767.0f);
}
