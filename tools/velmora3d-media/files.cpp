#include <cctype>
#include <cstring>
#include <fstream>
#include <iterator>
#include <system_error>

#include "tools/velmora3d-media/tool.h"

namespace velmora::media_tool {

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::filesystem::path& path, std::string& error) {
  std::error_code ec;
  if (std::filesystem::is_directory(path, ec)) {
    error = path.string() + " is a folder, not an archive file";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return std::nullopt;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) {
    error = "cannot read " + path.string();
    return std::nullopt;
  }
  if (bytes.size() > 0xFFFFFFFFull) {
    error = path.string() + " is larger than 4 GiB, which a RAR 2.0 archive cannot be";
    return std::nullopt;
  }
  return bytes;
}

bool WriteWholeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes, std::string& error) {
  std::filesystem::path temp = path;
  temp += ".partial";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      error = "cannot write " + temp.string() + ": " + std::strerror(errno);
      std::error_code ignored;
      std::filesystem::remove(temp, ignored);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(temp, path, ec);
  if (ec) {
    error = "cannot create " + path.string() + ": " + ec.message();
    std::filesystem::remove(temp, ec);
    return false;
  }
  return true;
}

bool HasArchiveMarker(const std::vector<uint8_t>& bytes) {
  static const uint8_t kMarker[7] = {0x52, 0x61, 0x72, 0x21, 0x1A, 0x07, 0x00};
  return bytes.size() >= 20 && (std::memcmp(bytes.data(), kMarker, 7) == 0 || std::memcmp(bytes.data(), "Ovalix!", 7) == 0);
}

bool IsSolidArchive(const std::vector<uint8_t>& bytes) { return HasArchiveMarker(bytes) && (bytes[10] & 0x08) != 0; }

bool SameEntryName(const std::string& a, const std::string& b) {
  auto fold = [](char c) {
    if (c == '\\' || c == '/') return '_';
    return char(std::toupper(static_cast<unsigned char>(c)));
  };
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); i++)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

}  // namespace velmora::media_tool
