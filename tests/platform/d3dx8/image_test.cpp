// Image decoding and pixel conversion: files made here (JPEG with libjpeg, PNG with libpng and
// stb_image_write, BMP/TGA with stb_image_write, DDS and DIB by hand) must decode to the pixels
// they were made from, and what is none of the formats is refused. The same tests run on the
// decoders of the build without libpng and libjpeg (the Windows one).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <stb_image_write.h>
#include <zlib.h>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image.h"
#include "tests/support/vectors.h"

namespace d = platform::d3dx8;
namespace fmt = platform::d3dx8::fmt;

namespace {

using Bytes = std::vector<uint8_t>;

// A 4 × 2 image with distinct colours and alphas, as R, G, B, A bytes.
const uint8_t kRgba[8][4] = {{255, 0, 0, 255},   {0, 255, 0, 128},   {0, 0, 255, 0},     {255, 255, 255, 255},
                             {10, 20, 30, 40},   {200, 100, 50, 25}, {0, 0, 0, 255},     {128, 128, 128, 200}};

uint32_t Argb(const uint8_t p[4]) {
  return (uint32_t{p[3]} << 24) | (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
}

void Append(void* context, void* data, int size) {
  auto* out = static_cast<Bytes*>(context);
  out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
}

// The pixel a decoder gives for one kRgba entry written with `components` channels (grey
// files take the red byte as the grey level, and the green byte as alpha with two channels).
uint32_t Expected(const uint8_t p[4], int components) {
  switch (components) {
    case 1: return 0xff000000u | 0x010101u * p[0];
    case 2: return (uint32_t{p[1]} << 24) | 0x010101u * p[0];
    case 3: return Argb(p) | 0xff000000u;
    default: return Argb(p);
  }
}

Bytes Encode(const char* kind, int components) {
  std::vector<uint8_t> pixels;
  for (const auto& p : kRgba) pixels.insert(pixels.end(), p, p + components);
  Bytes out;
  const std::string k = kind;
  if (k == "png") stbi_write_png_to_func(Append, &out, 4, 2, components, pixels.data(), 4 * components);
  if (k == "bmp") stbi_write_bmp_to_func(Append, &out, 4, 2, components, pixels.data());
  if (k == "tga") stbi_write_tga_to_func(Append, &out, 4, 2, components, pixels.data());
  return out;
}

Bytes EncodeJpeg(int width, int height, const std::vector<uint8_t>& rgb) {
  jpeg_compress_struct info;
  jpeg_error_mgr error;
  info.err = jpeg_std_error(&error);
  jpeg_create_compress(&info);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&info, &buffer, &size);
  info.image_width = width;
  info.image_height = height;
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 95, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<size_t>(info.next_scanline) * width * 3]);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&info);
  std::free(buffer);
  return out;
}

// A PNG written by libpng from rows of samples laid out as the colour type and depth store them.
struct PngLayout {
  int width, height, colourType, depth;
  bool interlaced;
  Bytes rows;  // height rows, each packed and padded to whole bytes
  std::vector<png_color> palette;
  Bytes transparency;  // tRNS: palette alphas, or the transparent grey level (two bytes)
};

void AppendPng(png_structp png, png_bytep data, size_t size) {
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + size);
}

