// The velmora3d-media command line: exit statuses, the JSON listing, output
// to a file and to standard output, and packing a folder.
#include <gtest/gtest.h>

#include <fstream>

#include "tests/media/corpus.h"
#include "tests/media/media_test_util.h"
#include "tests/media/rar_craft.h"
#include "tests/support/vectors.h"

namespace velmora::test {
namespace {

namespace fs = std::filesystem;

// Runs the built tool through the shell and judges it by its exit status, its captured output and
// the files it leaves behind. RunTool keeps standard output apart, so JSON and extracted bytes can
// be compared exactly, while RunToolBoth mixes in standard error for checks on messages. Both
// start the tool in ProcessTempDir, so relative output names land there. They paste args into the
// command line as given, so callers quote their paths and may also use globs and other shell
// syntax.
const std::string kTool = VELMORA_BINARY_DIR "/tools/velmora3d-media/velmora3d-media";

struct Result {
  int status;
  std::string out;
};

Result RunTool(const std::string& args) {
  const fs::path& dir = ProcessTempDir();
  fs::path out = dir / "stdout.txt";
  // The shell applies redirections from left to right, so one inside args would lose to the one
  // appended here. A caller that needs its own ends args with '; exit $?': the appended
  // redirections then belong to exit, and the shell still returns the tool's status.
  int rc = std::system(("cd '" + dir.string() + "' && '" + kTool + "' " + args + " > '" + out.string() +
                        "' 2> /dev/null").c_str());
  std::ifstream in(out, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), {});
  return {WEXITSTATUS(rc), text};
}

// Standard output and error together, and the exit status.
Result RunToolBoth(const std::string& args) {
  const fs::path& dir = ProcessTempDir();
  fs::path out = dir / "both.txt";
  int rc = std::system(("cd '" + dir.string() + "' && '" + kTool + "' " + args + " > '" + out.string() + "' 2>&1").c_str());
  std::ifstream in(out, std::ios::binary);
  return {WEXITSTATUS(rc), std::string((std::istreambuf_iterator<char>(in)), {})};
}

fs::path ScratchDir() {
  fs::path dir = ProcessTempDir() / "scratch";
  fs::create_directories(dir / "in" / "sub");
  return dir;
}

void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are flushed before a
  // tool run that reads them.
  std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

TEST(MediaTool, ExitStatusSaysWhatHappened) {
  VELMORA_REQUIRE_VECTORS(vectors);
  const std::string rar = "'" + (vectors / "rar").string() + "/";
  // Status 2 means the command line was not understood, 1 that the work failed, 0 success. The
  // inputs called nothing do not exist either, yet 2 is expected, so bad options have to be caught
  // before inputs are looked for.
  struct Case {
    std::string args;
    int status;
  } cases[] = {
      {"--help", 0},
      {"list --help", 0},
      {"", 2},
      {"frobnicate", 2},
      {"list", 2},
      {"list " + rar + "zxtune__test_v2.rar' --bogus", 2},
      {"extract " + rar + "zxtune__test_v2.rar'", 2},
      {"extract " + rar + "zxtune__test_v2.rar' p1.bin -p", 2},
      {"pack", 2},
      {"pack -o x.rar -m 7 nothing", 2},
      {"pack -o x.rar --multimedia sometimes nothing", 2},
      {"pack -o x.rar /definitely/not/here", 1},
      {"list " + rar + "zxtune__test_v2.rar'", 0},
      {"list /definitely/not/here.rar", 1},
      {"extract " + rar + "zxtune__test_v2.rar' P3.BIN -o -", 0},
      {"extract " + rar + "zxtune__test_v2.rar' missing.bin -o -", 1},
      {"extract " + rar + "john-samples__dosrar.rar' TEST_F~1.TXT -o -", 1},
      {"extract " + rar + "john-samples__dosrar.rar' TEST_F~1.TXT -p wrong -o -", 1},
      {"extract " + rar + "john-samples__dosrar.rar' TEST_F~1.TXT -p test -o -", 0},
      {"extract " + rar + "MANIFEST.tsv' anything -o -", 1},
  };
  for (const Case& c : cases) EXPECT_EQ(RunTool(c.args).status, c.status) << c.args;
}

TEST(MediaTool, ListsAsJsonAndExtractsToStandardOutput) {
  VELMORA_REQUIRE_VECTORS(vectors);
  const std::string archive = "'" + (vectors / "rar" / "zxtune__test_v2solid5.rar").string() + "'";
  Result list = RunTool("list " + archive + " --json");
  ASSERT_EQ(list.status, 0);
  // The comparison covers spacing and field order as well as values. Method 53 is 0x35 in decimal.
  // The second entry has the size and CRC of the first and packs to 50 bytes, because a solid
  // entry can refer back to the data before it.
  EXPECT_EQ(list.out,
            "{\"solid\": true, \"truncated\": false, \"entries\": [\n"
            "  {\"name\": \"p5.bin\", \"size\": 16384, \"packed\": 8185, \"method\": 53, \"crc\": \"10751aba\", "
            "\"solid\": false, \"directory\": false, \"encrypted\": false, \"version\": 20},\n"
            "  {\"name\": \"p5_solid.bin\", \"size\": 16384, \"packed\": 50, \"method\": 53, \"crc\": \"10751aba\", "
            "\"solid\": true, \"directory\": false, \"encrypted\": false, \"version\": 20}\n"
            "]}\n");
  // Being solid, this entry decodes correctly only if p5.bin is decoded first, although the
  // command does not name it.
  Result data = RunTool("extract " + archive + " p5_solid.bin -o -");
  ASSERT_EQ(data.status, 0);
  EXPECT_EQ(std::vector<uint8_t>(data.out.begin(), data.out.end()),
            ReadFileBytes(vectors / "rar" / "expected" / "from_repos" / "zxtune__etalon.bin"));
}

TEST(MediaTool, PacksAFolderThatExtractsAgain) {
  fs::path dir = ScratchDir();
  const auto text = MakeText(20000, 7);
  const auto wav = MakeWav(4000, 2, 16, 8);
  WriteFile(dir / "in" / "notes.txt", text);
  WriteFile(dir / "in" / "sub" / "tone.wav", wav);
  const std::string archive = "'" + (dir / "out.rar").string() + "'";
  // --root makes the stored names relative to in, so the files come out as notes.txt and
  // sub\tone.wav. Entries follow the order of the arguments, and a folder gets an entry of its own
  // ahead of its contents.
  ASSERT_EQ(RunTool("pack -o " + archive + " --solid -m 5 --root '" + (dir / "in").string() + "' '" +
                (dir / "in").string() + "/notes.txt' '" + (dir / "in" / "sub").string() + "'")
                .status,
            0);
  const auto bytes = ReadFileBytes(dir / "out.rar");
  std::vector<ListedEntry> listed = List(bytes);
  ASSERT_EQ(listed.size(), 3u);
  EXPECT_EQ(listed[0].name, "notes.txt");
  EXPECT_EQ(listed[1].name, "sub");
  EXPECT_TRUE(IsDirectory(listed[1].info));
  EXPECT_EQ(listed[2].name, "sub\\tone.wav");
  EXPECT_EQ(Extract(bytes, "sub/tone.wav"), wav);
  // Without -o the entry goes to its own file name, and an existing file stays.
  Result first = RunTool("extract " + archive + " notes.txt");
  EXPECT_EQ(first.status, 0);
  // The tool ran in ProcessTempDir, so that is where the file appears. It must not exist there
  // before the first run, or that run would fail like the second.
  EXPECT_EQ(ReadFileBytes(ProcessTempDir() / "notes.txt"), text);
  EXPECT_EQ(RunTool("extract " + archive + " notes.txt").status, 1);
}

TEST(MediaTool, HostileArchivesAndPathsAreReportedNotFollowed) {
  const fs::path dir = ProcessTempDir() / "hostile";
  // Leftovers have to go, since create_symlink throws when the link already exists.
  fs::remove_all(dir);
  fs::create_directories(dir / "in" / "loop");
  const auto text = MakeText(3000, 3);
  WriteFile(dir / "in" / "plain.txt", text);
  WriteFile(dir / "in" / "ring\x1b[2J\a\r.txt", text);
  const std::string in = "'" + (dir / "in").string() + "'";
  const std::string archive = "'" + (dir / "a.rar").string() + "'";
  // The glob stands outside the quotes so that the shell finds the file with control characters in
  // its name.
  ASSERT_EQ(RunTool("pack -o " + archive + " --root " + in + " " + in + "/plain.txt " + in + "/ring*").status, 0);

  // Control characters in names reach the terminal as \xNN.
  Result list = RunToolBoth("list " + archive);
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.out.find("ring\\x1B[2J\\x07\\x0D.txt"), std::string::npos) << list.out;
  EXPECT_EQ(list.out.find('\x1b'), std::string::npos);

