/*
 * Builds a RAR 2.0 archive in memory, with the marker and archive header written on construction
 * and each entry as a header block followed by its data. Without solid mode an entry is written as
 * soon as it is added. In solid mode the last packed stream stays open until the next packed entry
 * or Finish completes it, so it and whatever follows wait in pending. Finish hands over the bytes
 * and closes the writer for good.
 */
#include "tools/rar/rar_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/rar/rar20_cipher.h"

namespace velmora::rar {
namespace {

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint16_t kLongBlock = 0x8000;
constexpr uint16_t kSolidEntry = 0x0010;
constexpr uint16_t kEncrypted = 0x0004;
// All three bits of the dictionary size field; set together they mean a directory.
constexpr uint16_t kDirectory = 0x00E0;
constexpr uint16_t kSolidArchive = 0x0008;
constexpr uint8_t kHostWin32 = 2;
constexpr uint8_t kVersion20 = 20;
constexpr uint8_t kStored = 0x30;

uint32_t Crc32(const uint8_t* p, size_t n) {
  static const auto table = [] {
    std::vector<uint32_t> t(256);
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t c = i;
      for (int b = 0; b < 8; b++) c = (c & 1) ? (c >> 1) ^ 0xEDB88320u : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < n; i++) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

// Low byte first, whatever the host's byte order.
void Put16(std::vector<uint8_t>& v, uint32_t x) {
  v.push_back(uint8_t(x));
  v.push_back(uint8_t(x >> 8));
}
void Put32(std::vector<uint8_t>& v, uint32_t x) {
  Put16(v, x & 0xFFFF);
  Put16(v, x >> 16);
}

// A block whose HEAD_CRC is the low half of the CRC-32 of everything after it.
void PutBlock(std::vector<uint8_t>& out, const std::vector<uint8_t>& body) {
  Put16(out, Crc32(body.data(), body.size()) & 0xFFFF);
  out.insert(out.end(), body.begin(), body.end());
}

// One step of 0x20 per doubling above 64 KiB: 1 MiB gives 0x80. It stops there, so a file never
// gets the kDirectory pattern.
uint16_t DictionaryBits(uint32_t size) {
  uint16_t bits = 0;
  for (uint32_t s = 0x10000; s < size && bits < 0x80; s <<= 1) bits += 0x20;
  return bits;
}

// The data is in stream for a packed entry and in stored otherwise. Holding the BitWriter by
// pointer keeps its address fixed while entries move about, which Impl::open relies on.
struct PendingEntry {
  std::string name;
  uint32_t time = 0;
  uint32_t attr = 0;
  uint16_t flags = kLongBlock;
  uint8_t method = kStored;
  uint32_t unpSize = 0;
  uint32_t crc = 0;
  std::vector<uint8_t> stored;
  std::unique_ptr<BitWriter> stream;  // packed entries
};

}  // namespace

// Seconds are kept in steps of two, so 12:30:10 gives a low half of 0x63C5. Only the year is
// clamped; the other fields must be in range.
uint32_t DosDateTime(int year, int month, int day, int hour, int minute, int second) {
  uint32_t date = uint32_t(std::clamp(year, 1980, 2107) - 1980) << 9 | uint32_t(month) << 5 | uint32_t(day);
  uint32_t time = uint32_t(hour) << 11 | uint32_t(minute) << 5 | uint32_t(second / 2);
  return date << 16 | time;
}

struct ArchiveWriter::Impl {
  explicit Impl(const ArchiveOptions& o)
      : options(o),
        encoder(EncoderOptions{std::clamp(o.method, 1, 5), std::clamp<uint32_t>(o.dictionarySize, 0x10000, 0x100000),
                               o.multimedia, !o.password.empty()}),
        dictBits(DictionaryBits(o.dictionarySize)) {
    out.assign(kMarker, kMarker + sizeof kMarker);
    std::vector<uint8_t> body = {0x73};
    Put16(body, o.solid ? kSolidArchive : 0);
    // The size of this header, including the two CRC bytes that PutBlock puts in front.
    Put16(body, 13);
    Put16(body, 0);
    Put32(body, 0);
    PutBlock(out, body);
  }

