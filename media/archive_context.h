// The archive module's working state: one static context shared by the
// archive walk, the unpacker and the cipher. Internal to media/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "media/media.h"

namespace media_internal {

constexpr uint32_t kWindowSize = 0x100000;  // 1 MiB sliding dictionary
constexpr uint32_t kWindowMask = kWindowSize - 1;
constexpr uint32_t kInputBufferSize = 8192;
constexpr uint32_t kMaxNameLength = 259;
constexpr uint32_t kPasswordBufferSize = 256;

// Symbol counts of the decode tables.
constexpr uint32_t kBitLengthSymbols = 19;      // BD
constexpr uint32_t kLiteralLengthSymbols = 298; // LD
constexpr uint32_t kDistanceSymbols = 48;       // DD
constexpr uint32_t kRepeatLengthSymbols = 28;   // RD
constexpr uint32_t kAudioSymbols = 257;         // MD, per channel
constexpr uint32_t kMaxChannels = 4;
constexpr uint32_t kOldTableSize = kAudioSymbols * kMaxChannels;  // 1028

constexpr uint32_t kQuickBits = 10;

struct DecodeTable {
  uint32_t maxNum;
  uint32_t decodeLen[16];
  uint32_t decodePos[16];
  uint16_t decodeNum[kLiteralLengthSymbols];  // room for the largest table
  // Symbols of codes up to kQuickBits long by their leading bits (length 0:
  // a longer code, decoded the long way).
  uint8_t quickLen[1 << kQuickBits];
  uint16_t quickNum[1 << kQuickBits];
};

struct AudioVariables {
  int k1, k2, k3, k4, k5;
  int d1, d2, d3, d4;
  int lastDelta;
  uint32_t dif[11];
  uint32_t byteCount;
  int lastByte;
};

struct MainHeader {
  uint16_t headCRC;
  uint8_t headType;
  uint16_t headFlags;
  uint16_t headSize;
};

struct FileHeader {
  uint16_t headCRC;
  uint8_t headType;
  uint16_t headFlags;
  uint16_t headSize;
  uint32_t packSize;
  uint32_t unpSize;
  uint8_t hostOS;
  uint32_t fileCRC;
  uint32_t fileTime;
  uint8_t unpVer;
  uint8_t method;
  uint16_t nameSize;
  uint32_t fileAttr;
};

struct ArchiveContext {
  // Archive walk.
  MediaBlob* blob;
  char wantedName[kMaxNameLength + 1];
  char headerName[kMaxNameLength + 1];
  char password[kPasswordBufferSize];
  MainHeader mainHeader;
  FileHeader fileHeader;
  uint32_t blockPos;
  uint32_t nextBlockPos;
  uint32_t crcTable[256];

  // Heap blocks that live for one call.
  uint8_t* window;
  bool windowClean;  // the window holds only zeros (nothing decoded into it yet)
  uint8_t* output;

  // Unpacker positions and counters.
  uint32_t unpPos;
  uint32_t wrPos;
  int32_t destUnpSize;
  uint32_t packedLeft;
  uint32_t outputLimit;     // the entry's unpacked size
  uint32_t deliveredCount;  // bytes copied to `output` so far
  bool outputWanted;

  // Bit input. Four spare bytes after the buffer keep every peek in bounds.
  uint8_t inBuf[kInputBufferSize + 4];
  uint32_t inAddr;
  uint32_t inBit;
  uint32_t readTop;
  uint32_t dataEnd;     // end of the real packed bytes in inBuf once exhausted

  // Decoder state.
  DecodeTable bd, ld, dd, rd;
  DecodeTable md[kMaxChannels];
  uint32_t oldDist[4];
  uint32_t oldDistPtr;
  uint32_t lastDist;
  uint32_t lastLength;
  uint8_t oldTable[kOldTableSize];
  bool audioBlock;
  uint32_t channels;
  uint32_t curChannel;
  int channelDelta;
  AudioVariables audV[kMaxChannels];

  // RAR 2.0 cipher.
  uint32_t encryption;
  uint32_t key[4];
  uint8_t substTable[256];
};

extern ArchiveContext g_archive;

enum class Block { kNone, kFile, kSub };

// The archive walk's steps, on g_archive.
// Marker, main header and the window. Data that starts with neither marker form
// is rejected here rather than walked as if a main header had been read.
bool OpenArchive();
// Reads block headers up to the next file header (kFile, its name in
// headerName), a sub-block or the end.
Block NextFileHeader();
bool IsSolidArchive();
// Entry names compared without letter case, "\", "/" and "_" alike.
bool NamesMatch(const char* a, const char* b);
// Decodes the entry whose header was just read, into a new g.output when
// `keep` (the caller frees it). False when the walk cannot go past this
// entry; *good when a kept entry came out whole with its CRC-32.
bool DecodeCurrentEntry(bool keep, bool* good);
// Solid archives of the module's own resources, decoded once per run. In a
// solid archive every entry continues the stream of the ones before it, so a
// walk to entry n decodes entries 0 to n; asking for each entry in turn would
// decode the archive's start again and again. Resource data never changes
// while the module is loaded, so the whole archive is decoded on the first
// request and every later one is served from the decoded members.
struct DecodedMember {
  std::string name;  // as stored (at most 259 characters)
  bool good;         // decoded whole with a matching CRC-32
  std::vector<uint8_t> bytes;
};
struct DecodedArchive {
  enum class State { kPending, kDecoded, kWalkEachTime };
  const BYTE* data;
  DWORD size;
  State state;
  std::vector<DecodedMember> members;  // archive order, up to where a walk stops
};
// Called for each mapped resource.
void NoteResourceArchive(const BYTE* data, DWORD size);
// Forgets a noted archive and its decoded members, for data that goes away (each input
// of the archive fuzzer).
void ForgetResourceArchive(const BYTE* data, DWORD size);
// The decoded form of the blob's archive, decoding it now if this is the first
// request; null when the blob is no resource, or its archive is not solid or
// holds encrypted entries (whose bytes depend on the password given), so that
// it must be walked as usual.
const DecodedArchive* DecodedResourceArchive(MediaBlob* blob);
// The first member named like g.wantedName into a new g.output; false when
// there is none or it did not decode.
bool CopyDecodedMember(const DecodedArchive& archive);
// Ending of every operation, in success and failure alike: the password is
// wiped and the window freed.
void CloseArchive();

// CRC-32 (reflected, polynomial 0xEDB88320).
void BuildCrcTable(uint32_t* table);
uint32_t Crc32(const uint32_t* table, uint32_t crc, const uint8_t* data, uint32_t size);

// Reads n bytes from the blob at its offset; 0 (nothing copied) when n is 0 or
// the data ends first.
uint32_t ReadBlob(uint8_t* dest, uint32_t n);

// Packed-data input: reads up to `count` bytes of the current entry, decrypting
// them when the entry is encrypted. `count` is a multiple of 16 when encrypted.
uint32_t ReadPacked(uint8_t* dest, uint32_t count);

// Decodes the current entry (methods 0x31 to 0x35) into the window, and into
// `output` when outputWanted is set.
void Unpack(bool solid);

void SetCryptKey(const char* password);

// Fills n bytes with zeros in a way the compiler keeps (for secrets).
void WipeBytes(void* p, size_t n);
void DecryptBlock(uint8_t* block);

}  // namespace media_internal
