#include <cstdio>
#include <utility>

#include "app/saver_log.h"
#include "settings/settings.h"
#include "sound/sound.h"

namespace {

constexpr DWORD kMaxFolderBytes = 2046;

// The folder named by the string value "Path" of the settings key; empty when
// there is none.
std::string ReadLibraryFolder() {
  HKEY key = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
  char folder[kMaxFolderBytes + 1] = {};
  DWORD type = 0;
  DWORD size = kMaxFolderBytes;
  const LSTATUS read = RegQueryValueExA(key, "Path", nullptr, &type, reinterpret_cast<BYTE*>(folder), &size);
  RegCloseKey(key);
  if (read != ERROR_SUCCESS || type != REG_SZ) return {};
  return folder;  // the buffer has one byte more than was read, still zero
}

// The bytes of a "SOUND" resource of the running program, or null.
const void* LockSoundResource(int id, DWORD* size) {
  *size = 0;
  HMODULE module = GetModuleHandleA(nullptr);
  HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), kSoundResourceType);
  if (found == nullptr) return nullptr;
  HGLOBAL loaded = LoadResource(module, found);
  const void* bytes = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (bytes != nullptr) *size = SizeofResource(module, found);
  return bytes;
}

// Says why the music is off where the user and the run log can see it.
void ReportMusicOff(const std::string& reason, SaverLog& log) {
  std::fprintf(stderr, "velmora3d: music off: %s\n", reason.c_str());
  log.Write("Music off: " + reason);
}

}  // namespace

void CSoundSystem::LoadSound(HWND window, int volume, SaverLog& log) {
  UnloadSound();
  if (!LoadLibraryFile(log)) return;

  if (!audio.init(1, 44100, kAudioInitFlags, window, nullptr)) {
    ReleaseLibrary();
    return;
  }
  outputOpen = true;
  audio.start();
  savedVolume = audio.getVolume();
  audio.setVolume(static_cast<std::uint32_t>(volume));
  audio.set3DFactors(1.0f, 1.0f, 1.0f);
  StartMusic();
  log.Write("SoundSys Init Comlete.");
}

bool CSoundSystem::LoadLibraryFile(SaverLog& log) {
  const std::string folder = ReadLibraryFolder();
  DWORD size = 0;
  const void* bytes = LockSoundResource(kAudioLibraryResourceId, &size);
  if (bytes == nullptr || size == 0) return false;

  std::string error;
  if (!libraryFile.Write(bytes, size, folder, &error)) {
    ReportMusicOff("the audio library was not written: " + error, log);
    return false;
  }
  const std::string path = libraryFile.Path().string();
  library = LoadLibraryA(path.c_str());
  if (library == nullptr) {
    libraryFile.Remove();
    ReportMusicOff("the audio library " + path +
                       " could not be loaded (is its folder mounted without the right to run programs?)",
                   log);
    return false;
  }
  // Where the system lets a loaded library's file go, nothing stays on disk
  // for the rest of the run; elsewhere it goes after the library is freed.
  libraryFile.Remove();

  const char* missing = nullptr;
  if (!ResolveAudioEntryPoints(library, &audio, &missing)) {
    ReleaseLibrary();
    ReportMusicOff("the audio library " + path + " has no entry point " + missing, log);
    return false;
  }
  return true;
}

void CSoundSystem::StartMusic() {
  DWORD size = 0;
  const void* music = LockSoundResource(kMusicResourceId, &size);
  if (music == nullptr || size == 0) return;
  // Two streams decode the same resource memory in place; it stays mapped for the whole run.
  currentStream = audio.streamCreateFile(1, music, 0, size, 0);
  nextStream = audio.streamCreateFile(1, music, 0, size, 0);
  if (currentStream == 0 || nextStream == 0) {
    if (currentStream != 0) audio.streamFree(currentStream);
    if (nextStream != 0) audio.streamFree(nextStream);
    currentStream = nextStream = 0;
    return;
  }
  restartPosition =
      audio.channelBytes2Seconds(currentStream, audio.streamGetLength(currentStream)) - kMusicOverlapSeconds;
  audio.streamPlay(currentStream, 1, 0);
}

void CSoundSystem::UpdateMusic() {
  if (currentStream == 0) return;
  const float position = audio.channelBytes2Seconds(currentStream, audio.channelGetPosition(currentStream));
  if (position <= restartPosition) return;
  // The stream that was current plays out its last seconds under the new one.
  audio.streamPlay(nextStream, 1, 0);
  std::swap(currentStream, nextStream);
}

void CSoundSystem::UnloadSound() {
  if (outputOpen) {
    if (currentStream != 0) {
      audio.streamFree(currentStream);
      audio.streamFree(nextStream);
    }
    audio.setVolume(savedVolume);
    audio.stop();
    audio.free();
    outputOpen = false;
    currentStream = nextStream = 0;
  }
  ReleaseLibrary();
}

void CSoundSystem::ReleaseLibrary() {
  if (library != nullptr) FreeLibrary(library);
  library = nullptr;
  audio = AudioEntryPoints{};
  libraryFile.Remove();
}