Bytes EncodePng(const PngLayout& layout) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, AppendPng, nullptr);
  png_set_IHDR(png, info, layout.width, layout.height, layout.depth, layout.colourType,
               layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  if (!layout.palette.empty())
    png_set_PLTE(png, info, layout.palette.data(), static_cast<int>(layout.palette.size()));
  if (layout.colourType == PNG_COLOR_TYPE_PALETTE && !layout.transparency.empty()) {
    png_set_tRNS(png, info, layout.transparency.data(), static_cast<int>(layout.transparency.size()), nullptr);
  } else if (!layout.transparency.empty()) {
    png_color_16 grey{};
    grey.gray = static_cast<png_uint_16>((layout.transparency[0] << 8) | layout.transparency[1]);
    png_set_tRNS(png, info, nullptr, 0, &grey);
  }
  png_write_info(png, info);
  const size_t rowBytes = layout.rows.size() / layout.height;
  std::vector<png_bytep> rows;
  for (int y = 0; y < layout.height; ++y) rows.push_back(const_cast<png_bytep>(&layout.rows[y * rowBytes]));
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

void Put32(Bytes& b, uint32_t v) {
  for (int k = 0; k < 4; ++k) b.push_back(static_cast<uint8_t>(v >> (8 * k)));
}

// A DDS header. For RGB formats pass the bit count and masks; for block formats the FourCC.
Bytes DdsHeader(uint32_t width, uint32_t height, uint32_t mips, uint32_t fourCC, uint32_t bits = 0,
                uint32_t r = 0, uint32_t g = 0, uint32_t b = 0, uint32_t a = 0) {
  Bytes h = {'D', 'D', 'S', ' '};
  Put32(h, 124);
  Put32(h, 0x1007 | (mips ? 0x20000u : 0u));
  Put32(h, height);
  Put32(h, width);
  Put32(h, 0);
  Put32(h, 0);
  Put32(h, mips);
  for (int i = 0; i < 11; ++i) Put32(h, 0);
  Put32(h, 32);
  Put32(h, fourCC ? 0x4u : (0x40u | (a ? 0x1u : 0u)));
  Put32(h, fourCC);
  Put32(h, bits);
  Put32(h, r);
  Put32(h, g);
  Put32(h, b);
  Put32(h, a);
  Put32(h, 0x1000);
  for (int i = 0; i < 4; ++i) Put32(h, 0);
  EXPECT_EQ(128u, h.size());
  return h;
}

TEST(D3dx8Image, LosslessFilesDecodeToTheirPixels) {
  struct Case {
    const char* kind;
    int components;
    d::ImageFileType type;
    DWORD format;
  } cases[] = {
      {"png", 4, d::ImageFileType::Png, fmt::kA8R8G8B8}, {"png", 3, d::ImageFileType::Png, fmt::kX8R8G8B8},
      {"png", 2, d::ImageFileType::Png, fmt::kA8L8},     {"png", 1, d::ImageFileType::Png, fmt::kL8},
      {"bmp", 3, d::ImageFileType::Bmp, fmt::kR8G8B8},   {"tga", 4, d::ImageFileType::Tga, fmt::kA8R8G8B8},
      {"tga", 3, d::ImageFileType::Tga, fmt::kR8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.components));
    const Bytes file = Encode(c.kind, c.components);
    ASSERT_FALSE(file.empty());
    d::DecodedImage image;
    ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
    EXPECT_EQ(c.type, image.fileType);
    EXPECT_EQ(c.format, image.fileFormat);
    ASSERT_EQ(1u, image.levels.size());
    ASSERT_EQ(4u, image.levels[0].width);
    ASSERT_EQ(2u, image.levels[0].height);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Expected(kRgba[i], c.components), image.levels[0].pixels[i]) << "pixel " << i;
  }
}

TEST(D3dx8Image, PngLayoutsAllDecodeToArgb) {
  const std::vector<png_color> palette = {{10, 20, 30}, {200, 100, 50}, {0, 0, 0}, {255, 255, 255}};
  // 9 x 9 RGBA, every pixel distinct, so each of the seven interlace passes has pixels to place.
  Bytes rgba9;
  for (int i = 0; i < 81; ++i)
    for (int k = 0; k < 4; ++k) rgba9.push_back(static_cast<uint8_t>(i * 3 + k * 50));
  struct Case {
    const char* name;
    PngLayout layout;
    DWORD format;
    std::vector<uint32_t> expected;  // the first pixels, row by row
  } cases[] = {
      {"palette with transparency", {4, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {0, 1, 1, 0}, palette, {0x80}},
       fmt::kA8R8G8B8, {0x800a141eu, 0xffc86432u, 0xffc86432u, 0x800a141eu}},
      {"two-bit palette", {4, 1, PNG_COLOR_TYPE_PALETTE, 2, false, {0x1b}, palette, {}},  // indices 0 1 2 3
       fmt::kX8R8G8B8, {0xff0a141eu, 0xffc86432u, 0xff000000u, 0xffffffffu}},
      {"16-bit RGB", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0x12, 0x34, 0xab, 0xcd, 0xff, 0x00}, {}, {}},
       fmt::kX8R8G8B8, {0xff12abffu}},
      {"four-bit grey", {2, 1, PNG_COLOR_TYPE_GRAY, 4, false, {0x3f}, {}, {}},
       fmt::kL8, {0xff333333u, 0xffffffffu}},
      {"grey with a transparent level", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {0x40, 0x41}, {}, {0x00, 0x40}},
       fmt::kA8L8, {0x00404040u, 0xff414141u}},
      {"interlaced RGBA", {9, 9, PNG_COLOR_TYPE_RGB_ALPHA, 8, true, rgba9, {}, {}}, fmt::kA8R8G8B8, {}},
  };
  for (int i = 0; i < 81; ++i) cases[5].expected.push_back(Argb(&rgba9[4 * i]));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = EncodePng(c.layout);
    ASSERT_FALSE(file.empty());
    d::DecodedImage image;
    ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
    EXPECT_EQ(d::ImageFileType::Png, image.fileType);
    EXPECT_EQ(c.format, image.fileFormat);
    ASSERT_EQ(static_cast<UINT>(c.layout.width), image.width);
    ASSERT_EQ(static_cast<UINT>(c.layout.height), image.height);
    for (size_t k = 0; k < c.expected.size(); ++k) EXPECT_EQ(c.expected[k], image.levels[0].pixels[k]) << "pixel " << k;
  }
}

