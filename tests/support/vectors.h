// Locates the shared test vectors (real files made by other people's tools).
// Tests that use them call VELMORA_REQUIRE_VECTORS() and are skipped, with a
// message saying where they looked, when the folder is absent.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>

namespace velmora::test {

inline std::optional<std::filesystem::path> VectorsDir() {
  if (const char* env = std::getenv("VELMORA_VECTORS"); env && *env) {
    std::filesystem::path p(env);
    if (std::filesystem::is_directory(p)) return p;
    return std::nullopt;
  }
  std::filesystem::path p = std::filesystem::path(VELMORA_SOURCE_DIR) / ".." / "shared" / "vectors";
  if (std::filesystem::is_directory(p)) return std::filesystem::canonical(p);
  return std::nullopt;
}

}  // namespace velmora::test

#define VELMORA_REQUIRE_VECTORS(var)                                                              \
  auto var##_opt = ::velmora::test::VectorsDir();                                                 \
  if (!var##_opt) GTEST_SKIP() << "test vectors not found: set VELMORA_VECTORS or put them at "   \
                               << VELMORA_SOURCE_DIR "/../shared/vectors";                         \
  const std::filesystem::path var = *var##_opt
