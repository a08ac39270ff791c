// The registry file: keys and values in the .reg text format of the Windows registry
// editor (REGEDIT4). Internal to platform/win32.
#pragma once

#include <string>
#include <vector>

#include "platform/win32/types.h"

namespace platform::win32 {

struct RegistryValue {
  std::string name;  // empty for the key's default value (written @)
  DWORD type = 0;
  std::vector<BYTE> data;
  std::string comments;  // the ; lines written just above it, kept as they were
};

struct RegistryKey {
  std::string path;  // full name, "HKEY_CURRENT_USER\Software\..."
  std::vector<RegistryValue> values;
  std::string comments;  // the ; lines just above its [KEY] line
};

struct RegistryDocument {
  std::string header = "REGEDIT4";
  std::vector<RegistryKey> keys;  // in file order
  std::string tail;               // ; lines after the last value

  RegistryKey* FindKey(const std::string& path);
  const RegistryKey* FindKey(const std::string& path) const;
  // True when the key has a section of its own or is the parent of one.
  bool KeyExists(const std::string& path) const;
  RegistryKey& AddKey(const std::string& path);
};

struct RegistryParseError {
  int line = 0;
  std::string reason;
  bool interrupted = false;  // stopped by an end signal, not by the text
};

// False with the first line that cannot be read; a file without content is an empty document.
// Takes time linear in the text, and stops early when an end signal arrives.
bool ParseRegistry(const std::string& text, RegistryDocument* doc, RegistryParseError* error);
std::string FormatRegistry(const RegistryDocument& doc);

}  // namespace platform::win32
