/*
 * Picks by random start and linear probing over per-track flags, which Reset must size first.
 */
#include "scene/track_choice.h"

#include <algorithm>

#include "effects/random.h"

void CTrackChoice::Reset(int trackCount) { alreadyShown.assign(std::max(trackCount, 0), 0); }

int CTrackChoice::Choose(unsigned long offset) {
  const int n = static_cast<int>(alreadyShown.size());
  if (n < 1) return -1;
  // With 5 tracks, a draw of 7 and offset 9: (7 + 4) % 5 = 1.
  const int start = static_cast<int>((crt::rand() + offset % static_cast<unsigned long>(n)) % n);
  int candidate = start;
  while (alreadyShown[candidate]) {
    candidate = (candidate + 1) % n;
    if (candidate == start) {
      // Cleared before the marking below, so the repeated track already counts in the new round.
      std::fill(alreadyShown.begin(), alreadyShown.end(), 0);
      break;
    }
  }
  alreadyShown[candidate] = 1;
  return candidate;
}