  // Encrypted data goes in whole 16-byte blocks, each entry keyed afresh.
  void Protect(std::vector<uint8_t>& bytes) {
    if (options.password.empty()) return;
    // Rounds up with zeros: 17 bytes become 32, while 0 and 16 stay. The header keeps the true
    // length in unpSize.
    bytes.resize((bytes.size() + 15) & ~size_t(15), 0);
    Rar20Cipher(options.password).Encrypt(bytes.data(), bytes.size());
  }

  // Empties the entry's data. Padding and encryption come before the header is built, because it
  // records the final data size and flags.
  void Write(PendingEntry& e) {
    std::vector<uint8_t> data;
    if (e.stream) {
      e.stream->Flush();
      data = std::move(e.stream->Bytes());
    } else {
      data = std::move(e.stored);
    }
    // Compares all three bits, since a file's dictionary size may set one or two of them.
    const bool directory = (e.flags & kDirectory) == kDirectory;
    if (!options.password.empty() && !directory) {
      e.flags |= kEncrypted;
      Protect(data);
    }
    std::vector<uint8_t> body = {0x74};
    Put16(body, e.flags);
    // 32 bytes of fixed fields, CRC included, plus the name: a 5-byte name gives 37.
    Put16(body, uint32_t(32 + e.name.size()));
    Put32(body, uint32_t(data.size()));
    Put32(body, e.unpSize);
    body.push_back(kHostWin32);
    Put32(body, e.crc);
    Put32(body, e.time);
    body.push_back(kVersion20);
    body.push_back(e.method);
    Put16(body, uint32_t(e.name.size()));
    Put32(body, e.attr);
    body.insert(body.end(), e.name.begin(), e.name.end());
    PutBlock(out, body);
    out.insert(out.end(), data.begin(), data.end());
  }

  void WritePendingExceptLast() {
    for (size_t i = 0; i + 1 < pending.size(); i++) Write(pending[i]);
    // Keeps the last entry, whose stream is still open; the conditional avoids stepping back from
    // the end of an empty list.
    pending.erase(pending.begin(), pending.end() - (pending.empty() ? 0 : 1));
  }

  void Add(PendingEntry e) {
    if (options.solid) {
      if (packedSeen) e.flags |= kSolidEntry;
      // Until the next packed entry starts, the last packed one stays open:
      // entries after it wait so that the archive keeps their order.
      pending.push_back(std::move(e));
      Flush();
      return;
    }
    Write(e);
  }

  // Does nothing while a stream is open, as its entry and those behind it cannot be written yet.
  void Flush() {
    if (open) return;
    for (PendingEntry& p : pending) Write(p);
    pending.clear();
  }

