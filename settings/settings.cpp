#include "settings/settings.h"

#include <array>
#include <cstring>

#include "platform/win32.h"

namespace {

using E = SettingEncoding;
using S = SaverSettings;

constexpr SettingRow kRows[] = {
    {"ShowFPS", E::Flag, &S::showFPS, nullptr, 0, 0, 1},
    {"ExitOnMouseMove", E::Flag, &S::exitOnMouseMove, nullptr, 1, 0, 1},
    {"ShowTime", E::Flag, &S::showTime, nullptr, 1, 0, 1},
    {"Music", E::Flag, &S::music, nullptr, 1, 0, 1},
    {"SFX", E::Flag, &S::sfx, nullptr, 1, 0, 1},
    {"MusicVolume", E::Number, &S::musicVolume, nullptr, 100, 1, 100},
    {"Width", E::Number, &S::width, nullptr, 800, 640, 16384},
    {"Height", E::Number, &S::height, nullptr, 600, 400, 16384},
    {"BitCount", E::Number, &S::bitCount, nullptr, 32, 16, 32},
    {"FSAA", E::Number, &S::fsaa, nullptr, 0, 0, 16},
    {"UseDesktopSettings", E::Flag, &S::useDesktopSettings, nullptr, 1, 0, 1},
    {"DigClock_24H", E::Flag, nullptr, &S::digClock24H, 1, 0, 1},
    {"GmCntrl", E::LowByte, nullptr, &S::gmCntrl, 100, 10, 200},
    {"AllMonitors", E::Flag, &S::allMonitors, nullptr, 0, 0, 1},
};

// The order values are read and written in.
constexpr std::array kReadOrder = {"ShowFPS", "DigClock_24H", "GmCntrl", "ShowTime", "ExitOnMouseMove",
                                   "SFX", "Music", "MusicVolume", "UseDesktopSettings", "Height",
                                   "Width", "BitCount", "FSAA", "AllMonitors"};
constexpr std::array kWriteOrder = {"ShowFPS", "DigClock_24H", "ShowTime", "ExitOnMouseMove", "SFX",
                                    "Music", "UseDesktopSettings", "GmCntrl", "Height", "Width",
                                    "BitCount", "FSAA", "MusicVolume", "AllMonitors"};

// These two text values are read by ReadSettings but not written by WriteSettings, so saving
// leaves them as they stand in the registry.
constexpr char kSceneArchiveKeyValue[] = "SceneArchiveKey";
constexpr char kInterfaceArchiveKeyValue[] = "InterfaceArchiveKey";

// Off is stored as 1, not 0, so a stored 0 means neither state and leaves the field unchanged.
constexpr DWORD kFlagOn = 2;
constexpr DWORD kFlagOff = 1;

// Opens the key, or creates it when absent, even for reading. Returns null on failure; otherwise
// the caller must close the key.
HKEY OpenSettingsKey(REGSAM access) {
  HKEY key = nullptr;
  DWORD disposition = 0;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                      &key, &disposition) != ERROR_SUCCESS)
    return nullptr;
  return key;
}

// A 4-byte read into a zeroed buffer; the stored type is not looked at.
bool ReadDword(HKEY key, const char* name, DWORD* value) {
  // A value shorter than 4 bytes leaves the rest zero, so a single byte 5 reads as 5. A longer one
  // makes the query fail, and it counts as missing.
  BYTE buffer[4] = {};
  DWORD size = sizeof buffer;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, buffer, &size) != ERROR_SUCCESS) return false;
  std::memcpy(value, buffer, sizeof buffer);
  return true;
}

void WriteDword(HKEY key, const char* name, DWORD value) {
  BYTE buffer[4];
  std::memcpy(buffer, &value, sizeof buffer);
  RegSetValueExA(key, name, 0, REG_DWORD, buffer, sizeof buffer);
}

// A flag changes only on 2 (on) or 1 (off).
template <typename T>
void ApplyFlag(DWORD stored, T& field) {
  if (stored == kFlagOn) field = 1;
  if (stored == kFlagOff) field = 0;
}

void ReadText(HKEY key, const char* name, std::string& field) {
  char buffer[256] = {};
  // One byte is held back so that the text ends in a zero even if the stored string has no
  // terminator. A string that needs more than 255 bytes fails the query and the field keeps its
  // value.
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size) != ERROR_SUCCESS)
    return;
  if (type != REG_SZ || buffer[0] == '\0') return;
  field = buffer;
}

