#include "tools/musicgen/score.h"

#include <vector>

namespace music {

namespace {

// Three beats to the bar at 72 beats a minute: a chord lasts two bars, twelve
// eighth notes of 5/12 s.
const double kChordSeconds = 5.0;
const double kEighth = kChordSeconds / 12;

struct Chord {
  int pad[4];   // pad voicing (MIDI)
  int arp[5];   // harp arpeggio tones, low to high
};

// Dm Bb F C | Dm Gm Bb C | Am Bb A, and the A leads back into Dm.
const Chord kChords[11] = {
    {{50, 57, 62, 65}, {62, 65, 69, 74, 77}},  // Dm
    {{46, 53, 58, 62}, {58, 62, 65, 70, 74}},  // Bb
    {{53, 57, 60, 65}, {60, 65, 69, 72, 77}},  // F
    {{48, 55, 60, 64}, {60, 64, 67, 72, 76}},  // C
    {{50, 57, 62, 65}, {62, 65, 69, 74, 77}},  // Dm
    {{43, 55, 58, 62}, {55, 58, 62, 67, 70}},  // Gm
    {{46, 53, 58, 62}, {58, 62, 65, 70, 74}},  // Bb
    {{48, 55, 60, 64}, {60, 64, 67, 72, 76}},  // C
    {{45, 57, 60, 64}, {57, 60, 64, 69, 72}},  // Am
    {{46, 53, 58, 62}, {58, 62, 65, 70, 74}},  // Bb
    {{45, 57, 61, 64}, {57, 61, 64, 69, 73}},  // A
};

struct MelodyNote {
  int chord, eighth, midi;
};

const MelodyNote kMelody[] = {
    {0, 0, 69}, {0, 6, 74}, {0, 10, 72},  {1, 0, 74}, {1, 6, 70},  {2, 0, 72}, {2, 4, 69},
    {2, 8, 65}, {3, 0, 67}, {3, 6, 64},   {3, 10, 67}, {4, 0, 69}, {4, 4, 74}, {4, 8, 76},
    {5, 0, 77}, {5, 6, 74}, {5, 10, 70},  {6, 0, 74}, {6, 4, 77},  {6, 8, 74}, {7, 0, 76},
    {7, 6, 72}, {8, 0, 72}, {8, 4, 76},   {8, 8, 69}, {9, 0, 74},  {9, 6, 70}, {9, 10, 65},
    {10, 0, 64}, {10, 4, 73}, {10, 8, 69},
};

// Harp figure over the arpeggio tones: up and back down, with breaths.
const int kArpPattern[12] = {0, 1, 2, 3, 4, 3, 2, -1, 1, 2, 3, -1};

}  // namespace

LoopBuffer RenderLoop() {
  LoopBuffer out(static_cast<size_t>(kLoopSeconds * kRate));
  AddDrone(out, 38, 0.05);
  for (int c = 0; c < 11; ++c) {
    double t0 = c * kChordSeconds;
    const Chord& chord = kChords[c];
    for (int i = 0; i < 4; ++i) AddPad(out, t0, kChordSeconds, chord.pad[i], 0.16, -0.6 + 0.4 * i);
    for (int e = 0; e < 12; ++e) {
      int k = kArpPattern[e];
      if (k < 0) continue;
      double gain = 0.07 + 0.025 * (e % 3 == 0);
      AddPluck(out, t0 + e * kEighth, chord.arp[k], gain, -0.45 + 0.1 * k);
    }
    // Distant chimes every other chord, on a chord tone two octaves up.
    if (c % 2 == 0) {
      AddBell(out, t0 + 3 * kEighth, chord.arp[4] + 12, 0.035, 0.7);
      AddBell(out, t0 + 9 * kEighth, chord.arp[2] + 12, 0.025, -0.6);
    }
  }
  for (const MelodyNote& m : kMelody) AddPluck(out, m.chord * kChordSeconds + m.eighth * kEighth, m.midi, 0.2, 0.2);
  AddReverb(out, 1.0, 0.8);
  return out;
}

}  // namespace music
