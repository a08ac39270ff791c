// The CPU decoder for compressed textures, against the block formats' definitions.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/d3d8/dxt.h"

namespace {

using platform::d3d8::DecodeDxt;

struct DxtCase {
  const char* name;
  D3DFORMAT format;
  std::vector<uint8_t> block;
  uint32_t expected[4];  // texels 0..3 of the first row
};

const DxtCase kCases[] = {
    // Colour 0 red > colour 1 blue: four colours, the middle two at thirds.
    {"DXT1 four colours", D3DFMT_DXT1, {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0, 0, 0},
     {0xffff0000, 0xff0000ff, 0xffaa0055, 0xff5500aa}},
    // Colour 0 blue <= colour 1 red: the half-way colour and transparent black.
    {"DXT1 three colours", D3DFMT_DXT1, {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0, 0, 0},
     {0xff0000ff, 0xffff0000, 0xff7f007f, 0x00000000}},
    // Explicit alpha: nibbles 0, 15, 8, 0 scale by 17.
    {"DXT3 explicit alpha", D3DFMT_DXT3, {0xf0, 0x08, 0, 0, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0},
     {0x00ffffff, 0xffffffff, 0x88ffffff, 0x00ffffff}},
    // Alpha 255 > 0: eight levels; codes 0, 1, 2, 7 give 255, 0, 6/7 and 1/7 of 255.
    {"DXT5 eight alphas", D3DFMT_DXT5, {0xff, 0x00, 0x88, 0x0e, 0, 0, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0},
     {0xffffffff, 0x00ffffff, 0xdaffffff, 0x24ffffff}},
};

TEST(DxtDecode, BlocksDecodeAsTheFormatsDefineThem) {
  for (const auto& c : kCases) {
    std::vector<uint32_t> pixels(16, 0x12345678u);
    DecodeDxt(c.format, c.block.data(), 4, 4, pixels.data());
    for (int i = 0; i < 4; ++i) EXPECT_EQ(pixels[static_cast<size_t>(i)], c.expected[i]) << c.name << " texel " << i;
  }
}

TEST(DxtDecode, SixLevelAlphaModeHasZeroAndFull) {
  // Codes for texels 0..3: 2, 5, 6, 7 packed three bits each.
  const uint32_t codes = 2u | 5u << 3 | 6u << 6 | 7u << 9;
  std::vector<uint8_t> block = {0x00, 0xff, static_cast<uint8_t>(codes), static_cast<uint8_t>(codes >> 8), 0, 0, 0, 0,
                                0xff, 0xff, 0, 0, 0, 0, 0, 0};
  std::vector<uint32_t> pixels(16);
  DecodeDxt(D3DFMT_DXT5, block.data(), 4, 4, pixels.data());
  const uint32_t alphas[4] = {51, 204, 0, 255};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pixels[static_cast<size_t>(i)] >> 24, alphas[i]) << "texel " << i;
}

TEST(DxtDecode, LevelsSmallerThanABlockWriteOnlyTheirTexels) {
  const uint8_t block[8] = {0x00, 0xf8, 0x1f, 0x00, 0x00, 0x00, 0x00, 0x00};
  std::vector<uint32_t> pixels(5, 0xdeadbeefu);  // a 2 x 2 level and one guard pixel
  DecodeDxt(D3DFMT_DXT1, block, 2, 2, pixels.data());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(pixels[static_cast<size_t>(i)], 0xffff0000u);
  EXPECT_EQ(pixels[4], 0xdeadbeefu);
}

}  // namespace
