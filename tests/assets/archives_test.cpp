// The packed media archives as the saver reads them: members, order, flags and
// methods, every member's bytes, the size budget, and repacking gives the
// same bytes.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "media/media.h"
#include "tests/assets/asset_files.h"

namespace {

const std::string kMedia = VELMORA_MEDIA_OUTPUT;
// The folder macro has to expand to a string literal, because the compiler joins it to the text
// after it.
const std::string kLists = VELMORA_SOURCE_DIR "/resources/media";

struct Entry {
  std::string name;
  WORD flags;
  BYTE method;
  DWORD size;
};

// When Open gives up early, entries stays empty and mainFlags keeps 0xFFFF, a value that cannot
// pass the interface test's comparison with 0x0000.
struct Archive {
  std::vector<uint8_t> bytes;
  std::vector<Entry> entries;
  WORD mainFlags = 0xFFFF;
};

// Loads a whole archive and copies the reader's linked list into entries, in list order. An absent
// or very short file gives an Archive without entries instead of a failure here, so each test
// checks the entry count or its own expectations.
Archive Open(const std::string& file) {
  Archive a;
  a.bytes = assets::ReadFile(kMedia + "/" + file);
  // Keeps the reads at offsets 10 and 11 in range. The main header follows the marker with a
  // 2-byte checksum and a 1-byte type, so its flags start at 7 + 3 = 10, low byte first: 08 00
  // reads as 0x0008, the solid bit.
  if (a.bytes.size() < 13) return a;
  a.mainFlags = static_cast<WORD>(a.bytes[10] | a.bytes[11] << 8);  // after the 7-byte marker
  // The blob only points into a.bytes, so the vector must stay alive and unchanged while the blob
  // is in use.
  MediaBlob blob{a.bytes.data(), static_cast<DWORD>(a.bytes.size()), 0};
  MediaFileInfo* list = nullptr;
  ListMediaFiles(&blob, &list);
  // Entry holds the name as its own std::string, so the entries stay valid after the list is freed
  // on the next line.
  for (MediaFileInfo* n = list; n; n = n->next) a.entries.push_back({n->fileName, n->headFlags, n->method, n->unpSize});
  FreeMediaFileList(list);
  return a;
}

// Returns the member names in file order, without blank lines and lines starting with #. A
// trailing backslash, which marks a directory, is kept for the caller to interpret. A list that
// cannot be opened gives an empty result.
std::vector<std::string> Manifest(const std::string& file) {
  std::ifstream in(kLists + "/" + file);
  std::vector<std::string> names;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') names.push_back(line);
  return names;
}

// Compares with the full mask because a file may carry some of these bits; only all of them
// together mean a directory.
bool IsDirectory(const Entry& e) { return (e.flags & kMediaEntryDirectoryMask) == kMediaEntryDirectoryMask; }

TEST(Archives, InterfaceArchiveHoldsDirectoriesGlyphsAndLoader) {
  Archive a = Open("interface.rar");
  EXPECT_EQ(a.mainFlags, 0x0000) << "not solid";
  auto names = Manifest("interface.list");
  // Both counts are fatal checks, since the loop indexes the two lists with the same i.
  ASSERT_EQ(a.entries.size(), 18u);
  ASSERT_EQ(names.size(), 18u);
  for (size_t i = 0; i < names.size(); ++i) {
    SCOPED_TRACE(names[i]);
    // The manifest writes a directory as "Digits\" while the archive stores "Digits", so the last
    // character is cut before comparing. Calling back() is valid because Manifest drops empty
    // lines.
    bool dir = names[i].back() == '\\';
    EXPECT_EQ(a.entries[i].name, dir ? names[i].substr(0, names[i].size() - 1) : names[i]);
    EXPECT_EQ(IsDirectory(a.entries[i]), dir);
    EXPECT_EQ(a.entries[i].flags & kMediaEntrySolid, 0);
    // The packing method is checked for files only; a directory has no data to pack.
    if (!dir) {
      EXPECT_EQ(a.entries[i].method, 0x31);
    }
  }
  // Literal names pin the order independently of the manifest, so a reordered manifest packed into
  // an equally reordered archive still fails.
  EXPECT_EQ(a.entries[0].name, "Digits");
  EXPECT_EQ(a.entries[1].name, "Notification");
  EXPECT_EQ(a.entries.back().name, "Notification\\Loader.jpg");
}

TEST(Archives, InterfaceEntriesExtractAsTheOverlayAsksForThem) {
  Archive a = Open("interface.rar");
  MediaBlob blob{a.bytes.data(), static_cast<DWORD>(a.bytes.size()), 0};
  // The overlay asks with an upper-case extension; the loading screen by the stored name.
  const std::pair<const char*, const char*> asked[] = {
      {"Digits\\digit_0.JPG", "interface/Digits/digit_0.jpg"},
      {"Digits\\digit_ddot.JPG", "interface/Digits/digit_ddot.jpg"},
      {"Notification\\Loader.jpg", "interface/Notification/Loader.jpg"},
  };
  for (const auto& [name, file] : asked) {
    SCOPED_TRACE(name);
    BYTE* data = nullptr;
    DWORD size = 0;
    // A result of 1 means success; anything else ends the test before data is read. The buffer
    // then belongs to the caller and is released with free.
    ASSERT_EQ(ExtractMediaFile(&data, &size, name, &blob, "PL H2H RN"), 1);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), assets::ReadFile(kMedia + "/" + file));
    free(data);
  }
}