// A bitmap without its file header: the 40-byte info header, then the rest as given.
Bytes DibInfoHeader(int32_t width, int32_t height, uint16_t bitCount, uint32_t compression, uint32_t coloursUsed) {
  Bytes h;
  Put32(h, 40);
  Put32(h, static_cast<uint32_t>(width));
  Put32(h, static_cast<uint32_t>(height));
  Put32(h, 1u | (uint32_t{bitCount} << 16));  // planes, bits per pixel
  Put32(h, compression);
  for (int i = 0; i < 3; ++i) Put32(h, 0);  // image size, resolutions
  Put32(h, coloursUsed);
  Put32(h, 0);
  return h;
}

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST(D3dx8Image, BitmapsWithoutTheirFileHeaderDecode) {
  const Bytes bmp = Encode("bmp", 3);
  const Bytes twoColours = {30, 20, 10, 0, 50, 100, 200, 0};  // B, G, R, reserved
  const uint32_t first = 0xff0a141eu, second = 0xffc86432u;
  struct Case {
    const char* name;
    Bytes dib;
    std::vector<uint32_t> expected;  // top row first
  } cases[] = {
      {"24 bits, from a bitmap file", Bytes(bmp.begin() + 14, bmp.end()), {}},
      {"8-bit palette of two, bottom row first",
       Concat({DibInfoHeader(2, 2, 8, 0, 2), twoColours, {1, 0, 0, 0, 0, 1, 0, 0}}), {first, second, second, first}},
      {"16-bit bit fields", Concat({DibInfoHeader(2, 1, 16, 3, 0), {0, 0xf8, 0, 0, 0xe0, 0x07, 0, 0, 0x1f, 0, 0, 0},
                                    {0x00, 0xf8, 0x1f, 0x00}}),
       {0xffff0000u, 0xff0000ffu}},
      {"24 bits with a colour table", Concat({DibInfoHeader(1, 1, 24, 0, 1), {9, 9, 9, 0}, {0x33, 0x22, 0x11, 0}}),
       {0xff112233u}},
      {"core header, 24 bits", {12, 0, 0, 0, 2, 0, 1, 0, 1, 0, 24, 0, 1, 2, 3, 4, 5, 6, 0, 0}, {0xff030201u, 0xff060504u}},
  };
  for (int i = 0; i < 8; ++i) cases[0].expected.push_back(Expected(kRgba[i], 3));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d::DecodedImage image;
    ASSERT_EQ(S_OK, d::DecodeImage(c.dib.data(), c.dib.size(), &image));
    EXPECT_EQ(d::ImageFileType::Dib, image.fileType);
    ASSERT_EQ(c.expected.size(), image.levels[0].pixels.size());
    EXPECT_EQ(c.expected, image.levels[0].pixels);
  }
}

TEST(D3dx8Image, JpegDecodesTopRowFirst) {
  // 16 × 16: the top half red, the bottom half blue (whole 8 × 8 blocks, so little ringing).
  std::vector<uint8_t> rgb(16 * 16 * 3);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      uint8_t* p = &rgb[(y * 16 + x) * 3];
      p[0] = y < 8 ? 220 : 0;
      p[2] = y < 8 ? 0 : 220;
    }
  const Bytes file = EncodeJpeg(16, 16, rgb);
  d::DecodedImage image;
  ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
  EXPECT_EQ(d::ImageFileType::Jpg, image.fileType);
  EXPECT_EQ(fmt::kX8R8G8B8, image.fileFormat);
  ASSERT_EQ(16u, image.width);
  const uint32_t top = image.levels[0].pixels[3 * 16 + 3], bottom = image.levels[0].pixels[12 * 16 + 12];
  EXPECT_EQ(0xffu, top >> 24);
  EXPECT_NEAR(220, static_cast<int>((top >> 16) & 0xff), 12);
  EXPECT_NEAR(0, static_cast<int>(top & 0xff), 12);
  EXPECT_NEAR(220, static_cast<int>(bottom & 0xff), 12);
  EXPECT_NEAR(0, static_cast<int>((bottom >> 16) & 0xff), 12);
}

