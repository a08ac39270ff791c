// velmora3d-sim run as a user runs it: its JSON for a known track file, and a one-line
// message with exit status 2 for every bad argument.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/scene/track_file_builder.h"
#include "tests/support/temp_dir.h"

namespace {

// The exit status with the full text of both output streams, so a test can check what was printed
// as well as how the run ended.
struct Result {
  int status;
  std::string out, err;
};

// Runs the tool through the shell with its three streams redirected to files. The shell splits
// `args`, so callers put single quotes round paths themselves.
Result RunSim(const std::string& args, const std::string& input = "") {
  const std::filesystem::path dir = velmora::test::FreshTestDir("sim_tool");
  const std::filesystem::path in = dir / "in", out = dir / "out", err = dir / "err";
  // The unnamed stream closes at the end of this statement, so the input is on disk before the
  // tool opens it.
  std::ofstream(in) << input;
  const std::string command = std::string("'") + VELMORA_SIM + "' " + args + " < '" + in.string() + "' > '" +
                              out.string() + "' 2> '" + err.string() + "'";
  const int rc = std::system(command.c_str());
  auto slurp = [](const std::filesystem::path& p) {
    std::ifstream f(p);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  };
  // POSIX keeps the exit status in the second byte: a raw 512 gives 2. A -1 from system is kept as
  // it is, because the shift and mask would turn it into 255.
  return {rc == -1 ? -1 : (rc >> 8) & 0xFF, slurp(out), slurp(err)};
}

// The newline ends a line and starts no empty one: "a" and "a\n" both give one line, and empty
// text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// One track of 7 points, making two segments of 10 units at 24 units per second. It is written
// outside the directory RunSim uses for its streams.
std::string WriteTrackFile() {
  TrackFileBuilder file(1);
  file.Track(StraightTrack(2, 10.0f, 24.0f));
  const std::filesystem::path path = velmora::test::FreshTestDir("sim_tracks") / "Cam_Tracks.bin";
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(file.bytes.data()), file.bytes.size());
  return path.string();
}

}  // namespace

TEST(SimTool, TracksPrintsOneStatePerFrame) {
  const std::string file = WriteTrackFile();
  const Result r = RunSim("tracks '" + file + "' --track 0 --dt 0.2 --frames 5");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // Five frames give six lines, since the state before the first step is printed as frame 0.
  ASSERT_EQ(lines.size(), 6u);
  // rfind at position 0 checks only the start of the line, which leaves the numbers of the view
  // matrix open.
  EXPECT_EQ(lines[0].rfind("{\"frame\": 0, \"eye\": [0, 50, 0], \"yaw\": 0, \"pitch\": 0, \"segment\": 0, "
                           "\"covered\": 0, \"finished\": 0, \"view\": [",
                           0),
            0u)
      << lines[0];
  // 24 units per second over two segments of 10: the fifth step (24 units) wraps.
  EXPECT_NE(lines[4].find("\"segment\": 1"), std::string::npos) << lines[4];
  // Each step covers 0.2 * 24 = 4.8 units. Frame 4 stands at 19.2, still in segment 1; frame 5
  // reaches 24, passes the end at 20 and lies 4 units into segment 0.
  EXPECT_NE(lines[5].find("\"finished\": 1"), std::string::npos) << lines[5];
  EXPECT_NE(lines[5].find("\"segment\": 0"), std::string::npos) << lines[5];
}

TEST(SimTool, ChooseFlickerAndCull) {
  // Seed 1 draws 41, 18467, 6334, 26500: 2, then 2 (shown, so 0), 1, and 1 after the clear.
  Result r = RunSim("choose --tracks 3 --seed 1 --count 4");
  EXPECT_EQ(r.status, 0);
  // The draws modulo 3 are 2, 2, 1, 1. The third pick completes the set of three tracks, so the
  // fourth may repeat it.
  EXPECT_EQ(r.out, "{\"sequence\": [2, 0, 1, 1]}\n");

  // 41 mod 21 = 20: the walk goes up from 0 once a step is due on the third frame.
  r = RunSim("flicker --seed 1 --dt 0.05 --frames 6");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "{\"frames\": [0, 0, 1, 2, 2, 3]}\n");

  // An identity view and a projection of scale 1 with w = z: planes x = +-z, y = +-z.
  const std::string box = "[[-1,-1,20],[1,-1,20],[-1,1,20],[1,1,20],[-1,-1,30],[1,-1,30],[-1,1,30],[1,1,30]]";
  const std::string behind = "[[-1,-1,-20],[1,-1,-20],[-1,1,-20],[1,1,-20],[-1,-1,-30],[1,-1,-30],[-1,1,-30],"
                             "[1,1,-30]]";
  // With z' = 2z - 20 and w = z, the fifth plane is w - z' = 20 - z, and the sixth is w + z' = 3z
  // - 20 divided by its length 3, hence -6.67. The first box has its near corners at z = 20, at
  // distance 0 from the fifth plane, and still counts as visible.
  r = RunSim("cull", "{\"view\": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], \"projection\": [1,0,0,0, 0,1,0,0, "
                     "0,0,2,1, 0,0,-20,0], \"boxes\": [" + box + ", " + behind + "]}");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "{\"planes\": [[-0.707106769, 0, 0.707106769, 0], [0.707106769, 0, 0.707106769, 0], "
                   "[0, 0.707106769, 0.707106769, 0], [0, -0.707106769, 0.707106769, 0], [0, 0, -1, 20], "
                   "[0, 0, 1, -6.66666651]], \"visible\": [1, 0]}\n");
}

