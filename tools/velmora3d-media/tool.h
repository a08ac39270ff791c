// Shared pieces of the velmora3d-media commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velmora::media_tool {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

int RunList(const std::vector<std::string>& args);
int RunExtract(const std::vector<std::string>& args);
int RunPack(const std::vector<std::string>& args);

// The whole file, or nothing with `error` set to a sentence for the user.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error);
// The same for an archive, whose marker is checked before the rest is read; archives
// above kMaxArchiveRead are refused, as the X-file tool refuses such files.
constexpr uint64_t kMaxArchiveRead = uint64_t{256} << 20;
std::optional<std::vector<uint8_t>> ReadArchiveFile(const std::filesystem::path& path, std::string& error);
// Writes a new file of a unique name beside `path` and renames it over `path`, so a
// failure leaves any earlier file of that name as it was and no link is followed. A
// device, FIFO or socket at `path` (or a link to one, such as /dev/stdout) is written to
// directly instead: it is never replaced by a file.
bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error);

// Flushes standard output; false (with the reason) when it could not all be written.
bool FinishOutput(std::string& error);

// An entry name for the terminal: bytes outside printable ASCII as \xNN.
std::string Printable(const std::string& name);

// How the block walk of an archive ends.
struct ArchiveEnd {
  bool truncated = false;  // a block runs past the end of the data
  bool damaged = false;    // a block header too small to step over
  std::optional<std::string> cutEntry;  // the entry whose packed data runs past the end
};
ArchiveEnd WalkBlocks(const std::vector<uint8_t>& bytes);

// True when the data starts with one of the two marker forms the reader knows.
bool HasArchiveMarker(const std::vector<uint8_t>& bytes);
// The main header's solid flag.
bool IsSolidArchive(const std::vector<uint8_t>& bytes);

// RAR 2.0 methods run from 0x30 (stored) to 0x35 (best); the reader decodes any other
// byte as a compressed entry all the same. Prints a warning for such an entry.
void WarnOfUnknownMethod(const std::string& name, unsigned method);

// Entry names compare without letter case and with "\", "/" and "_" alike,
// as the extraction does.
bool SameEntryName(const std::string& a, const std::string& b);

}  // namespace velmora::media_tool
