// velmora3d-media extract: one entry through ExtractMediaFile, as the saver reads it.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>

#include "media/media.h"
#include "tools/velmora3d-media/tool.h"

namespace velmora::media_tool {
namespace {

const char kHelp[] =
    "usage: velmora3d-media extract ARCHIVE NAME [-p PASSWORD] [-o FILE]\n"
    "\n"
    "Writes the bytes of entry NAME (letter case, '\\', '/' and '_' do not matter)\n"
    "to FILE, to standard output with '-o -', or by default to a file named after\n"
    "the entry in the current folder (an existing file is not replaced).\n"
    "The entry's CRC-32 is checked. Exit status 0 on success, 1 on failure.\n";

// Looks at the entry the reader takes for `name` (the first of that name), if listed:
// warns of a method byte it does not know, and tells whether its packed data runs past
// the end of the archive (it is then the last entry listed).
bool CheckEntry(const std::vector<uint8_t>& bytes, const std::string& name) {
  // The blob only points into `bytes`, so the vector must outlive it. ReadArchiveFile refuses
  // archives above 256 MiB, so the size fits in a DWORD.
  MediaBlob blob{bytes.data(), DWORD(bytes.size()), 0};
  MediaFileInfo* head = nullptr;
  ListMediaFiles(&blob, &head);
  // `head` stays put for FreeMediaFileList while `entry` walks the list. NAME is compared by its
  // first 259 characters at most, because SameEntryName rejects names of unequal length.
  MediaFileInfo* entry = head;
  while (entry && !SameEntryName(entry->fileName, name.substr(0, 259))) entry = entry->next;
  bool cut = false;
  if (entry) {
    WarnOfUnknownMethod(entry->fileName, entry->method);
    const ArchiveEnd end = WalkBlocks(bytes);
    // All three tests are needed. If two entries share a name and only the second is cut, the
    // search stops at the first, whose `next` is set, and it can still be extracted. The cut name
    // is shortened to 259 characters too, so both sides are compared at the same length.
    cut = !entry->next && end.cutEntry && SameEntryName(end.cutEntry->substr(0, 259), entry->fileName);
  }
  FreeMediaFileList(head);
  // A name that is not listed also gives true; ExtractMediaFile then fails and Diagnose words the
  // reason.
  return !cut;
}

// Why an extraction failed, worked out from the archive's headers.
std::string Diagnose(const std::vector<uint8_t>& bytes, const std::string& archive, const std::string& name,
                     bool havePassword) {
  if (!HasArchiveMarker(bytes)) return archive + " is not a RAR archive";
  MediaBlob blob{bytes.data(), DWORD(bytes.size()), 0};
  MediaFileInfo* head = nullptr;
  ListMediaFiles(&blob, &head);
  // This reason stands only if the loop below finds no entry of that name.
  std::string reason = WalkBlocks(bytes).truncated
                           ? archive + " ends early, and the part that is there has no entry '" + name + "'"
                           : "no entry '" + name + "' in " + archive + " ('velmora3d-media list' shows its entries)";
  for (MediaFileInfo* e = head; e; e = e->next) {
    if (!SameEntryName(e->fileName, name.substr(0, 259))) continue;
    // `unpVer` holds ten times the version, so 29 is shown as 2.9. The version is tested before
    // encryption because a password would not help with an entry of another version. The last two
    // branches are reached by elimination: the entry is there and its version fits, yet extraction
    // failed.
    if (e->unpVer < 13 || e->unpVer > 20)
      reason = "entry '" + name + "' needs version " + std::to_string(e->unpVer / 10) + "." +
               std::to_string(e->unpVer % 10) + " to unpack; only RAR 2.0 entries are supported";
    else if ((e->headFlags & kMediaEntryEncrypted) && !havePassword)
      reason = "entry '" + name + "' is encrypted: give its password with -p";
    else if (e->headFlags & kMediaEntryEncrypted)
      reason = "CRC mismatch in '" + name + "': wrong password?";
    else
      reason = "CRC mismatch in '" + name + "': the archive is damaged";
    // Extraction takes the first entry of a name, so a later duplicate must not change the reason.
    break;
  }
  FreeMediaFileList(head);
  return reason;
}

}  // namespace

// Mistakes in the arguments return kExitUsage before the archive is opened; from the read onwards
// a failure returns kExitFailed.
int RunExtract(const std::vector<std::string>& args) {
  std::vector<std::string> positional;
  std::string password, output;
  // Separate flags tell an empty value from a missing one: an empty password is passed on as ""
  // and not as null, and an empty -o value does not select the default name.
  bool havePassword = false, haveOutput = false;
  for (size_t i = 0; i < args.size(); i++) {
    const std::string& a = args[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kHelp, stdout);
      return kExitOk;
    }
    // The next argument is taken as the value whatever it looks like, so "-p -o" sets the password
    // to "-o". When an option is repeated, the last value wins. A lone "-" outside these options
    // counts as positional.
    if (a == "-p" || a == "-o") {
      if (i + 1 >= args.size()) {
        std::fprintf(stderr, "velmora3d-media extract: %s needs a value\n\n%s", a.c_str(), kHelp);
        return kExitUsage;
      }
      (a == "-p" ? password : output) = args[++i];
      (a == "-p" ? havePassword : haveOutput) = true;
    } else if (a.size() > 1 && a[0] == '-') {
      std::fprintf(stderr, "velmora3d-media extract: unknown option '%s'\n\n%s", a.c_str(), kHelp);
      return kExitUsage;
    } else {
      positional.push_back(a);
    }
  }
  if (positional.size() != 2) {
    std::fprintf(stderr, "velmora3d-media extract: give an ARCHIVE and an entry NAME\n\n%s", kHelp);
    return kExitUsage;
  }
  const std::string& archive = positional[0];
  const std::string& name = positional[1];
  if (havePassword && password.size() > 255) {
    std::fprintf(stderr, "velmora3d-media extract: passwords have at most 255 characters\n");
    return kExitUsage;
  }

