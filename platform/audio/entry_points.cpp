// The exported entry points: one process-wide output and mixer behind the
// names the saver binds. With VELMORA_AUDIO_TRACE naming a file, every call
// but the per-frame position queries is appended to it as one line with its
// arguments and result, for tests and for finding out what a run did.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/audio.h"
#include "platform/audio/mixer.h"
#ifdef _WIN32
#include "platform/audio/waveout_output.h"
#else
#include "platform/audio/sdl_output.h"
#endif

namespace {

using platform::audio::Mixer;
#ifdef _WIN32
using Output = platform::audio::WaveOutOutput;
#else
using Output = platform::audio::SdlOutput;
#endif

// 16-bit stereo: the decoded data of every stream has four bytes a frame.
constexpr std::uint64_t kBytesPerFrame = 4;

// The state behind every working entry point. A non-null mixer is what "initialised" means here:
// BASS_Init keeps it only when the output opened, and BASS_Free drops it again.
struct Library {
  std::unique_ptr<Mixer> mixer;
  Output output;  // declared after the mixer, so it stops calling it before it goes
  std::FILE* trace = nullptr;
  bool traceOpened = false;

  // The body runs before any member is destroyed, so the output is closed while the mixer it was
  // given still exists.
  ~Library() {
    output.Close();
    if (trace != nullptr) std::fclose(trace);
  }
};

// Built on the first call and destroyed at process exit, so no entry point depends on the order in
// which global objects are constructed.
Library& State() {
  static Library library;
  return library;
}

// The attribute makes the compiler check each call's arguments against the format string, as it
// does for printf.
void Trace(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Trace(const char* format, ...) {
  Library& library = State();
  if (!library.traceOpened) {
    // Set before the attempt, so the environment is read once per process and a file that cannot
    // be opened is not tried again with every call.
    library.traceOpened = true;
    if (const char* path = std::getenv("VELMORA_AUDIO_TRACE"); path != nullptr && *path != '\0')
      library.trace = std::fopen(path, "a");
  }
  if (library.trace == nullptr) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(library.trace, format, args);
  va_end(args);
  std::fputc('\n', library.trace);
  // Flushing each line keeps the trace complete up to the last call even if the process ends
  // abnormally.
  std::fflush(library.trace);
}

}  // namespace

VELMORA_AUDIO_API int BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void*, const void*) {
  Library& library = State();
  std::string error;
  int result = 0;
  if (library.mixer != nullptr) {
    // A second BASS_Init without a BASS_Free between them returns 0 and leaves the running mixer
    // and output as they are.
    error = "already initialised";
  } else if (device != 1 && device != -1) {
    error = "only the default device (1) is offered";
  } else if (frequency == 0 || frequency > 384000) {
    error = "no usable frequency";
  } else {
    // The mixer has to exist before Open, which is handed a pointer to it.
    library.mixer = std::make_unique<Mixer>(static_cast<int>(frequency));
    if (library.output.Open(library.mixer.get(), static_cast<int>(frequency), &error)) {
      result = 1;
    } else {
      // Without this reset a failed Open would leave the library looking initialised, and a later
      // attempt would be refused.
      library.mixer.reset();
    }
  }
  // The reason for a failure reaches only the trace; the caller sees just 0.
  Trace("BASS_Init %d %u %u -> %d%s%s", device, frequency, flags, result, error.empty() ? "" : " ", error.c_str());
  return result;
}

VELMORA_AUDIO_API int BASS_Start() {
  Library& library = State();
  library.output.Start();
  // The result tells whether an output is open, so a call before BASS_Init or after BASS_Free
  // gives 0.
  const int result = library.output.IsOpen() ? 1 : 0;
  Trace("BASS_Start -> %d", result);
  return result;
}

VELMORA_AUDIO_API int BASS_Stop() {
  Library& library = State();
  library.output.Stop();
  const int result = library.output.IsOpen() ? 1 : 0;
  Trace("BASS_Stop -> %d", result);
  return result;
}

VELMORA_AUDIO_API int BASS_Free() {
  Library& library = State();
  // Taken before the teardown below, so a second BASS_Free in a row returns 0.
  const int result = library.mixer != nullptr ? 1 : 0;
  // The output goes first because it calls the mixer; resetting the mixer then destroys its
  // streams with it.
  library.output.Close();
  library.mixer.reset();
  Trace("BASS_Free -> %d", result);
  return result;
}

VELMORA_AUDIO_API std::uint32_t BASS_GetVolume() {
  Library& library = State();
  // Zero is a valid volume, so a missing mixer needs an answer outside 0 to 100.
  const std::uint32_t result = library.mixer != nullptr ? library.mixer->Volume() : kAudioNoVolume;
  Trace("BASS_GetVolume -> %u", result);
  return result;
}

