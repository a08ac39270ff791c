#include "tools/rar/rar20_cipher.h"

#include <algorithm>
#include <cstring>

namespace velmora::rar {
namespace {

// The format's initial substitution table and key words.
constexpr uint8_t kInitSubst[256] = {
    215, 19,  149, 35,  73,  197, 192, 205, 249, 28,  16,  119, 48,  221, 2,   42,
    232, 1,   177, 233, 14,  88,  219, 25,  223, 195, 244, 90,  87,  239, 153, 137,
    255, 199, 147, 70,  92,  66,  246, 13,  216, 40,  62,  29,  217, 230, 86,  6,
    71,  24,  171, 196, 101, 113, 218, 123, 93,  91,  163, 178, 202, 67,  44,  235,
    107, 250, 75,  234, 49,  167, 125, 211, 83,  114, 157, 144, 32,  193, 143, 36,
    158, 124, 247, 187, 89,  214, 141, 47,  121, 228, 61,  130, 213, 194, 174, 251,
    97,  110, 54,  229, 115, 57,  152, 94,  105, 243, 212, 55,  209, 245, 63,  11,
    164, 200, 31,  156, 81,  176, 227, 21,  76,  99,  139, 188, 127, 17,  248, 51,
    207, 120, 189, 210, 8,   226, 41,  72,  183, 203, 135, 165, 166, 60,  98,  7,
    122, 38,  155, 170, 69,  172, 252, 238, 39,  134, 59,  128, 236, 27,  240, 80,
    131, 3,   85,  206, 145, 79,  154, 142, 159, 220, 201, 133, 74,  64,  20,  129,
    224, 185, 138, 103, 173, 182, 43,  34,  254, 82,  198, 151, 231, 180, 58,  10,
    118, 26,  102, 12,  50,  132, 22,  191, 136, 111, 162, 179, 45,  4,   148, 108,
    161, 56,  78,  126, 242, 222, 15,  175, 146, 23,  33,  241, 181, 190, 77,  225,
    0,   46,  169, 186, 68,  95,  237, 65,  53,  208, 253, 168, 9,   18,  100, 52,
    116, 184, 160, 96,  109, 37,  30,  106, 140, 104, 150, 5,   204, 117, 112, 84,
};
constexpr uint32_t kInitKey[4] = {0xD3A3B879u, 0x3F6D12F7u, 0x7515A235u, 0xA4E7F123u};

uint32_t Rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
uint32_t Load(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
void Store(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (8 * i));
}

}  // namespace

Rar20Cipher::Rar20Cipher(const std::string& password) {
  for (uint32_t i = 0; i < 256; i++) {
    uint32_t c = i;
    for (int b = 0; b < 8; b++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
    crc_[i] = c;
  }
  uint8_t pw[256] = {};
  size_t n = std::min<size_t>(password.size(), 255);
  std::memcpy(pw, password.data(), n);
  std::memcpy(key_, kInitKey, sizeof key_);
  std::memcpy(subst_, kInitSubst, sizeof subst_);
  for (uint32_t j = 0; j < 256; j++) {
    for (size_t i = 0; i < n; i += 2) {
      uint32_t a = crc_[(pw[i + 1] + j) & 255] & 255;
      uint32_t b = crc_[(pw[i] - j) & 255] & 255;
      for (uint32_t k = 1; b != a; b = (b + 1) & 255, k++) std::swap(subst_[b], subst_[(b + i + k) & 255]);
    }
  }
  for (size_t i = 0; i < n; i += 16) EncryptBlock(pw + i);
}

uint32_t Rar20Cipher::Substitute(uint32_t t) const {
  return uint32_t(subst_[t & 255]) | uint32_t(subst_[(t >> 8) & 255]) << 8 |
         uint32_t(subst_[(t >> 16) & 255]) << 16 | uint32_t(subst_[(t >> 24) & 255]) << 24;
}

void Rar20Cipher::EncryptBlock(uint8_t* block) {
  uint32_t a = Load(block) ^ key_[0], b = Load(block + 4) ^ key_[1];
  uint32_t c = Load(block + 8) ^ key_[2], d = Load(block + 12) ^ key_[3];
  for (int r = 0; r < 32; r++) {
    uint32_t k = key_[r & 3];
    uint32_t ta = a ^ Substitute((c + Rotl(d, 11)) ^ k);
    uint32_t tb = b ^ Substitute((d ^ Rotl(c, 17)) + k);
    a = c;
    b = d;
    c = ta;
    d = tb;
  }
  Store(block, c ^ key_[0]);
  Store(block + 4, d ^ key_[1]);
  Store(block + 8, a ^ key_[2]);
  Store(block + 12, b ^ key_[3]);
  for (int i = 0; i < 16; i += 4)
    for (int m = 0; m < 4; m++) key_[m] ^= crc_[block[i + m]];
}

void Rar20Cipher::Encrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i + 16 <= size; i += 16) EncryptBlock(data + i);
}

}  // namespace velmora::rar
