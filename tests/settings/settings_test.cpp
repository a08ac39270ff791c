/*
 * Checks how saver settings travel between a SaverSettings object and the registry text file
 * user.reg. A test either writes that file by hand and calls ReadSettings, or calls WriteSettings
 * and searches the resulting text; the table from SettingRows lets loops compare whole objects
 * through GetSetting. Flags are stored as 2 for on and 1 for off, and a flag value other than
 * these leaves the field as it was. The tests share the process environment, so the fixture must
 * redirect it before a test body touches the settings.
 */
#include "settings/settings.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/win32.h"

namespace {

namespace fs = std::filesystem;

// Each test gets its own registry file: XDG_CONFIG_HOME points into a fresh folder.
class SettingsTest : public testing::Test {
 protected:
  void SetUp() override {
    home = fs::path(testing::TempDir()) / "settings_test" /
           testing::UnitTest::GetInstance()->current_test_info()->name();
    // The temporary folder outlives a run, so a user.reg left by an earlier one would otherwise be
    // read as this test's input.
    fs::remove_all(home);
    fs::create_directories(home);
    // The final 1 overwrites an existing value; without it the first test's folder, or the
    // developer's own configuration, would stay in force.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    setenv("HOME", home.c_str(), 1);
  }

  // SetUp creates only `home`, so until WriteRegistry or the settings code makes the velmora3d
  // folder, this path does not exist.
  fs::path RegistryFile() const { return home / "velmora3d" / "user.reg"; }

  // A registry file written by hand, as a user would.
  void WriteRegistry(const std::string& values) const {
    // Opening the stream truncates the file, so each call replaces all earlier values. `values`
    // may hold several lines joined by \n, or be empty to leave a key without values.
    fs::create_directories(RegistryFile().parent_path());
    std::ofstream out(RegistryFile(), std::ios::binary);
    out << "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\KAVRIN Studio\\Velmora 3D Screensaver]\n" << values << "\n";
  }

