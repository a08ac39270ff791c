// libvorbisfile without the gate: the Linux decoder copes by itself with the
// fuzz findings, as they are and with their checksums made right.
#include "platform/audio/vorbis_decoder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/platform/audio/ogg_pages.h"
#include "tests/platform/audio/test_ogg.h"
#include "tests/support/vectors.h"

namespace {

using platform::audio::VorbisDecoder;

// Frames decoded until the decoder stops, at most ten minutes' worth.
long DecodeAll(const std::vector<std::uint8_t>& data) {
  VorbisDecoder decoder(data.data(), data.size());
  std::vector<std::int16_t> out(2 * 4096);
  long total = 0;
  for (int block = 0; block < 10 * 60 * 48000 / 4096; ++block) {
    const int got = decoder.Read(out.data(), 4096);
    if (got == 0) break;
    total += got;
  }
  return total;
}

TEST(VorbisDecoder, DecodesExactlyTheStreamsFramesAndRewinds) {
  const std::vector<std::uint8_t> ogg = audio_test::SineOgg(0.75);
  EXPECT_EQ(DecodeAll(ogg), 44100 * 3 / 4);
  VorbisDecoder decoder(ogg.data(), ogg.size());
  std::vector<std::int16_t> first(2 * 1000), again(2 * 1000);
  ASSERT_EQ(decoder.Read(first.data(), 1000), 1000);
  decoder.Rewind();
  ASSERT_EQ(decoder.Read(again.data(), 1000), 1000);
  EXPECT_EQ(first, again);
}

TEST(VorbisDecoder, FuzzFindingsWithoutTheGateDecodeOrStop) {
  VELMORA_REQUIRE_VECTORS(vectors);
  for (const auto& entry : std::filesystem::directory_iterator(vectors / "fuzz")) {
    if (!entry.is_regular_file() || entry.path().extension() != ".ogg") continue;
    SCOPED_TRACE(entry.path().filename().string());
    std::ifstream in(entry.path(), std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_GE(DecodeAll(data), 0);
    EXPECT_GE(DecodeAll(audio_test::JoinPages(audio_test::SplitPages(data))), 0);
  }
}

}  // namespace
