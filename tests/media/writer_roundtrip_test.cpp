// The archive writer, checked by reading its archives back: with our reader
// and with node-unrar-js (an independent decoder), byte for byte.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>

#include "tests/media/corpus.h"
#include "tests/media/media_test_util.h"
#include "tests/media/sha256.h"
#include "tools/rar/rar_writer.h"

namespace velmora::test {
namespace {

using velmora::rar::ArchiveOptions;
using velmora::rar::ArchiveWriter;
using velmora::rar::MultimediaMode;

// Packs generated entries with the archive writer and proves the result by decoding it again.
// MakeCorpus supplies the entries, Pack turns them and a set of options into archive bytes, and
// CheckArchive extracts each entry with the project's reader before comparing it with SHA-256
// values from a Node script. Where that script cannot run, a note is printed and the reader's
// check stands alone. Entry names link the two sides, so a corpus needs unique names. The
// parameterized test varies the options; the plain ones cover tiny entries and header fields.
struct CorpusEntry {
  std::string name;
  std::vector<uint8_t> data;
  bool directory = false;
};

std::vector<CorpusEntry> MakeCorpus(bool large, bool solidChain) {
  std::vector<CorpusEntry> c;
  // The chain comes first: in a solid archive every extraction decodes all
  // that precedes the entry, and the chain's entries are many and small.
  if (solidChain) {
    for (int i = 0; i < 80; i++) {
      // Every third entry is binary and the rest are text, with sizes that grow along the chain:
      // entry 1 is 853 bytes of text, entry 78 is 3386 bytes of binary. Text seeds repeat with
      // period 5, binary seeds do not.
      std::vector<uint8_t> d = i % 3 == 0 ? MakeBinary(500 + 37 * i, 100 + i) : MakeText(800 + 53 * i, 100 + i % 5);
      c.push_back({"chain\\part" + std::to_string(i) + ".dat", d});
    }
  }
  c.push_back({"Docs", {}, true});
  c.push_back({"Docs\\readme.txt", MakeText(150000, 1)});
  c.push_back({"Docs\\empty.txt", {}});
  c.push_back({"model.bin", MakeBinary(80000, 2)});
  c.push_back({"noise.bin", MakeNoise(32768, 3)});
  c.push_back({"Sound", {}, true});
  c.push_back({"Sound\\mono8.wav", MakeWav(30000, 1, 8, 4)});
  c.push_back({"Sound\\stereo8.wav", MakeWav(20000, 2, 8, 5)});
  c.push_back({"Sound\\quad8.wav", MakeWav(12000, 4, 8, 6)});
  c.push_back({"Sound\\mono16.wav", MakeWav(20000, 1, 16, 7)});
  c.push_back({"Sound\\stereo16.wav", MakeWav(12000, 2, 16, 8)});
  c.push_back({"Sound\\quad16.wav", MakeWav(6000, 4, 16, 9)});
  if (large) {
    // Both large entries exceed the 0x100000-byte window, so it wraps around within a single
    // entry.
    c.push_back({"large.bin", MakeLarge(1300000, 10)});
    c.push_back({"zeros.bin", std::vector<uint8_t>(1500000, 0)});
  }
  return c;
}

// A fixed time keeps the packed bytes the same from run to run; the header test also compares
// against it.
const uint32_t kTime = velmora::rar::DosDateTime(2026, 12, 18, 12, 30, 0);

std::vector<uint8_t> Pack(const std::vector<CorpusEntry>& corpus, const ArchiveOptions& o,
                          velmora::rar::WriterStats* stats = nullptr) {
  ArchiveWriter w(o);
  for (const CorpusEntry& e : corpus) {
    if (e.directory) w.AddDirectory(e.name, kTime);
    else w.AddFile(e.name, e.data, kTime);
  }
  // Taken before Finish, so the block counts have to be up to date once the files are added.
  if (stats) *stats = w.Stats();
  return w.Finish();
}

// node-unrar-js's view of an archive: name -> SHA-256, or a reason to skip.
struct IndependentResult {
  bool skipped = false;
  std::string message;
  std::map<std::string, std::string> sha;
  std::map<std::string, bool> directory;
};

// The tag names the temporary files, so it has to be usable inside single quotes. The script's
// output is read as one JSON object per line; other lines are collected as error text.
IndependentResult RunIndependentDecoder(const std::vector<uint8_t>& archive, const std::string& tag,
                                        const std::string& password) {
  IndependentResult r;
  const auto& dir = ProcessTempDir();
  auto path = dir / (tag + ".rar");
  auto out = dir / (tag + ".out");
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(archive.data()), archive.size());
  std::string cmd = "node '" VELMORA_SOURCE_DIR "/tests/media/unrar_check.js' '" + path.string() + "'" +
                    (password.empty() ? "" : " '" + password + "'") + " > '" + out.string() + "' 2>&1";
  if (std::system("node --version > /dev/null 2>&1") != 0) {
    r.skipped = true;
    r.message = "node is not installed";
    return r;
  }
  int status = std::system(cmd.c_str());
  std::ifstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    auto field = [&](const std::string& key) {
      size_t p = line.find("\"" + key + "\":");
      if (p == std::string::npos) return std::string();
      // Steps over both quotes and the colon: for name that is 4 + 3 characters. No space may
      // follow the colon, and a quote inside a value would end it early.
      p += key.size() + 3;
      if (line[p] == '"') return line.substr(p + 1, line.find('"', p + 1) - p - 1);
      return line.substr(p, line.find_first_of(",}", p) - p);
    };
    if (line.rfind("{", 0) != 0) {
      r.message += line + "\n";
      continue;
    }
    std::string name = field("name");
    // JSON doubles each backslash. One of the pair is erased and p++ moves past the other, so
    // chain\\part0.dat becomes chain\part0.dat.
    for (size_t p = 0; (p = name.find("\\\\", p)) != std::string::npos; p++) name.erase(p, 1);
    r.sha[name] = field("sha256");
    r.directory[name] = field("directory") == "true";
  }
  // Exit status 77 is the script's way of asking for a skip. Any other nonzero status ends up in
  // message, which CheckArchive treats as a failure even if the hashes match.
  if (WEXITSTATUS(status) == 77) r.skipped = true;
  else if (status != 0) r.message += "exit status " + std::to_string(status);
  std::filesystem::remove(path);
  std::filesystem::remove(out);
  return r;
}

