// The C run-time random generator of the system, with Microsoft's constants so that a
// seed gives the same run on every build: state = state x 214013 + 2531011, and each
// draw is bits 16 to 30 of the new state (0 .. 32767). One state for the whole process,
// seeded once by the room scene's constructor.
#pragma once

namespace crt {

inline constexpr int kRandMax = 32767;

void srand(unsigned int seed);
int rand();

}  // namespace crt

// A value in [-1, 1]: (rand() - rand()) / 32767, the first draw taken first.
float SymmetricRandom();