TEST(D3dx8Image, DdsUncompressedFormatsAndMipChain) {
  struct Case {
    const char* name;
    Bytes header;
    Bytes level0;  // 2 × 1 pixels
    DWORD format;
    uint32_t expected[2];
    bool storedAsFormat;  // the level's bytes are kept for a raw copy
  } cases[] = {
      {"A8R8G8B8", DdsHeader(2, 1, 0, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000u),
       {0x30, 0x20, 0x10, 0x80, 0xff, 0xff, 0xff, 0x00}, fmt::kA8R8G8B8, {0x80102030u, 0x00ffffffu}, true},
      {"X8R8G8B8", DdsHeader(2, 1, 0, 0, 32, 0xff0000, 0xff00, 0xff),
       {0x30, 0x20, 0x10, 0x00, 1, 2, 3, 4}, fmt::kX8R8G8B8, {0xff102030u, 0xff030201u}, true},
      {"R5G6B5", DdsHeader(2, 1, 0, 0, 16, 0xf800, 0x7e0, 0x1f),
       {0x00, 0xf8, 0x1f, 0x00}, fmt::kR5G6B5, {0xffff0000u, 0xff0000ffu}, true},
      // Layouts that are no Direct3D format: labelled 32-bit, decoded through the masks.
      {"32 bits, red and blue swapped", DdsHeader(2, 1, 0, 0, 32, 0xff, 0xff00, 0xff0000, 0xff000000u),
       {0x30, 0x20, 0x10, 0x80, 0xff, 0, 0, 0x40}, fmt::kA8R8G8B8, {0x80302010u, 0x40ff0000u}, false},
      {"24 bits, red and blue swapped", DdsHeader(2, 1, 0, 0, 24, 0xff, 0xff00, 0xff0000),
       {1, 2, 3, 4, 5, 6}, fmt::kX8R8G8B8, {0xff010203u, 0xff040506u}, false},
      {"16 bits of four-bit channels, blue high", DdsHeader(2, 1, 0, 0, 16, 0xf, 0xf0, 0xf00),
       {0x21, 0x03, 0xff, 0x0f}, fmt::kX8R8G8B8, {0xff112233u, 0xffffffffu}, false},
      {"X8R8G8B8 masks with a four-bit alpha", DdsHeader(2, 1, 0, 0, 32, 0xff0000, 0xff00, 0xff, 0x0f000000u),
       {0x30, 0x20, 0x10, 0x8f, 0, 0, 0, 0x05}, fmt::kA8R8G8B8, {0xff102030u, 0x55000000u}, false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = c.header;
    file.insert(file.end(), c.level0.begin(), c.level0.end());
    d::DecodedImage image;
    ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
    EXPECT_EQ(d::ImageFileType::Dds, image.fileType);
    EXPECT_EQ(c.format, image.fileFormat);
    ASSERT_EQ(1u, image.levels.size());
    EXPECT_EQ(c.expected[0], image.levels[0].pixels[0]);
    EXPECT_EQ(c.expected[1], image.levels[0].pixels[1]);
    if (c.storedAsFormat) {
      ASSERT_EQ(1u, image.rawLevels.size());
      EXPECT_EQ(c.level0, image.rawLevels[0]);
    } else {
      EXPECT_TRUE(image.rawLevels.empty());
    }
  }

  // A 4 × 2 A8R8G8B8 chain of three levels (4×2, 2×1, 1×1), each level a flat colour.
  Bytes file = DdsHeader(4, 2, 3, 0, 32, 0xff0000, 0xff00, 0xff, 0xff000000u);
  const uint32_t colours[3] = {0xff112233u, 0x80445566u, 0x10778899u};
  const int counts[3] = {8, 2, 1};
  for (int level = 0; level < 3; ++level)
    for (int i = 0; i < counts[level]; ++i) Put32(file, colours[level]);
  d::DecodedImage image;
  ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
  ASSERT_EQ(3u, image.levels.size());
  for (int level = 0; level < 3; ++level) {
    EXPECT_EQ(static_cast<size_t>(counts[level]), image.levels[level].pixels.size());
    EXPECT_EQ(colours[level], image.levels[level].pixels.back());
  }
  EXPECT_EQ(2u, image.levels[1].width);
  EXPECT_EQ(1u, image.levels[2].height);

  // The same chain cut inside its last level keeps the complete levels.
  file.resize(file.size() - 2);
  ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
  EXPECT_EQ(2u, image.levels.size());
}

TEST(D3dx8Image, DdsBlockFormats) {
  // Endpoints pure red (0xF800) and pure blue (0x001F); the index rows pick 0,1,2,3 in turn.
  const uint8_t color4[8] = {0x00, 0xf8, 0x1f, 0x00, 0xe4, 0xe4, 0xe4, 0xe4};  // c0 > c1: four colours
  const uint8_t color3[8] = {0x1f, 0x00, 0x00, 0xf8, 0xe4, 0xe4, 0xe4, 0xe4};  // c0 < c1: three + transparent
  const uint32_t red = 0xffff0000u, blue = 0xff0000ffu;
  const uint32_t twoThirdsRed = 0xffaa0055u, oneThirdRed = 0xff5500aau;
  struct Case {
    const char* name;
    DWORD fourCC;
    Bytes block;
    uint32_t expectedRow[4];
  } cases[] = {
      {"DXT1 four colours", fmt::kDxt1, Bytes(color4, color4 + 8), {red, blue, twoThirdsRed, oneThirdRed}},
      {"DXT1 transparent", fmt::kDxt1, Bytes(color3, color3 + 8), {blue, red, 0xff800080u, 0x00000000u}},
  };
  Bytes dxt3(16, 0);
  for (int i = 0; i < 8; ++i) dxt3[i] = 0xf0;  // even pixels alpha 0, odd pixels alpha 15
  std::memcpy(&dxt3[8], color4, 8);
  Bytes dxt5(16, 0);
  dxt5[0] = 255;  // alpha0
  dxt5[1] = 0;    // alpha1 (a0 > a1: eight interpolated steps)
  // 3-bit indices 0, 1, 2, 7 for the first row: bits 000 001 010 111.
  const uint64_t bits = 0u | (1u << 3) | (2u << 6) | (7u << 9);
  for (int k = 0; k < 6; ++k) dxt5[2 + k] = static_cast<uint8_t>(bits >> (8 * k));
  std::memcpy(&dxt5[8], color4, 8);

  std::vector<Case> all(std::begin(cases), std::end(cases));
  all.push_back({"DXT3", fmt::kDxt3, dxt3,
                 {red & 0xffffff, blue, twoThirdsRed & 0xffffff, oneThirdRed}});
  // Alpha index 1 is alpha1 = 0, index 2 is (6·a0 + a1) / 7, index 7 is (a0 + 6·a1) / 7.
  all.push_back({"DXT5", fmt::kDxt5, dxt5,
                 {red, blue & 0xffffff, (twoThirdsRed & 0xffffff) | (((6 * 255 + 3) / 7) << 24),
                  (oneThirdRed & 0xffffff) | (((1 * 255 + 3) / 7) << 24)}});
  for (Case& c : all) {
    SCOPED_TRACE(c.name);
    Bytes file = DdsHeader(4, 4, 0, c.fourCC);
    file.insert(file.end(), c.block.begin(), c.block.end());
    d::DecodedImage image;
    ASSERT_EQ(S_OK, d::DecodeImage(file.data(), file.size(), &image));
    EXPECT_EQ(c.fourCC, image.fileFormat);
    ASSERT_EQ(16u, image.levels[0].pixels.size());
    for (int x = 0; x < 4; ++x) EXPECT_EQ(c.expectedRow[x], image.levels[0].pixels[x]) << "x " << x;
  }
}

TEST(D3dx8Image, BadDataIsInvalidData) {
  const Bytes png = Encode("png", 4);
  Bytes truncatedDds = DdsHeader(4, 4, 0, fmt::kDxt1);
  truncatedDds.resize(truncatedDds.size() + 4);
  Bytes hugeDds = DdsHeader(100000, 100000, 0, 0, 32, 0xff0000, 0xff00, 0xff);
  Bytes unknownFourCC = DdsHeader(4, 4, 0, 0x30315844);  // 'DX10'
  unknownFourCC.resize(unknownFourCC.size() + 64);
  // Formats that are not decoded, each a small real file, and a JPEG behind fill bytes.
  const Bytes gif = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xff, 0xff, 0xff, 0, 0, 0, ',', 0, 0,
                     0, 0, 1, 0, 1, 0, 0, 2, 2, 'D', 1, 0, ';'};
  const std::string pgm = "P5\n2 1\n255\n\x10\x20";
  Bytes hdr;
  const float rgb[3] = {0.5f, 0.25f, 1.0f};
  stbi_write_hdr_to_func(Append, &hdr, 1, 1, 3, rgb);
  std::vector<uint8_t> grey(16 * 16 * 3, 128);
  Bytes filledJpeg = {0xff, 0xff};
  const Bytes jpeg = EncodeJpeg(16, 16, grey);
  filledJpeg.insert(filledJpeg.end(), jpeg.begin(), jpeg.end());
  // A Huffman table of 258 codes, right after the start of image.
  Bytes manyCodes = {0xff, 0xd8, 0xff, 0xc4, 0x01, 0x15, 0x00};
  for (int i = 0; i < 14; ++i) manyCodes.push_back(0);
  manyCodes.insert(manyCodes.end(), {3, 255});
  manyCodes.insert(manyCodes.end(), 258, 0x11);
  manyCodes.insert(manyCodes.end(), jpeg.begin() + 2, jpeg.end());
  Bytes twoStarts = {0xff, 0xd8};
  twoStarts.insert(twoStarts.end(), jpeg.begin(), jpeg.end());
  const Bytes bmp = Encode("bmp", 3);
  // Uncompressed true colour, 4 x 2 at 24 bits: 24 bytes of pixels, of which 20 are there.
  Bytes shortTga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 2, 0, 24, 0};
  shortTga.insert(shortTga.end(), 20, 0x80);
  // Run-length encoded, 10000 x 10000 at 24 bits, and two bytes of pixels.
  const Bytes hugeRleTga = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x10, 0x27, 0x10, 0x27, 24, 0, 0xff, 0};
  // Headers that promise far more pixels than their data can hold.
  Bytes hugeJpeg = jpeg;
  for (size_t i = 2; i + 8 < hugeJpeg.size(); ++i)
    if (hugeJpeg[i] == 0xff && hugeJpeg[i + 1] == 0xc0) {  // the frame: length, precision, height, width
      hugeJpeg[i + 5] = hugeJpeg[i + 7] = 0x40;
      hugeJpeg[i + 6] = hugeJpeg[i + 8] = 0x00;
      break;
    }
  Bytes hugePng = Encode("png", 4);
  hugePng[16] = hugePng[20] = 0x00;  // IHDR's width and height, big-endian, from 4 and 2 to 16384
  hugePng[17] = hugePng[21] = 0x00;
  hugePng[18] = hugePng[22] = 0x40;
  hugePng[19] = hugePng[23] = 0x00;
  const uLong headerCrc = crc32(0, &hugePng[12], 17);
  for (int k = 0; k < 4; ++k) hugePng[29 + k] = static_cast<uint8_t>(headerCrc >> (24 - 8 * k));
  // A text chunk of 1.8 GB announced after the header of a real PNG.
  const Bytes smallPng = Encode("png", 4);
  Bytes hugeText(smallPng.begin(), smallPng.begin() + 33);
  hugeText.insert(hugeText.end(), {0x6f, 0x00, 0x00, 0x25, 't', 'E', 'X', 't', 'N', 'D', 0xff, 0xff});
  Bytes tgaWithoutImage = Encode("tga", 3);
  tgaWithoutImage[2] = 0;  // image type 0: no image data
  struct Case {
    const char* name;
    Bytes data;
  } cases[] = {
      {"GIF", gif},
      {"PGM", Bytes(pgm.begin(), pgm.end())},
      {"Radiance HDR", hdr},
      {"JPEG after fill bytes", filledJpeg},
      {"JPEG with a Huffman table of 258 codes", manyCodes},
      {"JPEG with two starts of image", twoStarts},
      {"TGA header of no image", tgaWithoutImage},
      {"TGA cut inside its pixels", shortTga},
      {"run-length TGA too short for its size", hugeRleTga},
      {"BMP cut inside its pixels", Bytes(bmp.begin(), bmp.end() - 4)},
      {"DIB cut inside its pixels", Bytes(bmp.begin() + 14, bmp.end() - 4)},
      {"JPEG cut in half", Bytes(jpeg.begin(), jpeg.begin() + jpeg.size() / 2)},
      {"JPEG of 16384 x 16384 in a few hundred bytes", hugeJpeg},
      {"PNG of 16384 x 16384 in a few hundred bytes", hugePng},
      {"PNG whose text chunk claims 1.8 GB", hugeText},
      {"DIB header of 42 bytes", Concat({{42, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 16, 0, 3, 0, 0, 0}, Bytes(26, 0)})},
      {"DIB palette of 300", Concat({DibInfoHeader(1, 1, 8, 0, 300), Bytes(1300, 0)})},
      {"empty", {}},
      {"three bytes", {0xff, 0xd8, 0xff}},
      {"garbage", Bytes(64, 0x5a)},
      {"png cut in half", Bytes(png.begin(), png.begin() + png.size() / 2)},
      {"jpeg header only", {0xff, 0xd8, 0xff, 0xe0, 0, 16, 'J', 'F', 'I', 'F', 0}},
      {"dds header only", DdsHeader(4, 4, 0, fmt::kDxt1)},
      {"dds level short", truncatedDds},
      {"dds absurd size", hugeDds},
      {"dds unknown fourcc", unknownFourCC},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    d::DecodedImage image;
    EXPECT_EQ(D3DXERR_INVALIDDATA, d::DecodeImage(c.data.data(), c.data.size(), &image));
  }
  // The JPEG itself is fine.
  d::DecodedImage image;
  EXPECT_EQ(S_OK, d::DecodeImage(jpeg.data(), jpeg.size(), &image));
}

