// DDS, TGA, BMP, ICO and PNG writers, and the file helper.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <stb_dxt.h>
#include <stb_image_write.h>

#include "tools/imaging/encode.h"

namespace art {

// Appends the low 16 bits, low byte first: 0x1234 becomes 34 12. Higher bits are dropped.
static void Put16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
static void Put32(Bytes& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Block-compresses one mip level; `rgba` holds width x height RGBA bytes.
static void CompressLevel(Bytes& out, const std::vector<uint8_t>& rgba, int w, int h, bool alpha) {
  // Blocks go out row by row, each adding 8 bytes, or 16 with alpha.
  for (int by = 0; by < h; by += 4)
    for (int bx = 0; bx < w; bx += 4) {
      unsigned char block[64];
      for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
          // Levels smaller than a block repeat their edge pixels.
          int sx = bx + x < w ? bx + x : w - 1, sy = by + y < h ? by + y : h - 1;
          // In a level 2 pixels wide, columns 2 and 3 of the block repeat column 1, so no read
          // passes the end of rgba.
          std::memcpy(block + 4 * (4 * y + x), &rgba[4 * (static_cast<size_t>(sy) * w + sx)], 4);
        }
      unsigned char dest[16];
      // Without alpha this writes 8 bytes of DXT1, with it 16 bytes of DXT5; dest is sized for the
      // larger.
      stb_compress_dxt_block(dest, block, alpha ? 1 : 0, STB_DXT_HIGHQUAL);
      out.insert(out.end(), dest, dest + (alpha ? 16 : 8));
    }
}

Bytes EncodeDds(const Image& image, DdsFormat format) {
  const int w = image.Width(), h = image.Height();
  bool compressed = format != DdsFormat::kA8R8G8B8;
  if (compressed && (w % 4 || h % 4)) throw std::runtime_error("DXT textures need sizes that are multiples of 4");
  // Counts levels until both sides have shrunk to 1: a 256 x 64 image gets 9, a 1 x 1 image just
  // one.
  int levels = 1;
  while ((w >> (levels - 1)) > 1 || (h >> (levels - 1)) > 1) ++levels;

  Bytes b;
  b.insert(b.end(), {'D', 'D', 'S', ' '});
  const uint32_t kCaps = 0x1, kHeight = 0x2, kWidth = 0x4, kPitch = 0x8, kPixelFormat = 0x1000,
                 kMipCount = 0x20000, kLinearSize = 0x80000;
  // The header size, which leaves out the four magic bytes before it.
  Put32(b, 124);
  Put32(b, kCaps | kHeight | kWidth | kPixelFormat | kMipCount | (compressed ? kLinearSize : kPitch));
  Put32(b, static_cast<uint32_t>(h));
  Put32(b, static_cast<uint32_t>(w));
  // Describes the top level only. For DXT it is the byte size, so 256 x 256 in DXT1 gives 64 * 64
  // * 8 = 32768; otherwise it is the length of one row.
  uint32_t top = compressed ? static_cast<uint32_t>((w / 4) * (h / 4) * (format == DdsFormat::kDxt1 ? 8 : 16))
                            : static_cast<uint32_t>(w * 4);
  Put32(b, top);
  Put32(b, 0);  // depth
  Put32(b, static_cast<uint32_t>(levels));
  for (int i = 0; i < 11; ++i) Put32(b, 0);
  // Pixel format.
  Put32(b, 32);
  if (compressed) {
    Put32(b, 0x4);  // four-cc
    b.insert(b.end(), {'D', 'X', 'T', static_cast<uint8_t>(format == DdsFormat::kDxt1 ? '1' : '5')});
    // The bit count and the four channel masks mean nothing when a four-cc is given, but their
    // space must be filled.
    for (int i = 0; i < 5; ++i) Put32(b, 0);
  } else {
    Put32(b, 0x41);  // RGB with alpha
    Put32(b, 0);
    Put32(b, 32);
    // Masks for red, green, blue and alpha. Read as little-endian words, they match the blue,
    // green, red, alpha byte order written below.
    Put32(b, 0x00FF0000);
    Put32(b, 0x0000FF00);
    Put32(b, 0x000000FF);
    Put32(b, 0xFF000000);
  }
  Put32(b, 0x1000 | 0x8 | 0x400000);  // texture, complex, mip map
  for (int i = 0; i < 4; ++i) Put32(b, 0);

  Image level = image;
  for (int i = 0; i < levels; ++i) {
    std::vector<uint8_t> rgba = level.ToRgba8();
    if (compressed) {
      CompressLevel(b, rgba, level.Width(), level.Height(), format == DdsFormat::kDxt5);
    } else {
      for (size_t p = 0; p < rgba.size(); p += 4) b.insert(b.end(), {rgba[p + 2], rgba[p + 1], rgba[p], rgba[p + 3]});
    }
    // Each level is made from the one before it; the last needs no successor.
    if (i + 1 < levels) level = level.Downsampled();
  }
  return b;
}

Bytes EncodeTga(const Image& image) {
  Bytes b;
  b.insert(b.end(), {0, 0, 2});  // no id, no palette, true colour
  // The palette description, empty here but still part of the fixed 18-byte header.
  for (int i = 0; i < 5; ++i) b.push_back(0);
  Put16(b, 0);
  Put16(b, 0);
  // The format stores both sides in 16 bits, so neither may exceed 65535.
  Put16(b, static_cast<uint32_t>(image.Width()));
  Put16(b, static_cast<uint32_t>(image.Height()));
  b.push_back(32);
  b.push_back(0x28);  // 8 alpha bits, top-left origin
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const Color& c = image.At(x, y);
      b.insert(b.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r), ToByte(c.a)});
    }
  return b;
}

