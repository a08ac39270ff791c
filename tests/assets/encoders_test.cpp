// The file writers of the asset pipeline on small pictures: DDS in each format
// the texture loader takes, with its mip chain; BMP rows padded to four bytes;
// TGA with alpha, top row first.
#include <gtest/gtest.h>

#include "tests/assets/asset_files.h"
#include "tools/imaging/encode.h"

namespace {

art::Image Gradient(int w, int h) {
  art::Image img(w, h);
  img.Fill([&](int x, int y) { return art::Color{x / float(w), y / float(h), 0.5f, (x + y) % 2 ? 1.0f : 0.25f}; });
  return img;
}

TEST(Encoders, DdsFormatsCarryAFullMipChain) {
  const struct {
    art::DdsFormat format;
    const char* fourcc;
  } cases[] = {{art::DdsFormat::kDxt1, "DXT1"}, {art::DdsFormat::kDxt5, "DXT5"}, {art::DdsFormat::kA8R8G8B8, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.fourcc);
    auto bytes = art::EncodeDds(Gradient(64, 32), c.format);
    auto dds = assets::ParseDds(bytes);
    ASSERT_TRUE(dds.ok);
    EXPECT_EQ(dds.fourcc, c.fourcc);
    EXPECT_EQ(dds.width, 64);
    EXPECT_EQ(dds.height, 32);
    EXPECT_EQ(dds.mipLevels, 7);  // 64x32 down to 1x1
    EXPECT_EQ(bytes.size(), dds.expectedSize);
  }
  // Uncompressed pixels are stored blue, green, red, alpha.
  auto raw = art::EncodeDds(Gradient(4, 4), art::DdsFormat::kA8R8G8B8);
  EXPECT_EQ(raw[128 + 0], 128);  // blue 0.5
  EXPECT_EQ(raw[128 + 2], 0);    // red at x = 0
  EXPECT_EQ(raw[128 + 3], 64);   // alpha 0.25
  EXPECT_THROW(art::EncodeDds(Gradient(6, 6), art::DdsFormat::kDxt5), std::runtime_error);
}

TEST(Encoders, BmpAndTgaDecodeToThePicture) {
  art::Image img = Gradient(7, 5);  // an odd width needs row padding in a BMP
  auto want = img.ToRgba8();
  auto bmp = assets::DecodeImage(art::EncodeBmp24(img));
  ASSERT_TRUE(bmp.ok);
  EXPECT_EQ(bmp.width, 7);
  EXPECT_EQ(bmp.height, 5);
  auto tga = assets::DecodeImage(art::EncodeTga(img));
  ASSERT_TRUE(tga.ok);
  EXPECT_EQ(tga.channels, 4);
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(tga.rgba[i], want[i]) << "tga byte " << i;
    if (i % 4 != 3) {
      EXPECT_EQ(bmp.rgba[i], want[i]) << "bmp byte " << i;
    }
  }
}

}  // namespace
