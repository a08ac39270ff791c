/*
 * Finds earlier copies of the bytes at a position. head_ holds the latest indexed position for
 * each hash of three bytes, prev_ links it to older ones, and lastPair_ does the same for two
 * bytes without a chain. A position should be queried before InsertUpTo passes it, since both
 * searches give up on meeting an entry at or after it.
 */
#include "tools/rar/match_finder.h"

#include <algorithm>

namespace velmora::rar {

MatchFinder::MatchFinder(uint32_t windowSize, uint32_t maxChain, uint32_t niceLength)
    : windowSize_(windowSize), maxChain_(maxChain), niceLength_(niceLength) {
  Reset();
}

void MatchFinder::Reset() {
  history_.clear();
  // -1 marks an empty slot and the end of a chain.
  head_.assign(size_t(1) << kHashBits, -1);
  prev_.assign(windowSize_, -1);
  lastPair_.assign(65536, -1);
  inserted_ = 0;
}

void MatchFinder::Append(const uint8_t* data, size_t size) { history_.insert(history_.end(), data, data + size); }

uint32_t MatchFinder::Hash(uint32_t pos) const {
  const uint8_t* p = history_.data() + pos;
  uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

void MatchFinder::InsertUpTo(uint32_t pos) {
  // Hash reads three bytes, so the last two positions wait for more data: with 10 bytes, 0 to 7
  // can be indexed.
  uint32_t limit = std::min<uint32_t>(pos, history_.size() >= 3 ? uint32_t(history_.size() - 2) : 0);
  for (; inserted_ < limit; inserted_++) {
    uint32_t h = Hash(inserted_);
    prev_[inserted_ % windowSize_] = head_[h];
    head_[h] = int32_t(inserted_);
    lastPair_[uint32_t(history_[inserted_]) << 8 | history_[inserted_ + 1]] = int32_t(inserted_);
  }
}

uint32_t MatchFinder::NearestPair(uint32_t pos, uint32_t maxDistance) const {
  if (pos + 2 > history_.size()) return 0;
  int32_t at = lastPair_[uint32_t(history_[pos]) << 8 | history_[pos + 1]];
  if (at < 0 || uint32_t(at) >= pos || pos - uint32_t(at) > maxDistance) return 0;
  return pos - uint32_t(at);
}

// The copy may overlap pos itself: distance 1 measures a run of one byte.
uint32_t MatchFinder::LengthAt(uint32_t pos, uint32_t distance, uint32_t maxLength) const {
  if (distance == 0 || distance > pos || distance > windowSize_) return 0;
  const uint8_t* a = history_.data() + pos;
  const uint8_t* b = a - distance;
  uint32_t limit = std::min<uint32_t>(maxLength, uint32_t(history_.size() - pos));
  uint32_t n = 0;
  while (n < limit && a[n] == b[n]) n++;
  return n;
}

Match MatchFinder::Longest(uint32_t pos, uint32_t maxLength) const {
  Match best;
  uint32_t limit = std::min<uint32_t>(maxLength, uint32_t(history_.size() - pos));
  if (limit < 3) return best;
  const uint8_t* cur = history_.data() + pos;
  int32_t candidate = head_[Hash(pos)];
  // Distances of exactly the window size would read the byte being replaced.
  uint32_t minPos = pos >= windowSize_ - 1 ? pos - (windowSize_ - 1) : 0;
  // maxChain_ bounds the work spent on long chains.
  for (uint32_t chain = 0; chain < maxChain_ && candidate >= 0 && uint32_t(candidate) >= minPos; chain++) {
    uint32_t c = uint32_t(candidate);
    if (c >= pos) break;
    const uint8_t* p = history_.data() + c;
    // A candidate can only win if it also agrees at the byte just past the best length, so most
    // are rejected cheaply. That index is within limit, as reaching limit ends the search.
    if (p[best.length] == cur[best.length] && p[0] == cur[0] && p[1] == cur[1]) {
      uint32_t n = 0;
      while (n < limit && p[n] == cur[n]) n++;
      if (n > best.length) {
        best = {n, pos - c};
        if (n >= niceLength_ || n == limit) break;
      }
    }
    int32_t next = prev_[c % windowSize_];
    // Links must lead strictly backwards.
    if (next >= candidate) break;  // the ring slot was reused
    candidate = next;
  }
  // Different bytes can share a hash, so a candidate may match in only two places.
  if (best.length < 3) best = {};
  return best;
}

}  // namespace velmora::rar
