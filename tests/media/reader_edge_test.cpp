// The reader's edge cases on hand-made archives: name matching, directory and
// empty entries, blobs without an archive, damaged bytes, the length bonus of
// far matches, overlapping copies and the block walk's corner cases.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "media/archive_context.h"
#include "tests/media/media_test_util.h"
#include "tests/media/rar_craft.h"

namespace velmora::test {
namespace {

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

bool PasswordBufferIsWiped() {
  const char* p = media_internal::g_archive.password;
  return std::all_of(p, p + 255, [](char c) { return c == 0; });
}

std::vector<uint8_t> InterfaceLikeArchive() {
  std::vector<uint8_t> a = CraftMainHeader(0);
  CraftEntry dir;
  dir.name = "Digits";
  dir.method = 0x30;
  dir.flags = 0x8000 | 0x00E0;
  dir.attr = 0x10;
  AppendEntry(a, dir);
  AppendEntry(a, StoredEntry("Digits\\digit_0.jpg", "zero"));
  AppendEntry(a, StoredEntry("Notification\\Loader.jpg", "loader"));
  return a;
}

TEST(ReaderEdge, NamesMatchWithoutCaseAndWithAnySeparator) {
  const auto archive = InterfaceLikeArchive();
  struct Case {
    const char* request;
    const char* expected;  // null: not found
  } cases[] = {
      {"Digits\\digit_0.jpg", "zero"},     {"Digits\\digit_0.JPG", "zero"},
      {"digits/DIGIT_0.jpg", "zero"},      {"Digits_digit_0.jpg", "zero"},
      {"notification/loader.JPG", "loader"}, {"Digits\\digit_1.jpg", nullptr},
      {"Digits\\digit_0.jp", nullptr},     {"", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    auto out = Extract(archive, c.request, "PL H2H RN");
    if (c.expected) {
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(*out, Bytes(c.expected));
    } else {
      EXPECT_FALSE(out.has_value());
    }
    EXPECT_TRUE(PasswordBufferIsWiped());
  }
}

TEST(ReaderEdge, DirectoryEntryExtractsAsEmptyBuffer) {
  const auto archive = InterfaceLikeArchive();
  MediaBlob blob = BlobOver(archive);
  BYTE* data = nullptr;
  DWORD size = 99;
  ASSERT_EQ(ExtractMediaFile(&data, &size, "digits", &blob, nullptr), 1);
  EXPECT_NE(data, nullptr);
  EXPECT_EQ(size, 0u);
  std::free(data);

  auto listed = List(archive);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_TRUE(IsDirectory(listed[0].info));
  EXPECT_EQ(listed[1].name, "Digits\\digit_0.jpg");
  EXPECT_EQ(listed[1].info.unpSize, 4u);
  EXPECT_EQ(listed[1].info.method, 0x30);
}

TEST(ReaderEdge, DataThatIsNoArchiveFailsEveryOperation) {
  const std::vector<uint8_t> inputs[] = {
      {},
      Bytes("Rar!\x1A\x07"),                         // marker cut short
      Bytes(std::string("Rar!\x1A\x07\x00\x01\x02", 9)),  // main header cut short
      Bytes("RE~^ an old-format archive, not read at all........................"),
      Bytes("just some text that is long enough to hold a header or two......."),
  };
  for (const auto& input : inputs) {
    EXPECT_FALSE(Extract(input, "anything").has_value());
    MediaBlob blob = BlobOver(input);
    MediaFileInfo* head = reinterpret_cast<MediaFileInfo*>(&blob);
    EXPECT_EQ(ListMediaFiles(&blob, &head), 0);
    EXPECT_EQ(head, reinterpret_cast<MediaFileInfo*>(&blob)) << "list head must stay untouched";
  }
  MediaBlob missing{nullptr, 0, 0};
  BYTE* data = nullptr;
  DWORD size = 0;
  EXPECT_EQ(ExtractMediaFile(&data, &size, "x", &missing, "ZK"), 0);
  EXPECT_TRUE(PasswordBufferIsWiped());
  MediaFileInfo* head = nullptr;
  EXPECT_EQ(ListMediaFiles(&missing, &head), 0);
}

TEST(ReaderEdge, EmptyCompressedEntryGivesNoBytes) {
  std::vector<uint8_t> a = CraftMainHeader(0);
  AppendEntry(a, PackedEntry("empty.bin", CraftLzStream().Finish(), {}));
  auto out = Extract(a, "empty.bin");
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->empty());
}

// Window contents before a far match: `n` distinct-ish bytes.
std::vector<uint8_t> Pattern(size_t n) {
  std::vector<uint8_t> v(n);
  for (size_t i = 0; i < n; i++) v[i] = uint8_t((i * 7 + (i >> 8)) & 0xFF);
  return v;
}

TEST(ReaderEdge, FarMatchesGetLongerAtTheDistanceThresholds) {
  struct Case {
    bool repeat;        // a match at the previous distance (symbol 257) instead of a new one
    uint32_t distance;
    uint32_t codedLength;
    uint32_t expectedLength;
  } cases[] = {
      {false, 0x1FFF, 3, 3},  {false, 0x2000, 3, 4},  {false, 0x3FFFF, 3, 4}, {false, 0x40000, 3, 5},
      {true, 0x100, 2, 2},    {true, 0x101, 2, 3},    {true, 0x1FFF, 2, 3},   {true, 0x2000, 2, 4},
      {true, 0x40000, 2, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.repeat ? "repeat " : "new ") << std::hex << c.distance);
    std::vector<uint8_t> expected = Pattern(c.distance + 16);
    CraftLzStream s;
    for (uint8_t b : expected) s.Literal(b);
    auto copy = [&](uint32_t length, uint32_t distance) {
      for (uint32_t i = 0; i < length; i++) expected.push_back(expected[expected.size() - distance]);
    };
    if (c.repeat) {
      // A first match sets the previous distance; the second one repeats it.
      s.Match(4, c.distance);
      copy(4 + (c.distance >= 0x2000) + (c.distance >= 0x40000), c.distance);
      s.RepeatMatch(1, c.codedLength);
    } else {
      s.Match(c.codedLength, c.distance);
    }
    copy(c.expectedLength, c.distance);
    std::vector<uint8_t> a = CraftMainHeader(0);
    AppendEntry(a, PackedEntry("far.bin", s.Finish(), expected));
    auto out = Extract(a, "far.bin");
    ASSERT_TRUE(out.has_value());
    EXPECT_EQ(*out, expected);
  }
}

TEST(ReaderEdge, OverlappingMatchRepeatsAndEarlyMatchReadsZeros) {
  CraftLzStream s;
  s.Literals("ab");
  s.Match(12, 1);   // distance 1: "b" twelve times more
  s.Match(6, 2);    // "bb" pattern continues
  s.Match(4, 100);  // reaches back before the entry's first byte: zeros
  // Distances of about the window size: source and destination overlap across
  // the window's end, so this too is a byte-by-byte copy (of zeros here).
  s.Match(200, 0x100000 - 100);
  s.Match(200, 0x100000);
  std::vector<uint8_t> expected = Bytes("ab" + std::string(18, 'b'));
  expected.insert(expected.end(), 4 + 2 * (200 + 2), 0);  // far matches are 2 longer
  std::vector<uint8_t> a = CraftMainHeader(0);
  AppendEntry(a, PackedEntry("overlap.bin", s.Finish(), expected));
  auto out = Extract(a, "overlap.bin");
  ASSERT_TRUE(out.has_value());
  EXPECT_EQ(*out, expected);
}

std::vector<uint8_t> TextEntryArchive(std::vector<uint8_t>* expectedOut, size_t* packedOffset) {
  CraftLzStream s;
  std::string text = "the quick brown fox jumps over the lazy dog; the quick brown fox";
  s.Literals(text.substr(0, 45));
  s.Match(19, 45);
  std::vector<uint8_t> a = CraftMainHeader(0);
  AppendEntry(a, StoredEntry("first.txt", "stored bytes before"));
  *packedOffset = a.size() + 32 + 8;
  AppendEntry(a, PackedEntry("fox.txt", s.Finish(), Bytes(text)));
  *expectedOut = Bytes(text);
  return a;
}

TEST(ReaderEdge, DamagedPackedByteFailsButHeaderCrcIsNotChecked) {
  std::vector<uint8_t> expected;
  size_t packed = 0;
  const auto archive = TextEntryArchive(&expected, &packed);
  ASSERT_EQ(Extract(archive, "fox.txt"), expected);

  auto damaged = archive;
  damaged[packed + 60] ^= 0x10;
  EXPECT_FALSE(Extract(damaged, "fox.txt").has_value());

  auto badCrc = archive;
  badCrc[packed - 32 - 8] ^= 0xFF;  // HEAD_CRC of fox.txt's header
  EXPECT_EQ(Extract(badCrc, "fox.txt"), expected);
}

TEST(ReaderEdge, WalkSkipsCommentsAndUnknownBlocksAndStopsAtSubBlocks) {
  std::vector<uint8_t> a = CraftMainHeader(0, Bytes("comment bytes in the main header"));
  // An unknown long block with data: stepped over with its data.
  std::vector<uint8_t> body = {0x7A};
  Put16(body, 0x8000);
  Put16(body, 11);
  Put32(body, 5);
  PutBlock(a, body);
  a.insert(a.end(), {1, 2, 3, 4, 5});
  AppendEntry(a, StoredEntry("after.txt", "found"));
  // A file header with extended fields after its name: its data starts after them.
  CraftEntry ext = StoredEntry("ext.txt", "extended");
  ext.extra = {0x00, 0xF0};
  AppendEntry(a, ext);
  std::string longName(300, 'n');
  AppendEntry(a, StoredEntry(longName, "long"));
  std::vector<uint8_t> sub = {0x77};
  Put16(sub, 0x8000);
  Put16(sub, 11);
  Put32(sub, 0);
  PutBlock(a, sub);
  AppendEntry(a, StoredEntry("hidden.txt", "never reached"));

  EXPECT_EQ(Extract(a, "after.txt"), Bytes("found"));
  EXPECT_EQ(Extract(a, "ext.txt"), Bytes("extended"));
  EXPECT_EQ(Extract(a, longName.substr(0, 259)), Bytes("long"));
  EXPECT_EQ(Extract(a, longName), Bytes("long"));
  EXPECT_FALSE(Extract(a, "hidden.txt").has_value());
  auto listed = List(a);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[2].name.size(), 259u);
}

// Deterministic damage all over real and hand-made archives: every result is
// a clean success or failure (the sanitizer build checks the memory side).
TEST(ReaderEdge, RandomDamageNeverEscapesTheBuffers) {
  std::vector<uint8_t> expected;
  size_t packed = 0;
  const auto archive = TextEntryArchive(&expected, &packed);
  std::mt19937 rng(1234);
  for (int round = 0; round < 400; round++) {
    auto damaged = archive;
    int flips = 1 + round % 4;
    for (int i = 0; i < flips; i++) damaged[rng() % damaged.size()] = uint8_t(rng());
    if (round % 7 == 0) damaged.resize(rng() % damaged.size());
    Extract(damaged, "fox.txt", round % 2 ? "pw" : nullptr);
    Extract(damaged, "first.txt");
    List(damaged);
  }
}

}  // namespace
}  // namespace velmora::test
