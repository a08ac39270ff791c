/*
 * Opens one SDL playback device and lets SDL's audio thread pull stereo frames from the mixer
 * through Callback. A zero device id means closed: Start, Stop and Close then do nothing, and each
 * successful Open is balanced by one QuitAudio in Close. The mixer must outlive the open device.
 */
#include "platform/audio/sdl_output.h"

#include <SDL.h>

namespace platform::audio {
namespace {

// Releases the audio subsystem, and SDL's own state too when the program uses
// no other part of SDL.
void QuitAudio() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(0) == 0) SDL_Quit();
}

}  // namespace

bool SdlOutput::Open(Mixer* mixer, int rate, std::string* error) {
  Close();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    *error = SDL_GetError();
    QuitAudio();
    return false;
  }
  SDL_AudioSpec wanted{};
  wanted.freq = rate;
  wanted.format = AUDIO_S16SYS;
  wanted.channels = 2;
  wanted.samples = 1024;
  wanted.callback = Callback;
  wanted.userdata = mixer;
  SDL_AudioSpec obtained{};
  device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
  if (device == 0) {
    *error = SDL_GetError();
    QuitAudio();
    return false;
  }
  return true;
}

void SdlOutput::Close() {
  if (device == 0) return;
  SDL_CloseAudioDevice(device);
  device = 0;
  QuitAudio();
}

void SdlOutput::Start() {
  if (device != 0) SDL_PauseAudioDevice(device, 0);
}

void SdlOutput::Stop() {
  if (device != 0) SDL_PauseAudioDevice(device, 1);
}

void SdlOutput::Callback(void* mixer, std::uint8_t* stream, int bytes) {
  // A 16-bit stereo frame takes 4 bytes, so 4096 bytes ask for 1024 frames.
  static_cast<Mixer*>(mixer)->Mix(reinterpret_cast<std::int16_t*>(stream), bytes / 4);
}

}  // namespace platform::audio
