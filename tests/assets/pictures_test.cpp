// The interface pictures, bitmaps and icon: sizes and formats as the saver
// and its resource script expect them, glyphs light on black, and the same
// bytes from a second run.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/assets/asset_files.h"

namespace {

const char* const kGlyphs[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "A", "M", "P", "dot", "ddot"};

struct Picture {
  const char* path;
  int width, height;
};
const Picture kPictures[] = {
    {"interface/Notification/Loader.jpg", 512, 512},
    {"bitmaps/preview.bmp", 155, 115},
    {"bitmaps/dialog.bmp", 200, 160},
    {"bitmaps/logo.bmp", 70, 70},
    {"logo/logo.bmp", 256, 256},
};

// The same helper in asset_files.cpp is static to that file, hence this copy.
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

// The generator runs once for the whole suite. The tests share dir_ and only read from it; those
// that need another run write to a folder of their own.
class Pictures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = assets::MakeTempDir("ui");
    ASSERT_EQ(assets::Run(Command(dir_)), 0);
  }
  // As the build runs it: the stills start from the room renders kept in the repository.
  static std::string Command(const std::string& out) {
    const std::string stills = VELMORA_SOURCE_DIR "/resources/stills/";
    // Both full runs build their command here, so they differ only in the output folder, as the
    // byte comparison requires.
    return std::string(VELMORA_UIGEN) + " --out " + out + " --preview-still " + stills + "hall.jpg --dialog-still " +
           stills + "dragon.jpg";
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static std::string dir_;
};
std::string Pictures::dir_;

TEST_F(Pictures, GlyphsAreLightOnBlack64x64) {
  for (const char* g : kGlyphs) {
    SCOPED_TRACE(g);
    auto img = assets::DecodeImage(assets::ReadFile(dir_ + "/interface/Digits/digit_" + std::string(g) + ".jpg"));
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, 64);
    EXPECT_EQ(img.height, 64);
    int brightest = 0;
    // Green stands in for brightness. JPEG is lossy, so the limits are 200 and 16 rather than pure
    // white and black.
    for (size_t i = 0; i < img.rgba.size(); i += 4) brightest = std::max<int>(brightest, img.rgba[i + 1]);
    EXPECT_GT(brightest, 200);
    // Checks the top left and bottom right pixels; for 63 the index is 4 * 4095 + 1, the green
    // byte of the last pixel.
    for (int corner : {0, 63}) EXPECT_LT(img.rgba[4 * (corner * 64 + corner) + 1], 16) << "corner not black";
  }
}

TEST_F(Pictures, BitmapsHaveTheirSizesIn24Bits) {
  for (const Picture& p : kPictures) {
    SCOPED_TRACE(p.path);
    auto bytes = assets::ReadFile(dir_ + "/" + p.path);
    auto img = assets::DecodeImage(bytes);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, p.width);
    EXPECT_EQ(img.height, p.height);
    if (std::string(p.path).ends_with(".bmp")) {
      // A BMP starts with a 14-byte file header and a 40-byte info header; having both puts the
      // fields read below in range.
      ASSERT_GE(bytes.size(), 54u);
      EXPECT_EQ(bytes[28], 24) << "bits per pixel";
      EXPECT_EQ(Get32(bytes, 2), bytes.size()) << "file size field";
    }
  }
}

TEST_F(Pictures, StillsFallBackToTexturesWithoutRenders) {
  std::string plain = assets::MakeTempDir("ui-plain");
  ASSERT_EQ(assets::Run(std::string(VELMORA_UIGEN) + " --out " + plain), 0);
  auto fromTextures = assets::DecodeImage(assets::ReadFile(plain + "/bitmaps/preview.bmp"));
  auto fromRender = assets::DecodeImage(assets::ReadFile(dir_ + "/bitmaps/preview.bmp"));
  ASSERT_TRUE(fromTextures.ok && fromRender.ok);
  EXPECT_EQ(fromTextures.width, 155);
  EXPECT_EQ(fromTextures.height, 115);
  // Equal sizes with different pixels show that the still passed on the command line really
  // reaches the bitmap.
  EXPECT_NE(fromTextures.rgba, fromRender.rgba);
  std::filesystem::remove_all(plain);
}

TEST_F(Pictures, IconHoldsThreeSizesWithTheirMasks) {
  auto ico = assets::ReadFile(dir_ + "/bitmaps/velmora.ico");
  ASSERT_GE(ico.size(), 6u);
  EXPECT_EQ(ico[2], 1);  // icon, not cursor
  ASSERT_EQ(ico[4], 3);
  const int sizes[3] = {48, 32, 16};
  for (int i = 0; i < 3; ++i) {
    // The directory entries follow a 6-byte header and take 16 bytes each, so they start at 6, 22
    // and 38.
    size_t entry = 6 + 16 * i;
    int n = sizes[i];
    EXPECT_EQ(ico[entry], n);
    // For 48 pixels the expected size is 40 + 9216 + 384 = 9640: a mask row of 48 bits needs two
    // 4-byte words, so 8 bytes times 48 rows.
    uint32_t bytes = Get32(ico, entry + 8), offset = Get32(ico, entry + 12);
    ASSERT_LE(offset + bytes, ico.size());
    // 40-byte header, 32-bit pixels, then a 1-bit mask with 4-byte rows.
    EXPECT_EQ(bytes, 40u + n * n * 4 + ((n + 31) / 32) * 4 * n);
    // The 48-pixel image must therefore store a height of 96.
    EXPECT_EQ(Get32(ico, offset + 8), 2u * n) << "height counts pixels and mask";
  }
}

TEST_F(Pictures, SecondRunWritesTheSameBytes) {
  std::string again = assets::MakeTempDir("ui2");
  ASSERT_EQ(assets::Run(Command(again)), 0);
  // Walks the first run's files. One that the second run did not write reads as empty and so
  // differs from any file with content.
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir_)) {
    if (!entry.is_regular_file()) continue;
    auto rel = std::filesystem::relative(entry.path(), dir_).string();
    SCOPED_TRACE(rel);
    EXPECT_EQ(assets::ReadFile(entry.path().string()), assets::ReadFile(again + "/" + rel));
  }
  std::filesystem::remove_all(again);
}

}  // namespace
