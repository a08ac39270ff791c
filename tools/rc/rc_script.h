// The resource script read by velmora-rc: the subset of the resource-script language the
// project writes (see rc_script.cpp for what is understood).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velmora::rc {

struct Resource {
  uint16_t typeId = 0;  // 0 when the type is a name
  std::string typeName;
  uint16_t id = 0;      // 0 when the resource is named
  std::string name;
  std::filesystem::path file;
  uint64_t skip = 0;  // bytes of the file that are not part of the resource (a BMP's file header)
  uint64_t size = 0;
};

struct Control {
  std::string className;
  std::string text;
  int textId = -1;
  int id = 0;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
  uint16_t id = 0;
  std::string name;
  bool extended = false;
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  std::string caption;
  bool hasFont = false;
  std::string fontFace;
  int pointSize = 0;
  int weight = 0;
  bool italic = false;
  std::vector<Control> controls;
};

struct StringItem {
  uint32_t id = 0;
  std::string text;
};

struct Script {
  std::vector<Resource> resources;
  std::vector<Dialog> dialogs;
  std::vector<StringItem> strings;
  std::vector<std::filesystem::path> dependencies;  // every file read, the script included
};

// Reads a script; file names resolve against the script's folder, then the include folders.
// On failure returns false with "file:line: reason" in error.
bool ParseScript(const std::filesystem::path& script, const std::vector<std::filesystem::path>& includeDirs,
                 Script* out, std::string* error);

}  // namespace velmora::rc