  // Cut inside the second entry: the first is listed, the end is reported, status 1.
  const auto bytes = ReadFileBytes(dir / "a.rar");
  WriteFile(dir / "cut.rar", std::vector<uint8_t>(bytes.begin(), bytes.end() - 100));
  const std::string cut = "'" + (dir / "cut.rar").string() + "'";
  Result partial = RunToolBoth("list " + cut);
  EXPECT_EQ(partial.status, 1);
  EXPECT_NE(partial.out.find("plain.txt"), std::string::npos) << partial.out;
  EXPECT_NE(partial.out.find("ends early"), std::string::npos) << partial.out;
  Result missing = RunToolBoth("extract " + cut + " later.txt -o -");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("ends early"), std::string::npos) << missing.out;

  // Output goes to a new file of its own: a planted link, an unrelated NAME.partial and
  // the link given as the output name itself leave their targets alone.
  WriteFile(dir / "victim", {'v'});
  WriteFile(dir / "out.txt.partial", {'p'});
  fs::create_symlink(dir / "victim", dir / "link.txt");
  fs::create_symlink(dir / "victim", dir / "link.txt.partial");
  EXPECT_EQ(RunTool("extract " + archive + " plain.txt -o '" + (dir / "out.txt").string() + "'").status, 0);
  // Unlike the default output name, a name given with -o may already exist: the link is replaced
  // by a regular file, and the status is 0.
  EXPECT_EQ(RunTool("extract " + archive + " plain.txt -o '" + (dir / "link.txt").string() + "'").status, 0);
  EXPECT_EQ(ReadFileBytes(dir / "out.txt"), text);
  EXPECT_EQ(ReadFileBytes(dir / "out.txt.partial"), std::vector<uint8_t>{'p'});
  EXPECT_EQ(ReadFileBytes(dir / "victim"), std::vector<uint8_t>{'v'});
  EXPECT_FALSE(fs::is_symlink(dir / "link.txt"));
  EXPECT_EQ(ReadFileBytes(dir / "link.txt"), text);

  // A link loop and a missing input are failures (1) with a short message.
  fs::create_directory_symlink(dir / "in", dir / "in" / "loop" / "back");
  // back points to in, which contains loop again, so following links would go on as
  // loop/back/loop/back.
  Result loop = RunToolBoth("pack -o '" + (dir / "b.rar").string() + "' --root " + in + " " + in + "/loop");
  EXPECT_EQ(loop.status, 1);
  EXPECT_NE(loop.out.find("link loop"), std::string::npos) << loop.out;
  EXPECT_LT(loop.out.size(), 300u) << loop.out;
  EXPECT_FALSE(fs::exists(dir / "b.rar"));

  // Output that cannot be written is a failure too.
  EXPECT_EQ(RunTool("list " + archive + " >/dev/full; exit $?").status, 1);
  // /dev/zero never ends, so a tool that read its input to the end would hang here.
  EXPECT_EQ(RunToolBoth("list /dev/zero").status, 1);
}

