// RAR 2.0 encryption of packed data in 16-byte blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::rar {

class Rar20Cipher {
 public:
  explicit Rar20Cipher(const std::string& password);
  // Encrypts `size` bytes in place; size is a multiple of 16.
  void Encrypt(uint8_t* data, size_t size);

 private:
  void EncryptBlock(uint8_t* block);
  uint32_t Substitute(uint32_t t) const;

  uint32_t crc_[256];
  uint32_t key_[4];
  uint8_t subst_[256];
};

}  // namespace velmora::rar
