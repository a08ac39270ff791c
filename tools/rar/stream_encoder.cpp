#include "tools/rar/stream_encoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "media/rar20_format.h"
#include "tools/rar/audio_predictor.h"

namespace velmora::rar {
namespace {

using namespace rar20;

constexpr uint32_t kLdSize = 298, kDdSize = 48, kRdSize = 28, kMdSize = 257;
constexpr uint32_t kLzTableSize = kLdSize + kDdSize + kRdSize;
constexpr uint32_t kOldTableSize = kMdSize * 4;
constexpr uint32_t kLzTableSymbol = 269;
constexpr uint32_t kMmTableSymbol = 256;
constexpr uint32_t kMaxMatch = 257;
constexpr size_t kBlockTokens = 32768;
constexpr size_t kAudioBlockBytes = 65536;
constexpr uint32_t kSegmentBytes = 65536;

uint32_t Bonus2(uint32_t d) { return (d >= 0x2000) + (d >= 0x40000); }
uint32_t Bonus3(uint32_t d) { return (d >= 0x101) + Bonus2(d); }

uint32_t LengthSlot(uint32_t v) {
  uint32_t s = 27;
  while (kLengthBase[s] > v) s--;
  return s;
}
uint32_t DistSlot(uint32_t distance) {
  uint32_t s = 47;
  while (kDistBase[s] + 1 > distance) s--;
  return s;
}
uint32_t ShortSlot(uint32_t distance) {
  uint32_t s = 7;
  while (kShortBase[s] + 1u > distance) s--;
  return s;
}

struct Token {
  uint32_t pos;
  uint32_t len;  // 0: the literal at pos
  uint32_t dist;
};

struct RepState {
  uint32_t oldDist[4] = {};
  uint32_t ptr = 0;
  uint32_t lastDist = 0;
  uint32_t lastLength = 0;
  void Push(uint32_t distance, uint32_t length) {
    lastDist = oldDist[ptr++ & 3] = distance;
    lastLength = length;
  }
};

// One coded LZ token: the LD symbol with its extra bits, then possibly a
// distance (DD) or repeat-length (RD) symbol with its extra bits.
struct Op {
  uint16_t ld;
  uint8_t ldBits;
  uint32_t ldExtra;
  uint8_t second;  // 0 none, 1 DD, 2 RD
  uint8_t secondSym;
  uint8_t secondBits;
  uint32_t secondExtra;
};

// How the decoder would be told about a match of `length` at `distance` in
// state `r`; false when no symbol can express it.
bool Classify(uint32_t length, uint32_t distance, const RepState& r, Op& op) {
  op = {};
  if (length == r.lastLength && distance == r.lastDist && length > 0) {
    op.ld = 256;
    return true;
  }
  for (uint32_t k = 1; k <= 4; k++) {
    if (r.oldDist[(r.ptr - k) & 3] != distance) continue;
    int v = int(length) - 2 - int(Bonus3(distance));
    if (v >= 0 && v <= 255) {
      uint32_t slot = LengthSlot(uint32_t(v));
      op = {uint16_t(256 + k), 0, 0, 2, uint8_t(slot), kLengthBits[slot], uint32_t(v) - kLengthBase[slot]};
      return true;
    }
    break;
  }
  if (length == 2 && distance >= 1 && distance <= 256) {
    uint32_t k = ShortSlot(distance);
    op = {uint16_t(261 + k), kShortBits[k], distance - 1 - kShortBase[k], 0, 0, 0, 0};
    return true;
  }
  int v = int(length) - 3 - int(Bonus2(distance));
  if (v >= 0 && v <= 255 && distance >= 1 && distance < (1u << 20)) {
    uint32_t slot = LengthSlot(uint32_t(v));
    uint32_t d = DistSlot(distance);
    op = {uint16_t(270 + slot), kLengthBits[slot], uint32_t(v) - kLengthBase[slot],
          1,  uint8_t(d),        kDistBits[d],      distance - 1 - kDistBase[d]};
    return true;
  }
  return false;
}

struct LevelParams {
  uint32_t chain;
  uint32_t nice;
  bool lazy;
};

LevelParams ParamsFor(int level) {
  switch (std::clamp(level, 1, 5)) {
    case 1: return {8, 32, false};
    case 2: return {16, 64, true};
    case 3: return {48, 128, true};
    case 4: return {128, 200, true};
    default: return {512, kMaxMatch, true};
  }
}

struct Candidate {
  uint32_t len = 0;
  uint32_t dist = 0;
  int score = 0;  // sixteenths of a bit saved against literals
};

uint32_t ExtraBitsOf(const Op& op) { return op.ldBits + op.secondBits; }

// Bit costs (in sixteenths of a bit) the parser weighs matches with: literals
// from the entry's own byte statistics (plus two bits, which measured best:
// Huffman codes and table changes cost literals more than their entropy),
// match symbols from the tables in use when there are some, from typical
// values otherwise.
struct CostModel {
  int literal[256];
  int ld[kLdSize];
  int dd[kDdSize];
  int rd[kRdSize];
  std::vector<int> prefix;  // literal costs summed over the entry, from its first byte
  uint32_t base = 0;