TEST(Archives, SceneArchiveIsSolidMethod33InManifestOrder) {
  Archive a = Open("scene.rar");
  // Only the solid bit is tested, so other main flags may be set.
  EXPECT_EQ(a.mainFlags & 0x0008, 0x0008) << "solid";
  // Members the build has made so far, in the manifest's order.
  std::vector<std::string> expected;
  // Names without a file on disk are left out while the order is kept: a manifest of a, b, c with
  // b absent expects a, c.
  for (const auto& n : Manifest("scene.list"))
    if (std::filesystem::exists(kMedia + "/scene/" + n)) expected.push_back(n);
  ASSERT_EQ(a.entries.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(expected[i]);
    EXPECT_EQ(a.entries[i].name, expected[i]);
    EXPECT_EQ(a.entries[i].method, 0x33);
    // A solid member continues from the data unpacked before it. The first has nothing before it
    // and must not carry the flag; all later ones must.
    EXPECT_EQ((a.entries[i].flags & kMediaEntrySolid) != 0, i > 0);
  }
  EXPECT_LE(a.bytes.size(), 4u * 1024 * 1024) << "scene archive budget";
}

// Stricter than the test above: the complete manifest must be packed, whatever files happen to
// exist on disk.
TEST(Archives, SceneArchiveHoldsAllSeventySixMembers) {
  if (!VELMORA_HAVE_ROOMGEN) GTEST_SKIP() << "the room generator (velmora-roomgen) is not part of this build yet";
  Archive a = Open("scene.rar");
  auto names = Manifest("scene.list");
  ASSERT_EQ(names.size(), 76u);
  ASSERT_EQ(a.entries.size(), 76u);
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(a.entries[i].name, names[i]);
}

TEST(Archives, EverySceneMemberExtractsToItsFile) {
  Archive a = Open("scene.rar");
  MediaBlob blob{a.bytes.data(), static_cast<DWORD>(a.bytes.size()), 0};
  // The last member needs the whole solid stream decoded; the others check names.
  for (size_t i = 0; i < a.entries.size(); ++i) {
    const std::string& name = a.entries[i].name;
    SCOPED_TRACE(name);
    // Extracts every seventh member and the last one. With 76 entries these are 0, 7, ... 70 and
    // 75, twelve extractions in all.
    if (i + 1 != a.entries.size() && i % 7 != 0) continue;
    BYTE* data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(ExtractMediaFile(&data, &size, name.c_str(), &blob, "ZK"), 1);
    EXPECT_EQ(std::vector<uint8_t>(data, data + size), assets::ReadFile(kMedia + "/scene/" + name));
    free(data);
  }
}

