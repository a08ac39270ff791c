#include "platform/audio/ogg_info.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/platform/audio/ogg_pages.h"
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
    // Type, "vorbis", the vendor string, one comment ("title=test") and the framing byte.
    EXPECT_GT(info.commentHeaderSize, 7u + 4 + 4 + 4 + 10 + 1);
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
  notVorbis = audio_test::JoinPages(audio_test::SplitPages(notVorbis));  // with its checksum right, as another codec's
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

// The reader is the gate in front of the decoder: a stream whose pages do not
// all walk, from the first byte to the last, is refused with where it broke.
TEST(OggInfo, StreamsWhosePagesDoNotWalkAreRefused) {
  using audio_test::JoinPages;
  using audio_test::Page;
  const std::vector<std::uint8_t> good = audio_test::SineOgg(8.0);
  const std::vector<Page> pages = audio_test::SplitPages(good);
  ASSERT_GE(pages.size(), 5u);  // the headers' two pages and at least three of sound
  ASSERT_EQ(JoinPages(pages), good);  // the pages and their checksums are the encoder's
  const std::size_t secondPage = pages[0].header.size() + pages[0].body.size();

  std::vector<std::uint8_t> badChecksum = good;
  badChecksum[good.size() - 10] ^= 0x40;
  std::vector<std::uint8_t> trailing = good;
  trailing.insert(trailing.end(), {'j', 'u', 'n', 'k'});
  std::vector<std::uint8_t> chained = good;
  chained.insert(chained.end(), good.begin(), good.end());
  std::vector<Page> swapped = pages;
  std::swap(swapped[3], swapped[4]);
  std::vector<Page> continued = pages;
  continued[2].header[5] ^= 0x01;  // says the page does (or does not) go on with a packet
  std::vector<Page> onlyFirst(pages.begin(), pages.begin() + 1);
  // The comment header is the second packet, at the start of the second page: type,
  // "vorbis", the vendor string, then the count, here made far more than fits.
  std::vector<Page> comments = pages;
  std::vector<std::uint8_t>& body = comments[1].body;
  ASSERT_EQ(body[0], 3);
  const std::size_t vendor = body[7] | body[8] << 8 | body[9] << 16 | static_cast<std::size_t>(body[10]) << 24;
  body[11 + vendor + 3] = 0x10;
  std::vector<Page> lastInTheMiddle = pages;
  lastInTheMiddle[2].header[5] |= 0x04;

  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    std::string reason;
  };
  const Case cases[] = {
      {"a page's checksum wrong", badChecksum, "damaged at byte"},
      {"bytes after the last page", trailing, "damaged at byte " + std::to_string(good.size())},
      {"a second stream after the first", chained, "another stream"},
      {"two pages swapped", JoinPages(swapped), "out of order"},
      {"a page's continuation flag wrong", JoinPages(continued), "does not continue"},
      {"the headers cut after the first page", JoinPages(onlyFirst), "ends inside its Vorbis headers"},
      {"a comment count beyond the packet", JoinPages(comments), "damaged at byte " + std::to_string(secondPage) +
                                                                   ": the comment header"},
      {"a last page before the end", JoinPages(lastInTheMiddle), "after the last page"},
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
