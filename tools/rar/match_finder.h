// Hash-chain match finder over the history of one compression stream (one
// entry, or a whole solid chain), limited to the dictionary window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace velmora::rar {

struct Match {
  uint32_t length = 0;
  uint32_t distance = 0;
};

class MatchFinder {
 public:
  MatchFinder(uint32_t windowSize, uint32_t maxChain, uint32_t niceLength);

  // The history grows by appending; positions are indices into it.
  void Append(const uint8_t* data, size_t size);
  const std::vector<uint8_t>& History() const { return history_; }
  void Reset();

  // Indexes every position before `pos` that is not indexed yet.
  void InsertUpTo(uint32_t pos);
  // Longest match for `pos` (at most maxLength, at least 3) among the chain.
  Match Longest(uint32_t pos, uint32_t maxLength) const;
  // Distance back to the latest earlier occurrence of the two bytes at `pos`,
  // or 0 when there is none within `maxDistance`.
  uint32_t NearestPair(uint32_t pos, uint32_t maxDistance) const;
  // Length of the match at `distance` for `pos`, up to maxLength.
  uint32_t LengthAt(uint32_t pos, uint32_t distance, uint32_t maxLength) const;

 private:
  static constexpr uint32_t kHashBits = 18;
  uint32_t Hash(uint32_t pos) const;

  uint32_t windowSize_;
  uint32_t maxChain_;
  uint32_t niceLength_;
  std::vector<uint8_t> history_;
  std::vector<int32_t> head_;
  std::vector<int32_t> prev_;  // ring of windowSize entries
  std::vector<int32_t> lastPair_;
  uint32_t inserted_ = 0;
};

}  // namespace velmora::rar
