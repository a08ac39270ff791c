// The sound system with the real audio library, carried in this test's own
// resources: the calls it makes in order, the log line, the "Path" value,
// and what is left on disk (nothing) on every way out.
#include "sound/sound.h"

#include <string>
#include <vector>

#include "app/saver_log.h"
#include "settings/settings.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace sound_test;

void SetPathValue(const std::string& folder) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                           static_cast<DWORD>(folder.size() + 1)),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

class SoundSystemTest : public SoundFolders {
 protected:
  void SetUp() override {
    SoundFolders::SetUp();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    log.SetEnabled(true);
    log.Open((dir / "Saver_Log.txt").string());
  }
  void TearDown() override {
    sound.UnloadSound();
    log.Close();
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SoundFolders::TearDown();
  }

  std::string Log() const { return ReadText(dir / "Saver_Log.txt"); }

  SaverLog log;
  CSoundSystem sound;
};

TEST_F(SoundSystemTest, LoadAndUnloadCallTheLibraryInOrderAndEndAtTheSavedVolume) {
  sound.LoadSound(nullptr, 40, log);
  EXPECT_TRUE(sound.Playing());
  EXPECT_NE(Log().find("SoundSys Init Comlete."), std::string::npos);
  // The library's file went as soon as it was loaded.
  EXPECT_EQ(EntriesIn(runtime), 0);
  EXPECT_EQ(EntriesIn(temp), 0);

  sound.UnloadSound();
  EXPECT_FALSE(sound.Playing());
  const std::string bytes = std::to_string(VELMORA_TEST_MUSIC_SECONDS * 44100 * 4);
  const std::vector<std::string> expected = {
      "BASS_Init 1 44100 4 -> 1",
      "BASS_Start -> 1",
      "BASS_GetVolume -> 100",
      "BASS_SetVolume 40 -> 1",
      "BASS_Set3DFactors 1 1 1 -> 1",
  };
  const std::vector<std::string> lines = Trace();
  ASSERT_GE(lines.size(), expected.size() + 9) << ReadText(trace);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 5), expected);
  EXPECT_EQ(lines[5].rfind("BASS_StreamCreateFile 1 0 ", 0), 0u) << lines[5];
  EXPECT_EQ(lines[6].rfind("BASS_StreamCreateFile 1 0 ", 0), 0u) << lines[6];
  EXPECT_EQ(lines[7], "BASS_StreamGetLength 1 -> " + bytes);
  const std::vector<std::string> rest(lines.begin() + 8, lines.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"BASS_StreamPlay 1 1 0 -> 1", "BASS_StreamFree 1 -> 1",
                                            "BASS_StreamFree 2 -> 1", "BASS_SetVolume 100 -> 1", "BASS_Stop -> 1",
                                            "BASS_Free -> 1"}));

  // A second unload finds nothing to do.
  sound.UnloadSound();
  EXPECT_EQ(Trace().size(), lines.size());
}

// No output device: BASS_Init fails, the saver goes on silently, no log line,
// and the library and its file are gone.
TEST_F(SoundSystemTest, WithoutAnOutputDeviceNothingPlaysAndNothingIsLeft) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  testing::internal::CaptureStderr();
  sound.LoadSound(nullptr, 100, log);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(sound.Playing());
  EXPECT_EQ(Log().find("SoundSys"), std::string::npos);
  const std::vector<std::string> lines = Trace();
  ASSERT_EQ(lines.size(), 1u) << ReadText(trace);
  EXPECT_EQ(lines[0].rfind("BASS_Init 1 44100 4 -> 0", 0), 0u) << lines[0];
  EXPECT_EQ(EntriesIn(runtime), 0);
  EXPECT_EQ(EntriesIn(temp), 0);
  sound.UnloadSound();
  EXPECT_EQ(Trace().size(), 1u);
}

TEST_F(SoundSystemTest, APathValueGetsBassDllThereWhichGoesOnceLoaded) {
  const fs::path folder = dir / "named";
  fs::create_directories(folder);
  std::ofstream(folder / "bass.dll") << "an old library";
  SetPathValue(folder.string());
  sound.LoadSound(nullptr, 100, log);
  EXPECT_TRUE(sound.Playing());
  EXPECT_EQ(EntriesIn(folder), 0);
  EXPECT_EQ(EntriesIn(runtime), 0);
}

// Where the library cannot be written, the music is off and the user is told why.
TEST_F(SoundSystemTest, ALinkAtThePathOrAMissingFolderTurnsTheMusicOffWithAReason) {
  const fs::path folder = dir / "named";
  fs::create_directories(folder);
  fs::create_symlink(dir / "elsewhere.so", folder / "bass.dll");
  struct Case {
    fs::path folder;
    const char* reason;
  };
  for (const Case& c : {Case{folder, "is a link"}, Case{dir / "missing", "cannot create"}}) {
    SCOPED_TRACE(c.folder);
    SetPathValue(c.folder.string());
    testing::internal::CaptureStderr();
    sound.LoadSound(nullptr, 100, log);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("music off"), std::string::npos) << said;
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_NE(Log().find(c.reason), std::string::npos);
    EXPECT_FALSE(sound.Playing());
  }
  EXPECT_TRUE(fs::is_symlink(fs::symlink_status(folder / "bass.dll")));
  EXPECT_FALSE(fs::exists(dir / "elsewhere.so"));
  EXPECT_EQ(EntriesIn(folder), 1);
  EXPECT_FALSE(fs::exists(trace));
}

}  // namespace
