// The RAR 2.0 block cipher: 32 rounds over four 32-bit words, a password-keyed
// byte substitution, and keys that change with every block. Only decryption is
// needed here; the key set-up encrypts the password itself.
#include <cstring>

#include "media/archive_context.h"

namespace media_internal {
namespace {

// The format's initial substitution table.
constexpr uint8_t kInitSubstTable[256] = {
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

uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void Put32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

uint32_t Substitute(uint32_t t) {
  const uint8_t* s = g_archive.substTable;
  return uint32_t(s[t & 255]) | uint32_t(s[(t >> 8) & 255]) << 8 | uint32_t(s[(t >> 16) & 255]) << 16 |
         uint32_t(s[(t >> 24) & 255]) << 24;
}

void UpdateKeys(const uint8_t* block) {
  for (int i = 0; i < 16; i += 4)
    for (int m = 0; m < 4; m++) g_archive.key[m] ^= g_archive.crcTable[block[i + m]];
}

// Runs the rounds in the given order and writes the result words back.
void Rounds(uint8_t* block, bool decrypt) {
  const uint32_t* key = g_archive.key;
  uint32_t a = Get32(block) ^ key[0], b = Get32(block + 4) ^ key[1];
  uint32_t c = Get32(block + 8) ^ key[2], d = Get32(block + 12) ^ key[3];
  for (int i = 0; i < 32; i++) {
    uint32_t k = key[(decrypt ? 31 - i : i) & 3];
    uint32_t ta = a ^ Substitute((c + RotateLeft(d, 11)) ^ k);
    uint32_t tb = b ^ Substitute((d ^ RotateLeft(c, 17)) + k);
    a = c;
    b = d;
    c = ta;
    d = tb;
  }
  Put32(block, c ^ key[0]);
  Put32(block + 4, d ^ key[1]);
  Put32(block + 8, a ^ key[2]);
  Put32(block + 12, b ^ key[3]);
}

void EncryptBlock(uint8_t* block) {
  Rounds(block, false);
  UpdateKeys(block);
}

}  // namespace

void DecryptBlock(uint8_t* block) {
  uint8_t before[16];
  std::memcpy(before, block, 16);
  Rounds(block, true);
  UpdateKeys(before);
}

void SetCryptKey(const char* password) {
  // A padded copy: encrypting it below must not change the module's buffer,
  // since every encrypted entry of one call starts from the same password.
  uint8_t pw[kPasswordBufferSize] = {};
  size_t n = strnlen(password, kPasswordBufferSize - 1);
  std::memcpy(pw, password, n);

  std::memcpy(g_archive.key, kInitKey, sizeof kInitKey);
  std::memcpy(g_archive.substTable, kInitSubstTable, sizeof kInitSubstTable);
  uint8_t* table = g_archive.substTable;
  for (uint32_t j = 0; j < 256; j++) {
    for (size_t i = 0; i < n; i += 2) {
      uint32_t a = g_archive.crcTable[(pw[i + 1] + j) & 255] & 255;
      uint32_t b = g_archive.crcTable[(pw[i] - j) & 255] & 255;
      for (uint32_t k = 1; b != a; b = (b + 1) & 255, k++) {
        uint8_t t = table[b];
        table[b] = table[(b + i + k) & 255];
        table[(b + i + k) & 255] = t;
      }
    }
  }
  for (size_t i = 0; i < n; i += 16) EncryptBlock(pw + i);
  WipeBytes(pw, sizeof pw);
}

void WipeBytes(void* p, size_t n) {
  volatile uint8_t* b = static_cast<volatile uint8_t*>(p);
  for (size_t i = 0; i < n; i++) b[i] = 0;
}

}  // namespace media_internal