// Writes the 40-byte header shared by the BMP and ICO writers. A positive height means bottom-up
// rows, so callers must store the last row first.
static void PutInfoHeader(Bytes& b, int w, int h, int bits, uint32_t imageSize) {
  Put32(b, 40);
  Put32(b, static_cast<uint32_t>(w));
  Put32(b, static_cast<uint32_t>(h));
  Put16(b, 1);
  Put16(b, static_cast<uint32_t>(bits));
  Put32(b, 0);  // BI_RGB
  Put32(b, imageSize);
  Put32(b, 2835);  // 72 dpi
  Put32(b, 2835);
  Put32(b, 0);
  Put32(b, 0);
}

Bytes EncodeBmp24(const Image& image) {
  const int w = image.Width(), h = image.Height();
  // Rounds the row up to a multiple of 4: 5 pixels take 15 bytes, and (15 + 3) & ~3 gives 16.
  const int stride = (w * 3 + 3) & ~3;
  const uint32_t imageSize = static_cast<uint32_t>(stride * h);
  Bytes b;
  b.insert(b.end(), {'B', 'M'});
  Put32(b, 14 + 40 + imageSize);
  Put32(b, 0);
  Put32(b, 14 + 40);
  PutInfoHeader(b, w, h, 24, imageSize);
  for (int y = h - 1; y >= 0; --y) {
    // Marks where the row begins, so the padding below can be measured from it.
    size_t start = b.size();
    for (int x = 0; x < w; ++x) {
      const Color& c = image.At(x, y);
      b.insert(b.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r)});
    }
    while (b.size() - start < static_cast<size_t>(stride)) b.push_back(0);
  }
  return b;
}

// Expects square images, since the width is used for both sides. The pictures are built first
// because the directory in front of them needs their sizes.
Bytes EncodeIco(const std::vector<Image>& images) {
  std::vector<Bytes> dibs;
  for (const Image& im : images) {
    const int n = im.Width();
    // One bit per pixel, padded to 32 bits: 16 pixels take 4 bytes and 48 take 8.
    const int maskStride = ((n + 31) / 32) * 4;
    Bytes d;
    // The height is doubled because it covers the colour rows and the mask below them.
    PutInfoHeader(d, n, 2 * n, 32, static_cast<uint32_t>(n * n * 4 + maskStride * n));
    for (int y = n - 1; y >= 0; --y)
      for (int x = 0; x < n; ++x) {
        const Color& c = im.At(x, y);
        d.insert(d.end(), {ToByte(c.b), ToByte(c.g), ToByte(c.r), ToByte(c.a)});
      }
    // AND mask: a set bit is transparent where alpha is mostly clear.
    for (int y = n - 1; y >= 0; --y) {
      Bytes row(static_cast<size_t>(maskStride), 0);
      for (int x = 0; x < n; ++x)
        if (im.At(x, y).a < 0.5f) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      d.insert(d.end(), row.begin(), row.end());
    }
    dibs.push_back(std::move(d));
  }
  Bytes b;
  Put16(b, 0);
  Put16(b, 1);  // icon
  Put16(b, static_cast<uint32_t>(images.size()));
  // Picture data starts after the 6-byte header and 16 bytes per entry, at 54 for three images.
  uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
  for (size_t i = 0; i < images.size(); ++i) {
    int n = images[i].Width();
    // A side of 256 doesn't fit in a byte and is stored as 0.
    b.push_back(static_cast<uint8_t>(n >= 256 ? 0 : n));
    b.push_back(static_cast<uint8_t>(n >= 256 ? 0 : n));
    b.push_back(0);  // no palette
    b.push_back(0);
    Put16(b, 1);   // planes
    Put16(b, 32);  // bits
    Put32(b, static_cast<uint32_t>(dibs[i].size()));
    Put32(b, offset);
    offset += static_cast<uint32_t>(dibs[i].size());
  }
  // Must follow the order of the entries, whose offsets were added up that way.
  for (const Bytes& d : dibs) b.insert(b.end(), d.begin(), d.end());
  return b;
}

Bytes EncodePng(const Image& image, bool alpha) {
  std::vector<uint8_t> rgba = image.ToRgba8();
  std::vector<uint8_t> px;
  int comp = alpha ? 4 : 3;
  if (alpha) {
    px = std::move(rgba);
  } else {
    for (size_t i = 0; i < rgba.size(); i += 4) px.insert(px.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
  }
  Bytes out;
  // Appends, so the encoder may deliver its output in several pieces. The lambda captures nothing,
  // as a C callback requires, and gets the vector through context.
  auto sink = [](void* context, void* data, int size) {
    auto* dst = static_cast<Bytes*>(context);
    auto* p = static_cast<uint8_t*>(data);
    dst->insert(dst->end(), p, p + size);
  };
  if (!stbi_write_png_to_func(sink, &out, image.Width(), image.Height(), comp, px.data(), image.Width() * comp))
    throw std::runtime_error("PNG encoding failed");
  return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) throw std::runtime_error("cannot create " + path + ": " + std::strerror(errno));
  size_t written = std::fwrite(bytes.data(), 1, bytes.size(), f);
  bool ok = written == bytes.size();
  // fclose comes first in the expression so the file is closed even after a short write. Its
  // result counts because buffered data may fail only then.
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) throw std::runtime_error("cannot write " + path + ": " + std::strerror(errno));
}

}  // namespace art