  std::string error;
  auto bytes = ReadArchiveFile(archive, error);
  if (!bytes) {
    std::fprintf(stderr, "velmora3d-media: %s\n", error.c_str());
    return kExitFailed;
  }
  // The bytes that are there might still decode to what the header promises; the entry is
  // cut all the same, as the listing says.
  if (!CheckEntry(*bytes, name)) {
    std::fprintf(stderr, "velmora3d-media: %s ends early: the packed data of entry '%s' runs past its end\n",
                 archive.c_str(), name.c_str());
    return kExitFailed;
  }
  MediaBlob blob{bytes->data(), DWORD(bytes->size()), 0};
  BYTE* data = nullptr;
  DWORD size = 0;
  if (!ExtractMediaFile(&data, &size, name.c_str(), &blob, havePassword ? password.c_str() : nullptr)) {
    std::fprintf(stderr, "velmora3d-media: %s\n", Diagnose(*bytes, archive, name, havePassword).c_str());
    return kExitFailed;
  }
  // The extracted buffer is released with std::free, so it is copied into a vector at once and the
  // returns below need no cleanup.
  std::vector<uint8_t> out(data, data + size);
  std::free(data);

  if (haveOutput && output == "-") {
    // fwrite may only fill the stdio buffer, so a full disk or closed pipe can show up first in
    // the flush.
    if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size() || std::fflush(stdout) != 0) {
      std::fprintf(stderr, "velmora3d-media: cannot write to standard output\n");
      return kExitFailed;
    }
    return kExitOk;
  }
  if (!haveOutput) {
    // Only the entry's own file name, never a path taken from the archive.
    size_t cut = name.find_last_of("\\/");
    // "art/coin.tga" becomes "coin.tga". A name that ends in a separator leaves an empty string,
    // which the check below refuses along with "." and "..".
    output = cut == std::string::npos ? name : name.substr(cut + 1);
    std::error_code ec;
    if (output.empty() || output == "." || output == "..") {
      std::fprintf(stderr, "velmora3d-media: '%s' names no file; choose one with -o\n", name.c_str());
      return kExitFailed;
    }
    // Only the default name is protected this way; a file named with -o is replaced. With `ec` the
    // call does not throw: an error counts as not existing, and WriteWholeFile then reports what
    // goes wrong.
    if (std::filesystem::exists(output, ec)) {
      std::fprintf(stderr, "velmora3d-media: %s already exists; choose another with -o\n", output.c_str());
      return kExitFailed;
    }
  }
  if (!WriteWholeFile(output, out, error)) {
    std::fprintf(stderr, "velmora3d-media: %s\n", error.c_str());
    return kExitFailed;
  }
  return kExitOk;
}

}  // namespace velmora::media_tool
