// The generated textures: every file decodes, has its size and format, and a
// second run of the generator writes the same bytes.
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/assets/asset_files.h"

namespace {

// The kind selects the checks: "dds" goes through the header parser, the other two through the
// image decoder.
struct Expected {
  const char* name;
  int width, height;
  const char* kind;  // "jpg", "dds" (DXT5), "tga" (with alpha)
};

const Expected kTextures[] = {
    {"banner.dds", 256, 512, "dds"},         {"giantgem.dds", 256, 256, "dds"},
    {"giantgem_green.dds", 256, 256, "dds"}, {"flame.tga", 128, 128, "tga"},
    {"arch.jpg", 512, 512, "jpg"},           {"bars.jpg", 256, 256, "jpg"},
    {"big_shield.jpg", 256, 256, "jpg"},     {"big_shield2.jpg", 256, 256, "jpg"},
    {"big_shield3.jpg", 256, 256, "jpg"},    {"brick_wall01.jpg", 512, 512, "jpg"},
    {"brick_wall01_grad.jpg", 512, 512, "jpg"}, {"brick_wall01_hway.jpg", 512, 512, "jpg"},
    {"chest.jpg", 256, 256, "jpg"},          {"chest_t2.jpg", 256, 256, "jpg"},
    {"crown.jpg", 256, 256, "jpg"},          {"cup.jpg", 256, 256, "jpg"},
    {"decor1.jpg", 256, 256, "jpg"},         {"draco.jpg", 512, 512, "jpg"},
    {"fireplace.jpg", 512, 512, "jpg"},      {"floor2.jpg", 512, 512, "jpg"},
    {"Gold2.jpg", 512, 512, "jpg"},          {"golden_plate.jpg", 256, 256, "jpg"},
    {"knight.jpg", 256, 256, "jpg"},         {"knight2.jpg", 256, 256, "jpg"},
    {"ray.jpg", 128, 256, "jpg"},            {"rock.jpg", 512, 512, "jpg"},
    {"round_shield.jpg", 256, 256, "jpg"},   {"round_shield2.jpg", 256, 256, "jpg"},
    {"round_shield3.jpg", 256, 256, "jpg"},  {"sword.jpg", 256, 256, "jpg"},
    {"s_shield.jpg", 256, 256, "jpg"},       {"torch.jpg", 256, 256, "jpg"},
};

// One generator run serves all tests of the suite through the static dir_. The repeat test writes
// its second run elsewhere, so the order of the tests does not matter.
class Textures : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = assets::MakeTempDir("tex");
    // With an empty folder name the command would end in a bare --out and later paths would start
    // at the file system's root, so set-up stops here.
    ASSERT_FALSE(dir_.empty());
    ASSERT_EQ(assets::Run(std::string(VELMORA_TEXGEN) + " --out " + dir_), 0);
  }
  static void TearDownTestSuite() { std::filesystem::remove_all(dir_); }
  static std::string dir_;
};
std::string Textures::dir_;

TEST_F(Textures, EveryFileDecodesWithItsSizeAndFormat) {
  for (const Expected& e : kTextures) {
    SCOPED_TRACE(e.name);
    auto bytes = assets::ReadFile(dir_ + "/" + e.name);
    // ReadFile returns nothing for a missing file, so this reports absence before the format
    // checks do.
    ASSERT_FALSE(bytes.empty());
    std::string kind = e.kind;
    // Compressed textures are checked by header and total size only, without decoding pixels, and
    // skip the detail check below.
    if (kind == "dds") {
      assets::DdsInfo dds = assets::ParseDds(bytes);
      ASSERT_TRUE(dds.ok);
      EXPECT_EQ(dds.fourcc, "DXT5");
      EXPECT_EQ(dds.width, e.width);
      EXPECT_EQ(dds.height, e.height);
      EXPECT_GT(dds.mipLevels, 1);
      // The total covers the header and each mip level; for banner.dds the first level alone is 64
      // * 128 blocks of 16 bytes, 131072 bytes.
      EXPECT_EQ(bytes.size(), dds.expectedSize);
      continue;
    }
    assets::Decoded img = assets::DecodeImage(bytes);
    ASSERT_TRUE(img.ok);
    EXPECT_EQ(img.width, e.width);
    EXPECT_EQ(img.height, e.height);
    EXPECT_LE(img.width, 512);
    // channels is the count stored in the file, although rgba has four bytes per pixel in either
    // case.
    EXPECT_EQ(img.channels, kind == "tga" ? 4 : 3);
    // Real detail, not a flat colour: the luminance varies over the picture
    // (for the sprite, whose colour is near white, the alpha does).
    double sum = 0, sum2 = 0;
    size_t n = static_cast<size_t>(img.width) * img.height;
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = &img.rgba[4 * i];
      // The weights add up to 1, so both measures run from 0 to 255 and can share one threshold.
      double l = kind == "tga" ? p[3] : 0.3 * p[0] + 0.59 * p[1] + 0.11 * p[2];
      sum += l;
      sum2 += l * l;
    }
    // The variance is the mean of the squares minus the square of the mean. Half the pixels at 100
    // and half at 120 give 12200 - 12100 = 100, a deviation of 10, which passes; one flat value
    // gives about 0.
    double mean = sum / n, sd = std::sqrt(sum2 / n - mean * mean);
    EXPECT_GT(sd, 8.0) << "looks flat";
  }
}

TEST_F(Textures, SpritesFadeToNothingAtTheirBorders) {
  // Additive sprites must not show their quad's edges.
  auto flame = assets::DecodeImage(assets::ReadFile(dir_ + "/flame.tga"));
  ASSERT_TRUE(flame.ok);
  // Byte 3 of each pixel is its alpha: in a picture 128 wide, (64, 0) reads index 259.
  auto alphaAt = [&](int x, int y) { return flame.rgba[4 * (static_cast<size_t>(y) * flame.width + x) + 3]; };
  // The TGA's alpha is expected to be exactly 0 here, while the JPEG below gets a margin of 8
  // because its compression is lossy.
  EXPECT_EQ(alphaAt(0, 0), 0);
  EXPECT_EQ(alphaAt(flame.width / 2, 0), 0);
  EXPECT_GT(alphaAt(flame.width / 2, flame.height / 2), 200);
  auto ray = assets::DecodeImage(assets::ReadFile(dir_ + "/ray.jpg"));
  ASSERT_TRUE(ray.ok);
  // Reads the red byte alone as the measure of brightness.
  auto lum = [&](int x, int y) { return ray.rgba[4 * (static_cast<size_t>(y) * ray.width + x)]; };
  EXPECT_LT(lum(0, ray.height / 4), 8);
  EXPECT_LT(lum(ray.width / 2, ray.height - 1), 8);
  // The bright point lies a quarter of the way down, level with the dark left edge tested above,
  // so the ray must fade sideways as well as towards the bottom.
  EXPECT_GT(lum(ray.width / 2, ray.height / 4), 120);
}

TEST_F(Textures, SecondRunWritesTheSameBytes) {
  std::string again = assets::MakeTempDir("tex2");
  ASSERT_EQ(assets::Run(std::string(VELMORA_TEXGEN) + " --out " + again), 0);
  // Compares the files named in the table, so a texture added to the generator is covered once it
  // has a row there.
  for (const Expected& e : kTextures) {
    SCOPED_TRACE(e.name);
    EXPECT_EQ(assets::ReadFile(dir_ + "/" + e.name), assets::ReadFile(again + "/" + e.name));
  }
  std::filesystem::remove_all(again);
}

}  // namespace