VELMORA_AUDIO_API int BASS_SetVolume(std::uint32_t volume) {
  Library& library = State();
  // A volume out of range is refused rather than clamped: 101 returns 0 and the old volume stays.
  const int result = library.mixer != nullptr && volume <= kAudioMaxVolume ? 1 : 0;
  if (result != 0) library.mixer->SetVolume(volume);
  Trace("BASS_SetVolume %u -> %d", volume, result);
  return result;
}

VELMORA_AUDIO_API int BASS_Set3DFactors(float distance, float rolloff, float doppler) {
  // There are no 3D channels; the factors are accepted and change nothing.
  const int result = State().mixer != nullptr ? 1 : 0;
  Trace("BASS_Set3DFactors %g %g %g -> %d", distance, rolloff, doppler, result);
  return result;
}

VELMORA_AUDIO_API AudioHandle BASS_StreamCreateFile(int fromMemory, const void* file, std::uint64_t offset,
                                                   std::uint64_t length, std::uint32_t flags) {
  Library& library = State();
  std::string error;
  AudioHandle result = 0;
  if (library.mixer == nullptr) {
    error = "not initialised";
  } else if (fromMemory == 0) {
    error = "only streams from memory are offered";
  } else if (file == nullptr || length == 0 || offset > SIZE_MAX - length) {
    error = "no data";
  } else {
    // The length counts from the offset: offset 100 with length 500 covers bytes 100 to 599 of the
    // caller's data.
    const auto* data = static_cast<const std::uint8_t*>(file) + offset;
    // A refusal by the mixer, such as a sample rate other than the output's, comes back as handle
    // 0 with the reason in the error text.
    result = library.mixer->Add(data, static_cast<std::size_t>(length), &error);
  }
  Trace("BASS_StreamCreateFile %d %llu %llu %u -> %u%s%s", fromMemory, static_cast<unsigned long long>(offset),
        static_cast<unsigned long long>(length), flags, result, error.empty() ? "" : " ", error.c_str());
  return result;
}

VELMORA_AUDIO_API int BASS_StreamPlay(AudioHandle stream, int flush, std::uint32_t flags) {
  Library& library = State();
  // An unknown handle gives 0, as does a call before BASS_Init.
  const int result = library.mixer != nullptr && library.mixer->Play(stream, flush != 0) ? 1 : 0;
  Trace("BASS_StreamPlay %u %d %u -> %d", stream, flush, flags, result);
  return result;
}

VELMORA_AUDIO_API int BASS_StreamFree(AudioHandle stream) {
  Library& library = State();
  // Remove waits for a mix in progress, so the caller may release the stream's data once this
  // returns.
  const int result = library.mixer != nullptr && library.mixer->Remove(stream) ? 1 : 0;
  Trace("BASS_StreamFree %u -> %d", stream, result);
  return result;
}

VELMORA_AUDIO_API std::uint64_t BASS_StreamGetLength(AudioHandle stream) {
  Library& library = State();
  // The mixer counts frames and callers count bytes: 44100 frames are reported as 176400.
  const std::uint64_t result = library.mixer != nullptr ? library.mixer->Length(stream) * kBytesPerFrame : 0;
  Trace("BASS_StreamGetLength %u -> %llu", stream, static_cast<unsigned long long>(result));
  return result;
}

VELMORA_AUDIO_API std::uint64_t BASS_ChannelGetPosition(AudioHandle stream) {
  Library& library = State();
  // Converted like the length, so the two can be compared directly; a finished stream reports its
  // full length.
  return library.mixer != nullptr ? library.mixer->Position(stream) * kBytesPerFrame : 0;
}

// The handle is not needed because the mixer accepts only streams at its own rate. At 44100 Hz,
// position 176400 is 44100 frames, or 1.0 second. Dividing as double keeps large byte positions
// exact until the final rounding to float.
VELMORA_AUDIO_API float BASS_ChannelBytes2Seconds(AudioHandle, std::uint64_t position) {
  Library& library = State();
  if (library.mixer == nullptr) return 0.0f;
  return static_cast<float>(static_cast<double>(position) / kBytesPerFrame / library.mixer->Rate());
}

// These stubs touch neither the shared state nor the trace, so they answer the same before
// BASS_Init as after it.
VELMORA_AUDIO_API int BASS_ErrorGetCode() { return 0; }
VELMORA_AUDIO_API int BASS_GetCPU() { return 0; }
VELMORA_AUDIO_API int BASS_MusicLoad() { return 0; }
VELMORA_AUDIO_API int BASS_MusicPlay() { return 0; }
VELMORA_AUDIO_API int BASS_ChannelIsActive() { return 0; }
VELMORA_AUDIO_API int BASS_ChannelGetInfo() { return 0; }
VELMORA_AUDIO_API int BASS_ChannelSlideAttributes() { return 0; }
VELMORA_AUDIO_API int BASS_ChannelIsSliding() { return 0; }
VELMORA_AUDIO_API int BASS_ChannelGetLevel() { return 0; }
VELMORA_AUDIO_API int BASS_ChannelSetSync() { return 0; }
