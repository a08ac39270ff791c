// MSZIP compression: the body is cut into 32 KiB blocks; each is deflated on
// its own (ending with a final deflate block) but with the previous 32 KiB
// of body as the preset dictionary, which is how readers inflate it.
#include <zlib.h>

#include <algorithm>

#include "tools/xwriter/xwriter.h"

namespace velmora::xwriter {

std::vector<uint8_t> CompressMszip(const uint8_t* body, size_t size, int level) {
  constexpr size_t kBlock = 32768;
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
    throw WriteError("cannot start the deflater");
  std::vector<uint8_t> out;
  std::vector<uint8_t> packed(deflateBound(&zs, kBlock) + 16);
  try {
    for (size_t at = 0; at < size; at += kBlock) {
      size_t n = std::min(kBlock, size - at);
      deflateReset(&zs);
      if (at > 0) {
        size_t hist = std::min(at, kBlock);
        deflateSetDictionary(&zs, body + at - hist, static_cast<uInt>(hist));
      }
      zs.next_in = const_cast<Bytef*>(body + at);
      zs.avail_in = static_cast<uInt>(n);
      zs.next_out = packed.data();
      zs.avail_out = static_cast<uInt>(packed.size());
      if (deflate(&zs, Z_FINISH) != Z_STREAM_END) throw WriteError("deflate failed");
      size_t csize = packed.size() - zs.avail_out;
      if (csize + 2 > 0xFFFF) throw WriteError("MSZIP block does not fit its size field");
      out.push_back(static_cast<uint8_t>(n & 0xFF));
      out.push_back(static_cast<uint8_t>(n >> 8));
      out.push_back(static_cast<uint8_t>((csize + 2) & 0xFF));
      out.push_back(static_cast<uint8_t>((csize + 2) >> 8));
      out.push_back('C');
      out.push_back('K');
      out.insert(out.end(), packed.begin(), packed.begin() + static_cast<ptrdiff_t>(csize));
    }
  } catch (...) {
    deflateEnd(&zs);
    throw;
  }
  deflateEnd(&zs);
  return out;
}

}  // namespace velmora::xwriter
