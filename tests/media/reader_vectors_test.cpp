// The reader against real archives made by other people's tools: every entry
// decodes to the manifest's bytes, passwords matter only where they should,
// and the generator-made hostile archives fail cleanly.
#include <gtest/gtest.h>

#include <map>

#include "tests/media/media_test_util.h"
#include "tests/media/sha256.h"
#include "tests/support/vectors.h"

namespace velmora::test {
namespace {

struct VectorEntry {
  ManifestRow row;
  std::string storedName;  // as the reader lists it (differs for Unicode names)
};

// Manifest rows of file entries paired, in archive order, with the names the
// reader lists for the archive's non-directory entries.
std::map<std::string, std::vector<VectorEntry>> LoadVectorEntries(const std::filesystem::path& rar) {
  std::map<std::string, std::vector<VectorEntry>> byArchive;
  for (const ManifestRow& row : ReadManifest(rar / "MANIFEST.tsv")) {
    if (row.entryFlags.find("comment-block") != std::string::npos || row.entry == "<archive comment>") continue;
    byArchive[row.archive].push_back({row, {}});
  }
  for (auto& [archive, entries] : byArchive) {
    std::vector<std::string> files;
    for (const ListedEntry& e : List(ReadFileBytes(rar / archive)))
      if (!IsDirectory(e.info)) files.push_back(e.name);
    // A hostile archive may hide entries from the walk; those are asked for by
    // the manifest's name and must simply not be found.
    if (entries[0].row.cls != "crafted") {
      EXPECT_EQ(files.size(), entries.size()) << archive;
    }
    for (size_t i = 0; i < entries.size(); i++)
      entries[i].storedName = i < files.size() ? files[i] : entries[i].row.entry;
  }
  return byArchive;
}

TEST(ReaderVectors, EveryEntryDecodesToTheExpectedBytes) {
  VELMORA_REQUIRE_VECTORS(vectors);
  const auto rar = vectors / "rar";
  int decoded = 0;
  for (const auto& [archive, entries] : LoadVectorEntries(rar)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(rar / archive);
    for (const VectorEntry& e : entries) {
      SCOPED_TRACE(archive + " : " + e.row.entry);
      auto out = Extract(bytes, e.storedName, e.row.password.empty() ? nullptr : e.row.password.c_str());
      if (e.row.sha256.empty()) {
        // Made to be hostile, with no right answer: a clean failure.
        EXPECT_FALSE(out.has_value());
        continue;
      }
      ASSERT_TRUE(out.has_value());
      EXPECT_EQ(out->size(), e.row.unpSize);
      EXPECT_EQ(Sha256Hex(out->data(), out->size()), e.row.sha256);
      decoded++;
    }
  }
  EXPECT_GT(decoded, 100);
}

TEST(ReaderVectors, EncryptedEntriesNeedTheirPassword) {
  VELMORA_REQUIRE_VECTORS(vectors);
  const auto rar = vectors / "rar";
  int encrypted = 0;
  for (const auto& [archive, entries] : LoadVectorEntries(rar)) {
    const std::vector<uint8_t> bytes = ReadFileBytes(rar / archive);
    for (const VectorEntry& e : entries) {
      if (e.row.password.empty()) continue;
      SCOPED_TRACE(archive + " : " + e.row.entry);
      EXPECT_FALSE(Extract(bytes, e.storedName, "wrong password").has_value());
      EXPECT_FALSE(Extract(bytes, e.storedName, nullptr).has_value());
      encrypted++;
    }
  }
  EXPECT_GE(encrypted, 5);
}

TEST(ReaderVectors, PasswordOnPlainArchiveChangesNothing) {
  VELMORA_REQUIRE_VECTORS(vectors);
  auto bytes = ReadFileBytes(vectors / "rar" / "zxtune__test_v2.rar");
  auto plain = Extract(bytes, "p5.bin");
  auto withPassword = Extract(bytes, "p5.bin", "ZK");
  ASSERT_TRUE(plain && withPassword);
  EXPECT_EQ(*plain, *withPassword);
}

TEST(ReaderVectors, DirectoryEntryIsListedAndExtractsEmpty) {
  VELMORA_REQUIRE_VECTORS(vectors);
  auto bytes = ReadFileBytes(vectors / "rar" / "UnrarKit__Folder Archive.rar");
  std::vector<ListedEntry> entries = List(bytes);
  auto dir = std::find_if(entries.begin(), entries.end(), [](const ListedEntry& e) { return IsDirectory(e.info); });
  ASSERT_NE(dir, entries.end());
  auto out = Extract(bytes, dir->name);
  ASSERT_TRUE(out.has_value());
  EXPECT_TRUE(out->empty());
}

TEST(ReaderVectors, SolidExtractionDoesNotDependOnEarlierCalls) {
  VELMORA_REQUIRE_VECTORS(vectors);
  auto bytes = ReadFileBytes(vectors / "rar" / "rar-research__SOLID.RAR");
  auto alone = Extract(bytes, "SOLID2.TXT");
  ASSERT_TRUE(alone.has_value());
  for (const char* before : {"SOLID1.TXT", "SOLID2.TXT", "missing"}) {
    Extract(bytes, before);
    EXPECT_EQ(Extract(bytes, "SOLID2.TXT"), alone) << "after " << before;
  }
  // Another archive in between leaves stale tables behind; they must not matter.
  auto other = ReadFileBytes(vectors / "rar" / "zxtune__test_v2.rar");
  ASSERT_TRUE(Extract(other, "pMM.bin").has_value());
  EXPECT_EQ(Extract(bytes, "SOLID2.TXT"), alone);
}

}  // namespace
}  // namespace velmora::test
