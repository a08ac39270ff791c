// velmora3d-media list: one line (or one JSON object) per entry, in archive order.
#include <cstdio>
#include <string>

#include "media/media.h"
#include "tools/velmora3d-media/tool.h"

namespace velmora::media_tool {
namespace {

const char kHelp[] =
    "usage: velmora3d-media list ARCHIVE [--json]\n"
    "\n"
    "Shows every entry of the archive in archive order: unpacked and packed size,\n"
    "method (0x30 stored .. 0x35 best), CRC-32, flags (solid, dir, encrypted),\n"
    "version needed to unpack, and name (bytes outside printable ASCII as \\xNN).\n"
    "An archive that ends early is listed as far as it goes, with exit status 1.\n"
    "With --json, prints one object:\n"
    "  {\"solid\": bool, \"truncated\": bool, \"entries\": [{\"name\", \"size\", \"packed\", \"method\", \"crc\",\n"
    "   \"solid\", \"directory\", \"encrypted\", \"version\"}, ...]}\n";

// Names are 8-bit characters; bytes outside ASCII are shown as U+0080..U+00FF.
std::string JsonString(const std::string& s) {
  std::string out;
  out.reserve(s.size() + 2);
  out.push_back('"');
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(char(c));
    } else if (c < 0x20 || c >= 0x7F) {
      // An escape takes six characters and the terminating null, so 8 bytes are enough.
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out.append(buf);
    } else {
      out.push_back(char(c));
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace

// Output comes in a fixed order: the entries on standard output, then the flush, then warnings and
// the verdict on standard error. The exit status is thus settled only after all that could be
// listed has been shown.
int RunList(const std::vector<std::string>& args) {
  std::string archive;
  bool json = false;
  for (const std::string& a : args) {
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return kExitOk;
    }
    if (a == "--json") {
      json = true;
    } else if (!a.empty() && a[0] == '-') {
      // A lone "-" is refused here as an unknown option, while extract takes it as a positional
      // argument.
      std::fprintf(stderr, "velmora3d-media list: unknown option '%s'\n\n%s", a.c_str(), kHelp);
      return kExitUsage;
    } else if (archive.empty()) {
      archive = a;
    } else {
      std::fprintf(stderr, "velmora3d-media list: one archive at a time\n\n%s", kHelp);
      return kExitUsage;
    }
  }
  if (archive.empty()) {
    std::fprintf(stderr, "velmora3d-media list: no archive given\n\n%s", kHelp);
    return kExitUsage;
  }
  std::string error;
  auto bytes = ReadArchiveFile(archive, error);
  if (!bytes) {
    std::fprintf(stderr, "velmora3d-media: %s\n", error.c_str());
    return kExitFailed;
  }
  // The blob points into `bytes`, which stays alive until the function returns.
  MediaBlob blob{bytes->data(), DWORD(bytes->size()), 0};
  MediaFileInfo* head = nullptr;
  ListMediaFiles(&blob, &head);
  // The entry list alone does not say why it stops, so a separate walk over the same bytes finds
  // out whether the archive is cut or damaged.
  const ArchiveEnd end = WalkBlocks(*bytes);

  if (json) {
    // A damaged header has no field of its own in the object; it shows in the exit status and the
    // message on standard error.
    std::printf("{\"solid\": %s, \"truncated\": %s, \"entries\": [", IsSolidArchive(*bytes) ? "true" : "false",
                end.truncated ? "true" : "false");
    for (MediaFileInfo* e = head; e; e = e->next) {
      // The comma goes before each entry but the first, so none trails. The method is a decimal
      // number here, 51 for 0x33, while the CRC is a string of eight hex digits. An entry is a
      // directory only when all bits of the mask are set; some of them alone do not count.
      std::printf(
          "%s\n  {\"name\": %s, \"size\": %u, \"packed\": %u, \"method\": %u, \"crc\": \"%08x\", \"solid\": %s, "
          "\"directory\": %s, \"encrypted\": %s, \"version\": %u}",
          e == head ? "" : ",", JsonString(e->fileName).c_str(), e->unpSize, e->packSize, e->method, e->fileCRC,
          (e->headFlags & kMediaEntrySolid) ? "true" : "false",
          (e->headFlags & kMediaEntryDirectoryMask) == kMediaEntryDirectoryMask ? "true" : "false",
          (e->headFlags & kMediaEntryEncrypted) ? "true" : "false", e->unpVer);
    }
    // With no entries the line break is left out and the array closes as [].
    std::printf("%s]}\n", head ? "\n" : "");
  } else {
    std::printf("%10s %10s %-6s %-8s %-14s %-4s %s\n", "Size", "Packed", "Method", "CRC-32", "Flags", "Ver", "Name");
    for (MediaFileInfo* e = head; e; e = e->next) {
      char flags[32];
      // All three words together take 20 characters, well within the buffer.
      std::snprintf(flags, sizeof flags, "%s%s%s", (e->headFlags & kMediaEntrySolid) ? "solid " : "",
                    (e->headFlags & kMediaEntryDirectoryMask) == kMediaEntryDirectoryMask ? "dir " : "",
                    (e->headFlags & kMediaEntryEncrypted) ? "encrypted " : "");
      // The flags column is padded to 14 characters but never cut, so an entry with all three
      // flags pushes its later columns to the right.
      std::printf("%10u %10u 0x%02x   %08x %-14s %-4u %s\n", e->unpSize, e->packSize, e->method, e->fileCRC,
                  flags[0] ? flags : "-", e->unpVer, Printable(e->fileName).c_str());
    }
  }
  // Flushing first puts the whole listing out before the messages below, one of which speaks of
  // "the entries above". If it fails, the list still has to be freed before returning.
  if (!FinishOutput(error)) {
    FreeMediaFileList(head);
    std::fprintf(stderr, "velmora3d-media: %s\n", error.c_str());
    return kExitFailed;
  }
  // Warnings go to standard error, so JSON on standard output stays parsable.
  for (MediaFileInfo* e = head; e; e = e->next) WarnOfUnknownMethod(e->fileName, e->method);
  FreeMediaFileList(head);
  // WalkBlocks sets at most one of the two flags, so the wording below needs to test only
  // `truncated`.
  if (end.truncated || end.damaged) {
    std::fprintf(stderr, "velmora3d-media: %s %s: the entries above are all that can be read\n", archive.c_str(),
                 end.truncated ? "ends early" : "is damaged");
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace velmora::media_tool