  int Literals(uint32_t pos, uint32_t len) const { return prefix[pos + len - base] - prefix[pos - base]; }
};

int CostOfLength(uint8_t length) { return length ? 16 * length : 16 * 12; }

void BuildCostModel(CostModel& m, const uint8_t* data, uint32_t base, size_t size, const HuffmanCode* ld,
                    const HuffmanCode* dd, const HuffmanCode* rd) {
  uint32_t hist[256] = {};
  for (size_t i = 0; i < size; i++) hist[data[i]]++;
  for (int b = 0; b < 256; b++) {
    double bits = hist[b] ? std::log2(double(size) / hist[b]) : 12.0;
    m.literal[b] = int(16 * std::clamp(bits + 2.0, 1.0, 14.0));
  }
  for (uint32_t s = 0; s < kLdSize; s++) m.ld[s] = ld ? CostOfLength(ld->lengths[s]) : 16 * (s == 256 ? 4 : s < 270 ? 7 : 8);
  for (uint32_t s = 0; s < kDdSize; s++) m.dd[s] = dd ? CostOfLength(dd->lengths[s]) : 16 * 5;
  for (uint32_t s = 0; s < kRdSize; s++) m.rd[s] = rd ? CostOfLength(rd->lengths[s]) : 16 * 4;
  m.base = base;
  m.prefix.assign(size + 1, 0);
  for (size_t i = 0; i < size; i++) m.prefix[i + 1] = m.prefix[i] + m.literal[data[i]];
}

// Bits saved by coding `len` bytes at `pos` as this match instead of literals.
int ScoreOf(uint32_t pos, uint32_t len, uint32_t dist, const RepState& r, const CostModel& m) {
  Op op;
  if (!Classify(len, dist, r, op)) return 0;
  int cost = m.ld[op.ld] + 16 * int(ExtraBitsOf(op));
  if (op.second == 1) cost += m.dd[op.secondSym];
  if (op.second == 2) cost += m.rd[op.secondSym];
  return m.Literals(pos, len) - cost;
}

Candidate FindBest(const MatchFinder& mf, uint32_t pos, uint32_t maxLen, const RepState& r, const CostModel& m) {
  Candidate best;
  auto consider = [&](uint32_t len, uint32_t dist) {
    if (len < 2) return;
    int score = ScoreOf(pos, len, dist, r, m);
    if (score > best.score) best = {len, dist, score};
  };
  if (r.lastLength && r.lastLength <= maxLen && mf.LengthAt(pos, r.lastDist, r.lastLength) == r.lastLength)
    consider(r.lastLength, r.lastDist);
  for (uint32_t k = 1; k <= 4; k++) {
    uint32_t d = r.oldDist[(r.ptr - k) & 3];
    if (d) consider(mf.LengthAt(pos, d, maxLen), d);
  }
  Match found = mf.Longest(pos, maxLen);
  if (found.length >= 3) consider(found.length, found.distance);
  if (maxLen >= 2 && best.len == 0) {
    // Length-2 matches nearby have their own short symbols.
    if (uint32_t d = mf.NearestPair(pos, 256)) consider(2, d);
  }
  return best;
}

void ParseLz(MatchFinder& mf, uint32_t begin, uint32_t end, RepState rep, const LevelParams& lp,
             const CostModel& costs, std::vector<Token>& out) {
  uint32_t pos = begin;
  bool haveNext = false;  // `next` already holds the best match at pos
  Candidate next;
  while (pos < end) {
    mf.InsertUpTo(pos);
    Candidate cand = haveNext ? next : FindBest(mf, pos, std::min(kMaxMatch, end - pos), rep, costs);
    haveNext = false;
    if (cand.len && lp.lazy && cand.len < lp.nice && pos + 1 < end) {
      mf.InsertUpTo(pos + 1);
      next = FindBest(mf, pos + 1, std::min(kMaxMatch, end - pos - 1), rep, costs);
      if (next.score > cand.score + 16) {
        // A literal here and the better match from the next byte on; a literal
        // leaves the repeat state as it is, so `next` stays valid.
        cand = {};
        haveNext = true;
      }
    }
    if (cand.len) {
      out.push_back({pos, cand.len, cand.dist});
      rep.Push(cand.dist, cand.len);
      pos += cand.len;
    } else {
      out.push_back({pos, 0, 0});
      pos++;
    }
  }
}

// Estimated bits for coding symbols with these frequencies: their entropy,
// but at least one bit each, as no prefix code does better.
double EntropyBits(const uint32_t* freqs, size_t n) {
  double total = 0, sum = 0;
  for (size_t i = 0; i < n; i++) total += freqs[i];
  if (total == 0) return 0;
  for (size_t i = 0; i < n; i++)
    if (freqs[i]) sum += freqs[i] * std::max(1.0, std::log2(total / freqs[i]));
  return sum;
}

struct WavLayout {
  bool found = false;
  uint32_t lanes = 0;       // byte channels: channels × bytes per sample
  uint32_t dataOffset = 0;  // first sample byte
};

uint32_t Le32(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }
uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// Uncompressed PCM in a RIFF WAVE file whose interleaved byte lanes fit the
// decoder's four channels.
WavLayout DetectWav(const uint8_t* p, size_t n) {
  WavLayout w;
  if (n < 44 || std::memcmp(p, "RIFF", 4) != 0 || std::memcmp(p + 8, "WAVE", 4) != 0) return w;
  uint32_t lanes = 0;
  for (size_t off = 12; off + 8 <= n;) {
    uint32_t size = Le32(p + off + 4);
    if (std::memcmp(p + off, "fmt ", 4) == 0 && off + 24 <= n) {
      uint16_t format = Le16(p + off + 8), channels = Le16(p + off + 10), bits = Le16(p + off + 22);
      if (format == 1 && (bits == 8 || bits == 16)) lanes = channels * (bits / 8u);
    } else if (std::memcmp(p + off, "data", 4) == 0) {
      if (lanes >= 1 && lanes <= 4) {
        w.found = true;
        w.lanes = lanes;
        w.dataOffset = uint32_t(off + 8);
      }
      return w;
    }
    off += 8 + size + (size & 1);
  }
  return w;
}

double EstimateAudioBits(const uint8_t* p, size_t n, uint32_t channels) {
  AudioPredictor pred[4] = {};
  int channelDelta = 0;
  static thread_local uint32_t hist[4][256];
  std::memset(hist, 0, sizeof hist);
  for (size_t i = 0; i < n; i++) {
    uint32_t c = uint32_t(i % channels);
    hist[c][pred[c].Encode(p[i], channelDelta)]++;
  }
  double bits = 0;
  for (uint32_t c = 0; c < channels; c++) bits += EntropyBits(hist[c], 256) + 600;
  return bits;
}

struct Run {
  bool audio;
  uint32_t channels;
  uint32_t begin, end;        // history positions
  std::vector<Token> tokens;  // LZ runs
};

// Symbol counts of LZ-coded data: LD (literals, match and table symbols), DD, RD.
struct LzFrequencies {
  std::vector<uint32_t> ld = std::vector<uint32_t>(kLdSize, 0);
  std::vector<uint32_t> dd = std::vector<uint32_t>(kDdSize, 0);
  std::vector<uint32_t> rd = std::vector<uint32_t>(kRdSize, 0);
  void Count(const Op& op) {
    ld[op.ld]++;
    if (op.second == 1) dd[op.secondSym]++;
    if (op.second == 2) rd[op.secondSym]++;
  }
};

// LZ estimate of a segment from its own symbol statistics; `rep` moves on as the decoder's
// would.
double EstimateLzBits(const Token* first, const Token* last, const std::vector<uint8_t>& hist, RepState& rep) {
  LzFrequencies f;
  double extra = 0;
  for (const Token* t = first; t != last; ++t) {
    Op op;
    if (t->len && Classify(t->len, t->dist, rep, op)) {
      rep.Push(t->dist, t->len);
      f.Count(op);
      extra += ExtraBitsOf(op);
    } else {
      f.ld[hist[t->pos]]++;
    }
  }
  return EntropyBits(f.ld.data(), f.ld.size()) + EntropyBits(f.dd.data(), f.dd.size()) +
         EntropyBits(f.rd.data(), f.rd.size()) + extra + 900;
}

// The channel count that codes the bytes best in multimedia mode (a WAV file's samples are
// tried with its own lane count only), or 0 when LZ at lzBits does better. With multimedia
// on, the best audio coding is taken whatever LZ costs.
uint32_t AudioChannels(const uint8_t* bytes, uint32_t n, double lzBits, const WavLayout& wav, MultimediaMode mode) {
  if (n < 256) return 0;
  uint32_t bestChannels = 0;
  double bestBits = lzBits;
  const uint32_t lo = wav.found ? wav.lanes : 1, hi = wav.found ? wav.lanes : 4;
  for (uint32_t ch = lo; ch <= hi; ch++) {
    double bits = EstimateAudioBits(bytes, n, ch);
    if (bits < bestBits || (mode == MultimediaMode::kOn && bestChannels == 0)) {
      bestBits = bits;
      bestChannels = ch;
    }
  }
  return bestChannels;
}

// Segments at token boundaries near every kSegmentBytes from firstCut on: the first token
// of each segment, then tokens.size().
std::vector<size_t> SegmentCuts(const std::vector<Token>& tokens, uint32_t firstCut) {
  std::vector<size_t> cuts = {0};
  uint32_t next = firstCut;
  for (size_t i = 0; i < tokens.size(); i++) {
    if (tokens[i].pos >= next) {
      cuts.push_back(i);
      next = tokens[i].pos + kSegmentBytes;
    }
  }
  cuts.push_back(tokens.size());
  return cuts;
}

// Lines up each multimedia run after an LZ run so that its first byte falls to the channel
// the decoder will be on (sample byte lanes stay aligned, counted from `origin`): the LZ run
// takes the bytes in between as literals. The decoder starts on `channel`.
void AlignAudioRuns(std::vector<Run>& runs, uint32_t channel, uint32_t origin) {
  uint32_t cur = channel;
  for (size_t i = 0; i < runs.size(); i++) {
    Run& r = runs[i];
    if (!r.audio) continue;
    if (cur >= r.channels) cur = 0;
    if (i > 0 && !runs[i - 1].audio) {
      uint32_t lane = uint32_t((r.begin - origin) % r.channels);
      uint32_t shift = std::min<uint32_t>((cur + r.channels - lane) % r.channels, r.end - r.begin);
      for (uint32_t k = 0; k < shift; k++) runs[i - 1].tokens.push_back({r.begin + k, 0, 0});
      runs[i - 1].end += shift;
      r.begin += shift;
    }
    cur = uint32_t((cur + (r.end - r.begin)) % r.channels);
  }
}

// Splits the parsed entry (history positions base to end) into runs of LZ and multimedia
// coding, segment by segment, whichever is estimated smaller. `rep` and `channel` are the
// decoder's repeat state and channel at the entry's start.
std::vector<Run> SplitRuns(std::vector<Token> tokens, const std::vector<uint8_t>& hist, uint32_t base, uint32_t end,
                           RepState rep, uint32_t channel, MultimediaMode mode) {
  std::vector<Run> runs;
  const uint32_t size = end - base;
  if (mode == MultimediaMode::kOff || size < 1024) {
    runs.push_back({false, 0, base, end, std::move(tokens)});
    return runs;
  }
  const WavLayout wav = DetectWav(hist.data() + base, size);
  const std::vector<size_t> cuts = SegmentCuts(tokens, base + (wav.found ? wav.dataOffset : kSegmentBytes));
  for (size_t c = 0; c + 1 < cuts.size(); c++) {
    uint32_t b = tokens[cuts[c]].pos;
    uint32_t e = cuts[c + 1] < tokens.size() ? tokens[cuts[c + 1]].pos : end;
    const double lzBits = EstimateLzBits(tokens.data() + cuts[c], tokens.data() + cuts[c + 1], hist, rep);
    const bool isHeader = wav.found && e <= base + wav.dataOffset;
    const uint32_t channels = isHeader ? 0 : AudioChannels(hist.data() + b, e - b, lzBits, wav, mode);
    const bool audio = channels != 0;
    if (!runs.empty() && runs.back().audio == audio && runs.back().channels == channels) {
      runs.back().end = e;
    } else {
      runs.push_back({audio, channels, b, e, {}});
    }
    if (!audio) runs.back().tokens.insert(runs.back().tokens.end(), tokens.begin() + cuts[c], tokens.begin() + cuts[c + 1]);
  }
  AlignAudioRuns(runs, channel, base + (wav.found ? wav.dataOffset : 0));
  return runs;
}

}  // namespace

struct StreamEncoder::State {
  explicit State(const EncoderOptions& o)
      : options(o), finder(o.windowSize, ParamsFor(o.level).chain, ParamsFor(o.level).nice), params(ParamsFor(o.level)) {}

