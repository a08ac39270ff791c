// The archive walk: marker and main header, block by block to the wanted file
// header, decoding what must be decoded on the way (everything before the
// wanted entry in a solid archive), and the CRC-32 test of the result.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "media/archive_context.h"

namespace media_internal {

ArchiveContext g_archive;

namespace {

ArchiveContext& g = g_archive;

constexpr uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
constexpr uint8_t kAltMarker[7] = {'O', 'v', 'a', 'l', 'i', 'x', '!'};
constexpr uint32_t kMainHeaderSize = 13;
constexpr uint32_t kFileHeaderSize = 32;
constexpr uint8_t kFileBlock = 0x74;
constexpr uint8_t kSubBlock = 0x77;
constexpr uint16_t kLongBlock = 0x8000;
constexpr uint16_t kSolidArchive = 0x0008;
constexpr uint8_t kMethodStored = 0x30;

uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

char FoldNameChar(char c) {
  if (c == '\\' || c == '/') return '_';
  return char(std::toupper(static_cast<unsigned char>(c)));
}

}  // namespace

bool OpenArchive() {
  BuildCrcTable(g.crcTable);
  g.blob->offset = 0;
  uint8_t marker[7];
  if (ReadBlob(marker, sizeof marker) != sizeof marker) return false;
  if (std::memcmp(marker, kMarker, 7) != 0 && std::memcmp(marker, kAltMarker, 7) != 0) return false;
  uint8_t h[kMainHeaderSize];
  if (ReadBlob(h, kMainHeaderSize) != kMainHeaderSize) return false;
  g.mainHeader = {Get16(h), h[2], Get16(h + 3), Get16(h + 5)};
  // Zeroed, so that even a damaged archive never decodes uninitialised memory.
  g.window = static_cast<uint8_t*>(std::calloc(kWindowSize, 1));
  if (!g.window) return false;
  g.windowClean = true;
  g.blob->offset += uint32_t(g.mainHeader.headSize) - kMainHeaderSize;
  return true;
}

Block NextFileHeader() {
  for (;;) {
    uint32_t pos = g.blob->offset;
    uint8_t h[kFileHeaderSize];
    if (ReadBlob(h, kFileHeaderSize) != kFileHeaderSize) return Block::kNone;
    FileHeader fh = {Get16(h),      h[2],     Get16(h + 3), Get16(h + 5),  Get32(h + 7),
                     Get32(h + 11), h[15],    Get32(h + 16), Get32(h + 20), h[24],
                     h[25],         Get16(h + 26), Get32(h + 28)};
    if (fh.headSize < 7) return Block::kNone;
    uint32_t next = pos + fh.headSize;
    if (fh.headFlags & kLongBlock) next += fh.packSize;
    if (next <= pos) return Block::kNone;
    if (fh.headType == kFileBlock) {
      g.fileHeader = fh;
      g.blockPos = pos;
      g.nextBlockPos = next;
      uint32_t n = std::min<uint32_t>(fh.nameSize, kMaxNameLength);
      if (ReadBlob(reinterpret_cast<uint8_t*>(g.headerName), n) != n) n = 0;
      g.headerName[n] = 0;
      return Block::kFile;
    }
    if (fh.headType == kSubBlock) {
      g.blob->offset = pos;
      return Block::kSub;
    }
    g.blob->offset = next;
  }
}

bool NamesMatch(const char* a, const char* b) {
  for (;; a++, b++) {
    if (FoldNameChar(*a) != FoldNameChar(*b)) return false;
    if (*a == 0) return true;
  }
}

bool IsSolidArchive() { return (g.mainHeader.headFlags & kSolidArchive) != 0; }

namespace {

// No RAR 2.0 stream yields more than 260 bytes for each bit it holds (every
// symbol takes at least one bit; no match is longer), and stored data yields
// its own size; only the packed bytes the archive really holds count. A header
// claiming more is damaged; refusing it before the output is allocated keeps
// hostile archives from asking for gigabytes.
bool PlausibleSize(const FileHeader& fh) {
  uint64_t start = uint64_t(g.blockPos) + fh.headSize;
  uint64_t present = start < g.blob->size ? g.blob->size - start : 0;
  uint64_t packed = std::min<uint64_t>(fh.packSize, present);
  if (fh.method == kMethodStored) return fh.unpSize <= packed;
  return fh.unpSize <= (packed + 8) * 8 * 260;
}

void CopyStored(uint32_t count) {
  if (!g.encryption) {
    g.deliveredCount = ReadPacked(g.output, count);
    return;
  }
  // Encrypted data is decrypted in whole 16-byte blocks, so it goes through the
  // input buffer and only the wanted bytes reach the output.
  uint32_t done = 0;
  while (done < count) {
    uint32_t chunk = std::min<uint32_t>(kInputBufferSize, (count - done + 15) & ~15u);
    uint32_t got = ReadPacked(g.inBuf, chunk);
    if (got == 0) break;
    uint32_t use = std::min(got, count - done);
    std::memcpy(g.output + done, g.inBuf, use);
    done += use;
  }
  g.deliveredCount = done;
}

}  // namespace

bool DecodeCurrentEntry(bool keep, bool* good) {
  const FileHeader& fh = g.fileHeader;
  *good = false;
  g.outputWanted = false;
  g.deliveredCount = 0;
  if (keep && PlausibleSize(fh)) {
    g.output = static_cast<uint8_t*>(std::malloc(std::max<uint32_t>(fh.unpSize, 1)));
    g.outputWanted = g.output != nullptr;
  }
  if (fh.unpVer < 13 || fh.unpVer > 20) return false;
  g.encryption = (g.password[0] != 0 && (fh.headFlags & kMediaEntryEncrypted)) ? fh.unpVer : 0;
  if (g.encryption) SetCryptKey(g.password);
  g.packedLeft = fh.packSize;
  g.outputLimit = fh.unpSize;
  // The packed data follows the whole header, whatever extra fields or
  // name bytes beyond the kept 259 it holds.
  g.blob->offset = g.blockPos + fh.headSize;
  if (fh.method == kMethodStored) {
    if (g.outputWanted) CopyStored(std::min(fh.unpSize, fh.packSize));
  } else {
    Unpack((fh.headFlags & kMediaEntrySolid) != 0);
  }
  if (!g.outputWanted) return true;
  // Fewer bytes than the header promises is a damaged entry too.
  if (g.deliveredCount != fh.unpSize) return true;
  uint32_t crc = Crc32(g.crcTable, 0xFFFFFFFFu, g.output, fh.unpSize) ^ 0xFFFFFFFFu;
  *good = crc == fh.fileCRC;
  return true;
}

namespace {

bool ExtractWalk() {
  const bool solidArchive = IsSolidArchive();
  for (;;) {
    if (NextFileHeader() != Block::kFile) return false;
    const bool wanted = NamesMatch(g.wantedName, g.headerName);
    bool good = false;
    if ((solidArchive || wanted) && !DecodeCurrentEntry(wanted, &good)) return false;
    g.blob->offset = g.nextBlockPos;
    if (wanted) return good;
  }
}

void CopyBounded(char* dest, const char* src, size_t capacity) {
  size_t n = src ? strnlen(src, capacity - 1) : 0;
  std::memcpy(dest, src ? src : "", n);
  dest[n] = 0;
}

}  // namespace

void CloseArchive() {
  WipeBytes(g.password, kPasswordBufferSize - 1);
  std::free(g.window);
  g.window = nullptr;
  g.encryption = 0;
}

uint32_t ReadBlob(uint8_t* dest, uint32_t n) {
  MediaBlob* blob = g.blob;
  if (n == 0 || !blob->data) return 0;
  if (uint64_t(blob->offset) + n > blob->size) return 0;
  std::memcpy(dest, blob->data + blob->offset, n);
  blob->offset += n;
  return n;
}

uint32_t ReadPacked(uint8_t* dest, uint32_t count) {
  uint32_t got = ReadBlob(dest, std::min(count, g.packedLeft));
  g.packedLeft -= got;
  if (g.encryption >= 20)
    for (uint32_t i = 0; i < got; i += 16) DecryptBlock(dest + i);
  return got;
}

}  // namespace media_internal

