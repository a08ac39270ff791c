// Locates the shared test vectors (real files made by other people's tools).
// Tests that use them call VELMORA_REQUIRE_VECTORS() and are skipped, with a
// message saying where they looked, when the folder is absent; with
// VELMORA_VECTORS_REQUIRED=1 in the environment (as CI sets it) they fail instead.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>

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

inline bool VectorsRequired() {
  const char* env = std::getenv("VELMORA_VECTORS_REQUIRED");
  return env && *env && std::string_view(env) != "0";
}

}  // namespace velmora::test

#define VELMORA_REQUIRE_VECTORS(var)                                                              \
  auto var##_opt = ::velmora::test::VectorsDir();                                                 \
  if (!var##_opt) {                                                                               \
    if (::velmora::test::VectorsRequired())                                                       \
      FAIL() << "test vectors not found (VELMORA_VECTORS_REQUIRED is set): set VELMORA_VECTORS "  \
                "or put them at " VELMORA_SOURCE_DIR "/../shared/vectors";                         \
    GTEST_SKIP() << "test vectors not found: set VELMORA_VECTORS or put them at "                 \
                 << VELMORA_SOURCE_DIR "/../shared/vectors";                                       \
  }                                                                                               \
  const std::filesystem::path var = *var##_opt
