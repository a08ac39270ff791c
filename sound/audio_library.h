// The audio library's entry points, bound by name after it is loaded.
#pragma once

#include "platform/audio.h"
#include "platform/win32.h"

struct AudioEntryPoints {
  BassVoidFunction start = nullptr;
  BassGetVolumeFunction getVolume = nullptr;
  Bass3DFactorsFunction set3DFactors = nullptr;
  BassChannelBytesFunction streamGetLength = nullptr;
  BassBytes2SecondsFunction channelBytes2Seconds = nullptr;
  BassStreamFreeFunction streamFree = nullptr;
  BassVoidFunction stop = nullptr;
  BassInitFunction init = nullptr;
  BassVoidFunction free = nullptr;
  BassSetVolumeFunction setVolume = nullptr;
  BassStreamCreateFileFunction streamCreateFile = nullptr;
  BassStreamPlayFunction streamPlay = nullptr;
  BassChannelBytesFunction channelGetPosition = nullptr;
};

// Looks up every entry point of the library by name. False, with the first
// missing name in `missing`, when one that the music calls is not there.
bool ResolveAudioEntryPoints(HMODULE library, AudioEntryPoints* entryPoints, const char** missing);
