// Ogg pages start with "OggS", a version byte of 0, a header-type byte (1: the
// first packet continues one from the previous page, 2: first page of the
// stream, 4: last page), the 64-bit granule position (for Vorbis: samples per
// channel decoded up to the end of the page), serial, sequence, CRC, a segment
// count and the segment table; a packet is the run of segments up to one
// shorter than 255 bytes. The Vorbis headers are three packets: identification
// (type 1: "vorbis", a 32-bit version, channels, rate, ...), comment (type 3:
// a vendor string and a list of comments, each a 32-bit length and its bytes,
// then a framing bit) and setup (type 5). The stream's length is the granule
// position of its last page that ends a packet.
#include "platform/audio/ogg_info.h"

#include <array>
#include <cstring>
#include <vector>

namespace platform::audio {
namespace {

constexpr std::size_t kPageHeaderSize = 27;
constexpr std::uint8_t kContinued = 0x01, kFirstPage = 0x02, kLastPage = 0x04;
constexpr std::uint64_t kNoPacketEnds = ~std::uint64_t{0};

std::uint32_t Read32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

std::uint64_t Read64(const std::uint8_t* p) { return Read32(p) | static_cast<std::uint64_t>(Read32(p + 4)) << 32; }

// Ogg's CRC-32: polynomial 0x04C11DB7, not reflected, starting from 0, over
// the whole page with its CRC field taken as zero.
std::uint32_t PageCrc(const std::uint8_t* page, std::size_t size) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t r = i << 24;
      for (int k = 0; k < 8; ++k) r = (r & 0x80000000u) ? (r << 1) ^ 0x04C11DB7u : r << 1;
      t[i] = r;
    }
    return t;
  }();
  std::uint32_t crc = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t byte = (i >= 22 && i < 26) ? 0 : page[i];
    crc = (crc << 8) ^ table[((crc >> 24) ^ byte) & 0xff];
  }
  return crc;
}

struct Page {
  std::size_t size = 0;  // header, segment table and body
  std::uint8_t type = 0;
  std::uint64_t granule = 0;
  std::uint32_t serial = 0, sequence = 0;
  const std::uint8_t* segments = nullptr;
  std::size_t segmentCount = 0;
  const std::uint8_t* body = nullptr;
};

// The page starting at `offset`; false when no whole page with a right
// checksum starts there.
bool ReadPage(const std::uint8_t* data, std::size_t size, std::size_t offset, Page* page) {
  const std::uint8_t* p = data + offset;
  if (size - offset < kPageHeaderSize || std::memcmp(p, "OggS", 4) != 0 || p[4] != 0) return false;
  page->segmentCount = p[26];
  if (size - offset < kPageHeaderSize + page->segmentCount) return false;
  page->segments = p + kPageHeaderSize;
  std::size_t body = 0;
  for (std::size_t i = 0; i < page->segmentCount; ++i) body += page->segments[i];
  page->size = kPageHeaderSize + page->segmentCount + body;
  if (size - offset < page->size || PageCrc(p, page->size) != Read32(p + 22)) return false;
  page->type = p[5];
  page->granule = Read64(p + 6);
  page->serial = Read32(p + 14);
  page->sequence = Read32(p + 18);
  page->body = page->segments + page->segmentCount;
  return true;
}

// Reads the comment header: every length inside the packet, the framing bit set.
bool CommentHeaderFits(const std::vector<std::uint8_t>& packet) {
  if (packet.size() < 7 || packet[0] != 3 || std::memcmp(&packet[1], "vorbis", 6) != 0) return false;
  std::size_t at = 7;
  const auto skipString = [&packet, &at] {
    if (packet.size() - at < 4) return false;
    const std::uint32_t length = Read32(&packet[at]);
    at += 4;
    if (packet.size() - at < length) return false;
    at += length;
    return true;
  };
  if (!skipString() || packet.size() - at < 4) return false;
  const std::uint32_t comments = Read32(&packet[at]);
  at += 4;
  if (comments > (packet.size() - at) / 4) return false;
  for (std::uint32_t i = 0; i < comments; ++i)
    if (!skipString()) return false;
  return at < packet.size() && (packet[at] & 1) != 0;
}

std::string DamagedAt(std::size_t offset, const char* what) {
  return "the Ogg stream is damaged at byte " + std::to_string(offset) + ": " + what;
}

}  // namespace

bool ReadOggInfo(const std::uint8_t* data, std::size_t size, OggInfo* info, std::string* error) {
  *info = OggInfo{};
  Page first;
  if (data == nullptr || !ReadPage(data, size, 0, &first)) {
    *error = "not an Ogg stream";
    return false;
  }
  const std::uint8_t* packet = first.body;
  const std::size_t packetSize = first.size - kPageHeaderSize - first.segmentCount;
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
  if (first.type != kFirstPage || first.sequence != 0 || first.segmentCount != 1 || first.segments[0] == 255) {
    *error = DamagedAt(0, "the first page does not hold the identification header alone");
    return false;
  }

  // Every page in turn, the packets followed across them; the comment header
  // (the second packet) is gathered to be checked.
  std::size_t packets = 1;
  bool packetOpen = false;
  std::vector<std::uint8_t> comment;
  std::size_t commentSize = 0;
  std::uint64_t frames = kNoPacketEnds;
  std::uint32_t sequence = 0;
  bool ended = false;
  for (std::size_t offset = first.size; offset < size;) {
    Page page;
    if (!ReadPage(data, size, offset, &page)) {
      *error = DamagedAt(offset, "no whole Ogg page with a right checksum starts there");
      return false;
    }
    if (ended || page.serial != first.serial || (page.type & kFirstPage)) {
      *error = DamagedAt(offset, "a page of another stream, or after the last page");
      return false;
    }
    if (page.sequence != ++sequence || (page.type & ~(kContinued | kFirstPage | kLastPage)) != 0) {
      *error = DamagedAt(offset, "a page out of order");
      return false;
    }
    if (((page.type & kContinued) != 0) != packetOpen) {
      *error = DamagedAt(offset, "a page that does not continue the packet before it as it says");
      return false;
    }
    const std::uint8_t* bytes = page.body;
    for (std::size_t i = 0; i < page.segmentCount; ++i) {
      const std::size_t length = page.segments[i];
      const bool inComment = packets == 1;
      if (inComment) comment.insert(comment.end(), bytes, bytes + length);
      bytes += length;
      packetOpen = length == 255;
      if (packetOpen) continue;
      ++packets;
      if (!inComment) continue;
      if (!CommentHeaderFits(comment)) {
        *error = DamagedAt(offset, "the comment header does not fit its own lengths");
        return false;
      }
      commentSize = comment.size();
      comment = {};
    }
    if (page.granule != kNoPacketEnds) frames = page.granule;
    ended = (page.type & kLastPage) != 0;
    offset += page.size;
  }
  if (packets < 3) {
    *error = "the Ogg stream ends inside its Vorbis headers";
    return false;
  }
  if (frames == kNoPacketEnds) {
    *error = "the Ogg stream has no page giving its length";
    return false;
  }
  info->channels = channels;
  info->rate = static_cast<int>(rate);
  info->frames = frames;
  info->commentHeaderSize = commentSize;
  return true;
}

}  // namespace platform::audio
