// velmora3d-xfile dump: the JSON counts, the bounding sphere from the model
// loader, and a clean exit 1 with position and reason for unreadable files.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/support/vectors.h"

namespace {

struct Result {
  // Exit code of the tool, or -1 when std::system itself failed.
  int status;
  std::string output;
};

Result RunTool(const std::string& args) {
  // The random number makes it unlikely that test processes running at the same time share one
  // output file.
  std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("velmora_xfile_tool_" + std::to_string(std::random_device()()));
  // Standard error joins standard output in the file, so the result holds error messages too; 2>&1
  // has to follow the redirection to get there. Callers quote the paths in args themselves.
  std::string cmd = std::string("'") + VELMORA_XFILE_TOOL + "' " + args + " > '" + out.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  Result r{rc, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  // The output has been read into r by now, so the file can go.
  std::filesystem::remove(out);
  // std::system gives the wait status; the exit code is in bits 8-15 on this platform.
  r.status = rc == -1 ? -1 : (rc >> 8) & 0xFF;
  return r;
}

TEST(XFileTool, DumpsCountsAndBounds) {
  VELMORA_REQUIRE_VECTORS(vectors);
  struct Case {
    const char* file;
    // Looked up as substrings of the output, so the order of the JSON keys and any further keys
    // don't matter.
    std::vector<std::string> expect;
  } cases[] = {
      {"test_cube_compressed.x",
       {"\"format\": \"bzip\"", "\"float_bits\": 32", "\"frames\": 2", "\"meshes\": 1", "\"mesh_vertices\": 24",
        "\"faces\": 12", "\"materials\": 1", "\"textures\": []", "\"skin_weights\": 1", "\"frame_names\": [\"Root\", \"Cube\"]",
        "\"radius\": 1.73205"}},
      {"tiny.x",
       {"\"frames\": 48", "\"anim_sets\": 1", "\"animations\": 47", "\"keys\": 2794", "\"key_types\": {\"4\": 47}",
        "\"textures\": [\"Tiny_skin.dds\"]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result r = RunTool("dump '" + (vectors / "x" / c.file).string() + "' --json");
    EXPECT_EQ(r.status, 0) << r.output;
    for (const std::string& e : c.expect) EXPECT_NE(r.output.find(e), std::string::npos) << e << "\n" << r.output;
  }
  // Without --json the same file gives plain text, checked here by two phrases.
  Result text = RunTool("dump '" + (vectors / "x" / "tiny.x").string() + "'");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.output.find("skinned with 35 bones"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("bounding sphere: centre"), std::string::npos) << text.output;
}

TEST(XFileTool, UnreadableFilesExitWithPositionAndReason) {
  VELMORA_REQUIRE_VECTORS(vectors);
  struct Case {
    std::string file;
    // A part of the expected message; a file that can't be opened has no position to give.
    const char* message;
  } cases[] = {
      {"empty.x", "byte 0: file is shorter than the 16-byte X file header"},
      {"OV_GetNextToken.x", "MSZIP block 0: inflated 2797 of 2800 bytes"},
      {"malformed_skinweights_oob.x", "line 218: SkinWeights"},
      {"no_such_file.x", "cannot open the file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    Result r = RunTool("dump '" + (vectors / "x" / c.file).string() + "' --json");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // An unknown command exits with 2, apart from the 1 for files that can't be read, so a script
  // can tell the two.
  EXPECT_EQ(RunTool("frobnicate").status, 2);
}

}  // namespace