Bytes ReadBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Inputs that once broke a parser of ours or a decoder we use: each decodes or is refused.
TEST(D3dx8Image, FuzzFindingsDecodeOrAreRefused) {
  VELMORA_REQUIRE_VECTORS(vectors);
  const std::filesystem::path dir = vectors / "fuzz";
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    if (!entry.is_regular_file() || entry.path().extension() == ".md") continue;
    SCOPED_TRACE(entry.path().filename().string());
    ++files;
    const Bytes data = ReadBytes(entry.path());
    d::DecodedImage image;
    const HRESULT hr = d::DecodeImage(data.data(), data.size(), &image);
    ASSERT_TRUE(hr == S_OK || hr == D3DXERR_INVALIDDATA) << std::hex << hr;
    if (hr == S_OK) {
      ASSERT_FALSE(image.levels.empty());
      EXPECT_EQ(size_t{image.width} * image.height, image.levels[0].pixels.size());
    }
  }
  EXPECT_GT(files, 0) << "no files in " << dir;

  // 4 x 4 at 16 bits with masks 0xf, 0xf0, 0xf00: the pixels through the masks, no raw level.
  const Bytes dds = ReadBytes(dir / "dds_masks_without_format.dds");
  d::DecodedImage image;
  ASSERT_EQ(S_OK, d::DecodeImage(dds.data(), dds.size(), &image));
  EXPECT_EQ(fmt::kX8R8G8B8, image.fileFormat);
  EXPECT_TRUE(image.rawLevels.empty());
  ASSERT_EQ(16u, image.levels[0].pixels.size());
  EXPECT_EQ(0xff000011u, image.levels[0].pixels[0]);  // bytes 00 01: red 0, green 0, blue 1
  for (const char* refused : {"dib_short_bitfields_header.bin", "jpeg_huffman_after_free.bin"}) {
    SCOPED_TRACE(refused);
    const Bytes data = ReadBytes(dir / refused);
    EXPECT_EQ(D3DXERR_INVALIDDATA, d::DecodeImage(data.data(), data.size(), &image));
  }
}

