#include "platform/dxfile/mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dxfile/errors.h"

namespace platform::dxfile {
namespace {

constexpr size_t kHistory = 32768;
// Deflate cannot expand by more than about 1032:1, so a block's stated size must be
// within that of its packed bytes (plus a little for the smallest blocks).
constexpr size_t kMaxRatio = 1032;
constexpr size_t kRatioSlack = 64;

struct BlockHeader {
  size_t pos;       // of the u16 inflated size
  uint16_t usize;   // inflated bytes
  size_t packed;    // deflate bytes after "CK"
};

// Reads every block header without inflating, so a body whose blocks cannot add up to
// the size field, or that would be too large, is refused before anything is allocated.
std::vector<BlockHeader> ReadBlockHeaders(const uint8_t* data, size_t size, size_t base, size_t* total) {
  std::vector<BlockHeader> blocks;
  *total = 0;
  for (size_t pos = 4; pos < size;) {
    const std::string block = "MSZIP block " + std::to_string(blocks.size());
    if (size - pos < 6) Fail(DXFILEERR_BADFILE, block + ": truncated header", base + pos);
    uint16_t usize, csize;
    std::memcpy(&usize, data + pos, 2);
    std::memcpy(&csize, data + pos + 2, 2);
    if (csize < 2 || data[pos + 4] != 'C' || data[pos + 5] != 'K')
      Fail(DXFILEERR_BADFILE, block + ": no CK signature", base + pos);
    const size_t packed = static_cast<size_t>(csize) - 2;
    if (size - pos - 6 < packed) Fail(DXFILEERR_BADFILE, block + ": truncated data", base + pos);
    if (usize > packed * kMaxRatio + kRatioSlack)
      Fail(DXFILEERR_BADFILE,
           block + ": claims " + std::to_string(usize) + " bytes from " + std::to_string(packed) + " packed bytes",
           base + pos);
    blocks.push_back({pos, usize, packed});
    *total += usize;
    pos += 6 + packed;
  }
  return blocks;
}

struct Inflater {
  z_stream zs{};
  bool ok = false;
  Inflater() { ok = inflateInit2(&zs, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok) inflateEnd(&zs);
  }
};

}  // namespace

std::vector<uint8_t> InflateMszip(const uint8_t* data, size_t size, size_t prefix) {
  const size_t base = 16;  // positions are reported from the start of the file
  if (size < 4) Fail(DXFILEERR_BADFILE, "compressed file ends before its size field", base);
  uint32_t total;
  std::memcpy(&total, data, 4);
  if (total < 16) Fail(DXFILEERR_BADFILE, "compressed size field is smaller than the header", base);
  const size_t expected = total - 16;
  if (expected > kMaxInflatedBody)
    Fail(DXFILEERR_BADFILE,
         "the size field declares " + std::to_string(expected) + " inflated bytes, more than the " +
             std::to_string(kMaxInflatedBody >> 20) + " MiB this reader accepts",
         base);
  size_t available = 0;
  const std::vector<BlockHeader> blocks = ReadBlockHeaders(data, size, base, &available);
  if (available != expected)
    Fail(DXFILEERR_BADFILE,
         "the size field declares " + std::to_string(expected) + " inflated bytes, the blocks hold " +
             std::to_string(available),
         base);
  std::vector<uint8_t> out;
  out.reserve(prefix + expected + 1);
  out.resize(prefix);

  Inflater inf;
  if (!inf.ok) Fail(DXFILEERR_BADALLOC, "cannot start the inflater", base);
  for (size_t block = 0; block < blocks.size(); ++block) {
    const BlockHeader& b = blocks[block];
    const size_t blockPos = base + b.pos;
    if (inflateReset(&inf.zs) != Z_OK) Fail(DXFILEERR_INTERNALERROR, "inflater reset failed", blockPos);
    if (out.size() > prefix) {
      size_t hist = std::min(out.size() - prefix, kHistory);
      if (inflateSetDictionary(&inf.zs, out.data() + out.size() - hist, static_cast<uInt>(hist)) != Z_OK)
        Fail(DXFILEERR_INTERNALERROR, "inflater dictionary failed", blockPos);
    }
    const size_t start = out.size();
    // One byte of slack shows a block that inflates to more than it says.
    out.resize(start + b.usize + 1);
    inf.zs.next_in = const_cast<Bytef*>(data + b.pos + 6);
    inf.zs.avail_in = static_cast<uInt>(b.packed);
    inf.zs.next_out = out.data() + start;
    inf.zs.avail_out = static_cast<uInt>(b.usize) + 1;
    int rc = inflate(&inf.zs, Z_FINISH);
    size_t produced = b.usize + 1 - inf.zs.avail_out;
    if (rc != Z_STREAM_END || produced != b.usize)
      Fail(DXFILEERR_BADFILE,
           "MSZIP block " + std::to_string(block) + ": inflated " + std::to_string(produced) + " of " +
               std::to_string(b.usize) + " bytes" + (inf.zs.msg ? std::string(" (") + inf.zs.msg + ")" : ""),
           blockPos);
    out.resize(start + b.usize);
  }
  return out;
}

}  // namespace platform::dxfile
