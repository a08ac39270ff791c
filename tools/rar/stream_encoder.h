// The RAR 2.0 compressor for one stream: a single entry, or every packed entry
// of a solid chain. It keeps an exact copy of the state the decoder will have
// (repeat distances, previous code lengths, mode, channels, predictors) so that
// every symbol it writes means to the decoder what it meant here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "tools/rar/bit_writer.h"
#include "tools/rar/huffman.h"
#include "tools/rar/match_finder.h"

namespace velmora::rar {

enum class MultimediaMode { kAuto, kOn, kOff };

struct EncoderOptions {
  int level = 3;                      // 1 fastest .. 5 best
  uint32_t windowSize = 1u << 20;     // dictionary, 64 KiB .. 1 MiB
  MultimediaMode multimedia = MultimediaMode::kAuto;
  bool padded = false;                // streams are padded to 16 bytes (encrypted)
};

struct EncoderStats {
  uint32_t lzBlocks = 0;          // tables read in LZ mode
  uint32_t multimediaBlocks = 0;  // tables read in multimedia mode
};

class StreamEncoder {
 public:
  explicit StreamEncoder(const EncoderOptions& options);
  ~StreamEncoder();

  // Encodes one entry into `out`. With `previous` null the entry starts a new
  // stream (the decoder resets its state); otherwise it continues the stream
  // whose last entry wrote `previous`, which is still open so that tables for
  // this entry can be appended to it; it is closed before this call returns.
  void Encode(const uint8_t* data, size_t size, BitWriter* previous, BitWriter& out);

  // Ends an entry's stream: pads it so that the decoder's look-ahead at the
  // end of the entry cannot mistake padding for a table change.
  void Close(BitWriter& out);

  const EncoderStats& Stats() const;

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace velmora::rar