TEST(D3dx8Image, ResampleFilters) {
  d::Surface checker{2, 2, {0xff000000u, 0xffffffffu, 0xffffffffu, 0xff000000u}};
  d::Surface one = d::Resample(checker, 1, 1, 5 /* box */);
  EXPECT_EQ(0xff808080u, one.pixels[0]);
  d::Surface point = d::Resample(checker, 4, 4, 2 /* point */);
  EXPECT_EQ(0xff000000u, point.pixels[0]);
  EXPECT_EQ(0xff000000u, point.pixels[5]);
  EXPECT_EQ(0xffffffffu, point.pixels[2]);
  d::Surface none = d::Resample(checker, 3, 1, 1 /* none */);
  EXPECT_EQ((std::vector<uint32_t>{0xff000000u, 0xffffffffu, 0}), none.pixels);
  // Enlarging linearly keeps the corners and blends between them.
  d::Surface ramp{2, 1, {0xff000000u, 0xff0000ffu}};
  d::Surface wide = d::Resample(ramp, 4, 1, 4 /* triangle */);
  EXPECT_EQ(0xff000000u, wide.pixels[0]);
  EXPECT_EQ(0xff0000ffu, wide.pixels[3]);
  EXPECT_EQ(0xff000040u, wide.pixels[1]);
  // Shrinking 3 → 2 weights the shared middle pixel half and half.
  d::Surface three{3, 1, {0xff0000f0u, 0xff000030u, 0xff000000u}};
  d::Surface two = d::Resample(three, 2, 1, 5);
  EXPECT_EQ(0xff0000b0u, two.pixels[0]);  // (240 + 0.5·48) / 1.5 = 176
  EXPECT_EQ(0xff000010u, two.pixels[1]);  // (0.5·48 + 0) / 1.5 = 16
  // Halving both sides (each mip level): the mean of every 2 x 2 block, halves rounded up.
  d::Surface blocks{4, 2, {0x01000102u, 0x02000002u, 0x00020000u, 0x00000000u,
                           0x02000000u, 0x02000000u, 0x00000000u, 0xff000001u}};
  d::Surface half = d::Resample(blocks, 2, 1, 5);
  EXPECT_EQ((std::vector<uint32_t>{0x02000001u, 0x40010000u}), half.pixels);
}

