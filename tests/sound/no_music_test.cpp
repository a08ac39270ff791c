// Without a music resource the output still opens and the log line is
// written, but nothing plays; unloading then closes the output, restores the
// volume and unloads the library all the same.
#include <string>
#include <vector>

#include "app/saver_log.h"
#include "sound/sound.h"
#include "tests/sound/sound_fixture.h"

namespace {

using namespace sound_test;

TEST_F(SoundFolders, WithoutMusicTheOutputIsStillClosedAndTheVolumeRestored) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  SaverLog log;
  log.SetEnabled(true);
  log.Open((dir / "Saver_Log.txt").string());
  CSoundSystem sound;
  sound.LoadSound(nullptr, 70, log);
  EXPECT_FALSE(sound.Playing());
  sound.UnloadSound();
  log.Close();

  EXPECT_NE(ReadText(dir / "Saver_Log.txt").find("SoundSys Init Comlete."), std::string::npos);
  EXPECT_EQ(Trace(), (std::vector<std::string>{"BASS_Init 1 44100 4 -> 1", "BASS_Start -> 1", "BASS_GetVolume -> 100",
                                               "BASS_SetVolume 70 -> 1", "BASS_Set3DFactors 1 1 1 -> 1",
                                               "BASS_SetVolume 100 -> 1", "BASS_Stop -> 1", "BASS_Free -> 1"}));
  EXPECT_EQ(EntriesIn(runtime), 0);
  EXPECT_EQ(EntriesIn(temp), 0);
}

}  // namespace
