// The choice of the next camera track: every track is played once before any repeats.
// A choice starts at a random track and walks forward past the tracks already shown; when
// the walk comes back to where it began, all have been shown, the flags are cleared and
// the random start is taken (it may be the track just played).
#pragma once

#include <vector>

class CTrackChoice {
 public:
  // Forgets what was shown and sizes the flags to `trackCount` tracks.
  void Reset(int trackCount);
  // Draws one rand() and returns the chosen track, marked shown; -1 without tracks.
  // `offset` moves the random start on by that many tracks.
  int Choose(unsigned long offset = 0);

  bool AlreadyShown(int track) const { return alreadyShown[track] != 0; }

 private:
  std::vector<unsigned char> alreadyShown;  // 1 for every track played since the last clear
};