// Outputs that are not files: a FIFO (and a link to one) and, where nodes can be made,
// a character device are written to, never replaced by a file.
TEST(MediaTool, ExtractWritesIntoDevicesAndFifosWithoutReplacingThem) {
  const fs::path dir = ProcessTempDir() / "special";
  fs::remove_all(dir);
  fs::create_directories(dir / "in");
  const auto text = MakeText(5000, 4);
  WriteFile(dir / "in" / "plain.txt", text);
  const std::string archive = "'" + (dir / "a.rar").string() + "'";
  ASSERT_EQ(RunTool("pack -o " + archive + " --root '" + (dir / "in").string() + "' '" +
                    (dir / "in" / "plain.txt").string() + "'")
                .status,
            0);

  const std::string fifo = "'" + (dir / "fifo").string() + "'";
  const std::string link = "'" + (dir / "fifo-link").string() + "'";
  const std::string got = "'" + (dir / "got").string() + "'";
  ASSERT_EQ(std::system(("mkfifo " + fifo + " && ln -s fifo " + link).c_str()), 0);
  for (const std::string& target : {fifo, link}) {
    Result run = RunToolBoth("extract " + archive + " plain.txt -o " + target + " & cat " + target + " > " + got +
                             "; wait $!");
    EXPECT_EQ(run.status, 0) << target << ": " << run.out;
    EXPECT_EQ(ReadFileBytes(dir / "got"), text) << target;
    EXPECT_TRUE(fs::is_fifo(dir / "fifo")) << target;
  }
  EXPECT_TRUE(fs::is_symlink(dir / "fifo-link"));

  // A node of the system's null device, made here: only as root.
  if (std::system(("mknod '" + (dir / "null").string() + "' c 1 3 2>/dev/null").c_str()) == 0) {
    EXPECT_EQ(RunTool("extract " + archive + " plain.txt -o '" + (dir / "null").string() + "'").status, 0);
    EXPECT_TRUE(fs::is_character_file(dir / "null"));
  }
}

