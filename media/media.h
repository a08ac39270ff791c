// The media archive module: named entries extracted from RAR 2.0 archives that
// live in memory (the "MediaData" resources of the module).
//
// One call at a time: the module keeps its working state in one static context.
#pragma once

#include "platform/win32.h"

// One mapped "MediaData" resource. `data` belongs to the module image and is
// never freed; `offset` is the archive reader's cursor, reset by every call.
struct MediaBlob {
  const BYTE* data;
  DWORD size;
  DWORD offset;
};

// One entry of the list that ListMediaFiles builds, in archive order.
struct MediaFileInfo {
  char* fileName;      // heap string owned by the node, at most 259 characters
  WORD nameLength;
  DWORD packSize;
  DWORD unpSize;
  BYTE hostOS;
  DWORD fileCRC;       // CRC-32 of the unpacked bytes
  DWORD fileTime;      // MS-DOS date (high word) and time (low word)
  BYTE unpVer;         // version needed to unpack
  BYTE method;         // 0x30 stored, 0x31 fastest to 0x35 best
  DWORD fileAttr;
  WORD headFlags;      // the header's flags: 0x0010 solid, 0x0004 encrypted, 0x00E0 directory
  MediaFileInfo* next; // null at the end
};

// Header flags of an entry, as stored in the archive.
constexpr WORD kMediaEntrySolid = 0x0010;
constexpr WORD kMediaEntryEncrypted = 0x0004;
constexpr WORD kMediaEntryDirectoryMask = 0x00E0;

// Maps the "MediaData" resource `id` of the running module. A missing resource
// leaves data null and size 0, and every later operation on the blob fails.
void LoadMediaBlob(MediaBlob* blob, int id);

// Extracts the entry `name` (letter case, "\", "/" and "_" do not matter).
// Returns 1 with a malloc'ed buffer of exactly the entry's bytes (the caller
// frees it) when the entry was found and its CRC-32 matched; 0 with null and 0
// otherwise. `password` may be null; it is wiped from the module before return.
int ExtractMediaFile(BYTE** outData, DWORD* outSize, const char* name, MediaBlob* blob,
                     const char* password);

// Builds a list of every file header (directories included) in archive order,
// stores its head in *list and returns the number of nodes. Unpacks nothing.
int ListMediaFiles(MediaBlob* blob, MediaFileInfo** list);

// Frees a list built by ListMediaFiles.
void FreeMediaFileList(MediaFileInfo* list);