TEST(D3dx8Image, ConvertToTextureFormats) {
  const d::Surface px{1, 1, {0x80ff8000u}};  // alpha 128, red 255, green 128, blue 0
  struct Case {
    DWORD format;
    uint32_t expected;
    size_t bytes;
  } cases[] = {
      {fmt::kA8R8G8B8, 0x80ff8000u, 4}, {fmt::kX8R8G8B8, 0xffff8000u, 4}, {fmt::kR8G8B8, 0xff8000u, 3},
      {fmt::kR5G6B5, (31u << 11) | (32u << 5), 2}, {fmt::kA1R5G5B5, 0x8000u | (31u << 10) | (16u << 5), 2},
      {fmt::kX1R5G5B5, 0x8000u | (31u << 10) | (16u << 5), 2}, {fmt::kA4R4G4B4, (8u << 12) | (15u << 8) | (8u << 4), 2},
      {fmt::kA8, 0x80u, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    uint8_t out[4] = {0, 0, 0, 0};
    ASSERT_TRUE(d::ConvertSurface(px, c.format, out, 4));
    uint32_t v = 0;
    for (size_t k = 0; k < c.bytes; ++k) v |= uint32_t{out[k]} << (8 * k);
    EXPECT_EQ(c.expected, v);
  }
  EXPECT_FALSE(d::IsWritableFormat(0x12345678u));

  // Rows land at the pitch, the bytes in memory order B, G, R, A.
  const d::Surface two{2, 2, {0x11223344u, 0x55667788u, 0x99aabbccu, 0x00ddeeffu}};
  uint8_t rows[2 * 12] = {};
  ASSERT_TRUE(d::ConvertSurface(two, fmt::kX8R8G8B8, rows, 12));
  EXPECT_EQ((std::vector<uint8_t>(rows, rows + 24)),
            (std::vector<uint8_t>{0x44, 0x33, 0x22, 0xff, 0x88, 0x77, 0x66, 0xff, 0, 0, 0, 0,
                                  0xcc, 0xbb, 0xaa, 0xff, 0xff, 0xee, 0xdd, 0xff, 0, 0, 0, 0}));

  // Block formats round-trip a flat colour (exactly representable in 5:6:5) through encode + decode.
  const d::Surface flat{4, 4, std::vector<uint32_t>(16, 0xffff0000u)};
  for (DWORD f : {fmt::kDxt1, fmt::kDxt3, fmt::kDxt5}) {
    SCOPED_TRACE(f);
    uint8_t block[16];
    ASSERT_TRUE(d::ConvertSurface(flat, f, block, 16));
    uint32_t decoded[16];
    d::DecodeDxtBlock(f, block, decoded);
    for (uint32_t p : decoded) EXPECT_EQ(0xffff0000u, p);
  }
}

}  // namespace
