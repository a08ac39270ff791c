// Decoded Vorbis channels (floats, full scale ±1) to interleaved 16-bit stereo.
#pragma once

#include <cstdint>

namespace platform::audio {

// Writes `frames` stereo frames from frame `first` of each channel, in Vorbis
// channel order: mono goes to both sides and stereo as it is; of 3 to 8
// channels each front, side and rear channel goes to its side, a centre
// channel to both at -3 dB, and the low-frequency channel is left out. With
// more than 8 (an order the format leaves open) even channels go left and odd
// ones right. Sums are clipped to 16 bits; a sample that is not a number is
// silence.
void MixToStereo(const float* const* channels, int channelCount, int first, int frames, std::int16_t* out);

}  // namespace platform::audio
