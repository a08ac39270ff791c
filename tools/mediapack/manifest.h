// Archive manifests: the members of one media archive, in archive order, and
// where their bytes come from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mediapack {

struct Member {
  std::string name;        // as stored, folders separated by a backslash
  bool directory = false;
  std::vector<uint8_t> data;
};

// Reads a manifest: one member name a line; blank lines and lines starting
// with '#' are skipped; a trailing backslash marks a directory entry (stored
// without it). Throws std::runtime_error naming the file and line on error.
std::vector<std::string> ReadManifest(const std::string& path);

// Loads every member from `root` (a backslash in a name is a folder on
// disk). Missing files are an error naming them, unless `skipMissing`, which
// leaves them out and lists them in `missing`.
std::vector<Member> LoadMembers(const std::vector<std::string>& names, const std::string& root, bool skipMissing,
                                std::vector<std::string>* missing);

// MS-DOS date (high word) and time (low word) of "YYYY-MM-DD HH:MM:SS".
uint32_t DosTime(const std::string& stamp);

}  // namespace mediapack
