/*
 * Fills a table of function pointers from a loaded library by looking names up one after another,
 * and reports failure through the first required name that was not found.
 */
#include "sound/audio_library.h"

namespace {

class Binder {
 public:
  explicit Binder(HMODULE library) : library(library) {}

  // GetProcAddress's generic pointer goes through void (*)(), which converts
  // to any function type without a warning on either system.
  template <typename Function>
  void Bind(const char* name, Function* target) {
    *target = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
    // Later misses don't overwrite the first: with BASS_Stop and BASS_Init both absent, BASS_Stop
    // is reported.
    if (*target == nullptr && missing == nullptr) missing = name;
  }
  // A name the music never calls: looked up as the library's users do, not kept.
  void Look(const char* name) { GetProcAddress(library, name); }

  const char* missing = nullptr;

 private:
  // Borrowed: the caller frees it, and the bound pointers are valid only while it stays loaded.
  HMODULE library;
};

}  // namespace

// The table is cleared first, so no pointer from an earlier library survives. On failure it stays
// partly filled; LoadLibraryFile then resets it through ReleaseLibrary.
bool ResolveAudioEntryPoints(HMODULE library, AudioEntryPoints* entryPoints, const char** missing) {
  *entryPoints = AudioEntryPoints{};
  AudioEntryPoints& e = *entryPoints;
  Binder binder(library);
  binder.Bind("BASS_Start", &e.start);
  binder.Bind("BASS_GetVolume", &e.getVolume);
  binder.Bind("BASS_Set3DFactors", &e.set3DFactors);
  binder.Bind("BASS_StreamGetLength", &e.streamGetLength);
  binder.Bind("BASS_ChannelBytes2Seconds", &e.channelBytes2Seconds);
  binder.Bind("BASS_StreamFree", &e.streamFree);
  binder.Bind("BASS_StreamFree", &e.streamFree);
  binder.Bind("BASS_Stop", &e.stop);
  // The result is dropped, so an absent name here doesn't turn the music off.
  binder.Look("BASS_ErrorGetCode");
  binder.Bind("BASS_Init", &e.init);
  binder.Bind("BASS_Free", &e.free);
  binder.Look("BASS_GetCPU");
  binder.Bind("BASS_SetVolume", &e.setVolume);
  binder.Look("BASS_MusicLoad");
  binder.Look("BASS_MusicPlay");
  binder.Bind("BASS_StreamCreateFile", &e.streamCreateFile);
  binder.Bind("BASS_StreamPlay", &e.streamPlay);
  binder.Look("BASS_ChannelIsActive");
  binder.Look("BASS_ChannelGetInfo");
  binder.Look("BASS_ChannelSlideAttributes");
  binder.Look("BASS_ChannelIsSliding");
  binder.Bind("BASS_ChannelGetPosition", &e.channelGetPosition);
  binder.Look("BASS_ChannelGetLevel");
  binder.Look("BASS_ChannelSetSync");
  *missing = binder.missing;
  // `missing` points to a string literal, so it outlives the binder.
  return binder.missing == nullptr;
}
