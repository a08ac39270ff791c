// velmora3d-xfile dump: the JSON counts, the bounding sphere from the model
// loader, and a clean exit 1 with position and reason for unreadable files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "tests/support/vectors.h"

namespace {

// Runs the built velmora3d-xfile binary through the shell and checks its exit code and the text it
// prints. RunTool sends both output streams to a temporary file, reads that back and reduces the
// wait status to the plain exit code, so tests compare with 0, 1 or 2. Two tests read the shared
// vector files. The hostile-input test makes its own inputs in a temporary folder, with BlankBomb
// building the compressed ones.
struct Result {
  int status;
  std::string output;
};

// args goes into the shell command unchanged, so callers put single quotes round each path
// themselves.
Result RunTool(const std::string& args) {
  std::filesystem::path out =
      std::filesystem::temp_directory_path() / ("velmora_xfile_tool_" + std::to_string(std::random_device()()));
  // 2>&1 has to follow the redirection of stdout. The other way round, stderr would stay on the
  // test's own stdout and error messages would be missing from output.
  std::string cmd = std::string("'") + VELMORA_XFILE_TOOL + "' " + args + " > '" + out.string() + "' 2>&1";
  int rc = std::system(cmd.c_str());
  std::ifstream in(out);
  // rc is stored raw here and reduced below: a tool that exits with 1 gives rc 256, and 256 >> 8
  // is 1.
  Result r{rc, std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>())};
  std::filesystem::remove(out);
  // std::system gives the wait status; the exit code is in bits 8-15 on this platform.
  r.status = rc == -1 ? -1 : (rc >> 8) & 0xFF;
  return r;
}

TEST(XFileTool, DumpsCountsAndBounds) {
  VELMORA_REQUIRE_VECTORS(vectors);
  struct Case {
    const char* file;
    // Each string is a fragment looked up in the JSON, so spacing after the colon counts but field
    // order does not. The radius fragment has no end mark and so accepts further digits, as in
    // 1.7320508.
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
  Result text = RunTool("dump '" + (vectors / "x" / "tiny.x").string() + "'");
  EXPECT_EQ(text.status, 0);
  EXPECT_NE(text.output.find("skinned with 35 bones"), std::string::npos) << text.output;
  EXPECT_NE(text.output.find("bounding sphere: centre"), std::string::npos) << text.output;
}

// A compressed X file of `blocks` MSZIP blocks of deflated blanks whose size field
// declares `declared` body bytes.
std::string BlankBomb(uint32_t blocks, uint64_t declared) {
  // 1024 bytes are ample for 32768 equal characters, which lets a single deflate call with
  // Z_FINISH complete the stream.
  std::string blanks(32768, ' '), packed(1024, '\0');
  z_stream zs{};
  // Negative window bits give a raw deflate stream without zlib header or checksum, the form an
  // MSZIP block holds after its "CK" mark.
  deflateInit2(&zs, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
  zs.next_in = reinterpret_cast<Bytef*>(blanks.data());
  zs.avail_in = static_cast<uInt>(blanks.size());
  zs.next_out = reinterpret_cast<Bytef*>(packed.data());
  zs.avail_out = static_cast<uInt>(packed.size());
  deflate(&zs, Z_FINISH);
  packed.resize(zs.total_out);
  deflateEnd(&zs);
  std::string file = "xof 0303bzip0032";
  // The size field counts the 16-byte header too: declared 1000 is stored as 1016. The largest
  // value used, 0xFFFFFF00, becomes 0xFFFFFF10 and still fits in 32 bits.
  const uint32_t total = static_cast<uint32_t>(16 + declared);
  file.append(reinterpret_cast<const char*>(&total), 4);
  // csize covers the two "CK" bytes as well as the deflated data.
  const uint16_t usize = 32768, csize = static_cast<uint16_t>(packed.size() + 2);
  // The same packed bytes can be repeated because the stream is complete in itself and refers to
  // no earlier block.
  for (uint32_t i = 0; i < blocks; ++i) {
    file.append(reinterpret_cast<const char*>(&usize), 2);
    file.append(reinterpret_cast<const char*>(&csize), 2);
    file += "CK" + packed;
  }
  return file;
}

TEST(XFileTool, HostileInputsFailFastWithTheReason) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("velmora_xfile_hostile_" + std::to_string(std::random_device()()));
  // The folder must exist before the case table is built, since the write calls in its initialiser
  // create files there.
  std::filesystem::create_directories(dir);
  // The temporary stream closes at the end of its statement, so the bytes are on disk before the
  // tool starts. The returned path is already quoted for the shell.
  auto write = [&](const char* name, const std::string& bytes) {
    std::ofstream(dir / name, std::ios::binary) << bytes;
    return "'" + (dir / name).string() + "'";
  };
  // /dev/zero never ends, so the tool has to refuse it without reading to the end. declared.x
  // holds just two blocks, 65536 bytes, so its refusal must come from the size field; lying.x
  // holds 3 * 32768 = 98304 bytes against 1000 declared.
  struct Case {
    std::string args;
    const char* message;
  } cases[] = {
      {"'" + dir.string() + "'", "is a folder, not an X file"},
      {"/dev/zero", "not an X file"},
      // 1100 blocks (37 MB of blanks) from a 40 KB file: more than the reader inflates.
      {write("over.x", BlankBomb(1100, 1100ull * 32768)), "more than the 32 MiB this reader accepts"},
      {write("declared.x", BlankBomb(2, 0xFFFFFF00u)), "more than the 32 MiB this reader accepts"},
      {write("lying.x", BlankBomb(3, 1000)), "declares 1000 inflated bytes, the blocks hold 98304"},
      {write("negative.x", "xof 0303txt 0032\nMesh { -5; 1;2;3;; 1; 3;0,0,0;; }\n"),
       "array 'vertices' of Mesh has a negative size (-5)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    Result r = RunTool("dump " + c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
  }
  // Output that cannot be written is an error too.
  const std::string good = write("good.x", "xof 0303txt 0032\nFrame F { }\n");
  const std::filesystem::path err = dir / "err.txt";
  // Writes to /dev/full fail with "no space left", possibly not until buffered output is flushed.
  // RunTool does not fit here because it sends stdout to its own file.
  const int rc = std::system(("'" VELMORA_XFILE_TOOL "' dump " + good + " --json >/dev/full 2>'" + err.string() + "'").c_str());
  EXPECT_EQ((rc >> 8) & 0xFF, 1);
  std::ifstream in(err);
  const std::string message((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(message.find("cannot write the output"), std::string::npos) << message;
  // The checks above are all EXPECT, which do not return early, so a failed one still reaches this
  // removal.
  std::filesystem::remove_all(dir);
}

TEST(XFileTool, UnreadableFilesExitWithPositionAndReason) {
  VELMORA_REQUIRE_VECTORS(vectors);
  // The messages pin the position as well as the reason: a byte offset, a block index or a line
  // number, depending on where reading stopped.
  struct Case {
    std::string file;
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
  // An unknown command exits with 2, which keeps wrong usage apart from the 1 of an unreadable
  // file.
  EXPECT_EQ(RunTool("frobnicate").status, 2);
}

}  // namespace