  // A file that cannot be opened gives an empty string, so a check that some text is absent needs
  // a check beside it that other text is present.
  std::string RegistryText() const {
    std::ifstream in(RegistryFile(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path home;
};

TEST_F(SettingsTest, DefaultsAreTheTable) {
  const SaverSettings& d = DefaultSettings();
  EXPECT_EQ(d.showFPS, 0);
  EXPECT_EQ(d.exitOnMouseMove, 1);
  EXPECT_EQ(d.showTime, 1);
  EXPECT_EQ(d.music, 1);
  EXPECT_EQ(d.sfx, 1);
  EXPECT_EQ(d.musicVolume, 100);
  EXPECT_EQ(d.width, 800);
  EXPECT_EQ(d.height, 600);
  EXPECT_EQ(d.bitCount, 32);
  EXPECT_EQ(d.fsaa, 0);
  EXPECT_EQ(d.useDesktopSettings, 1);
  EXPECT_EQ(d.digClock24H, 1);
  EXPECT_EQ(d.gmCntrl, 100);
  EXPECT_EQ(d.allMonitors, 0);
  EXPECT_EQ(d.archiveKeys.sceneArchive, "ZK");
  EXPECT_EQ(d.archiveKeys.interfaceArchive, "PL H2H RN");
  // Equals the number of integer settings checked above, so a row added to the table fails here
  // until its default is covered too.
  EXPECT_EQ(SettingRows().size(), 14u);
}

TEST_F(SettingsTest, MissingFileOrEmptyKeyLeavesTheDefaults) {
  // The order matters: once WriteRegistry has run, the file stays for the rest of the test.
  for (const bool withFile : {false, true}) {
    if (withFile) WriteRegistry("");
    SaverSettings s = DefaultSettings();
    ReadSettings(s);
    for (const SettingRow& row : SettingRows())
      EXPECT_EQ(GetSetting(s, row), row.defaultValue) << row.name << (withFile ? " (empty key)" : " (no file)");
  }
}

TEST_F(SettingsTest, StoredValuesAreDecodedByTheirEncoding) {
  const struct {
    const char* line;
    const char* field;
    // The decoded value, as GetSetting returns it: a flag stored as 2 is expected as 1, and one
    // stored as 1 as 0.
    int expected;
  } cases[] = {
      {"\"ShowFPS\"=dword:00000002", "ShowFPS", 1},
      {"\"ExitOnMouseMove\"=dword:00000001", "ExitOnMouseMove", 0},
      {"\"ExitOnMouseMove\"=dword:00000000", "ExitOnMouseMove", 1},  // 0 is no flag value: default stays
      {"\"ExitOnMouseMove\"=dword:00000003", "ExitOnMouseMove", 1},
      {"\"ShowTime\"=dword:00000001", "ShowTime", 0},
      {"\"Music\"=dword:00000001", "Music", 0},
      {"\"SFX\"=dword:00000001", "SFX", 0},
      {"\"UseDesktopSettings\"=dword:00000001", "UseDesktopSettings", 0},
      {"\"DigClock_24H\"=dword:00000001", "DigClock_24H", 0},
      {"\"GmCntrl\"=dword:0000012c", "GmCntrl", 44},  // 300: the low byte
      {"\"GmCntrl\"=dword:00000100", "GmCntrl", 0},   // 256: nonzero, low byte 0
      {"\"GmCntrl\"=dword:00000000", "GmCntrl", 100},
      {"\"GmCntrl\"=dword:00000096", "GmCntrl", 150},
      {"\"Width\"=dword:00000000", "Width", 800},
      {"\"Width\"=dword:00000400", "Width", 1024},
      {"\"Height\"=dword:00000300", "Height", 768},
      {"\"BitCount\"=dword:00000010", "BitCount", 16},
      {"\"FSAA\"=dword:00000004", "FSAA", 4},
      {"\"MusicVolume\"=dword:00000000", "MusicVolume", 100},
      {"\"MusicVolume\"=dword:0000002a", "MusicVolume", 42},
      {"\"MusicVolume\"=dword:ffffffff", "MusicVolume", -1},  // no range checks on reading
      // The stored type is not looked at: four little-endian bytes are.
      {"\"Width\"=hex:00,05,00,00", "Width", 1280},
      {"\"ShowFPS\"=hex:02", "ShowFPS", 1},
      {"\"ShowFPS\"=\"2\"", "ShowFPS", 0},   // the text "2" is the byte 0x32, not a flag
      {"\"Width\"=hex:00,05,00,00,00", "Width", 800},  // five bytes do not fit: the read fails
  };
  for (const auto& c : cases) {
    WriteRegistry(c.line);
    // Starts from defaults each time, because ReadSettings leaves a field alone when its stored
    // value is absent or unusable.
    SaverSettings s = DefaultSettings();
    ReadSettings(s);
    EXPECT_EQ(GetSetting(s, *FindSettingRow(c.field)), c.expected) << c.line;
    // A value stored under one name must not change another field.
    for (const SettingRow& row : SettingRows()) {
      if (std::string(row.name) == c.field) continue;
      EXPECT_EQ(GetSetting(s, row), row.defaultValue) << c.line;
    }
  }
}

TEST_F(SettingsTest, WriteStoresEveryValueAndFlagsAsTwoOrOne) {
  SaverSettings s = DefaultSettings();
  // These two flags are flipped from their defaults, so the file must show both encodings: on
  // becomes 2, off becomes 1.
  s.showFPS = 1;
  s.exitOnMouseMove = 0;
  s.gmCntrl = 10;
  s.width = 1024;
  s.height = 768;
  s.musicVolume = 1;
  WriteSettings(s);
  const std::string text = RegistryText();
  // Numbers appear as eight lower-case hex digits: 10 is 0000000a and 768 is 00000300. Settings
  // still at their defaults, such as BitCount, must be written as well.
  for (const char* line :
       {"\"ShowFPS\"=dword:00000002", "\"DigClock_24H\"=dword:00000002", "\"ShowTime\"=dword:00000002",
        "\"ExitOnMouseMove\"=dword:00000001", "\"SFX\"=dword:00000002", "\"Music\"=dword:00000002",
        "\"UseDesktopSettings\"=dword:00000002", "\"GmCntrl\"=dword:0000000a", "\"Height\"=dword:00000300",
        "\"Width\"=dword:00000400", "\"BitCount\"=dword:00000020", "\"FSAA\"=dword:00000000",
        "\"MusicVolume\"=dword:00000001"})
    EXPECT_NE(text.find(line), std::string::npos) << line << " missing from\n" << text;
  // The archive passwords are never written out.
  EXPECT_EQ(text.find("ArchiveKey"), std::string::npos);

  // Reading into fresh defaults shows that the changed values come from the file. An unwritten
  // default would pass unnoticed here, which is why the text is searched first.
  SaverSettings back = DefaultSettings();
  ReadSettings(back);
  for (const SettingRow& row : SettingRows()) EXPECT_EQ(GetSetting(back, row), GetSetting(s, row)) << row.name;
}

TEST_F(SettingsTest, WriteKeepsValuesItDoesNotKnow) {
  // Path stands for a value outside the table and must survive the write, while the known ShowFPS
  // goes from 2 to 1 because its default is off.
  WriteRegistry("\"Path\"=\"/opt/velmora\"\n\"ShowFPS\"=dword:00000002");
  WriteSettings(DefaultSettings());
  const std::string text = RegistryText();
  EXPECT_NE(text.find("\"Path\"=\"/opt/velmora\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"ShowFPS\"=dword:00000001"), std::string::npos) << text;
}

TEST_F(SettingsTest, ArchiveKeysComeFromTheKeyWhenSet) {
  WriteRegistry("\"SceneArchiveKey\"=\"NEW\"\n\"InterfaceArchiveKey\"=\"\"");
  SaverSettings s = DefaultSettings();
  ReadSettings(s);
  EXPECT_EQ(s.archiveKeys.sceneArchive, "NEW");
  EXPECT_EQ(s.archiveKeys.interfaceArchive, "PL H2H RN");  // an empty value keeps the built-in one
}

TEST_F(SettingsTest, FurtherFlagsUseTheSameEncoding) {
  WriteRegistry("\"CLAqua\"=dword:00000001\n\"BL\"=dword:00000005");
  // Each start value is the opposite of what a wrong decoding would give: clAqua turns false only
  // if the 1 is read, and bl stays false only if 5 is not taken as on.
  bool clAqua = true;
  bool bl = false;
  // The entries hold the addresses of the local flags, so the same array serves reading and
  // writing, and the later change to bl is seen without rebuilding it.
  const FlagSetting flags[] = {{"CLAqua", &clAqua}, {"BL", &bl}};
  ReadFlagSettings(flags);
  EXPECT_FALSE(clAqua);
  EXPECT_FALSE(bl);  // 5 is ignored
  bl = true;
  WriteFlagSettings(flags);
  const std::string text = RegistryText();
  EXPECT_NE(text.find("\"CLAqua\"=dword:00000001"), std::string::npos) << text;
  EXPECT_NE(text.find("\"BL\"=dword:00000002"), std::string::npos) << text;
}

}  // namespace
