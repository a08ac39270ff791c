// The RAR 2.0 block cipher: 32 rounds over four 32-bit words, a password-keyed
// byte substitution, and keys that change with every block. Only decryption is
// needed here; the key set-up encrypts the password itself.
#include <cstring>

#include "media/archive_context.h"
#include "media/rar20_format.h"

namespace media_internal {
namespace {

using namespace rar20;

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
