// A small additive synthesiser that renders into a circular stereo buffer: a
// note that rings past the end of the loop wraps round to its start, so the
// rendered buffer repeats seamlessly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace music {

constexpr int kRate = 44100;

// Frequency of a MIDI note number (69 = A 440 Hz).
double NoteHz(double midi);

class LoopBuffer {
 public:
  explicit LoopBuffer(size_t frames) : left_(frames), right_(frames) {}
  size_t Frames() const { return left_.size(); }
  void Add(size_t frame, double l, double r) {
    size_t i = frame % left_.size();
    left_[i] += static_cast<float>(l);
    right_[i] += static_cast<float>(r);
  }
  float& Left(size_t i) { return left_[i]; }
  float& Right(size_t i) { return right_[i]; }
  float Left(size_t i) const { return left_[i]; }
  float Right(size_t i) const { return right_[i]; }

 private:
  std::vector<float> left_, right_;
};

// pan: -1 left .. +1 right (equal power).
void AddPad(LoopBuffer& out, double start, double length, double midi, double gain, double pan);
void AddPluck(LoopBuffer& out, double start, double midi, double gain, double pan);
void AddBell(LoopBuffer& out, double start, double midi, double gain, double pan);
// A drone sounding through the whole loop; its frequency is nudged so that a
// whole number of cycles fits the loop, which keeps the wrap click-free.
void AddDrone(LoopBuffer& out, double midi, double gain);

// A stereo hall reverb run over the loop twice, so its tail at the end of
// the loop feeds into the start as it will when the loop repeats.
void AddReverb(LoopBuffer& buffer, double wet, double roomSize);

}  // namespace music
