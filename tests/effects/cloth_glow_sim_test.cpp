// velmora3d-sim cloth and glow: the tool prints the saver's own cloth and blurs with the
// saver's own glow blur (both read back exactly), and bad arguments exit 2 with one line.
#include <stb_image.h>
#include <stb_image_write.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "effects/banner.h"
#include "scene/glow_blur.h"
#include "tests/effects/cloth_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The tool runs as a separate process through the shell, with its output and exit code collected
// here. The success tests then repeat the same work in process, with CBanner or BlurGlowPlanes,
// and demand equal numbers, so the inputs on both sides must be kept identical. RunSim writes both
// streams to files in the test's directory and replaces them on each run. Lines and Numbers take
// the printed text apart again. A status of -1 means that the command could not be started.
struct Result {
  int status;
  std::string out, err;
};

std::string ReadText(const fs::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The tool and output paths are quoted here, but args goes to the shell as it is, so callers quote
// their own paths.
Result RunSim(const fs::path& dir, const std::string& args) {
  const fs::path out = dir / "out", err = dir / "err";
  const std::string command =
      std::string("'") + VELMORA_SIM_TOOL + "' " + args + " > '" + out.string() + "' 2> '" + err.string() + "'";
  const int rc = std::system(command.c_str());
  // system returns a wait status with the exit code in its second byte: exit 2 arrives as 512, and
  // 512 >> 8 is 2.
  return {rc == -1 ? -1 : (rc >> 8) & 0xFF, ReadText(out), ReadText(err)};
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every number of the value of `key` (a number or nested arrays of numbers), in order.
std::vector<float> Numbers(const std::string& line, const std::string& key) {
  std::vector<float> out;
  // The quotes, colon and space are part of the search, so a key does not match inside a longer
  // one. They are also the 4 characters skipped below: for "rest" reading starts 8 characters on.
  const size_t at = line.find("\"" + key + "\": ");
  if (at == std::string::npos) return out;
  int depth = 0;
  for (const char* p = line.c_str() + at + key.size() + 4; *p;) {
    // strtof moves p past the whole number, including a fraction or exponent, so the loop has no
    // step of its own.
    if (*p == '-' || (*p >= '0' && *p <= '9')) {
      char* end = nullptr;
      out.push_back(std::strtof(p, &end));
      p = end;
      // Outside brackets the value is a single number; reading on would pick up the numbers of
      // later keys.
      if (depth == 0) break;
      continue;
    }
    if (*p == '[') ++depth;
    // The bracket that brings depth back to 0 closes the value: [[1, 2], [3, 4]] gives 1, 2, 3, 4.
    if (*p == ']' && --depth == 0) break;
    ++p;
  }
  return out;
}

const float kOrigin[3] = {0, 100, 0};

std::string WriteModel(const fs::path& dir) {
  const std::string text = "xof 0303txt 0032\n" + velmora::test::GridFrame("banner01", 4, 11, 30, 90, 0, kOrigin);
  const fs::path path = dir / "banner.x";
  // The stream is a temporary, closed at the end of this statement, so the file is complete before
  // the tool opens it.
  std::ofstream(path) << text;
  return path.string();
}

TEST(ClothSim, PrintsTheBannersOwnClothEveryKthFrame) {
  const fs::path dir = velmora::test::FreshTestDir("cloth_sim");
  const std::string model = WriteModel(dir);
  const Result r = RunSim(dir, "cloth '" + model + "' --dt 0.03 --frames 5 --every 2");
  ASSERT_EQ(0, r.status) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  // One line for the rest state, then frames 2 and 4; frame 5 is simulated but not printed.
  ASSERT_EQ(3u, lines.size()) << r.out;

  // The same file loaded in process, run alongside.
  velmora::test::LoadedModel loaded(velmora::test::GridFrame("banner01", 4, 11, 30, 90, 0, kOrigin));
  CBanner banner;
  ASSERT_EQ(1, banner.FindBanners(loaded.meshes));
  // A reference, so it follows the FrameMove calls below. The rest state must therefore be
  // compared before the first of them.
  const std::vector<ClothParticle>& particles = banner.Cloth().particles;
  const std::vector<float> rest = Numbers(lines[0], "rest");
  const std::vector<float> pinned = Numbers(lines[0], "pinned");
  ASSERT_EQ(3 * particles.size(), rest.size());
  ASSERT_EQ(particles.size(), pinned.size());
  for (size_t i = 0; i < particles.size(); ++i) {
    // Coordinates come as a flat list: particle i has values 3i to 3i + 2. Exact equality needs
    // the tool to print enough digits to restore each float.
    EXPECT_EQ(particles[i].position, D3DXVECTOR3(&rest[3 * i])) << i;
    EXPECT_EQ(static_cast<float>(particles[i].pinned), pinned[i]) << i;
  }
  // Unprinted frames are stepped too, since each builds on the one before; line moves on only for
  // printed ones and starts at 1, after the rest state.
  for (int frame = 1, line = 1; frame <= 5; ++frame) {
    banner.FrameMove(0.03f);
    if (frame % 2 != 0) continue;
    SCOPED_TRACE(frame);
    const std::string& text = lines[line++];
    // rfind with position 0 tests only the start of the line.
    EXPECT_EQ(0u, text.rfind("{\"frame\": " + std::to_string(frame) + ", \"time\": ", 0)) << text;
    EXPECT_EQ(banner.Time(), Numbers(text, "time").front());
    // The three wind components are read as one run of floats starting at x.
    EXPECT_EQ(std::vector<float>(&banner.Wind().x, &banner.Wind().x + 3), Numbers(text, "wind"));
    const std::vector<float> positions = Numbers(text, "positions");
    ASSERT_EQ(3 * particles.size(), positions.size());
    for (size_t i = 0; i < particles.size(); ++i) EXPECT_EQ(particles[i].position, D3DXVECTOR3(&positions[3 * i]));
  }
}

void WritePng(const fs::path& path, int size, const std::vector<unsigned char>& rgb) {
  // The last argument is the row length in bytes, with no padding. A failed ASSERT here leaves
  // only this helper, not the calling test.
  ASSERT_NE(0, stbi_write_png(path.string().c_str(), size, size, 3, rgb.data(), 3 * size));
}

TEST(GlowSim, BlursThePlanesAsTheSaverDoes) {
  const fs::path dir = velmora::test::FreshTestDir("glow_sim");
  // Distinct values per channel so that a swapped plane shows.
  std::vector<unsigned char> rgb(3 * kGlowPlaneBytes);
  // Red changes from pixel to pixel, green is a lone 255 every 97 pixels, and blue grows by 2 per
  // row, so row 5 holds 10.
  for (int i = 0; i < kGlowPlaneBytes; ++i) {
    rgb[3 * i + 0] = static_cast<unsigned char>((i * 13) % 256);
    rgb[3 * i + 1] = static_cast<unsigned char>(i % 97 == 0 ? 255 : 0);
    rgb[3 * i + 2] = static_cast<unsigned char>((i / kGlowSize) * 2);
  }
  WritePng(dir / "in.png", kGlowSize, rgb);
  const Result r = RunSim(dir, "glow '" + (dir / "in.png").string() + "' --passes 3 --out '" + (dir / "out.png").string() + "'");
  ASSERT_EQ(0, r.status) << r.err;

  auto planes = std::make_unique<GlowPlanes>();
  // The planes run blue, green, red while the PNG runs red, green, blue, so plane 0 takes byte 2
  // of the pixel and plane 2 takes byte 0.
  for (int i = 0; i < kGlowPlaneBytes; ++i)
    for (int plane = 0; plane < 3; ++plane) planes->plane[plane][i] = rgb[3 * i + 2 - plane];
  BlurGlowPlanes(*planes, 3);
  int width = 0, height = 0, channels = 0;
  // The final 3 asks for three channels whatever the file holds, which keeps the index 3i valid.
  stbi_uc* out = stbi_load((dir / "out.png").string().c_str(), &width, &height, &channels, 3);
  ASSERT_NE(nullptr, out);
  ASSERT_EQ(kGlowSize, width);
  ASSERT_EQ(kGlowSize, height);
  // Differences are counted, so a bad blur gives one failure instead of one per byte.
  int differences = 0;
  for (int i = 0; i < kGlowPlaneBytes; ++i)
    for (int plane = 0; plane < 3; ++plane) differences += out[3 * i + 2 - plane] != planes->plane[plane][i];
  stbi_image_free(out);
  EXPECT_EQ(0, differences);
}

TEST(ClothGlowSim, BadArgumentsExit2WithOneLine) {
  const fs::path dir = velmora::test::FreshTestDir("cloth_glow_sim_args");
  const std::string model = "'" + WriteModel(dir) + "'";
  WritePng(dir / "small.png", 64, std::vector<unsigned char>(3 * 64 * 64, 7));
  // A valid picture of the right size, so the glow cases that use it fail on their other arguments
  // alone.
  WritePng(dir / "in.png", kGlowSize, std::vector<unsigned char>(3 * kGlowPlaneBytes, 7));
  const std::string small = "'" + (dir / "small.png").string() + "'", in = "'" + (dir / "in.png").string() + "'";
  const std::string out = " --out '" + (dir / "o.png").string() + "'";
  // Covered are a missing argument or option, a value that is no number or out of range, an
  // unknown option, unreadable input, a picture of the wrong size and an output folder that does
  // not exist.
  const std::string cases[] = {
      "cloth --dt 0.1 --frames 1",
      "cloth " + model + " --dt 0.1",
      "cloth " + model + " --dt fast --frames 1",
      "cloth " + model + " --dt -1 --frames 1",
      "cloth " + model + " --dt 0.1 --frames 1 --every 0",
      "cloth " + model + " --dt 0.1 --frames 1 --wind 3",
      "cloth '" + (dir / "missing.x").string() + "' --dt 0.1 --frames 1",
      "glow " + in + " --passes 1",
      "glow " + in + " --passes -2" + out,
      "glow " + small + " --passes 1" + out,
      "glow '" + (dir / "missing.png").string() + "' --passes 1" + out,
      "glow " + in + " --passes 1 --out '" + (dir / "no" / "such" / "o.png").string() + "'",
  };
  for (const std::string& args : cases) {
    SCOPED_TRACE(args);
    const Result r = RunSim(dir, args);
    EXPECT_EQ(2, r.status);
    // Nothing may reach standard output before the error is found, not even the rest line of the
    // cloth.
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(1u, Lines(r.err).size()) << r.err;
  }
}

}  // namespace
