// Inputs that once broke a parser of ours or a decoder we use, through the
// Ogg path: the gate (ReadOggInfo) and behind it the mixer decoding to the
// end. Each file goes in as it is and with its whole pages' checksums made
// right, so that what the checksums keep out reaches the decoder too.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/ogg_info.h"
#include "tests/platform/audio/ogg_pages.h"
#include "tests/support/vectors.h"

namespace {

using platform::audio::Mixer;
using platform::audio::OggInfo;
using platform::audio::ReadOggInfo;

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Accepted data plays to its end, or the mixer gives up on it; refused data has a reason.
void PlayThrough(const std::vector<std::uint8_t>& data) {
  OggInfo info;
  std::string error;
  if (!ReadOggInfo(data.data(), data.size(), &info, &error)) {
    EXPECT_FALSE(error.empty());
    Mixer mixer(44100);
    EXPECT_EQ(mixer.Add(data.data(), data.size(), &error), 0u);
    return;
  }
  Mixer mixer(info.rate);
  const std::uint32_t stream = mixer.Add(data.data(), data.size(), &error);
  ASSERT_NE(stream, 0u) << error;
  ASSERT_TRUE(mixer.Play(stream, true));
  constexpr int kBlock = 4096;
  std::vector<std::int16_t> out(2 * kBlock);
  // One block at least, so that the decoder opens even on a stream of no length; ten
  // minutes of sound at most: a decoder that never ends is a fault too.
  int block = 0;
  do mixer.Mix(out.data(), kBlock);
  while (++block < 10 * 60 * info.rate / kBlock && mixer.Position(stream) < mixer.Length(stream));
  EXPECT_EQ(mixer.Position(stream), mixer.Length(stream));
}

TEST(OggFuzzFindings, EveryFilePlaysOrIsRefused) {
  VELMORA_REQUIRE_VECTORS(vectors);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(vectors / "fuzz")) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    ++files;
    const std::vector<std::uint8_t> data = ReadBytes(entry.path());
    {
      SCOPED_TRACE(entry.path().filename().string());
      PlayThrough(data);
    }
    const std::vector<audio_test::Page> pages = audio_test::SplitPages(data);
    if (pages.empty()) continue;
    SCOPED_TRACE(entry.path().filename().string() + " with its checksums made right");
    PlayThrough(audio_test::JoinPages(pages));
  }
  EXPECT_GT(files, 0);
}

// The Vorbis files among them all have pages whose checksums are wrong.
TEST(OggFuzzFindings, TheVorbisFindingsAreRefusedAtTheGate) {
  VELMORA_REQUIRE_VECTORS(vectors);
  for (const char* name : {"ogg_comment_count_overflow.ogg", "ogg_failed_open_frees_comments.ogg",
                           "ogg_failed_open_leaks.ogg", "ogg_sample_float_to_int.ogg"}) {
    SCOPED_TRACE(name);
    const std::vector<std::uint8_t> data = ReadBytes(vectors / "fuzz" / name);
    ASSERT_FALSE(data.empty());
    OggInfo info;
    std::string error;
    EXPECT_FALSE(ReadOggInfo(data.data(), data.size(), &info, &error));
    EXPECT_NE(error.find("damaged at byte"), std::string::npos) << error;
  }
}

}  // namespace