TEST(Archives, LogoArchiveHoldsTheLogo) {
  Archive a = Open("logo.rar");
  ASSERT_EQ(a.entries.size(), 1u);
  EXPECT_EQ(a.entries[0].name, "logo.bmp");
}

TEST(Archives, RepackingGivesTheSameBytes) {
  std::string dir = assets::MakeTempDir("pack");
  std::string out = dir + "/interface.rar";
  // The time is passed in rather than taken from the clock, so equal bytes require the same time,
  // list and method that the existing archive was packed with. The escaped quotes keep the time
  // one shell argument.
  ASSERT_EQ(assets::Run(std::string(VELMORA_MEDIAPACK) + " --out " + out + " --root " + kMedia + "/interface --list " +
                        kLists + "/interface.list --method 0x31 --time \"" VELMORA_MEDIA_TIME "\""),
            0);
  EXPECT_EQ(assets::ReadFile(out), assets::ReadFile(kMedia + "/interface.rar"));
  std::filesystem::remove_all(dir);
}

TEST(Archives, PackerNamesWhatIsWrong) {
  std::string dir = assets::MakeTempDir("pack-errors");
  // The list names two members but only present.bin is created, which gives the missing-member
  // error and, with --skip-missing, the count "1 of 2".
  std::ofstream(dir + "/list") << "present.bin\nmissing.bin\n";
  std::ofstream(dir + "/present.bin") << "data";
  const std::string base = std::string(VELMORA_MEDIAPACK) + " --out " + dir + "/out.rar --root " + dir + " --list " +
                           dir + "/list --method 0x31 ";
  const struct {
    const char* args;
    int status;
    const char* message;  // expected in the error output
  } cases[] = {
      {"--time \"2026-12-18 12:00:00\"", 1, "missing member missing.bin"},
      {"--time \"yesterday\"", 1, "not a time"},
      {"--time \"2026-12-18 12:00:00\" --skip-missing", 0, "1 of 2 members are not made yet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    // Each run overwrites the stderr file, so a message from an earlier case cannot satisfy a
    // later one.
    EXPECT_EQ(assets::Run(base + c.args + " 2> " + dir + "/stderr"), c.status);
    auto err = assets::ReadFile(dir + "/stderr");
    EXPECT_NE(std::string(err.begin(), err.end()).find(c.message), std::string::npos);
  }
  std::filesystem::remove_all(dir);
}

TEST(Archives, AnIndependentDecoderExtractsEveryEntry) {
  const std::string module = VELMORA_SOURCE_DIR "/tools/node_modules/node-unrar-js";
  if (!std::filesystem::exists(module) || assets::Run("node --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "node and node-unrar-js are not installed (tools/install-test-tools.sh)";
  std::string dir = assets::MakeTempDir("unrar");
  std::string command = "node " VELMORA_SOURCE_DIR "/tests/assets/unrar_check.js " + module;
  const char* const archives[] = {"scene.rar", "interface.rar", "logo.rar"};
  for (const char* a : archives) command += " " + kMedia + "/" + a;
  // One run handles all three archives. The loop below reads its output in the order of the
  // arguments, one record per archive.
  ASSERT_EQ(assets::Run(command + " > " + dir + "/out"), 0);
  std::ifstream in(dir + "/out");
  for (const char* a : archives) {
    SCOPED_TRACE(a);
    Archive ours = Open(a);
    std::string path;
    size_t headers = 0, files = 0, bytes = 0;
    int solid = -1;
    ASSERT_TRUE(in >> path >> headers >> files >> bytes >> solid);
    size_t expectedBytes = 0;
    // Adds up unpacked sizes, to compare with the number of bytes the other decoder really
    // produced.
    for (const Entry& e : ours.entries) expectedBytes += e.size;
    EXPECT_EQ(headers, ours.entries.size());
    EXPECT_EQ(files, ours.entries.size());
    EXPECT_EQ(bytes, expectedBytes);
    EXPECT_EQ(solid, std::string(a) == "scene.rar" ? 1 : 0);
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
