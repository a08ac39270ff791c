#include "effects/random.h"

namespace crt {

namespace {

// The run-time library starts unseeded as if seeded with 1.
unsigned int state = 1;

}  // namespace

void srand(unsigned int seed) { state = seed; }

int rand() {
  state = state * 214013u + 2531011u;
  return static_cast<int>((state >> 16) & 0x7FFFu);
}

}  // namespace crt

float SymmetricRandom() {
  const int first = crt::rand();
  const int second = crt::rand();
  return static_cast<float>(first - second) / static_cast<float>(crt::kRandMax);
}
