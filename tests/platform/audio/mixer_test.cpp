// The mixer against the decoder's own output: one stream comes through
// unchanged at volume 100, volumes scale it, streams add and clip, and the
// positions follow what was mixed.
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/audio/test_ogg.h"

namespace {

using platform::audio::Mixer;
using platform::audio::VorbisDecoder;

// Plays generated Ogg Vorbis streams through a Mixer and compares the samples with those
// VorbisDecoder gives for the same bytes. Decode supplies the reference and Mix the block under
// test; both take a count of frames and return two interleaved 16-bit samples for each. A stream
// is added, then played, and then moves forward as blocks are mixed, so a position depends on the
// calls made before it.
constexpr int kRate = 44100;

std::vector<std::int16_t> Decode(const std::vector<std::uint8_t>& ogg, int frames) {
  VorbisDecoder decoder(ogg.data(), ogg.size());
  // Starts as silence, so frames the decoder does not deliver compare as zeros.
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0);
  decoder.Read(out.data(), frames);
  return out;
}

std::vector<std::int16_t> Mix(Mixer& mixer, int frames) {
  // Filled with a value that is not silence, so a test expecting zeros passes only if the mixer
  // wrote them.
  std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2, 0x5555);
  mixer.Mix(out.data(), frames);
  return out;
}

class MixerTest : public testing::Test {
 protected:
  std::uint32_t Add(const std::vector<std::uint8_t>& ogg) {
    std::string error;
    const std::uint32_t handle = mixer.Add(ogg.data(), ogg.size(), &error);
    EXPECT_NE(handle, 0u) << error;
    return handle;
  }

  Mixer mixer{kRate};
  const std::vector<std::uint8_t> sine = audio_test::SineOgg(0.5);
};

TEST_F(MixerTest, VolumeIsALinearGainOnTheDecodedSamples) {
  const std::vector<std::int16_t> decoded = Decode(sine, 4096);
  for (const std::uint32_t volume : {100u, 50u, 25u, 0u}) {
    SCOPED_TRACE(volume);
    // A new mixer for each volume, so that the stream starts at its first frame and lines up with
    // the decoded samples.
    Mixer fresh(kRate);
    std::string error;
    const std::uint32_t stream = fresh.Add(sine.data(), sine.size(), &error);
    fresh.SetVolume(volume);
    ASSERT_TRUE(fresh.Play(stream, true));
    const std::vector<std::int16_t> mixed = Mix(fresh, 4096);
    // Scaling can leave a fraction: 101 at volume 50 is 50.5, and the tolerance of 1 accepts
    // either 50 or 51.
    for (std::size_t i = 0; i < mixed.size(); ++i)
      ASSERT_NEAR(mixed[i], decoded[i] * static_cast<double>(volume) / 100.0, 1.0) << "sample " << i;
  }
}

TEST_F(MixerTest, StreamsAddAndTheSumIsClippedNotWrapped) {
  const std::vector<std::uint8_t> loud = audio_test::SineOgg(0.5, kRate, 440, 0.7);
  const std::vector<std::int16_t> decoded = Decode(loud, 2048);
  const std::uint32_t a = Add(loud), b = Add(loud);
  mixer.Play(a, true);
  mixer.Play(b, true);
  const std::vector<std::int16_t> mixed = Mix(mixer, 2048);
  int clipped = 0;
  for (std::size_t i = 0; i < mixed.size(); ++i) {
    // The doubling is done in int, so it cannot overflow before the clamp: 20000 gives 40000 and
    // then 32767, where wrapping to 16 bits would give -25536.
    const int sum = std::clamp(2 * decoded[i], -32768, 32767);
    ASSERT_EQ(mixed[i], sum) << "sample " << i;
    clipped += sum != 2 * decoded[i];
  }
  EXPECT_GT(clipped, 0);  // the case is there
}

TEST_F(MixerTest, OnlyPlayingStreamsSoundAndPositionsCountTheFramesMixed) {
  const std::uint32_t a = Add(sine), b = Add(sine);
  EXPECT_EQ(Mix(mixer, 512), std::vector<std::int16_t>(1024, 0));  // nothing plays yet
  mixer.Play(a, true);
  Mix(mixer, 1000);
  // Two blocks of unequal size, so the position has to add up over calls: 1000 + 24 = 1024.
  Mix(mixer, 24);
  EXPECT_EQ(mixer.Position(a), 1024u);
  EXPECT_EQ(mixer.Position(b), 0u);
  // Counted in frames, not bytes: half a second is 22050.
  EXPECT_EQ(mixer.Length(a), static_cast<std::uint64_t>(kRate / 2));
}

TEST_F(MixerTest, AStreamPlaysOnceThenStopsAtItsEnd) {
  const std::uint32_t stream = Add(sine);
  mixer.Play(stream, true);
  const int length = kRate / 2;
  // Asks for 100 frames more than the stream's 22050. The position must stop at 22050, and the
  // samples from index 44100 on must be silence.
  const std::vector<std::int16_t> first = Mix(mixer, length + 100);
  EXPECT_EQ(mixer.Position(stream), static_cast<std::uint64_t>(length));
  EXPECT_TRUE(std::all_of(first.begin() + 2 * length, first.end(), [](std::int16_t s) { return s == 0; }));
  EXPECT_EQ(Mix(mixer, 256), std::vector<std::int16_t>(512, 0));
  EXPECT_EQ(mixer.Position(stream), static_cast<std::uint64_t>(length));
}

TEST_F(MixerTest, PlayingFromTheStartRestartsAStreamWhereverItIs) {
  const std::uint32_t stream = Add(sine);
  mixer.Play(stream, true);
  const std::vector<std::int16_t> opening = Mix(mixer, 3000);
  // Takes the stream on to frame 8000, so that the next Play has to go back from the middle.
  Mix(mixer, 5000);
  ASSERT_TRUE(mixer.Play(stream, true));
  EXPECT_EQ(mixer.Position(stream), 0u);
  // Equal samples show that the decoding itself went back to the start, not just the position.
  EXPECT_EQ(Mix(mixer, 3000), opening);
  EXPECT_EQ(mixer.Position(stream), 3000u);
}

TEST_F(MixerTest, UnknownHandlesAndOtherRatesAreRefused) {
  const std::uint32_t stream = Add(sine);
  // Only one stream was added, so the next number up belongs to none.
  EXPECT_FALSE(mixer.Play(stream + 1, true));
  EXPECT_FALSE(mixer.Remove(stream + 1));
  EXPECT_EQ(mixer.Position(stream + 1), 0u);
  EXPECT_TRUE(mixer.Remove(stream));
  EXPECT_FALSE(mixer.Play(stream, true));

  const std::vector<std::uint8_t> other = audio_test::SineOgg(0.5, 22050);
  std::string error;
  // The mixer runs at 44100 Hz and does not convert: a stream at another rate gets handle 0 and an
  // error that names its rate.
  EXPECT_EQ(mixer.Add(other.data(), other.size(), &error), 0u);
  EXPECT_NE(error.find("22050"), std::string::npos) << error;
}

}  // namespace
