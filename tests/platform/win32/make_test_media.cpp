// Writes the small files the test resource script embeds: a 24-bit and an 8-bit BMP with
// known pixels, an icon and a blob of every byte value.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(static_cast<uint8_t>(x));
  v.push_back(static_cast<uint8_t>(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A bottom-up BMP of the given size and depth; pixel(x, y) gives 0xRRGGBB or a palette index.
std::vector<uint8_t> Bmp(int width, int height, int bits, const std::vector<uint32_t>& palette,
                         uint32_t (*pixel)(int, int)) {
  const uint32_t rowBytes = ((static_cast<uint32_t>(width) * bits + 31) / 32) * 4;
  const uint32_t paletteBytes = static_cast<uint32_t>(palette.size()) * 4;
  const uint32_t dataOffset = 14 + 40 + paletteBytes;
  std::vector<uint8_t> v = {'B', 'M'};
  Put32(v, dataOffset + rowBytes * static_cast<uint32_t>(height));
  Put32(v, 0);
  Put32(v, dataOffset);
  Put32(v, 40);
  Put32(v, static_cast<uint32_t>(width));
  Put32(v, static_cast<uint32_t>(height));
  Put16(v, 1);
  Put16(v, static_cast<uint32_t>(bits));
  Put32(v, 0);
  Put32(v, rowBytes * static_cast<uint32_t>(height));
  Put32(v, 2835);
  Put32(v, 2835);
  Put32(v, static_cast<uint32_t>(palette.size()));
  Put32(v, 0);
  for (uint32_t c : palette) Put32(v, c);
  for (int row = height - 1; row >= 0; --row) {
    size_t start = v.size();
    for (int x = 0; x < width; ++x) {
      uint32_t p = pixel(x, row);
      if (bits == 24) {
        v.push_back(static_cast<uint8_t>(p));
        v.push_back(static_cast<uint8_t>(p >> 8));
        v.push_back(static_cast<uint8_t>(p >> 16));
      } else {
        v.push_back(static_cast<uint8_t>(p));
      }
    }
    while (v.size() - start < rowBytes) v.push_back(0);
  }
  return v;
}

bool Write(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_test_media DIR\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  // 24-bit, 5 x 3: red, green, blue columns over a gradient; 5 * 3 bytes leave row padding.
  auto rgb = Bmp(5, 3, 24, {}, [](int x, int y) -> uint32_t {
    static const uint32_t columns[] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF, 0x000000};
    return y == 2 ? 0x808080u : columns[x];
  });
  auto pal = Bmp(3, 2, 8, {0x000000, 0x112233, 0xFFEEDD}, [](int x, int y) -> uint32_t {
    return static_cast<uint32_t>((x + y) % 3);
  });
  // An icon with one 2 x 2 image, 32 bits with alpha: top row opaque red and half-clear
  // green, bottom row clear and opaque blue (rows stored bottom-up, then the mask).
  std::vector<uint8_t> image;
  Put32(image, 40);
  Put32(image, 2);
  Put32(image, 4);
  Put16(image, 1);
  Put16(image, 32);
  for (int i = 0; i < 6; ++i) Put32(image, 0);
  const uint32_t pixels[] = {0x00000000, 0xFF0000FF, 0xFFFF0000, 0x8000FF00};  // bottom row, then top row
  for (uint32_t p : pixels) Put32(image, p);
  Put32(image, 0);
  Put32(image, 0);
  std::vector<uint8_t> icon = {0, 0, 1, 0, 1, 0, 2, 2, 0, 0, 1, 0, 32, 0};
  Put32(icon, static_cast<uint32_t>(image.size()));
  Put32(icon, 22);
  icon.insert(icon.end(), image.begin(), image.end());
  std::vector<uint8_t> blob;
  for (int i = 0; i < 256; ++i) blob.push_back(static_cast<uint8_t>(i));
  bool ok = Write(dir / "rgb24.bmp", rgb) && Write(dir / "generated" / "pal8.bmp", pal) &&
            Write(dir / "saver.ico", icon) && Write(dir / "blob.bin", blob);
  return ok ? 0 : 1;
}