using namespace media_internal;

int ExtractMediaFile(BYTE** outData, DWORD* outSize, const char* name, MediaBlob* blob,
                     const char* password) {
  if (outData) *outData = nullptr;
  if (outSize) *outSize = 0;
  CopyBounded(g_archive.password, password, kPasswordBufferSize);
  if (!outData || !outSize || !name || !blob) {
    WipeBytes(g_archive.password, kPasswordBufferSize - 1);
    return 0;
  }
  CopyBounded(g_archive.wantedName, name, kMaxNameLength + 1);
  g_archive.blob = blob;
  g_archive.output = nullptr;
  // A solid archive of the module's own resources is decoded once, as a
  // whole; later requests copy from that. Anything else is walked afresh.
  const DecodedArchive* decoded = DecodedResourceArchive(blob);
  bool ok = decoded ? CopyDecodedMember(*decoded) : OpenArchive() && ExtractWalk();
  CloseArchive();
  if (ok) {
    *outData = g_archive.output;
    *outSize = g_archive.deliveredCount;
  } else {
    std::free(g_archive.output);
  }
  g_archive.output = nullptr;
  return ok ? 1 : 0;
}

int ListMediaFiles(MediaBlob* blob, MediaFileInfo** list) {
  if (!blob || !list) return 0;
  g_archive.blob = blob;
  if (!OpenArchive()) {
    CloseArchive();
    return 0;
  }
  MediaFileInfo* head = nullptr;
  MediaFileInfo** tail = &head;
  int count = 0;
  while (NextFileHeader() == Block::kFile) {
    const FileHeader& fh = g_archive.fileHeader;
    auto* node = static_cast<MediaFileInfo*>(std::calloc(1, sizeof(MediaFileInfo)));
    size_t len = std::strlen(g_archive.headerName);
    char* nodeName = static_cast<char*>(std::malloc(len + 1));
    if (!node || !nodeName) {
      std::free(node);
      std::free(nodeName);
      break;
    }
    std::memcpy(nodeName, g_archive.headerName, len + 1);
    *node = {nodeName,    WORD(len),  fh.packSize, fh.unpSize, fh.hostOS,    fh.fileCRC,
             fh.fileTime, fh.unpVer, fh.method,   fh.fileAttr, fh.headFlags, nullptr};
    *tail = node;
    tail = &node->next;
    count++;
    blob->offset = g_archive.nextBlockPos;
  }
  *list = head;
  CloseArchive();
  return count;
}

void FreeMediaFileList(MediaFileInfo* list) {
  while (list) {
    MediaFileInfo* next = list->next;
    std::free(list->fileName);
    std::free(list);
    list = next;
  }
}
