// Bits into bytes, most significant bit first, as the RAR 2.0 decoder reads them.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::rar {

class BitWriter {
 public:
  void Put(uint32_t value, uint32_t count) {
    if (count == 0) return;
    acc_ = (acc_ << count) | (uint64_t(value) & ((uint64_t(1) << count) - 1));
    pending_ += count;
    while (pending_ >= 8) {
      pending_ -= 8;
      bytes_.push_back(uint8_t(acc_ >> pending_));
    }
  }
  // Pads the last byte with zero bits.
  void Flush() {
    if (pending_) Put(0, 8 - pending_);
  }
  uint64_t BitCount() const { return uint64_t(bytes_.size()) * 8 + pending_; }
  std::vector<uint8_t>& Bytes() { return bytes_; }

 private:
  std::vector<uint8_t> bytes_;
  uint64_t acc_ = 0;
  uint32_t pending_ = 0;
};

}  // namespace velmora::rar
