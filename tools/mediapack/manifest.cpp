/*
 * Turns a text manifest into archive members held in memory, and a time stamp into packed DOS
 * form. LoadMembers keeps the order of the names from ReadManifest, so the manifest decides the
 * archive order. Stored names keep their backslashes, and only the path used on disk is converted.
 */
#include "tools/mediapack/manifest.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace mediapack {

std::vector<std::string> ReadManifest(const std::string& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read manifest " + path);
  std::vector<std::string> names;
  std::string line;
  // Counts skipped lines too, so an error names the line as an editor shows it.
  int number = 0;
  while (std::getline(in, line)) {
    ++number;
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
    // Trimming comes first, so a line of spaces counts as blank. Leading spaces are kept, so '#'
    // starts a comment only in the first column.
    if (line.empty() || line[0] == '#') continue;
    if (line.size() > 259) throw std::runtime_error(path + ":" + std::to_string(number) + ": name longer than 259 characters");
    names.push_back(line);
  }
  return names;
}

std::vector<Member> LoadMembers(const std::vector<std::string>& names, const std::string& root, bool skipMissing,
                                std::vector<std::string>* missing) {
  std::vector<Member> members;
  for (const std::string& name : names) {
    Member m;
    m.name = name;
    // Directory entries never touch the disk, so the folder need not exist under root.
    if (!name.empty() && name.back() == '\\') {
      m.directory = true;
      m.name.pop_back();
      members.push_back(m);
      continue;
    }
    std::string rel = name;
    for (char& c : rel)
      if (c == '\\') c = '/';
    std::filesystem::path file = std::filesystem::path(root) / rel;
    std::ifstream in(file, std::ios::binary);
    if (!in) {
      if (!skipMissing) throw std::runtime_error("missing member " + name + " (looked for " + file.string() + ")");
      if (missing) missing->push_back(name);
      continue;
    }
    m.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    members.push_back(std::move(m));
  }
  return members;
}

uint32_t DosTime(const std::string& stamp) {
  int y, mo, d, h, mi, s;
  if (std::sscanf(stamp.c_str(), "%d-%d-%d %d:%d:%d", &y, &mo, &d, &h, &mi, &s) != 6 || y < 1980 || y > 2107 ||
      mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 59)
    throw std::runtime_error("not a time of the form YYYY-MM-DD HH:MM:SS (1980 or later): " + stamp);
  // Seven bits hold the year, hence 1980 to 2107. Year 44 after 1980, month 3, day 15 packs to
  // 0x586F.
  uint32_t date = static_cast<uint32_t>((y - 1980) << 9 | mo << 5 | d);
  // Seconds are stored in steps of two: 12:30:45 packs 22 for the seconds and gives 0x63D6.
  uint32_t time = static_cast<uint32_t>(h << 11 | mi << 5 | s / 2);
  return date << 16 | time;
}

}  // namespace mediapack
