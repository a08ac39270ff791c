// Every real X file in the shared vectors is read, and its counts match the
// features the manifest lists for it; the broken ones are rejected cleanly.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/vectors.h"
#include "tools/velmora3d-xfile/xfile_summary.h"

namespace {

// Passes X files to velmora::xfile::Summarize in process and checks the summary or the failure.
// The first test walks MANIFEST.tsv: ReadManifest picks the columns, ReadAll loads the file named
// in the row, and Feature pulls expected counts out of the free-text features column. Rows whose
// note starts with NEGATIVE must fail instead. The second test damages cube files in memory, by
// replacing text and by cutting them short. Wherever Summarize fails, an error text is required
// with it.
std::vector<char> ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

struct ManifestRow {
  std::string file, header, features, assimp, note;
};

// A manifest that cannot be opened gives an empty vector, not an error, so the caller has to check
// for that.
std::vector<ManifestRow> ReadManifest(const std::filesystem::path& dir) {
  std::ifstream in(dir / "MANIFEST.tsv");
  std::vector<ManifestRow> rows;
  std::string line;
  std::getline(in, line);  // column names
  while (std::getline(in, line)) {
    std::vector<std::string> cols;
    std::stringstream ss(line);
    std::string c;
    while (std::getline(ss, c, '\t')) cols.push_back(c);
    // Index 9 is the highest used below. getline yields nothing after a trailing tab, so a row
    // whose tenth column is empty has nine entries and is left out, as are blank lines.
    if (cols.size() < 10) continue;
    // The order must follow the fields of ManifestRow, since the values are assigned by position.
    rows.push_back({cols[0], cols[3], cols[6], cols[7], cols[9]});
  }
  return rows;
}

// A count from the features column ("meshes 6", "35 SkinWeights"), or -1 when absent.
long Feature(const std::string& features, const std::string& pattern) {
  std::smatch m;
  // The first match in the text counts, and the pattern must have one capture group holding
  // digits: "meshes 6" with meshes (\d+) gives 6.
  if (std::regex_search(features, m, std::regex(pattern))) return std::stol(m[1]);
  return -1;
}

TEST(DxFileVectors, EveryFileMatchesItsManifestRow) {
  VELMORA_REQUIRE_VECTORS(vectors);
  auto rows = ReadManifest(vectors / "x");
  // Without this check an empty manifest would run the loop zero times and pass.
  ASSERT_FALSE(rows.empty());
  for (const ManifestRow& row : rows) {
    SCOPED_TRACE(row.file);
    auto data = ReadAll(vectors / "x" / row.file);
    velmora::xfile::Summary s;
    std::string error;
    HRESULT hr = velmora::xfile::Summarize(data.data(), data.size(), &s, &error);
    // rfind with position 0 can match only at the start, so this is a "starts with" test.
    if (row.note.rfind("NEGATIVE", 0) == 0) {
      EXPECT_TRUE(FAILED(hr));
      EXPECT_FALSE(error.empty());
      continue;
    }
    ASSERT_EQ(hr, S_OK) << error;
    const std::string& f = row.features;
    // An absent feature gives -1, which matches no count, so frames, meshes, verts and faces must
    // be listed in every row that is not negative.
    EXPECT_EQ(s.frames, Feature(f, R"(frames (\d+))"));
    EXPECT_EQ(s.meshes, Feature(f, R"(meshes (\d+))"));
    EXPECT_EQ(s.meshVertices, static_cast<uint64_t>(Feature(f, R"(verts (\d+))")));
    EXPECT_EQ(s.faces, static_cast<uint64_t>(Feature(f, R"(faces (\d+))")));
    // A row that lists no material count leaves the materials unchecked; it does not mean zero.
    if (long mat = Feature(f, R"(materials (\d+))"); mat >= 0) {
      EXPECT_EQ(s.materials, mat);
    }
    // From here to the animations an absent feature means zero: max turns the -1 into 0.
    EXPECT_EQ(static_cast<long>(s.textures.size()), std::max(0l, Feature(f, R"(textures (\d+))")));
    EXPECT_EQ(s.skinWeights, std::max(0l, Feature(f, R"((\d+) SkinWeights)")));
    EXPECT_EQ(s.animSets, std::max(0l, Feature(f, R"((\d+) AnimationSet)")));
    // The \b keeps "1 AnimationSet" from being taken as one Animation.
    EXPECT_EQ(s.animations, std::max(0l, Feature(f, R"((\d+) Animation\b)")));
    std::string keyTypes;
    // The map is ordered by key, so the types come out ascending, as in "0, 1, 2", and must match
    // the manifest's bracketed list character for character.
    for (auto& [type, n] : s.keyTypes) keyTypes += (keyTypes.empty() ? "" : ", ") + std::to_string(type);
    std::smatch m;
    std::string expectTypes;
    if (std::regex_search(f, m, std::regex(R"(keyTypes \[([^\]]*)\])"))) expectTypes = m[1];
    EXPECT_EQ(keyTypes, expectTypes);
    // The substr calls below need all 16 characters: "xof 0303txt 0032" gives "txt ", trimmed to
    // "txt", and "0032", read as 32.
    ASSERT_EQ(row.header.size(), 16u);
    std::string format = row.header.substr(8, 4);
    if (format.back() == ' ') format.pop_back();
    EXPECT_EQ(s.format, format);
    EXPECT_EQ(s.floatBits, std::stoul(row.header.substr(12, 4)));

    // assimp's counts follow from ours: it splits meshes by the materials
    // their faces use, gives every face corner its own vertex, counts bones
    // as SkinWeights, animations as non-empty sets, channels as Animations.
    std::smatch a;
    ASSERT_TRUE(std::regex_search(row.assimp, a, std::regex(R"(M(\d+) V(\d+) F(\d+) B(\d+) A(\d+) C(\d+))")));
    long meshes = 0, corners = 0, nonEmptySets = 0;
    for (const auto& m : s.meshList) {
      // A mesh whose faces use no material still counts as one: meshes using 0 and 3 materials add
      // up to 1 + 3 = 4.
      meshes += std::max<uint32_t>(1, m.materialsUsed);
      corners += static_cast<long>(m.corners);
    }
    for (const auto& set : s.animSetList) nonEmptySets += !set.animations.empty();
    EXPECT_EQ(meshes, std::stol(a[1])) << "assimp meshes";
    EXPECT_EQ(corners, std::stol(a[2])) << "assimp vertices";
    EXPECT_EQ(static_cast<long>(s.faces), std::stol(a[3])) << "assimp faces";
    EXPECT_EQ(static_cast<long>(s.skinWeights), std::stol(a[4])) << "assimp bones";
    EXPECT_EQ(nonEmptySets, std::stol(a[5])) << "assimp animations";
    EXPECT_EQ(static_cast<long>(s.animations), std::stol(a[6])) << "assimp channels";
  }
}

TEST(DxFileVectors, PatchedAndTruncatedFilesFailCleanly) {
  VELMORA_REQUIRE_VECTORS(vectors);
  auto bytes = ReadAll(vectors / "x" / "test_cube_text.x");
  const std::string cube(bytes.begin(), bytes.end());
  // Only the first occurrence of from is replaced. 2400000000 is too big for a signed 32-bit
  // integer but fits an unsigned one, so the count itself can be read and must be refused against
  // the data.
  struct Patch {
    const char* what;
    const char* from;
    const char* to;
  } patches[] = {
      {"vertex count beyond the data", "   24;\n", "   2400000000;\n"},
      {"vertex count short of the data", "   24;\n", "   20;\n"},
      {"face index out of range", "   3;0,2,1;,", "   3;0,2,99;,"},
      {"material index out of range", "    12;\n    0,", "    12;\n    5,"},
      {"dangling material reference", "{ Material }", "{ Missing }"},
  };
  for (const Patch& p : patches) {
    SCOPED_TRACE(p.what);
    std::string text = cube;
    size_t at = text.find(p.from);
    // If the cube file no longer contains the text, the test stops here; replace would otherwise
    // throw std::out_of_range for npos.
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::strlen(p.from), p.to);
    velmora::xfile::Summary s;
    std::string error;
    HRESULT hr = velmora::xfile::Summarize(text.data(), text.size(), &s, &error);
    // The label decides the expected result, so renaming the dangling case changes what is
    // checked.
    if (std::string(p.what).rfind("dangling", 0) == 0) {
      // A reference is only followed when asked for; the counts stay readable.
      EXPECT_EQ(hr, S_OK);
      continue;
    }
    EXPECT_TRUE(FAILED(hr));
    EXPECT_FALSE(error.empty());
  }

  // Every prefix of the cube in each form is read or rejected, never misread
  // into a crash (run under the sanitizers).
  for (const char* name : {"test_cube_text.x", "test_cube_binary.x", "test_cube_compressed.x"}) {
    SCOPED_TRACE(name);
    auto full = ReadAll(vectors / "x" / name);
    // Cuts fall at 0, 7, 14 and so on, starting with empty input and stopping before the full
    // length.
    for (size_t cut = 0; cut < full.size(); cut += 7) {
      velmora::xfile::Summary s;
      std::string error;
      HRESULT hr = velmora::xfile::Summarize(full.data(), cut, &s, &error);
      // Success is allowed, because a cut may fall where what remains is still well formed. A
      // failure without a reason is not.
      if (FAILED(hr)) {
        EXPECT_FALSE(error.empty()) << cut;
      }
    }
  }
}

}  // namespace