  ArchiveOptions options;
  StreamEncoder encoder;
  uint16_t dictBits;
  std::vector<uint8_t> out;
  std::vector<PendingEntry> pending;
  BitWriter* open = nullptr;  // stream of the last packed entry of the solid chain
  bool packedSeen = false;
  bool finished = false;
  WriterStats stats;
};

ArchiveWriter::ArchiveWriter(const ArchiveOptions& options) : impl_(std::make_unique<Impl>(options)) {}
ArchiveWriter::~ArchiveWriter() = default;

namespace {

void CheckOpen(bool finished) {
  if (finished) throw std::logic_error("the archive is already finished");
}

// The name limit keeps 32 plus the name length within the header's 16-bit size field. The data
// size is checked before it is narrowed to 32 bits.
void CheckFits(const std::string& name, uint64_t size) {
  if (size > 0xFFFFFFFFu) throw std::length_error(name + ": RAR 2.0 entries are smaller than 4 GiB");
  if (name.size() > 65000) throw std::length_error("entry name longer than 65000 bytes");
}

}  // namespace

void ArchiveWriter::AddFile(const std::string& name, std::span<const uint8_t> data, uint32_t dosTime,
                            uint32_t attributes) {
  CheckFits(name, data.size());
  Impl& m = *impl_;
  CheckOpen(m.finished);
  PendingEntry e;
  e.name = name;
  std::replace(e.name.begin(), e.name.end(), '/', '\\');
  e.time = dosTime;
  e.attr = attributes;
  e.flags = kLongBlock | m.dictBits;
  e.unpSize = uint32_t(data.size());
  // Taken over the original data, before packing or encryption.
  e.crc = Crc32(data.data(), data.size());

  // An empty entry before any packed one has no stream to belong to.
  bool pack = m.options.method > 0 && (!data.empty() || (m.options.solid && m.packedSeen));
  // Method 0 stores everything. An empty file is packed only in solid mode after an earlier packed
  // entry.
  if (!pack) {
    e.stored.assign(data.begin(), data.end());
    m.stats.storedEntries++;
    m.Add(std::move(e));
    return;
  }
  e.method = uint8_t(0x30 + std::clamp(m.options.method, 1, 5));
  e.stream = std::make_unique<BitWriter>();
  if (m.options.solid) {
    // The encoder also gets the previous entry's stream, so this must run before that entry is
    // written out below.
    m.encoder.Encode(data.data(), data.size(), m.open, *e.stream);
    // The previous packed entry is complete now, and so is everything before this one.
    BitWriter* stream = e.stream.get();
    if (m.packedSeen) e.flags |= kSolidEntry;
    // Moving the entry leaves its BitWriter in place, so the pointer taken above stays valid. The
    // entry must be in pending first, as it is the one that WritePendingExceptLast holds back.
    m.pending.push_back(std::move(e));
    m.WritePendingExceptLast();
    m.open = stream;
    m.packedSeen = true;
    m.stats.packedEntries++;
    return;
  }
  // Outside solid mode there is no previous stream, and this one is closed at once.
  m.encoder.Encode(data.data(), data.size(), nullptr, *e.stream);
  m.encoder.Close(*e.stream);
  // Data that does not shrink is stored instead.
  if (e.stream->BitCount() >= uint64_t(data.size()) * 8) {
    // Without a stream, Write takes the bytes from stored.
    e.stream.reset();
    e.method = kStored;
    e.stored.assign(data.begin(), data.end());
    m.stats.storedEntries++;
  } else {
    m.stats.packedEntries++;
  }
  m.Write(e);
}

// Trailing separators are dropped, so "maps/" is stored as "maps". The directory flag takes the
// place of the dictionary bits, and no data follows the header.
void ArchiveWriter::AddDirectory(const std::string& name, uint32_t dosTime, uint32_t attributes) {
  CheckFits(name, 0);
  Impl& m = *impl_;
  CheckOpen(m.finished);
  PendingEntry e;
  e.name = name;
  std::replace(e.name.begin(), e.name.end(), '/', '\\');
  while (!e.name.empty() && e.name.back() == '\\') e.name.pop_back();
  e.time = dosTime;
  e.attr = attributes;
  e.flags = kLongBlock | kDirectory;
  m.stats.directories++;
  m.Add(std::move(e));
}

std::vector<uint8_t> ArchiveWriter::Finish() {
  Impl& m = *impl_;
  CheckOpen(m.finished);
  // The open stream is closed first and open is then cleared, or Flush would return without
  // writing anything.
  if (m.open) m.encoder.Close(*m.open);
  m.open = nullptr;
  m.Flush();
  m.finished = true;
  return std::move(m.out);
}

// The block counts are copied from the encoder at each call, so a reference from an earlier call
// is updated only by calling again.
const WriterStats& ArchiveWriter::Stats() const {
  impl_->stats.blocks = impl_->encoder.Stats();
  return impl_->stats;
}

}  // namespace velmora::rar
