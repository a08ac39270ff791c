// The RAR 2.0 unpacker: LZ77 matches in a 1 MiB window coded with canonical
// Huffman tables carried in the stream, and the multimedia mode that predicts
// the bytes of up to four interleaved channels.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "media/archive_context.h"
#include "media/rar20_format.h"

namespace media_internal {
namespace {

using namespace rar20;

// Decodes one entry per Unpack call: packed bytes pass through inBuf and the Huffman tables,
// become literals, matches or predicted audio bytes in the window, and Flush copies them to the
// output when it is wanted. The window, tables, recent distances and audio state stay in g_archive
// after the call, because a solid entry continues from them; solid entries must therefore be
// decoded in archive order. destUnpSize falls as bytes are produced, and the main loop ends once
// it is negative.
constexpr uint32_t kLzTableSize = kLiteralLengthSymbols + kDistanceSymbols + kRepeatLengthSymbols;  // 374

// Refill points: each keeps the peeks of the work that follows inside the buffer.
constexpr uint32_t kRefillMainLoop = kInputBufferSize - 30;  // 8162
constexpr uint32_t kRefillTables = kInputBufferSize - 25;    // 8167
// One length code takes at most 15 bits plus 7 extra. From byte 8187, bit 7, the second peek
// starts at byte 8189 and ends at 8191, the buffer's last byte.
constexpr uint32_t kRefillLengths = kInputBufferSize - 5;    // 8187
constexpr uint32_t kCarryBytes = 32;

// Decoding stops once the input has run this far past the real packed bytes:
// from there on it would only turn stale buffer contents into wrong output.
constexpr uint32_t kOverrunSlack = 4;

ArchiveContext& g = g_archive;

uint32_t PeekBits() {
  const uint8_t* p = g.inBuf + g.inAddr;
  uint32_t v = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
  return (v >> (8 - g.inBit)) & 0xFFFF;
}

void SkipBits(uint32_t n) {
  n += g.inBit;
  g.inAddr += n >> 3;
  g.inBit = n & 7;
}

uint32_t ReadBits(uint32_t n) {
  uint32_t v = PeekBits() >> (16 - n);
  SkipBits(n);
  return v;
}

void InitialFill() {
  uint32_t n = ReadPacked(g.inBuf, kInputBufferSize);
  g.readTop = n;
  g.dataEnd = n;
  g.inAddr = 0;
}

void Refill() {
  std::memmove(g.inBuf, g.inBuf + kInputBufferSize - kCarryBytes, kCarryBytes);
  // Masking works because 8192 is a multiple of 32: position 8170 lies 10 bytes into the carried
  // tail and becomes 10. Refill must therefore not be called before byte 8160.
  g.inAddr &= kCarryBytes - 1;
  uint32_t n = ReadPacked(g.inBuf + kCarryBytes, kInputBufferSize - kCarryBytes);
  if (n > 0) {
    g.readTop = n + kCarryBytes;
    g.dataEnd = n + kCarryBytes;
  } else {
    g.readTop = g.inAddr;
    uint32_t carried = kInputBufferSize - kCarryBytes;
    // With no new bytes, the end of real data moves down with the tail: 8192 becomes 32, an end
    // before the tail becomes 0. The main loop's overrun check relies on this.
    g.dataEnd = g.dataEnd > carried ? g.dataEnd - carried : 0;
  }
}

// The code length and symbol index for the 16 leading bits `f` (bit 0 clear).
uint32_t CodeLength(const DecodeTable& t, uint32_t f) {
  // decodeLen[l] is the exclusive upper limit of left-aligned codes of up to l bits, so the first
  // limit above f gives the length.
  for (uint32_t l = 1; l < 15; l++)
    if (f < t.decodeLen[l]) return l;
  return 15;
}

uint32_t SymbolAt(const DecodeTable& t, uint32_t f, uint32_t b) {
  uint32_t i = t.decodePos[b] + ((f - t.decodeLen[b - 1]) >> (16 - b));
  if (i >= t.maxNum) i = 0;
  return t.decodeNum[i];
}

// Short codes are decided by their leading kQuickBits bits alone: the length
// limits of lengths up to kQuickBits are multiples of 2^(16 - kQuickBits) or
// 0xFFFF, so every 16-bit value with the same leading bits decodes alike.
void BuildQuickTable(DecodeTable& t) {
  for (uint32_t q = 0; q < (1u << kQuickBits); q++) {
    uint32_t f = q << (16 - kQuickBits);
    uint32_t b = CodeLength(t, f);
    t.quickLen[q] = uint8_t(b <= kQuickBits ? b : 0);
    t.quickNum[q] = uint16_t(b <= kQuickBits ? SymbolAt(t, f, b) : 0);
  }
}

void MakeDecodeTable(const uint8_t* lengths, DecodeTable& t, uint32_t size) {
  uint32_t count[16] = {};
  for (uint32_t i = 0; i < size; i++) count[lengths[i] & 15]++;
  count[0] = 0;
  t.decodeLen[0] = 0;
  t.decodePos[0] = 0;
  uint32_t code = 0;
  for (uint32_t l = 1; l < 16; l++) {
    // Lengths 1, 2, 2 give limits 0x8000 and, capped from 0x10000, 0xFFFF, with positions 0 and 1.
    // The bits 0xC000 then have length 2 and index 1 + (0x4000 >> 14) = 2, the third symbol.
    code = 2 * (code + count[l]);
    t.decodeLen[l] = std::min<uint32_t>(code << (15 - l), 0xFFFF);
    t.decodePos[l] = t.decodePos[l - 1] + count[l - 1];
  }
  uint32_t next[16];
  std::memcpy(next, t.decodePos, sizeof next);
  for (uint32_t s = 0; s < size; s++)
    if (uint32_t l = lengths[s] & 15) t.decodeNum[next[l]++] = uint16_t(s);
  t.maxNum = size;
  BuildQuickTable(t);
}

uint32_t DecodeSymbol(const DecodeTable& t) {
  // Codes have at most 15 bits, so bit 0 never matters; clearing it keeps f below the 0xFFFF cap.
  uint32_t f = PeekBits() & 0xFFFE;
  uint32_t q = f >> (16 - kQuickBits);
  if (uint32_t b = t.quickLen[q]) {
    SkipBits(b);
    return t.quickNum[q];
  }
  uint32_t b = CodeLength(t, f);
  SkipBits(b);
  return SymbolAt(t, f, b);
}

void ReadTables() {
  if (g.inAddr > kRefillTables) Refill();
  uint32_t f = PeekBits();
  g.audioBlock = (f & 0x8000) != 0;
  if (!(f & 0x4000)) std::memset(g.oldTable, 0, sizeof g.oldTable);
  SkipBits(2);
  uint32_t tableSize = kLzTableSize;
  if (g.audioBlock) {
    g.channels = ((f >> 12) & 3) + 1;
    // A block with fewer channels may follow one with more, and the old index would then select a
    // table this block does not fill.
    if (g.curChannel >= g.channels) g.curChannel = 0;
    SkipBits(2);
    tableSize = kAudioSymbols * g.channels;
  }

  uint8_t bitLength[kBitLengthSymbols];
  for (uint8_t& len : bitLength) len = uint8_t(ReadBits(4));
  MakeDecodeTable(bitLength, g.bd, kBitLengthSymbols);

  uint8_t table[kOldTableSize] = {};
  for (uint32_t i = 0; i < tableSize;) {
    if (g.inAddr > kRefillLengths) Refill();
    uint32_t s = DecodeSymbol(g.bd);
    if (s < 16) {
      // Lengths are stored as differences modulo 16: an old 5 and symbol 14 give 19 & 15 = 3.
      table[i] = uint8_t((s + g.oldTable[i]) & 15);
      i++;
    } else if (s == 16) {
      uint32_t n = ReadBits(2) + 3;
      // A repeat at the very start has no preceding entry; it repeats zero.
      uint8_t previous = i > 0 ? table[i - 1] : 0;
      for (; n > 0 && i < tableSize; n--) table[i++] = previous;
    } else {
      uint32_t n = s == 17 ? ReadBits(3) + 3 : ReadBits(7) + 11;
      for (; n > 0 && i < tableSize; n--) table[i++] = 0;
    }
  }

  if (g.audioBlock) {
    for (uint32_t c = 0; c < g.channels; c++) MakeDecodeTable(table + kAudioSymbols * c, g.md[c], kAudioSymbols);
  } else {
    MakeDecodeTable(table, g.ld, kLiteralLengthSymbols);
    MakeDecodeTable(table + kLiteralLengthSymbols, g.dd, kDistanceSymbols);
    MakeDecodeTable(table + kLiteralLengthSymbols + kDistanceSymbols, g.rd, kRepeatLengthSymbols);
  }
  // The whole array is copied, so lengths beyond this block's table size become zero for the next
  // one.
  std::memcpy(g.oldTable, table, sizeof g.oldTable);
}

void InitEntry(bool solid) {
  g.inAddr = 0;
  g.inBit = 0;
  // A solid entry resets only the bit position; its first block uses the tables already loaded.
  if (solid) return;
  g.channelDelta = 0;
  g.curChannel = 0;
  std::memset(g.audV, 0, sizeof g.audV);
  std::memset(g.oldDist, 0, sizeof g.oldDist);
  g.oldDistPtr = 0;
  g.lastDist = 0;
  g.lastLength = 0;
  if (!g.windowClean) std::memset(g.window, 0, kWindowSize);
  g.windowClean = false;
  std::memset(g.oldTable, 0, sizeof g.oldTable);
  g.unpPos = 0;
  g.wrPos = 0;
}

// Appends the window bytes from the write position up to the unpack position
// to the output, when the output is wanted.
void Flush() {
  if (!g.outputWanted) return;
  uint32_t wr = g.wrPos & kWindowMask;
  uint32_t unp = g.unpPos & kWindowMask;
  // With wr at 0xFFF00 and unp at 0x50 the data wraps: 256 bytes up to the window's end, then 80
  // from its start.
  uint32_t first = unp >= wr ? unp - wr : kWindowSize - wr;
  uint32_t second = unp >= wr ? 0 : unp;
  if (uint64_t(g.deliveredCount) + first + second > g.outputLimit) {
    // A piece that would exceed the entry's size is not copied at all; the negative count ends the
    // main loop.
    g.destUnpSize = -1;
    return;
  }
  std::memcpy(g.output + g.deliveredCount, g.window + wr, first);
  g.deliveredCount += first;
  std::memcpy(g.output + g.deliveredCount, g.window, second);
  g.deliveredCount += second;
}

void CopyMatch(uint32_t length, uint32_t distance) {
  g.lastDist = g.oldDist[g.oldDistPtr++ & 3] = distance;
  g.lastLength = length;
  g.destUnpSize -= int32_t(length);
  uint8_t* window = g.window;
  uint32_t dest = g.unpPos;
  uint32_t src = (dest - distance) & kWindowMask;
  if (src + length <= kWindowSize && dest + length <= kWindowSize) {
    // The second bound covers a source that wrapped round to lie ahead of the destination; memcpy
    // needs both bounds to rule out an overlap.
    if (distance >= length && distance <= kWindowSize - length) {
      std::memcpy(window + dest, window + src, length);  // source and destination apart
    } else {
      // Byte by byte on purpose: a short distance repeats what was just written.
      for (uint32_t i = 0; i < length; i++) window[dest + i] = window[src + i];
    }
    g.unpPos = (dest + length) & kWindowMask;
    return;
  }
  for (uint32_t i = 0; i < length; i++) {
    window[dest] = window[src];
    dest = (dest + 1) & kWindowMask;
    src = (src + 1) & kWindowMask;
  }
  g.unpPos = dest;
}

uint8_t DecodeAudio(uint32_t delta) {
  AudioVariables& v = g.audV[g.curChannel];
  v.byteCount++;
  v.d4 = v.d3;
  v.d3 = v.d2;
  v.d2 = v.lastDelta - v.d1;
  v.d1 = v.lastDelta;
  // Weights count in eighths: with last byte 100 and all weights 0 the sum is 800, so the
  // prediction is 100, and a delta of 3 yields 97.
  int predicted = 8 * v.lastByte + v.k1 * v.d1 + v.k2 * v.d2 + v.k3 * v.d3 + v.k4 * v.d4 + v.k5 * g.channelDelta;
  predicted = (predicted >> 3) & 0xFF;
  uint32_t c = uint32_t(predicted - int(delta)) & 0xFF;

  int e = int(int8_t(uint8_t(delta))) * 8;
  const int d[5] = {0, v.d1, v.d2, v.d3, v.d4};
  v.dif[0] += uint32_t(std::abs(e));
  for (int k = 1; k <= 4; k++) {
    // Each pair sums the error as it would be with this weight one lower (odd index) or one higher
    // (even index); dif[0] holds the error with the weights unchanged.
    v.dif[2 * k - 1] += uint32_t(std::abs(e - d[k]));
    v.dif[2 * k] += uint32_t(std::abs(e + d[k]));
  }
  v.dif[9] += uint32_t(std::abs(e - g.channelDelta));
  v.dif[10] += uint32_t(std::abs(e + g.channelDelta));

  v.lastDelta = int8_t(uint8_t(c - uint32_t(v.lastByte)));
  g.channelDelta = v.lastDelta;
  v.lastByte = int(c);

  if ((v.byteCount & 31) == 0) {
    uint32_t best = 0;
    for (uint32_t i = 1; i < 11; i++)
      if (v.dif[i] < v.dif[best]) best = i;
    std::memset(v.dif, 0, sizeof v.dif);
    int* weights[5] = {&v.k1, &v.k2, &v.k3, &v.k4, &v.k5};
    if (best > 0) {
      int& k = *weights[(best - 1) / 2];
      if (best & 1) {
        if (k >= -16) k--;
      } else if (k < 16) {
        k++;
      }
    }
  }
  return uint8_t(c);
}

}  // namespace

void Unpack(bool solid) {
  InitEntry(solid);
  g.windowClean = false;
  InitialFill();
  if (!solid) ReadTables();
  // Starting at size minus one, the count turns negative once the last byte is out; size 0 gives
  // -1 and skips the loop.
  g.destUnpSize = int32_t(g.outputLimit - 1);

  while (g.destUnpSize >= 0) {
    g.unpPos &= kWindowMask;
    if (g.inAddr > kRefillMainLoop) Refill();
    if (g.inAddr > g.dataEnd + kOverrunSlack) break;
    // Fewer than 270 bytes separate new data from the oldest unflushed byte, so the pending data
    // goes out before it can be overwritten. Equal positions mean that nothing is waiting.
    if (((g.wrPos - g.unpPos) & kWindowMask) < 270 && g.wrPos != g.unpPos) {
      Flush();
      g.wrPos = g.unpPos;
    }

    if (g.audioBlock) {
      uint32_t s = DecodeSymbol(g.md[g.curChannel]);
      if (s == 256) {
        ReadTables();
        continue;
      }
      g.window[g.unpPos++] = DecodeAudio(s);
      if (++g.curChannel >= g.channels) g.curChannel = 0;
      g.destUnpSize--;
      continue;
    }

    uint32_t s = DecodeSymbol(g.ld);
    if (s < 256) {
      g.window[g.unpPos++] = uint8_t(s);
      g.destUnpSize--;
    } else if (s >= 270) {
      uint32_t slot = s - 270;
      uint32_t length = kLengthBase[slot] + 3;
      if (uint32_t bits = kLengthBits[slot]) length += ReadBits(bits);
      uint32_t d = DecodeSymbol(g.dd);
      uint32_t distance = kDistBase[d] + 1;
      if (uint32_t bits = kDistBits[d]) distance += ReadBits(bits);
      if (distance >= 0x2000) length++;
      if (distance >= 0x40000) length++;
      CopyMatch(length, distance);
    } else if (s == 269) {
      ReadTables();
    } else if (s == 256) {
      CopyMatch(g.lastLength, g.lastDist);
    } else if (s < 261) {
      // Symbol 257 picks the newest distance and 260 the oldest of the four; the mask also handles
      // a pointer of 0, where 0 - 1 becomes 3.
      uint32_t distance = g.oldDist[(g.oldDistPtr - (s - 256)) & 3];
      uint32_t r = DecodeSymbol(g.rd);
      uint32_t length = kLengthBase[r] + 2;
      if (uint32_t bits = kLengthBits[r]) length += ReadBits(bits);
      if (distance >= 0x101) length++;
      if (distance >= 0x2000) length++;
      if (distance >= 0x40000) length++;
      CopyMatch(length, distance);
    } else {
      uint32_t k = s - 261;
      uint32_t distance = kShortBase[k] + 1;
      if (uint32_t bits = kShortBits[k]) distance += ReadBits(bits);
      CopyMatch(2, distance);
    }
  }

  // Tables that the next entry of a solid archive starts with follow the data.
  if (g.readTop >= g.inAddr + 5) {
    if (g.audioBlock) {
      if (DecodeSymbol(g.md[g.curChannel]) == 256) ReadTables();
    } else if (DecodeSymbol(g.ld) == 269) {
      ReadTables();
    }
  }
  g.unpPos &= kWindowMask;
  Flush();
  // Output of the next solid entry starts here, so bytes of this entry are not delivered again.
  g.wrPos = g.unpPos;
}

}  // namespace media_internal
