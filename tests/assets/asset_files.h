// Helpers for the asset tests: reading files, decoding images, running the
// generators.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace assets {

std::vector<uint8_t> ReadFile(const std::string& path);

struct Decoded {
  bool ok = false;
  int width = 0, height = 0, channels = 0;
  std::vector<uint8_t> rgba;  // width x height x 4
};
// JPEG, TGA, BMP and PNG through stb_image.
Decoded DecodeImage(const std::vector<uint8_t>& bytes);

struct DdsInfo {
  bool ok = false;
  int width = 0, height = 0, mipLevels = 0;
  std::string fourcc;  // "DXT1", "DXT5", or empty for uncompressed
  size_t expectedSize = 0;  // header plus every level's data
};
DdsInfo ParseDds(const std::vector<uint8_t>& bytes);

// A fresh empty folder under the system's temporary folder.
std::string MakeTempDir(const std::string& tag);
// Runs a command line through the shell; returns its exit code.
int Run(const std::string& command);

}  // namespace assets
