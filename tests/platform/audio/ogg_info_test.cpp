#include "platform/audio/ogg_info.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/audio/test_ogg.h"

namespace {

using platform::audio::OggInfo;
using platform::audio::ReadOggInfo;

TEST(OggInfo, ChannelsRateAndLengthComeFromTheHeadersExactly) {
  struct Case {
    double seconds;
    int rate;
  };
  for (const Case c : {Case{1.5, 44100}, Case{0.25, 22050}, Case{3.0, 48000}}) {
    SCOPED_TRACE(c.rate);
    const std::vector<std::uint8_t> ogg = audio_test::SineOgg(c.seconds, c.rate);
    OggInfo info;
    std::string error;
    ASSERT_TRUE(ReadOggInfo(ogg.data(), ogg.size(), &info, &error)) << error;
    EXPECT_EQ(info.channels, 2);
    EXPECT_EQ(info.rate, c.rate);
    EXPECT_EQ(info.frames, static_cast<std::uint64_t>(c.seconds * c.rate));
  }
}

TEST(OggInfo, DataThatIsNotOneWholeVorbisStreamIsRefusedWithAReason) {
  const std::vector<std::uint8_t> good = audio_test::SineOgg(0.5);
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    const char* reason;
  };
  std::vector<std::uint8_t> notVorbis = good;
  notVorbis[28 + 1 + 5] = 'z';  // "vorbis" in the identification packet after a one-segment table
  const Case cases[] = {
      {"empty", {}, "not an Ogg stream"},
      {"a WAVE file", {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not an Ogg stream"},
      {"first page cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 40), "not an Ogg stream"},
      {"another codec", notVorbis, "not Vorbis"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OggInfo info;
    std::string error;
    EXPECT_FALSE(ReadOggInfo(c.data.data(), c.data.size(), &info, &error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
}

}  // namespace