// ASSERT_* leaves this function and not the calling test, so a caller's loop goes on with its next
// archive. Directories pass through the same reader check because they extract as empty buffers.
void CheckArchive(const std::vector<uint8_t>& archive, const std::vector<CorpusEntry>& corpus,
                  const std::string& tag, const std::string& password) {
  // Our reader, every entry (in a solid archive each from the start).
  for (const CorpusEntry& e : corpus) {
    auto out = Extract(archive, e.name, password.empty() ? nullptr : password.c_str());
    ASSERT_TRUE(out.has_value()) << tag << ": " << e.name;
    EXPECT_TRUE(*out == e.data) << tag << ": " << e.name;
  }
  IndependentResult ind = RunIndependentDecoder(archive, tag, password);
  if (ind.skipped) {
    std::cout << "[ SKIPPED  ] independent decoder: " << ind.message;
    return;
  }
  EXPECT_TRUE(ind.message.empty()) << tag << ": " << ind.message;
  for (const CorpusEntry& e : corpus) {
    ASSERT_TRUE(ind.sha.count(e.name)) << tag << ": node-unrar-js lacks " << e.name;
    EXPECT_EQ(ind.directory[e.name], e.directory) << tag << ": " << e.name;
    if (!e.directory) {
      EXPECT_EQ(ind.sha[e.name], Sha256Hex(e.data.data(), e.data.size())) << tag << ": " << e.name;
    }
  }
}

// The tag becomes both the test's name and the temporary files' name, so it has to be unique and
// made of letters, digits and underscores. An empty password means none.
struct Config {
  const char* tag;
  bool solid;
  int method;
  MultimediaMode multimedia;
  const char* password;
  bool large;
};

class WriterRoundTrip : public testing::TestWithParam<Config> {};

