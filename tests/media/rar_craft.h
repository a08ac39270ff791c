// Hand-made RAR 2.0 archives for the reader's edge cases: headers assembled
// field by field and LZ streams written symbol by symbol against one fixed set
// of tables (every literal/length symbol 9 bits, distance slots 6, repeat
// lengths 5), so a test says exactly which codes the decoder meets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "media/rar20_format.h"

namespace velmora::test {

inline uint32_t CraftCrc32(const uint8_t* p, size_t n) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) {
    crc ^= p[i];
    for (int b = 0; b < 8; b++) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc ^ 0xFFFFFFFFu;
}
inline uint32_t CraftCrc32(const std::vector<uint8_t>& v) { return CraftCrc32(v.data(), v.size()); }

class CraftBits {
 public:
  void Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; i--) {
      acc_ = (acc_ << 1) | ((value >> i) & 1);
      if (++n_ == 8) {
        bytes_.push_back(uint8_t(acc_));
        acc_ = 0;
        n_ = 0;
      }
    }
  }
  std::vector<uint8_t> Finish() {
    if (n_) Put(0, 8 - n_);
    return bytes_;
  }

 private:
  std::vector<uint8_t> bytes_;
  uint32_t acc_ = 0;
  int n_ = 0;
};

class CraftLzStream {
 public:
  CraftLzStream() {
    bits_.Put(0, 2);  // LZ tables, not kept from before
    for (int s = 0; s < 19; s++) bits_.Put(s == 5 || s == 6 || s == 9 ? 2 : 0, 4);
    // Bit-length codes: symbol 5 = 00, 6 = 01, 9 = 10.
    for (int i = 0; i < 298; i++) bits_.Put(2, 2);
    for (int i = 0; i < 48; i++) bits_.Put(1, 2);
    for (int i = 0; i < 28; i++) bits_.Put(0, 2);
  }
  void Literal(uint8_t b) { bits_.Put(b, 9); }
  void Literals(const std::string& s) {
    for (char c : s) Literal(uint8_t(c));
  }
  void Symbol(uint32_t s) { bits_.Put(s, 9); }
  // A match coded with symbols 270..297; `length` before the decoder's bonus
  // for long distances, i.e. the length code's own value plus 3.
  void Match(uint32_t lengthBeforeBonus, uint32_t distance) {
    uint32_t v = lengthBeforeBonus - 3;
    uint32_t slot = LengthSlot(v);
    Symbol(270 + slot);
    bits_.Put(v - rar20::kLengthBase[slot], rar20::kLengthBits[slot]);
    uint32_t d = 47;
    while (rar20::kDistBase[d] + 1 > distance) d--;
    bits_.Put(d, 6);
    bits_.Put(distance - 1 - rar20::kDistBase[d], rar20::kDistBits[d]);
  }
  // A match at the n-th previous distance (1 = latest), length code before bonus.
  void RepeatMatch(uint32_t n, uint32_t lengthBeforeBonus) {
    Symbol(256 + n);
    uint32_t v = lengthBeforeBonus - 2;
    uint32_t slot = LengthSlot(v);
    bits_.Put(slot, 5);
    bits_.Put(v - rar20::kLengthBase[slot], rar20::kLengthBits[slot]);
  }
  std::vector<uint8_t> Finish() { return bits_.Finish(); }

 private:
  static uint32_t LengthSlot(uint32_t v) {
    uint32_t slot = 27;
    while (rar20::kLengthBase[slot] > v) slot--;
    return slot;
  }
  CraftBits bits_;
};

struct CraftEntry {
  std::string name;
  std::vector<uint8_t> packed;
  uint32_t unpSize = 0;
  uint32_t crc = 0;
  uint8_t method = 0x33;
  uint16_t flags = 0x8000;
  uint32_t attr = 0x20;
  std::vector<uint8_t> extra;  // header bytes after the name (extended fields)
};

inline void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
inline void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A block with a correct HEAD_CRC: `body` is everything after HEAD_CRC.
inline void PutBlock(std::vector<uint8_t>& out, const std::vector<uint8_t>& body) {
  Put16(out, CraftCrc32(body) & 0xFFFF);
  out.insert(out.end(), body.begin(), body.end());
}

inline std::vector<uint8_t> CraftMainHeader(uint16_t flags, const std::vector<uint8_t>& extra = {}) {
  std::vector<uint8_t> out = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  std::vector<uint8_t> body = {0x73};
  Put16(body, flags);
  Put16(body, uint32_t(13 + extra.size()));
  Put16(body, 0);
  Put32(body, 0);
  body.insert(body.end(), extra.begin(), extra.end());
  PutBlock(out, body);
  return out;
}

inline void AppendEntry(std::vector<uint8_t>& out, const CraftEntry& e) {
  std::vector<uint8_t> body = {0x74};
  Put16(body, e.flags);
  Put16(body, uint32_t(32 + e.name.size() + e.extra.size()));
  Put32(body, uint32_t(e.packed.size()));
  Put32(body, e.unpSize);
  body.push_back(2);
  Put32(body, e.crc);
  Put32(body, 0x2D8C6000);
  body.push_back(20);
  body.push_back(e.method);
  Put16(body, uint32_t(e.name.size()));
  Put32(body, e.attr);
  body.insert(body.end(), e.name.begin(), e.name.end());
  body.insert(body.end(), e.extra.begin(), e.extra.end());
  PutBlock(out, body);
  out.insert(out.end(), e.packed.begin(), e.packed.end());
}

inline CraftEntry StoredEntry(const std::string& name, const std::string& text) {
  CraftEntry e;
  e.name = name;
  e.packed.assign(text.begin(), text.end());
  e.unpSize = uint32_t(text.size());
  e.crc = CraftCrc32(e.packed);
  e.method = 0x30;
  return e;
}

inline CraftEntry PackedEntry(const std::string& name, std::vector<uint8_t> packed,
                              const std::vector<uint8_t>& expected) {
  CraftEntry e;
  e.name = name;
  e.packed = std::move(packed);
  e.unpSize = uint32_t(expected.size());
  e.crc = CraftCrc32(expected);
  return e;
}

}  // namespace velmora::test
