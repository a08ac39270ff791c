/*
 * Encrypts 16-byte blocks with a key and a substitution table derived from a password.
 * EncryptBlock changes the key after each block, so the output depends on all blocks before it,
 * and independent data needs a new object.
 */
#include "tools/rar/rar20_cipher.h"

#include <algorithm>
#include <cstring>

#include "media/rar20_format.h"

namespace velmora::rar {
namespace {

using namespace rar20;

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
  // At most 255 bytes leave a zero at the end, so pw[i + 1] stays inside the array for an odd
  // length.
  size_t n = std::min<size_t>(password.size(), 255);
  std::memcpy(pw, password.data(), n);
  std::memcpy(key_, kInitKey, sizeof key_);
  std::memcpy(subst_, kInitSubstTable, sizeof subst_);
  for (uint32_t j = 0; j < 256; j++) {
    for (size_t i = 0; i < n; i += 2) {
      uint32_t a = crc_[(pw[i + 1] + j) & 255] & 255;
      uint32_t b = crc_[(pw[i] - j) & 255] & 255;
      // Swaps entries while b walks up to a, wrapping at 256; nothing happens when they are equal.
      for (uint32_t k = 1; b != a; b = (b + 1) & 255, k++) std::swap(subst_[b], subst_[(b + i + k) & 255]);
    }
  }
  // Run for its effect on key_; the encrypted password itself is dropped. The tables must be
  // complete by now.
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
  // The halves are stored swapped, c and d first.
  Store(block, c ^ key_[0]);
  Store(block + 4, d ^ key_[1]);
  Store(block + 8, a ^ key_[2]);
  Store(block + 12, b ^ key_[3]);
  // The key takes in the encrypted bytes, not the plain ones.
  for (int i = 0; i < 16; i += 4)
    for (int m = 0; m < 4; m++) key_[m] ^= crc_[block[i + m]];
}

void Rar20Cipher::Encrypt(uint8_t* data, size_t size) {
  for (size_t i = 0; i + 16 <= size; i += 16) EncryptBlock(data + i);
}

}  // namespace velmora::rar
