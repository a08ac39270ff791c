// The user's settings: one record, persisted as REG_DWORD values under the
// saver's key of the current user. Every value is declared once, in the table
// below (name, type, default, range, encoding); reading, writing and the
// configuration dialog's ranges all go through it.
#pragma once

#include <cstddef>
#include <span>
#include <string>

#include "platform/win32.h"

// HKEY_CURRENT_USER sub-key holding every value of the saver.
inline constexpr char kSettingsKey[] = "Software\\KAVRIN Studio\\Velmora 3D Screensaver";

// Passwords of the media archives. They used to be built into the callers;
// they are settings now (same values by default) so a rebuilt archive can get
// a new password without a new build. Read only: no dialog shows them and
// WriteSettings never stores them.
struct ArchiveKeys {
  std::string sceneArchive = "ZK";             // "MediaData" 469
  std::string interfaceArchive = "PL H2H RN";  // "MediaData" 452
};

struct SaverSettings {
  int showFPS;
  int exitOnMouseMove;
  int showTime;
  int music;
  int sfx;
  int musicVolume;
  int width;
  int height;
  int bitCount;
  int fsaa;
  int useDesktopSettings;
  BYTE digClock24H;
  BYTE gmCntrl;
  int allMonitors;  // full screen: the room on every monitor, not only the first
  ArchiveKeys archiveKeys;
};

enum class SettingEncoding {
  Flag,     // REG_DWORD 2 = on, 1 = off; anything else is ignored on reading
  Number,   // REG_DWORD value; 0 is ignored on reading
  LowByte,  // REG_DWORD holding a byte; when nonzero, its lowest byte is taken
};

struct SettingRow {
  const char* name;
  SettingEncoding encoding;
  int SaverSettings::*intField;    // set for int fields
  BYTE SaverSettings::*byteField;  // set for byte fields
  int defaultValue;
  int minimum;                     // range the configuration dialog offers
  int maximum;
};

// Rows in field order.
std::span<const SettingRow> SettingRows();
const SettingRow* FindSettingRow(const char* name);
int GetSetting(const SaverSettings& settings, const SettingRow& row);
void SetSetting(SaverSettings& settings, const SettingRow& row, int value);

// The record every run starts from (all rows at their default).
const SaverSettings& DefaultSettings();

// Overlays what the registry holds; an unopenable key leaves the record as it is.
void ReadSettings(SaverSettings& settings);
// Stores every table value and flushes the key; failures are silent.
void WriteSettings(const SaverSettings& settings);

// Further on/off values of the same key with the same 2/1 encoding (the
// concrete saver's own flags).
struct FlagSetting {
  const char* name;
  bool* value;
};
void ReadFlagSettings(std::span<const FlagSetting> flags);
void WriteFlagSettings(std::span<const FlagSetting> flags);
