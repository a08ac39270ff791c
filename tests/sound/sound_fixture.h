// What the sound tests share: a fresh folder per test with its own runtime,
// temporary and settings folders in the environment, and small file helpers.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace sound_test {

namespace fs = std::filesystem;

inline std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

inline int EntriesIn(const fs::path& folder) {
  return static_cast<int>(std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// XDG_RUNTIME_DIR (private), TMPDIR and XDG_CONFIG_HOME point into the test's
// own folder, and the audio library's trace goes to trace.txt there.
class SoundFolders : public testing::Test {
 protected:
  void SetUp() override {
    dir = velmora::test::FreshTestDir("sound");
    runtime = dir / "run";
    temp = dir / "tmp";
    trace = dir / "trace.txt";
    for (const fs::path& folder : {runtime, temp, dir / "config"}) fs::create_directories(folder);
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    setenv("TMPDIR", temp.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("VELMORA_AUDIO_TRACE", trace.c_str(), 1);
  }
  void TearDown() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "XDG_CONFIG_HOME", "VELMORA_AUDIO_TRACE"}) unsetenv(name);
  }

  std::vector<std::string> Trace() const { return Lines(ReadText(trace)); }

  fs::path dir, runtime, temp, trace;
};

}  // namespace sound_test