// Fields without a row, such as the archive keys, keep what value initialisation gives them.
SaverSettings MakeDefaults() {
  SaverSettings settings{};
  for (const SettingRow& row : kRows) SetSetting(settings, row, row.defaultValue);
  return settings;
}

}  // namespace

std::span<const SettingRow> SettingRows() { return kRows; }

// The match is exact, including case; an unknown name gives null.
const SettingRow* FindSettingRow(const char* name) {
  for (const SettingRow& row : kRows)
    if (std::strcmp(row.name, name) == 0) return &row;
  return nullptr;
}

int GetSetting(const SaverSettings& settings, const SettingRow& row) {
  return row.intField != nullptr ? settings.*row.intField : settings.*row.byteField;
}

// A BYTE field keeps the low 8 bits alone, so 300 would become 44.
void SetSetting(SaverSettings& settings, const SettingRow& row, int value) {
  if (row.intField != nullptr)
    settings.*row.intField = value;
  else
    settings.*row.byteField = static_cast<BYTE>(value);
}

// Built once, on the first call, and shared as const; a caller that wants to edit the values takes
// a copy.
const SaverSettings& DefaultSettings() {
  static const SaverSettings defaults = MakeDefaults();
  return defaults;
}

// If the key cannot be opened the settings stay untouched.
void ReadSettings(SaverSettings& settings) {
  HKEY key = OpenSettingsKey(KEY_READ);
  if (key == nullptr) return;
  for (const char* name : kReadOrder) {
    const SettingRow& row = *FindSettingRow(name);
    DWORD stored = 0;
    if (!ReadDword(key, name, &stored)) continue;
    switch (row.encoding) {
      case E::Flag:
        if (stored == kFlagOn) SetSetting(settings, row, 1);
        if (stored == kFlagOff) SetSetting(settings, row, 0);
        break;
      case E::Number:
        // Zero counts as not set, so the field keeps the value it had before the read.
        if (stored != 0) SetSetting(settings, row, static_cast<int>(stored));
        break;
      case E::LowByte:
        // The low byte alone is used: a stored 356, which is 0x164, gives 0x64, or 100.
        if (stored != 0) SetSetting(settings, row, static_cast<int>(stored & 0xFF));
        break;
    }
  }
  ReadText(key, kSceneArchiveKeyValue, settings.archiveKeys.sceneArchive);
  ReadText(key, kInterfaceArchiveKeyValue, settings.archiveKeys.interfaceArchive);
  RegCloseKey(key);
}

void WriteSettings(const SaverSettings& settings) {
  HKEY key = OpenSettingsKey(KEY_WRITE);
  if (key == nullptr) return;
  for (const char* name : kWriteOrder) {
    const SettingRow& row = *FindSettingRow(name);
    const int value = GetSetting(settings, row);
    // Flags go out as 2 or 1, to match what the reading side accepts; numbers and the gamma byte
    // go out as they are.
    if (row.encoding == E::Flag)
      WriteDword(key, name, value != 0 ? kFlagOn : kFlagOff);
    else
      WriteDword(key, name, static_cast<DWORD>(value));
  }
  // The flush has the key's changes written to disk before the function goes on, instead of at
  // some later time.
  RegFlushKey(key);
  RegCloseKey(key);
}

// Each entry pairs a value name with a pointer to the flag it fills, which must be valid. Missing
// values and those other than 1 or 2 leave the flag alone, so defaults belong before this call.
void ReadFlagSettings(std::span<const FlagSetting> flags) {
  HKEY key = OpenSettingsKey(KEY_READ);
  if (key == nullptr) return;
  for (const FlagSetting& flag : flags) {
    DWORD stored = 0;
    if (ReadDword(key, flag.name, &stored)) ApplyFlag(stored, *flag.value);
  }
  RegCloseKey(key);
}

void WriteFlagSettings(std::span<const FlagSetting> flags) {
  HKEY key = OpenSettingsKey(KEY_WRITE);
  if (key == nullptr) return;
  // A flag that is not zero is stored as 2, whatever its exact value, and reads back as 1.
  for (const FlagSetting& flag : flags) WriteDword(key, flag.name, *flag.value ? kFlagOn : kFlagOff);
  RegFlushKey(key);
  RegCloseKey(key);
}
