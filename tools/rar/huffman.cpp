/*
 * Turns symbol frequencies into code lengths, and lengths into canonical codes. BuildCodeLengths
 * builds a Huffman tree and, while it is too deep, evens out the weights and tries again;
 * CanonicalCodes needs nothing but the resulting lengths.
 */
#include "tools/rar/huffman.h"

#include <algorithm>
#include <cstdint>
#include <queue>

namespace velmora::rar {
namespace {

// Plain Huffman code lengths (unlimited) over the used symbols.
std::vector<uint32_t> HuffmanDepths(const std::vector<uint64_t>& weights, const std::vector<uint32_t>& used) {
  struct Node {
    uint64_t weight;
    int32_t left, right;
  };
  std::vector<Node> nodes;
  using Item = std::pair<uint64_t, int32_t>;
  // Smallest weight on top; equal weights are ordered by node index, so the same input gives the
  // same tree.
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
  for (uint32_t s : used) {
    nodes.push_back({weights[s], -1, -1});
    heap.push({weights[s], int32_t(nodes.size() - 1)});
  }
  while (heap.size() > 1) {
    auto [wa, a] = heap.top();
    heap.pop();
    auto [wb, b] = heap.top();
    heap.pop();
    nodes.push_back({wa + wb, a, b});
    heap.push({wa + wb, int32_t(nodes.size() - 1)});
  }
  std::vector<uint32_t> depth(nodes.size(), 0);
  // Parents are created after their children, so walking backwards settles each depth before it is
  // passed down.
  for (int32_t i = int32_t(nodes.size()) - 1; i >= 0; i--) {
    if (nodes[i].left >= 0) {
      depth[nodes[i].left] = depth[i] + 1;
      depth[nodes[i].right] = depth[i] + 1;
    }
  }
  // The leaves were added first, in the order of used.
  return std::vector<uint32_t>(depth.begin(), depth.begin() + used.size());
}

}  // namespace

std::vector<uint8_t> BuildCodeLengths(const std::vector<uint32_t>& freqs, uint32_t maxBits) {
  std::vector<uint8_t> lengths(freqs.size(), 0);
  std::vector<uint32_t> used;
  for (uint32_t s = 0; s < freqs.size(); s++)
    if (freqs[s]) used.push_back(s);
  if (used.empty()) return lengths;
  // A lone symbol would be the root at depth 0, which is no code at all.
  if (used.size() == 1) {
    lengths[used[0]] = 1;
    return lengths;
  }
  std::vector<uint64_t> weights(freqs.begin(), freqs.end());
  // Halving shrinks the differences while the low bit keeps weights above zero: 100, 6, 1 become
  // 51, 3, 1. It ends only if the used symbols fit in maxBits, at most 2^maxBits of them.
  for (;;) {
    std::vector<uint32_t> depth = HuffmanDepths(weights, used);
    if (*std::max_element(depth.begin(), depth.end()) <= maxBits) {
      for (size_t i = 0; i < used.size(); i++) lengths[used[i]] = uint8_t(depth[i]);
      return lengths;
    }
    // Too deep: flatten the distribution and build again.
    for (uint32_t s : used) weights[s] = (weights[s] >> 1) | 1;
  }
}

// Lengths 2, 1, 3, 3 give the codes 10, 0, 110, 111. No length may exceed 16.
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  uint32_t count[17] = {};
  for (uint8_t l : lengths) count[l]++;
  // Unused symbols must not shift the first code.
  count[0] = 0;
  uint32_t next[17] = {};
  uint32_t code = 0;
  for (uint32_t l = 1; l <= 16; l++) {
    code = (code + count[l - 1]) << 1;
    next[l] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); s++)
    if (lengths[s]) codes[s] = uint16_t(next[lengths[s]]++);
  return codes;
}

uint64_t HuffmanCode::Cost(const std::vector<uint32_t>& freqs) const {
  uint64_t bits = 0;
  for (size_t s = 0; s < freqs.size(); s++) {
    if (!freqs[s]) continue;
    if (s >= lengths.size() || !lengths[s]) return UINT64_MAX;
    bits += uint64_t(freqs[s]) * lengths[s];
  }
  return bits;
}

}  // namespace velmora::rar
