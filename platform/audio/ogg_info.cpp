// Ogg pages start with "OggS", a version byte of 0, a header-type byte, the
// 64-bit granule position (for Vorbis: samples per channel decoded up to the
// end of the page), serial, sequence, CRC, a segment count and the segment
// table. The first page carries the Vorbis identification packet: type 1,
// "vorbis", a 32-bit version, channels and rate. The stream's length is the
// granule position of its last page.
#include "platform/audio/ogg_info.h"

#include <cstring>

namespace platform::audio {
namespace {

constexpr std::size_t kPageHeaderSize = 27;

std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Read64(const std::uint8_t* p) { return Read32(p) | static_cast<std::uint64_t>(Read32(p + 4)) << 32; }

// The size of the page starting at `offset`, or 0 when no whole page starts there.
std::size_t PageSizeAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
  if (size - offset < kPageHeaderSize || std::memcmp(data + offset, "OggS", 4) != 0 || data[offset + 4] != 0) return 0;
  const std::size_t segments = data[offset + 26];
  if (size - offset < kPageHeaderSize + segments) return 0;
  std::size_t body = 0;
  for (std::size_t i = 0; i < segments; ++i) body += data[offset + kPageHeaderSize + i];
  const std::size_t page = kPageHeaderSize + segments + body;
  return size - offset < page ? 0 : page;
}

}  // namespace

bool ReadOggInfo(const std::uint8_t* data, std::size_t size, OggInfo* info, std::string* error) {
  *info = OggInfo{};
  if (data == nullptr || PageSizeAt(data, size, 0) == 0) {
    *error = "not an Ogg stream";
    return false;
  }
  const std::size_t segments = data[26];
  const std::uint8_t* packet = data + kPageHeaderSize + segments;
  const std::size_t packetSize = PageSizeAt(data, size, 0) - kPageHeaderSize - segments;
  if (packetSize < 16 || packet[0] != 1 || std::memcmp(packet + 1, "vorbis", 6) != 0 || Read32(packet + 7) != 0) {
    *error = "the Ogg stream is not Vorbis";
    return false;
  }
  const int channels = packet[11];
  const std::uint32_t rate = Read32(packet + 12);
  if (channels == 0 || rate == 0 || rate > 384000) {
    *error = "the Vorbis header gives no channels or no rate";
    return false;
  }

  // The last whole page of the first stream: walk back from the end to the
  // last capture pattern that starts a page of the same serial number.
  const std::uint32_t serial = Read32(data + 14);
  for (std::size_t offset = size - kPageHeaderSize + 1; offset-- > 0;) {
    if (data[offset] != 'O' || PageSizeAt(data, size, offset) == 0 || Read32(data + offset + 14) != serial) continue;
    const std::uint64_t granule = Read64(data + offset + 6);
    if (granule == ~std::uint64_t{0}) continue;  // a page on which no packet ends
    info->channels = channels;
    info->rate = static_cast<int>(rate);
    info->frames = granule;
    return true;
  }
  *error = "the Ogg stream has no page giving its length";
  return false;
}

}  // namespace platform::audio
