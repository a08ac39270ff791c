// The music. The audio library travels in the saver's resource 471: it is
// written to a file, loaded and bound by name, and the music of resource 470
// plays through it in two streams over the same data, the next one started
// five seconds before the current one ends so that the two overlap.
//
// Everything is called from the saver's thread; the library decodes and mixes
// on its own. Failures leave the saver running without music; the library's
// file never outlives the run.
#pragma once

#include <cstdint>
#include <string>

#include "platform/audio.h"
#include "platform/win32.h"
#include "sound/audio_library.h"
#include "sound/library_file.h"

class SaverLog;

inline constexpr int kAudioLibraryResourceId = 471;
inline constexpr int kMusicResourceId = 470;
inline constexpr char kSoundResourceType[] = "SOUND";
// How long the next pass of the music overlaps the end of the current one.
inline constexpr float kMusicOverlapSeconds = 5.0f;

class CSoundSystem {
 public:
  CSoundSystem() = default;
  CSoundSystem(const CSoundSystem&) = delete;
  CSoundSystem& operator=(const CSoundSystem&) = delete;

  // Loads the library and starts the music at `volume` (0 to 100) on the
  // output of `window`.
  void LoadSound(HWND window, int volume, SaverLog& log);
  // Once a frame: starts the next pass when the current one is five seconds
  // from its end.
  void UpdateMusic();
  // Stops the music, restores the output volume, unloads the library and
  // removes its file. A second call does nothing.
  void UnloadSound();

  bool Playing() const { return currentStream != 0; }

 private:
  bool LoadLibraryFile(SaverLog& log);
  void StartMusic();
  void ReleaseLibrary();

  LibraryFile libraryFile;
  HMODULE library = nullptr;
  AudioEntryPoints audio;
  bool outputOpen = false;
  AudioHandle currentStream = 0;
  AudioHandle nextStream = 0;
  float restartPosition = 0.0f;  // seconds: length of the music less the overlap
  std::uint32_t savedVolume = 0;
};
