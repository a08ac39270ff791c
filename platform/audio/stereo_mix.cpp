/*
 * Weights planar float channels into interleaved 16-bit stereo. A row of left and right gains is
 * picked once per call by channel count; each frame is summed in float and only the finished sums
 * are rounded and clipped, so opposite channels can cancel first.
 */
#include "platform/audio/stereo_mix.h"

#include <cmath>

namespace platform::audio {
namespace {

struct Gains {
  float left, right;
};

constexpr float kCentre = 0.70710678f;
constexpr Gains kL{1, 0}, kR{0, 1}, kC{kCentre, kCentre}, kLfe{0, 0}, kMono{1, 1};

// The Vorbis channel orders for 1 to 8 channels.
const Gains* Layout(int channelCount) {
  // A row is indexed by channel number: in six, channel 1 adds 0.707 of itself to both sides and
  // channel 5 adds nothing.
  static const Gains one[] = {kMono};
  static const Gains two[] = {kL, kR};
  static const Gains three[] = {kL, kC, kR};
  static const Gains four[] = {kL, kR, kL, kR};
  static const Gains five[] = {kL, kC, kR, kL, kR};
  static const Gains six[] = {kL, kC, kR, kL, kR, kLfe};
  static const Gains seven[] = {kL, kC, kR, kL, kR, kC, kLfe};
  static const Gains eight[] = {kL, kC, kR, kL, kR, kL, kR, kLfe};
  static const Gains* const layouts[] = {one, two, three, four, five, six, seven, eight};
  return channelCount >= 1 && channelCount <= 8 ? layouts[channelCount - 1] : nullptr;
}

std::int16_t ToSample(float value) {
  // NaN fails both comparisons below and would otherwise reach the integer conversion.
  if (std::isnan(value)) return 0;
  // 0.5 becomes 16384, but 1.0 becomes 32768, one past the range, and is held at 32767.
  const float scaled = value * 32768.0f;
  if (scaled <= -32768.0f) return -32768;
  if (scaled >= 32767.0f) return 32767;
  return static_cast<std::int16_t>(std::lrint(scaled));
}

}  // namespace

void MixToStereo(const float* const* channels, int channelCount, int first, int frames, std::int16_t* out) {
  const Gains* layout = Layout(channelCount);
  for (int i = 0; i < frames; ++i) {
    float left = 0, right = 0;
    for (int c = 0; c < channelCount; ++c) {
      const float v = channels[c][first + i];
      const Gains g = layout != nullptr ? layout[c] : (c % 2 == 0 ? kL : kR);
      left += g.left * v;
      right += g.right * v;
    }
    out[2 * i] = ToSample(left);
    out[2 * i + 1] = ToSample(right);
  }
}

}  // namespace platform::audio
