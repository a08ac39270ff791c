/*
 * Gives the asset tests their shared tools for reading files, inspecting pictures, making scratch
 * folders and running commands. A typical test makes a folder, runs a generator into it, reads the
 * results and hands the bytes to a decoder. An unreadable file comes back as empty bytes and an
 * undecodable picture with ok left false, so callers check before using the rest. Nothing is
 * remembered between calls, and removing a folder is up to the caller.
 */
#include "tests/assets/asset_files.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <system_error>

#include <stb_image.h>

namespace assets {

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Decoded DecodeImage(const std::vector<uint8_t>& bytes) {
  Decoded d;
  int w, h, n;
  unsigned char* px = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
  if (!px) return d;
  d.ok = true;
  d.width = w;
  d.height = h;
  d.channels = n;
  d.rgba.assign(px, px + static_cast<size_t>(w) * h * 4);
  stbi_image_free(px);
  return d;
}

static uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
  // The top byte is made unsigned before the shift, since 24 places could push it into an int's
  // sign bit. The caller guarantees four bytes from at.
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}

DdsInfo ParseDds(const std::vector<uint8_t>& b) {
  DdsInfo info;
  // 128 is the 4-byte magic plus the 124-byte header, so the fixed offsets read below are all in
  // range.
  if (b.size() < 128 || std::memcmp(b.data(), "DDS ", 4) != 0 || Get32(b, 4) != 124) return info;
  info.height = static_cast<int>(Get32(b, 12));
  info.width = static_cast<int>(Get32(b, 16));
  info.mipLevels = static_cast<int>(Get32(b, 28));
  uint32_t pfFlags = Get32(b, 80);
  int blockBytes = 0;
  if (pfFlags & 0x4) {
    info.fourcc.assign(reinterpret_cast<const char*>(&b[84]), 4);
    blockBytes = info.fourcc == "DXT1" ? 8 : 16;
  } else if (Get32(b, 88) != 32) {
    return info;
  }
  size_t total = 128;
  for (int i = 0, w = info.width, h = info.height; i < std::max(1, info.mipLevels); ++i) {
    // Blocks cover 4x4 pixels and round up: a 2x1 DXT5 level still takes one block of 16 bytes.
    total += blockBytes ? static_cast<size_t>((w + 3) / 4) * ((h + 3) / 4) * blockBytes : static_cast<size_t>(w) * h * 4;
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  info.expectedSize = total;
  info.ok = true;
  return info;
}

std::string MakeTempDir(const std::string& tag) {
  std::random_device entropy;
  for (int attempt = 0; attempt < 100; ++attempt) {
    auto dir = std::filesystem::temp_directory_path() / ("velmora-" + tag + "-" + std::to_string(entropy()));
    std::error_code ec;
    // create_directory returns false for a folder that already exists, so a name clash draws a new
    // number instead of sharing the folder.
    if (std::filesystem::create_directory(dir, ec)) return dir.string();
  }
  return {};
}

int Run(const std::string& command) {
  // std::system gives the shell's wait status: the exit code sits in its second byte.
  int status = std::system(command.c_str());
  return status < 0 ? status : (status >> 8) & 0xFF;
}

}  // namespace assets
