// The bitmap decoder on headers that are not what they claim: bit-field masks past the
// end of the data, and the file fuzzing found.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/win32/gdi_internal.h"
#include "tests/support/vectors.h"

namespace {

using platform::win32::DecodeDib;
using platform::win32::DibImage;

void Put32(std::vector<unsigned char>& v, size_t at, uint32_t x) {
  for (int i = 0; i < 4; ++i) v[at + static_cast<size_t>(i)] = static_cast<unsigned char>(x >> (8 * i));
}

// A 2 x 1 16-bit bit-field DIB: a header of `headerSize` bytes, the masks at 40 (inside a
// larger header or just after a 40-byte one), then the two pixels; `cut` bytes off its end.
std::vector<unsigned char> BitFieldDib(uint32_t headerSize, size_t cut) {
  const size_t pixelsAt = headerSize == 40 ? 52 : headerSize;
  std::vector<unsigned char> dib(std::max<size_t>(pixelsAt, 52) + 4, 0);
  Put32(dib, 0, headerSize);
  Put32(dib, 4, 2);
  Put32(dib, 8, 1);
  dib[12] = 1;
  dib[14] = 16;
  Put32(dib, 16, 3);  // BI_BITFIELDS
  Put32(dib, 40, 0xF800);  // 5-6-5
  Put32(dib, 44, 0x07E0);
  Put32(dib, 48, 0x001F);
  dib[pixelsAt] = 0x00, dib[pixelsAt + 1] = 0xF8;      // red
  dib[pixelsAt + 2] = 0x1F, dib[pixelsAt + 3] = 0x00;  // blue
  dib.resize(dib.size() - cut);
  return dib;
}

TEST(Dib, BitFieldMasksAreReadOnlyWhereTheyAre) {
  struct Case {
    const char* name;
    uint32_t headerSize;
    size_t cut;
    bool decodes;
  } const cases[] = {
      {"masks after a 40-byte header", 40, 0, true},
      {"masks inside a 56-byte header", 56, 0, true},
      {"a 42-byte header, no place for the masks", 42, 0, false},
      {"a 51-byte header", 51, 0, false},
      {"a 40-byte header whose masks are cut", 40, 16, false},
  };
  for (const Case& c : cases) {
    const std::vector<unsigned char> dib = BitFieldDib(c.headerSize, c.cut);
    // An exact copy, so that a read past the end is one past the allocation.
    const std::vector<unsigned char> exact(dib.begin(), dib.end());
    DibImage image;
    ASSERT_EQ(DecodeDib(exact.data(), exact.size(), false, &image), c.decodes) << c.name;
    if (!c.decodes) continue;
    ASSERT_EQ(image.pixels.size(), 2u) << c.name;
    EXPECT_EQ(image.pixels[0] & 0xFFFFFF, 0xFF0000u) << c.name;
    EXPECT_EQ(image.pixels[1] & 0xFFFFFF, 0x0000FFu) << c.name;
  }
}

TEST(Dib, TheShortBitFieldHeaderFromTheVectorsIsRefused) {
  VELMORA_REQUIRE_VECTORS(vectors);
  std::ifstream in(vectors / "fuzz" / "dib_short_bitfields_header.bin", std::ios::binary);
  ASSERT_TRUE(in);
  const std::vector<unsigned char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  DibImage image;
  for (const bool icon : {false, true}) EXPECT_FALSE(DecodeDib(bytes.data(), bytes.size(), icon, &image)) << icon;
}

}  // namespace