TEST_P(WriterRoundTrip, ReadBackByBothDecoders) {
  const Config& c = GetParam();
  auto corpus = MakeCorpus(c.large, c.solid);
  ArchiveOptions o;
  o.solid = c.solid;
  o.method = c.method;
  o.multimedia = c.multimedia;
  o.password = c.password;
  velmora::rar::WriterStats stats;
  auto archive = Pack(corpus, o, &stats);
  std::cout << c.tag << ": " << archive.size() << " bytes, " << stats.blocks.lzBlocks << " LZ and "
            << stats.blocks.multimediaBlocks << " multimedia table blocks\n";
  if (c.multimedia == MultimediaMode::kOn) {
    EXPECT_GT(stats.blocks.multimediaBlocks, 0u);
  }
  if (c.multimedia == MultimediaMode::kOff) {
    EXPECT_EQ(stats.blocks.multimediaBlocks, 0u);
  }
  CheckArchive(archive, corpus, c.tag, c.password);
  // Among the configurations below, scene alone is both solid and large, so the second packing
  // happens once.
  if (c.solid && c.large) {
    EXPECT_EQ(Pack(corpus, o), archive) << "output must be deterministic";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Configs, WriterRoundTrip,
    testing::Values(Config{"interface", false, 1, MultimediaMode::kOff, "", false},
                    Config{"scene", true, 3, MultimediaMode::kAuto, "", true},
                    Config{"best_multimedia", false, 5, MultimediaMode::kOn, "", true},
                    Config{"solid_multimedia", true, 4, MultimediaMode::kOn, "", false},
                    Config{"encrypted_solid", true, 3, MultimediaMode::kAuto, "velmora", false},
                    Config{"encrypted", false, 2, MultimediaMode::kAuto, "Sesame42", false},
                    Config{"stored", false, 0, MultimediaMode::kAuto, "", false}),
    [](const testing::TestParamInfo<Config>& info) { return std::string(info.param.tag); });

// Short and degenerate entries, where matches meet the entry's end and the
// stream holds little more than its tables.
TEST(Writer, SmallAndDegenerateEntries) {
  std::vector<CorpusEntry> corpus;
  // Fourteen sizes with three contents each make 42 entries per archive, and the loops below build
  // four archives from them.
  for (size_t n : {1, 2, 3, 4, 5, 257, 258, 259, 260, 261, 1023, 1024, 1025, 4099}) {
    corpus.push_back({"same" + std::to_string(n), std::vector<uint8_t>(n, 'a')});
    std::vector<uint8_t> alternating(n);
    // Gives xyzxzy over and over: a multiple of 3 is x, otherwise odd is y and even is z.
    for (size_t i = 0; i < n; i++) alternating[i] = uint8_t(i % 3 == 0 ? 'x' : i % 2 ? 'y' : 'z');
    corpus.push_back({"alt" + std::to_string(n), alternating});
    corpus.push_back({"noise" + std::to_string(n), MakeNoise(n, uint32_t(n))});
  }
  for (bool solid : {false, true}) {
    for (MultimediaMode mm : {MultimediaMode::kOff, MultimediaMode::kOn}) {
      ArchiveOptions o;
      o.solid = solid;
      o.multimedia = mm;
      o.password = solid && mm == MultimediaMode::kOn ? "pw" : "";
      auto archive = Pack(corpus, o);
      CheckArchive(archive, corpus, std::string("small_") + (solid ? "solid_" : "") + (mm == MultimediaMode::kOn ? "mm" : "lz"),
                   o.password);
    }
  }
}

TEST(Writer, ArchiveLayoutsOfTheSaver) {
  auto corpus = MakeCorpus(false, true);
  // Files only, as in the scene archive.
  corpus.erase(std::remove_if(corpus.begin(), corpus.end(), [](const CorpusEntry& e) { return e.directory || e.data.empty(); }),
               corpus.end());
  ArchiveOptions scene;
  scene.solid = true;
  scene.method = 3;
  auto listed = List(Pack(corpus, scene));
  ASSERT_EQ(listed.size(), corpus.size());
  for (size_t i = 0; i < listed.size(); i++) {
    EXPECT_EQ(listed[i].name, corpus[i].name);
    EXPECT_EQ(listed[i].info.method, 0x33);
    EXPECT_EQ(listed[i].info.unpVer, 20);
    EXPECT_EQ(listed[i].info.fileTime, kTime);
    // The first entry has nothing before it to build on, so it must not carry the solid flag.
    EXPECT_EQ((listed[i].info.headFlags & kMediaEntrySolid) != 0, i > 0) << i;
  }
  ArchiveOptions ui;
  ui.method = 1;
  auto plain = Pack(corpus, ui);
  // Offset 10 is the low byte of the main header's flags: 7 marker bytes, 2 of CRC and 1 of type
  // come before it, and 0x08 is the solid bit.
  EXPECT_EQ(plain[10] & 0x08, 0) << "main header must not be solid";
  for (const ListedEntry& e : List(plain)) {
    EXPECT_EQ(e.info.method, 0x31);
    EXPECT_EQ(e.info.headFlags & kMediaEntrySolid, 0);
  }
}

}  // namespace
}  // namespace velmora::test
