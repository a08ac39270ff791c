// Length-limited canonical Huffman codes as the RAR 2.0 tables use them: code
// lengths 1 to 15, codes assigned in order of length, then of symbol.
#pragma once

#include <cstdint>
#include <vector>

namespace velmora::rar {

// Code lengths (0 for unused symbols) of an optimal prefix code for `freqs`,
// no longer than maxBits. A single used symbol gets length 1.
std::vector<uint8_t> BuildCodeLengths(const std::vector<uint32_t>& freqs, uint32_t maxBits = 15);

// The canonical codes of the lengths, to be written most significant bit first.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths);

struct HuffmanCode {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;

  void Build(const std::vector<uint32_t>& freqs) {
    lengths = BuildCodeLengths(freqs);
    codes = CanonicalCodes(lengths);
  }
  // Bits needed for `freqs` with these lengths; UINT64_MAX when a used symbol has no code.
  uint64_t Cost(const std::vector<uint32_t>& freqs) const;
};

}  // namespace velmora::rar
