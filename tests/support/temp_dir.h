// A fresh folder for one test: test processes run side by side (ctest -j, and
// several builds at once), so each folder gets a random suffix of its own. The
// folders are removed when the test process ends.
#pragma once

#include <filesystem>
#include <random>
#include <string>
#include <system_error>
#include <vector>

namespace velmora::test {

struct TestDirCleaner {
  std::vector<std::filesystem::path> dirs;
  ~TestDirCleaner() {
    std::error_code ignored;
    for (const auto& dir : dirs) std::filesystem::remove_all(dir, ignored);
  }
};

inline std::filesystem::path FreshTestDir(const std::string& name) {
  namespace fs = std::filesystem;
  static TestDirCleaner cleaner;
  std::string leaf = name;
  for (char& c : leaf)
    if (c == '/') c = '_';  // parameterised test names carry slashes
  const fs::path root = fs::temp_directory_path() / "velmora-tests";
  fs::create_directories(root);
  std::random_device random;
  for (;;) {
    const fs::path dir = root / (leaf + "-" + std::to_string(random()));
    if (fs::create_directory(dir)) {
      cleaner.dirs.push_back(dir);
      return dir;
    }
  }
}

}  // namespace velmora::test
