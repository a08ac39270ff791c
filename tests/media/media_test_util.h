// Helpers shared by the archive tests: files into memory, blobs over buffers,
// extraction into vectors, and the vectors' manifest.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <random>
#include <system_error>
#include <sstream>
#include <string>
#include <vector>

#include "media/media.h"

namespace velmora::test {

// A fresh folder of its own for one test process (tests run in parallel, and
// other builds on the machine may run the same tests), removed at exit.
inline const std::filesystem::path& ProcessTempDir() {
  // Never destroyed, so the exit handler can still use it.
  static const std::filesystem::path* dir = [] {
    std::random_device rd;
    char name[64];
    std::snprintf(name, sizeof name, "velmora-media-%08x%08x", rd(), rd());
    auto* p = new std::filesystem::path(std::filesystem::temp_directory_path() / name);
    std::filesystem::create_directories(*p);
    std::atexit([] {
      std::error_code ec;
      std::filesystem::remove_all(ProcessTempDir(), ec);
    });
    return p;
  }();
  return *dir;
}

inline std::vector<uint8_t> ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

inline MediaBlob BlobOver(const std::vector<uint8_t>& bytes) {
  return MediaBlob{bytes.data(), DWORD(bytes.size()), 0};
}

// The entry's bytes, or nothing when ExtractMediaFile fails (it must then
// report null and 0).
inline std::optional<std::vector<uint8_t>> Extract(const std::vector<uint8_t>& archive, const std::string& name,
                                                   const char* password = nullptr) {
  MediaBlob blob = BlobOver(archive);
  BYTE* data = reinterpret_cast<BYTE*>(1);
  DWORD size = 12345;
  int ok = ExtractMediaFile(&data, &size, name.c_str(), &blob, password);
  if (!ok) {
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    return std::nullopt;
  }
  EXPECT_NE(data, nullptr);
  std::vector<uint8_t> out(data, data + size);
  std::free(data);
  return out;
}

struct ListedEntry {
  std::string name;
  MediaFileInfo info;
};

inline std::vector<ListedEntry> List(const std::vector<uint8_t>& archive) {
  MediaBlob blob = BlobOver(archive);
  MediaFileInfo* head = nullptr;
  int n = ListMediaFiles(&blob, &head);
  std::vector<ListedEntry> out;
  for (MediaFileInfo* p = head; p; p = p->next) out.push_back({p->fileName, *p});
  EXPECT_EQ(size_t(n), out.size());
  FreeMediaFileList(head);
  return out;
}

inline bool IsDirectory(const MediaFileInfo& info) {
  return (info.headFlags & kMediaEntryDirectoryMask) == kMediaEntryDirectoryMask;
}

struct ManifestRow {
  std::string archive, cls, archiveFlags, entry, method, entryFlags, password, sha256;
  uint32_t unpSize = 0;
};

inline std::vector<ManifestRow> ReadManifest(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream ss(line);
    std::string cell;
    while (std::getline(ss, cell, '\t')) f.push_back(cell);
    if (f.size() < 21) continue;
    auto dash = [](const std::string& s) { return s == "-" ? std::string() : s; };
    ManifestRow r;
    r.archive = f[0];
    r.cls = f[2];
    r.archiveFlags = dash(f[8]);
    r.entry = f[9];
    r.method = f[11];
    r.unpSize = uint32_t(std::strtoul(f[12].c_str(), nullptr, 10));
    r.entryFlags = dash(f[14]);
    r.password = dash(f[19]);
    r.sha256 = dash(f[20]);
    rows.push_back(r);
  }
  return rows;
}

}  // namespace velmora::test