// An archive larger than the tool reads is refused at once (a sparse 2 GiB file here);
// an entry whose packed size runs past the end fails to extract as the listing says,
// though the bytes there are enough for it; a method byte beyond 0x35 gets a warning.
TEST(MediaTool, OversizedCutAndUnknownMethodArchives) {
  const fs::path dir = ProcessTempDir() / "odd";
  fs::remove_all(dir);
  fs::create_directories(dir);

  std::vector<uint8_t> big = CraftMainHeader(0);
  WriteFile(dir / "big.rar", big);
  fs::resize_file(dir / "big.rar", uint64_t{2} << 30);
  const std::string bigName = "'" + (dir / "big.rar").string() + "'";
  for (const std::string& command : {"list " + bigName, "extract " + bigName + " a.txt -o -"}) {
    Result run = RunToolBoth(command);
    EXPECT_EQ(run.status, 1) << command << ": " << run.out;
    EXPECT_NE(run.out.find("larger than the 256 MiB this tool reads"), std::string::npos) << run.out;
  }

  // Stored "hello" followed by packed bytes the entry does not need, three of them cut off.
  CraftEntry stored = StoredEntry("cut.txt", "hello world");
  stored.unpSize = 5;
  stored.crc = CraftCrc32(std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
  std::vector<uint8_t> cut = CraftMainHeader(0);
  AppendEntry(cut, stored);
  WriteFile(dir / "cut.rar", std::vector<uint8_t>(cut.begin(), cut.end() - 3));
  const std::string cutName = "'" + (dir / "cut.rar").string() + "'";
  Result list = RunToolBoth("list " + cutName);
  EXPECT_EQ(list.status, 1) << list.out;
  EXPECT_NE(list.out.find("ends early"), std::string::npos) << list.out;
  Result extract = RunToolBoth("extract " + cutName + " cut.txt -o -");
  EXPECT_EQ(extract.status, 1) << extract.out;
  EXPECT_NE(extract.out.find("ends early: the packed data of entry 'cut.txt' runs past its end"), std::string::npos)
      << extract.out;

  CraftEntry odd = StoredEntry("odd.txt", "hello");
  odd.method = 0x39;
  std::vector<uint8_t> oddArchive = CraftMainHeader(0);
  AppendEntry(oddArchive, odd);
  WriteFile(dir / "odd.rar", oddArchive);
  const std::string oddName = "'" + (dir / "odd.rar").string() + "'";
  for (const std::string& command : {"list " + oddName, "extract " + oddName + " odd.txt -o -"}) {
    Result run = RunToolBoth(command);
    EXPECT_NE(run.out.find("warning: entry 'odd.txt' gives method 0x39"), std::string::npos) << command << run.out;
  }
  EXPECT_EQ(RunTool("list " + oddName).status, 0);
}

}  // namespace
}  // namespace velmora::test
