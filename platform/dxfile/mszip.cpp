#include "platform/dxfile/mszip.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/dxfile/errors.h"

namespace platform::dxfile {
namespace {

constexpr size_t kHistory = 32768;
// Deflate cannot expand by more than about 1032:1; a size field claiming more
// than that is not trusted for the up-front allocation.
constexpr size_t kMaxRatio = 1032;

struct Inflater {
  z_stream zs{};
  bool ok = false;
  Inflater() { ok = inflateInit2(&zs, -MAX_WBITS) == Z_OK; }
  ~Inflater() {
    if (ok) inflateEnd(&zs);
  }
};

}  // namespace

std::vector<uint8_t> InflateMszip(const uint8_t* data, size_t size) {
  const size_t base = 16;  // positions are reported from the start of the file
  if (size < 4) Fail(DXFILEERR_BADFILE, "compressed file ends before its size field", base);
  uint32_t total;
  std::memcpy(&total, data, 4);
  if (total < 16) Fail(DXFILEERR_BADFILE, "compressed size field is smaller than the header", base);
  size_t expected = total - 16;
  std::vector<uint8_t> out;
  out.reserve(std::min(expected, size * kMaxRatio));

  Inflater inf;
  if (!inf.ok) Fail(DXFILEERR_BADALLOC, "cannot start the inflater", base);
  size_t pos = 4;
  unsigned block = 0;
  while (pos < size) {
    size_t blockPos = base + pos;
    if (size - pos < 6) Fail(DXFILEERR_BADFILE, "MSZIP block " + std::to_string(block) + ": truncated header", blockPos);
    uint16_t usize, csize;
    std::memcpy(&usize, data + pos, 2);
    std::memcpy(&csize, data + pos + 2, 2);
    if (csize < 2 || data[pos + 4] != 'C' || data[pos + 5] != 'K')
      Fail(DXFILEERR_BADFILE, "MSZIP block " + std::to_string(block) + ": no CK signature", blockPos);
    size_t packed = static_cast<size_t>(csize) - 2;
    if (size - pos - 6 < packed)
      Fail(DXFILEERR_BADFILE, "MSZIP block " + std::to_string(block) + ": truncated data", blockPos);
    if (out.size() + usize > expected)
      Fail(DXFILEERR_BADFILE, "MSZIP block " + std::to_string(block) + ": more data than the size field says",
           blockPos);

    if (inflateReset(&inf.zs) != Z_OK) Fail(DXFILEERR_INTERNALERROR, "inflater reset failed", blockPos);
    if (!out.empty()) {
      size_t hist = std::min(out.size(), kHistory);
      if (inflateSetDictionary(&inf.zs, out.data() + out.size() - hist, static_cast<uInt>(hist)) != Z_OK)
        Fail(DXFILEERR_INTERNALERROR, "inflater dictionary failed", blockPos);
    }
    size_t start = out.size();
    // One byte of slack shows a block that inflates to more than it says.
    out.resize(start + usize + 1);
    inf.zs.next_in = const_cast<Bytef*>(data + pos + 6);
    inf.zs.avail_in = static_cast<uInt>(packed);
    inf.zs.next_out = out.data() + start;
    inf.zs.avail_out = static_cast<uInt>(usize) + 1;
    int rc = inflate(&inf.zs, Z_FINISH);
    size_t produced = usize + 1 - inf.zs.avail_out;
    if (rc != Z_STREAM_END || produced != usize)
      Fail(DXFILEERR_BADFILE,
           "MSZIP block " + std::to_string(block) + ": inflated " + std::to_string(produced) + " of " +
               std::to_string(usize) + " bytes" + (inf.zs.msg ? std::string(" (") + inf.zs.msg + ")" : ""),
           blockPos);
    out.resize(start + usize);
    pos += 6 + packed;
    ++block;
  }
  if (out.size() != expected)
    Fail(DXFILEERR_BADFILE,
         "compressed body inflated to " + std::to_string(out.size()) + " of " + std::to_string(expected) + " bytes",
         base + size);
  return out;
}

}  // namespace platform::dxfile