TEST(SimTool, BadArgumentsExitWithStatusTwoAndOneLine) {
  const std::string file = WriteTrackFile();
  // Valid matrices without the outer braces or the boxes, so each cull case that uses them adds
  // just the part that must be refused.
  const std::string cull = "\"view\": [1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1], \"projection\": [1,0,0,0, 0,1,0,0, "
                           "0,0,2,1, 0,0,-20,0]";
  struct Case {
    std::string args, input;
  } const cases[] = {
      {"", ""},
      {"fly", ""},
      {"tracks --track 0 --dt 0.1 --frames 1", ""},
      {"tracks '" + file + "' --dt 0.1 --frames 1", ""},
      {"tracks '" + file + "' --track 0 --dt 0 --frames 1", ""},
      {"tracks '" + file + "' --track 0 --dt 0.21 --frames 1", ""},
      {"tracks '" + file + "' --track 0 --dt -0.1 --frames 1", ""},
      {"tracks '" + file + "' --track 0 --dt 0.1x --frames 1", ""},
      {"tracks '" + file + "' --track 1 --dt 0.1 --frames 1", ""},
      {"tracks '" + file + "' --track -1 --dt 0.1 --frames 1", ""},
      {"tracks '" + file + "' --track 0 --dt 0.1 --frames -1", ""},
      {"tracks '" + file + "' --track 0 --dt 0.1 --frames 1 --speed 3", ""},
      {"tracks '" + file + "' --track 0 --track 0 --dt 0.1 --frames 1", ""},
      {"tracks '" + file + "' --track 0 --dt 0.1 --frames", ""},
      {"tracks /no/such/file --track 0 --dt 0.1 --frames 1", ""},
      {"choose --tracks 0 --seed 1 --count 3", ""},
      {"choose --tracks 3 --seed one --count 3", ""},
      {"choose --tracks 3 --seed 1", ""},
      {"flicker --seed 1 --dt nan --frames 3", ""},
      {"flicker --seed 1 --dt 0.1 --frames 3 extra", ""},
      {"cull", ""},
      {"cull", "{" + cull + "}"},
      {"cull", "{" + cull + ", \"boxes\": [[[0,0,0]]]}"},
      {"cull", "{" + cull + ", \"boxes\": []"},
      {"cull", "[" + std::string(5000, '[') + std::string(5000, ']') + "]"},
      {"cull --verbose", "{" + cull + ", \"boxes\": []}"},
  };
  // The time step must be above 0 and no more than 0.2: 0, 0.21, -0.1 and nan are refused here,
  // while the tracks test runs with 0.2. The 5001 nested brackets are balanced, yet must end in
  // the ordinary message and not in a crash.
  for (const Case& c : cases) {
    const Result r = RunSim(c.args, c.input);
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_TRUE(r.out.empty()) << c.args << ": " << r.out;
    // Exactly one line: a silent exit fails this as much as a page of usage text.
    EXPECT_EQ(Lines(r.err).size(), 1u) << c.args << ": " << r.err;
  }
}

// The sample inputs the README runs the tool on: a box ahead, one behind, one far to the
// left and one across the left edge; a picture for the blur.
TEST(SimTool, TheReadmeExamplesRun) {
  const std::filesystem::path examples = std::filesystem::path(VELMORA_SOURCE_DIR) / "tools/velmora3d-sim/examples";
  std::ifstream boxes(examples / "view_projection_boxes.json");
  // Stops here if the sample is missing; otherwise the tool would get empty input and the failure
  // would look like a bad argument.
  ASSERT_TRUE(boxes) << examples;
  Result r = RunSim("cull", std::string((std::istreambuf_iterator<char>(boxes)), std::istreambuf_iterator<char>()));
  ASSERT_EQ(r.status, 0) << r.err;
  // The last box only crosses the left edge and stays visible; a box is dropped when it lies
  // wholly outside.
  EXPECT_NE(r.out.find("\"visible\": [1, 0, 0, 1]}"), std::string::npos) << r.out;

  const std::filesystem::path out = velmora::test::FreshTestDir("sim_glow_example") / "OUT.png";
  r = RunSim("glow '" + (examples / "glow_in.png").string() + "' --passes 2 --out '" + out.string() + "'");
  EXPECT_EQ(r.status, 0) << r.err;
  // file_size throws for a missing file, so existence is tested first and a missing picture counts
  // as 0 bytes.
  EXPECT_GT(std::filesystem::exists(out) ? std::filesystem::file_size(out) : 0, 0u);
}
