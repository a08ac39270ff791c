// velmora3d-sim particles: the presets run the saver's own systems (the same births and
// values, printed so that they read back exactly), and bad arguments exit 2 with one line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "effects/flame.h"
#include "effects/random.h"
#include "effects/smoke.h"

namespace {

// The status is the tool's exit code, or -1 when the command could not be started at all.
struct Result {
  int status;
  std::string out, err;
};

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Runs the tool through the shell with both output streams sent to temporary files, then reads and
// deletes them. The random stem keeps tests running at the same time from sharing files. The paths
// are quoted, but args is not, so that the shell splits it into separate arguments.
Result RunSim(const std::string& args) {
  const std::string stem = "velmora_particles_sim_" + std::to_string(std::random_device()());
  const std::filesystem::path out = std::filesystem::temp_directory_path() / (stem + ".out");
  const std::filesystem::path err = std::filesystem::temp_directory_path() / (stem + ".err");
  const std::string cmd =
      std::string("'") + VELMORA_SIM_TOOL + "' particles " + args + " > '" + out.string() + "' 2> '" + err.string() + "'";
  const int rc = std::system(cmd.c_str());
  // On POSIX the exit code sits in bits 8 to 15 of the result: an exit of 2 comes back as 512, and
  // 512 >> 8 is 2.
  Result r{rc == -1 ? -1 : (rc >> 8) & 0xFF, ReadFile(out), ReadFile(err)};
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return r;
}

// The newline that ends the last line adds no empty entry, so the size is the number of printed
// lines, and empty text gives none.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The live particles of one printed line: slot, then position, size, alpha and colour.
struct Printed {
  size_t slot;
  // Indices 0 to 2 are the position, 3 the size, 4 the alpha and 5 to 7 the colour.
  float values[8];
};

// An entry that does not fit the pattern is skipped without an error, so callers must compare the
// number found with the number they expect.
std::vector<Printed> ParseParticles(const std::string& line) {
  static const std::regex particle(
      R"re(\{"slot": (\d+), "position": \[([^,]+), ([^,]+), ([^\]]+)\], "size": ([^,]+), "alpha": ([^,]+), )re"
      R"re("colour": \[([^,]+), ([^,]+), ([^\]]+)\]\})re");
  std::vector<Printed> out;
  for (auto it = std::sregex_iterator(line.begin(), line.end(), particle); it != std::sregex_iterator(); ++it) {
    Printed p{std::stoul((*it)[1]), {}};
    // Group 1 is the slot, so the eight values start at group 2.
    for (int i = 0; i < 8; ++i) p.values[i] = std::strtof((*it)[i + 2].str().c_str(), nullptr);
    out.push_back(p);
  }
  return out;
}

TEST(ParticlesSim, PresetsPrintTheSaversOwnSystemsExactly) {
  struct Case {
    const char* args;
    // Sets up either the flame or the plume and points system at the one to step. Only that one is
    // moved, so the other takes no numbers from the shared generator.
    void (*configure)(CParticleSystem*& system, CFlame& flame, CParticleSystem& plume);
  } const cases[] = {
      {"--preset flame-main --size 12.5", [](CParticleSystem*& s, CFlame& f, CParticleSystem&) {
         f.SetSize(12.5f);
         s = &f.Main();
       }},
      {"--preset flame-core --size 12.5", [](CParticleSystem*& s, CFlame& f, CParticleSystem&) {
         f.SetSize(12.5f);
         s = &f.Core();
       }},
      {"--preset smoke-a --radius 900", [](CParticleSystem*& s, CFlame&, CParticleSystem& plume) {
         ConfigureSmokePlume(plume, SmokePlume::kA, 900.0f);
         s = &plume;
       }},
      {"--preset smoke-b --radius 900", [](CParticleSystem*& s, CFlame&, CParticleSystem& plume) {
         ConfigureSmokePlume(plume, SmokePlume::kB, 900.0f);
         s = &plume;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    const Result r = RunSim(std::string(c.args) + " --seed 42 --dt 0.05 --frames 120");
    ASSERT_EQ(0, r.status) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(120u, lines.size());

    CFlame flame;
    CParticleSystem plume("flame.tga");
    CParticleSystem* system = nullptr;
    c.configure(system, flame, plume);
    // Seeded after the set-up and just before the first step, so that the sequence starts with the
    // first update, as a run with --seed 42 must.
    crt::srand(42);
    for (size_t frame = 0; frame < lines.size(); ++frame) {
      system->FrameMove(0.05f);
      const std::string& line = lines[frame];
      // Finding the text at position 0 ties it to the start of the line. Frames are numbered from
      // 1, and each line shows the state after that frame's update.
      ASSERT_EQ(0u, line.find("{\"frame\": " + std::to_string(frame + 1) + ", \"alive\": " +
                              std::to_string(system->CountAlive()) + ", \"particles\": ["))
          << line;
      const std::vector<Printed> printed = ParseParticles(line);
      ASSERT_EQ(system->CountAlive(), printed.size()) << line;
      for (const Printed& p : printed) {
        const Particle& q = system->GetParticles().at(p.slot);
        ASSERT_TRUE(q.alive);
        const float expected[8] = {q.position.x, q.position.y, q.position.z, q.size,
                                   q.alpha,      q.colour.r,   q.colour.g,   q.colour.b};
        // Exact equality holds only if the tool prints enough digits for each float to read back
        // as the same value; nine significant digits are always enough.
        for (int i = 0; i < 8; ++i) ASSERT_EQ(expected[i], p.values[i]) << "frame " << frame + 1 << " slot " << p.slot;
      }
    }
  }
}

// A radius of 0 is accepted, unlike the negative one refused below. The sizes scale to 0 and are
// raised to the smallest size of 0.01, at which they stay through all three frames.
TEST(ParticlesSim, ZeroScalesGiveTheClampedPuffs) {
  const Result r = RunSim("--preset smoke-a --radius 0 --seed 1 --dt 0.1 --frames 3");
  ASSERT_EQ(0, r.status) << r.err;
  const std::vector<std::string> lines = Lines(r.out);
  ASSERT_EQ(3u, lines.size());
  const std::vector<Printed> born = ParseParticles(lines[0]);
  ASSERT_EQ(1u, born.size());
  EXPECT_EQ(0.0f, born[0].values[0]);  // at the plume's point: no ring, no launch speed
  EXPECT_EQ(0.0f, born[0].values[1]);
  EXPECT_EQ(5.0f, born[0].values[2]);
  for (const std::string& line : lines)
    for (const Printed& p : ParseParticles(line)) EXPECT_FLOAT_EQ(0.01f, p.values[3]);  // the smallest size, kept
}

// Each case breaks one rule: nothing given, an unknown preset, a scale that is absent, extra or of
// the wrong kind for the preset, a value out of range or not a proper number, a stray word, an
// unknown option.
TEST(ParticlesSim, BadArgumentsExitTwoWithOneLine) {
  const char* const cases[] = {
      "",
      "--preset fog --size 1 --seed 1 --dt 0.1 --frames 1",
      "--preset flame-main --seed 1 --dt 0.1 --frames 1",
      "--preset flame-main --size 1 --radius 2 --seed 1 --dt 0.1 --frames 1",
      "--preset smoke-b --size 1 --seed 1 --dt 0.1 --frames 1",
      "--preset smoke-a --radius -5 --seed 1 --dt 0.1 --frames 1",
      "--preset flame-core --size nan --seed 1 --dt 0.1 --frames 1",
      "--preset flame-core --size 1 --seed -1 --dt 0.1 --frames 1",
      "--preset flame-core --size 1 --seed 1 --dt x --frames 1",
      "--preset flame-core --size 1 --seed 1 --dt 0.1 --frames 1.5",
      "--preset flame-core --size 1 --seed 1 --dt 0.1 --frames 1 extra",
      "--preset flame-core --size 1 --seed 1 --dt 0.1 --frames 1 --colour 3",
  };
  for (const char* args : cases) {
    SCOPED_TRACE(args);
    const Result r = RunSim(args);
    EXPECT_EQ(2, r.status);
    // Nothing may be printed before the arguments are refused, or a reader could take partial
    // output for a result.
    EXPECT_TRUE(r.out.empty());
    EXPECT_EQ(1u, Lines(r.err).size()) << r.err;
  }
}

}  // namespace