  const EncoderOptions options;
  EncoderStats stats;
  MatchFinder finder;
  LevelParams params;

  // The decoder's state as it will be.
  RepState rep;
  uint8_t oldTable[kOldTableSize] = {};
  bool haveTables = false;
  bool audio = false;
  uint32_t channels = 1;
  uint32_t curChannel = 0;
  int channelDelta = 0;
  AudioPredictor predictors[4] = {};
  HuffmanCode ld, dd, rd, md[4];

  // Where the next table change goes while the previous entry is still open.
  BitWriter* previous = nullptr;

  void ResetStream() {
    finder.Reset();
    rep = {};
    std::memset(oldTable, 0, sizeof oldTable);
    haveTables = false;
    curChannel = 0;
    channelDelta = 0;
    for (AudioPredictor& p : predictors) p = {};
  }

  void EncodeRun(const Run& run, BitWriter& out);
  void EncodeLzBlock(const Token* first, const Token* last, BitWriter& out);
  void EncodeAudioBlock(uint32_t first, uint32_t last, uint32_t ch, BitWriter& out);
  // A new stream must start with tables even when it holds no bytes.
  void EmitStartTables(BitWriter& out);
  void EmitTables(BitWriter& out, bool audioTables, uint32_t ch, const uint8_t* lengths, uint32_t n);
  void StartData();
  void Pad(BitWriter& out) const;
};

StreamEncoder::StreamEncoder(const EncoderOptions& options) : s_(std::make_unique<State>(options)) {}

StreamEncoder::~StreamEncoder() = default;

const EncoderStats& StreamEncoder::Stats() const { return s_->stats; }

namespace {

// Code-length symbols (0..18) with their extra bits for one table, coded
// against `base` (the previous lengths, or zeros).
struct LengthOp {
  uint8_t sym;
  uint8_t bits;
  uint8_t extra;
};

std::vector<LengthOp> RunLengthCode(const uint8_t* lengths, const uint8_t* base, uint32_t n) {
  std::vector<LengthOp> ops;
  for (uint32_t i = 0; i < n;) {
    uint8_t v = lengths[i];
    uint32_t run = 1;
    while (i + run < n && lengths[i + run] == v) run++;
    if (v == 0 && run >= 11) {
      uint32_t r = std::min<uint32_t>(run, 138);
      ops.push_back({18, 7, uint8_t(r - 11)});
      i += r;
    } else if (v == 0 && run >= 3) {
      uint32_t r = std::min<uint32_t>(run, 10);
      ops.push_back({17, 3, uint8_t(r - 3)});
      i += r;
    } else if (i > 0 && v == lengths[i - 1] && run >= 3 &&
               !std::equal(lengths + i, lengths + i + std::min<uint32_t>(run, 6), base + i)) {
      uint32_t r = std::min<uint32_t>(run, 6);
      ops.push_back({16, 2, uint8_t(r - 3)});
      i += r;
    } else {
      ops.push_back({uint8_t((v - base[i]) & 15), 0, 0});
      i++;
    }
  }
  return ops;
}

struct EncodedTables {
  bool keep;
  HuffmanCode bd;
  std::vector<LengthOp> ops;
  uint64_t bits;
};

EncodedTables PlanTables(const uint8_t* lengths, uint32_t n, const uint8_t* oldTable) {
  static const uint8_t zeros[kOldTableSize] = {};
  EncodedTables best{};
  best.bits = UINT64_MAX;
  for (bool keep : {true, false}) {
    EncodedTables t;
    t.keep = keep;
    t.ops = RunLengthCode(lengths, keep ? oldTable : zeros, n);
    std::vector<uint32_t> freqs(19, 0);
    for (const LengthOp& op : t.ops) freqs[op.sym]++;
    t.bd.Build(freqs);
    t.bits = 4 + 19 * 4 + t.bd.Cost(freqs);
    for (const LengthOp& op : t.ops) t.bits += op.bits;
    if (t.bits < best.bits) best = std::move(t);
  }
  return best;
}

}  // namespace

// --- everything below writes bits and moves the mirrored decoder state ---

namespace {

void WriteCode(BitWriter& w, const HuffmanCode& code, uint32_t sym) { w.Put(code.codes[sym], code.lengths[sym]); }

}  // namespace

void StreamEncoder::Encode(const uint8_t* data, size_t size, BitWriter* previous, BitWriter& out) {
  State& s = *s_;
  if (!previous) s.ResetStream();
  s.previous = previous;
  const uint32_t base = uint32_t(s.finder.History().size());
  s.finder.Append(data, size);
  const uint32_t end = base + uint32_t(size);

  // 1. LZ parse of the whole entry.
  std::vector<Token> tokens;
  CostModel costs;
  const bool lzTables = s.haveTables && !s.audio;
  BuildCostModel(costs, data, base, size, lzTables ? &s.ld : nullptr, lzTables ? &s.dd : nullptr,
                 lzTables ? &s.rd : nullptr);
  ParseLz(s.finder, base, end, s.rep, s.params, costs, tokens);

  // 2. Split into runs of LZ and multimedia coding.
  const std::vector<Run> runs =
      SplitRuns(std::move(tokens), s.finder.History(), base, end, s.rep, s.curChannel, s.options.multimedia);

  // 3. Emit.
  for (const Run& run : runs) s.EncodeRun(run, out);
  if (!s.haveTables) s.EmitStartTables(out);
  s.StartData();
}

void StreamEncoder::Close(BitWriter& out) { s_->Pad(out); }

void StreamEncoder::State::EncodeRun(const Run& run, BitWriter& out) {
  if (!run.audio) {
    for (size_t first = 0; first < run.tokens.size(); first += kBlockTokens) {
      const size_t last = std::min(run.tokens.size(), first + kBlockTokens);
      EncodeLzBlock(run.tokens.data() + first, run.tokens.data() + last, out);
    }
    return;
  }
  for (uint32_t first = run.begin; first < run.end; first += kAudioBlockBytes)
    EncodeAudioBlock(first, std::min<uint32_t>(run.end, first + uint32_t(kAudioBlockBytes)), run.channels, out);
}

void StreamEncoder::State::EncodeLzBlock(const Token* first, const Token* last, BitWriter& out) {
  const std::vector<uint8_t>& hist = finder.History();
  // Symbols with the real state; a token no symbol can express becomes literals.
  std::vector<Op> ops;
  RepState after = rep;
  for (const Token* t = first; t != last; ++t) {
    Op op;
    if (t->len && Classify(t->len, t->dist, after, op)) {
      after.Push(t->dist, t->len);
      ops.push_back(op);
    } else {
      uint32_t n = t->len ? t->len : 1;
      for (uint32_t k = 0; k < n; k++) ops.push_back({hist[t->pos + k], 0, 0, 0, 0, 0, 0});
    }
  }
  LzFrequencies f;
  for (const Op& op : ops) f.Count(op);
  f.ld[kLzTableSymbol]++;
  if (std::all_of(f.ld.begin(), f.ld.begin() + 256, [](uint32_t n) { return n == 0; })) f.ld[0]++;
  HuffmanCode nl, nd, nr;
  nl.Build(f.ld);
  nd.Build(f.dd);
  nr.Build(f.rd);
  std::vector<uint8_t> lengths(nl.lengths);
  lengths.insert(lengths.end(), nd.lengths.begin(), nd.lengths.end());
  lengths.insert(lengths.end(), nr.lengths.begin(), nr.lengths.end());
  bool change = !haveTables || audio;
  if (!change) {
    uint64_t reuse = ld.Cost(f.ld);
    uint64_t dcost = dd.Cost(f.dd), rcost = rd.Cost(f.rd);
    uint64_t fresh = nl.Cost(f.ld) + nd.Cost(f.dd) + nr.Cost(f.rd) + PlanTables(lengths.data(), kLzTableSize, oldTable).bits;
    change = reuse == UINT64_MAX || dcost == UINT64_MAX || rcost == UINT64_MAX || fresh < reuse + dcost + rcost;
  }
  if (change) EmitTables(out, false, 0, lengths.data(), kLzTableSize);
  StartData();
  for (const Op& op : ops) {
    WriteCode(out, ld, op.ld);
    out.Put(op.ldExtra, op.ldBits);
    if (op.second == 1) WriteCode(out, dd, op.secondSym);
    if (op.second == 2) WriteCode(out, rd, op.secondSym);
    out.Put(op.secondExtra, op.secondBits);
  }
  rep = after;
}

void StreamEncoder::State::EncodeAudioBlock(uint32_t first, uint32_t last, uint32_t ch, BitWriter& out) {
  const std::vector<uint8_t>& hist = finder.History();
  const bool mustChange = !haveTables || !audio || channels != ch;
  // The table read that a change brings may put the decoder on channel 0.
  uint32_t cur = mustChange && curChannel >= ch ? 0 : curChannel;
  std::vector<uint8_t> deltas(last - first);
  std::vector<uint8_t> lanes(last - first);
  std::vector<std::vector<uint32_t>> freqs(ch, std::vector<uint32_t>(kMdSize, 0));
  for (uint32_t i = first; i < last; i++) {
    uint8_t d = predictors[cur].Encode(hist[i], channelDelta);
    deltas[i - first] = d;
    lanes[i - first] = uint8_t(cur);
    freqs[cur][d]++;
    if (++cur >= ch) cur = 0;
  }
  std::vector<uint8_t> lengths;
  uint64_t fresh = 0, reuse = 0;
  for (uint32_t c = 0; c < ch; c++) {
    freqs[c][kMmTableSymbol]++;
    if (std::all_of(freqs[c].begin(), freqs[c].begin() + 256, [](uint32_t f) { return f == 0; })) freqs[c][0]++;
    HuffmanCode code;
    code.Build(freqs[c]);
    fresh += code.Cost(freqs[c]);
    if (!mustChange) {
      uint64_t r = md[c].Cost(freqs[c]);
      reuse = (r == UINT64_MAX || reuse == UINT64_MAX) ? UINT64_MAX : reuse + r;
    }
    lengths.insert(lengths.end(), code.lengths.begin(), code.lengths.end());
  }
  bool change = mustChange;
  if (!change) {
    fresh += PlanTables(lengths.data(), kMdSize * ch, oldTable).bits;
    change = reuse == UINT64_MAX || fresh < reuse;
  }
  if (change) EmitTables(out, true, ch, lengths.data(), kMdSize * ch);
  StartData();
  for (size_t i = 0; i < deltas.size(); i++) WriteCode(out, md[lanes[i]], deltas[i]);
  curChannel = cur;
}

void StreamEncoder::State::EmitStartTables(BitWriter& out) {
  std::vector<uint32_t> fl(kLdSize, 0);
  fl[0] = fl[kLzTableSymbol] = 1;
  HuffmanCode nl;
  nl.Build(fl);
  std::vector<uint8_t> lengths(kLzTableSize, 0);
  std::copy(nl.lengths.begin(), nl.lengths.end(), lengths.begin());
  EmitTables(out, false, 0, lengths.data(), kLzTableSize);
}

// Writes the tables (lengths of `n` entries) for the given mode: into the still-open
// previous entry when this entry has not written anything yet, preceded by the table symbol
// unless the stream is just starting.
void StreamEncoder::State::EmitTables(BitWriter& out, bool audioTables, uint32_t ch, const uint8_t* lengths,
                                      uint32_t n) {
  BitWriter& w = previous ? *previous : out;
  if (haveTables) {
    if (audio) WriteCode(w, md[curChannel], kMmTableSymbol);
    else WriteCode(w, ld, kLzTableSymbol);
  }
  EncodedTables t = PlanTables(lengths, n, oldTable);
  w.Put(audioTables ? 1 : 0, 1);
  w.Put(t.keep ? 1 : 0, 1);
  if (audioTables) w.Put(ch - 1, 2);
  for (uint32_t i = 0; i < 19; i++) w.Put(t.bd.lengths[i], 4);
  for (const LengthOp& op : t.ops) {
    WriteCode(w, t.bd, op.sym);
    w.Put(op.extra, op.bits);
  }
  audio = audioTables;
  if (audioTables) {
    channels = ch;
    if (curChannel >= ch) curChannel = 0;
    for (uint32_t c = 0; c < ch; c++) {
      md[c].lengths.assign(lengths + kMdSize * c, lengths + kMdSize * (c + 1));
      md[c].codes = CanonicalCodes(md[c].lengths);
    }
    stats.multimediaBlocks++;
  } else {
    ld.lengths.assign(lengths, lengths + kLdSize);
    dd.lengths.assign(lengths + kLdSize, lengths + kLdSize + kDdSize);
    rd.lengths.assign(lengths + kLdSize + kDdSize, lengths + kLzTableSize);
    ld.codes = CanonicalCodes(ld.lengths);
    dd.codes = CanonicalCodes(dd.lengths);
    rd.codes = CanonicalCodes(rd.lengths);
    stats.lzBlocks++;
  }
  std::memset(oldTable, 0, sizeof oldTable);
  std::memcpy(oldTable, lengths, n);
  haveTables = true;
  previous = nullptr;  // the previous entry now ends with these tables
}

// Before this entry's own first symbol the previous entry is complete.
void StreamEncoder::State::StartData() {
  if (previous) {
    Pad(*previous);
    previous = nullptr;
  }
}

void StreamEncoder::State::Pad(BitWriter& out) const {
  if (!options.padded || out.BitCount() == 0 || !haveTables) return;
  // Padding bytes could be read as one more symbol: make it a harmless one.
  const HuffmanCode& code = audio ? md[curChannel] : ld;
  for (uint32_t sym = 0; sym < 256; sym++) {
    if (code.lengths[sym]) {
      WriteCode(out, code, sym);
      return;
    }
  }
}

}  // namespace velmora::rar
