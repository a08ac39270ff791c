// The entry points of the audio library, libvelmora-audio: plays Ogg Vorbis
// streams from memory through one output with its own volume. The saver loads
// the library at run time and binds these names with GetProcAddress, so the
// header gives both the exported functions and the pointer types to bind them
// to. Plain types only: the saver's code and the library both include it.
//
// Handles are 32-bit (0 means none), byte positions 64-bit (16-bit samples of
// all channels), times in seconds as float. Every entry point is called from
// one thread at a time; the library mixes and decodes on a thread of its own.
#pragma once

#include <cstdint>

#if defined(_WIN32)
#define VELMORA_AUDIO_EXPORT __declspec(dllexport)
#else
#define VELMORA_AUDIO_EXPORT __attribute__((visibility("default")))
#endif

#if defined(VELMORA_AUDIO_BUILDING)
#define VELMORA_AUDIO_API extern "C" VELMORA_AUDIO_EXPORT
#else
#define VELMORA_AUDIO_API extern "C"
#endif

typedef std::uint32_t AudioHandle;

// Flags of BASS_Init.
constexpr std::uint32_t kAudioInitFlags = 4;
// Output volume range of BASS_SetVolume and BASS_GetVolume; the gain is volume / 100.
constexpr std::uint32_t kAudioMaxVolume = 100;
// BASS_GetVolume's answer when there is no output.
constexpr std::uint32_t kAudioNoVolume = 0xFFFFFFFF;

// Opens output device `device` (1 is the default device) at `frequency` Hz,
// stereo, 16-bit. `window` and `classId` are accepted and not used. Non-zero
// when the output is ready.
VELMORA_AUDIO_API int BASS_Init(int device, std::uint32_t frequency, std::uint32_t flags, void* window,
                                const void* classId);
// Starts (or resumes) the output.
VELMORA_AUDIO_API int BASS_Start();
// Stops the output; streams keep their positions.
VELMORA_AUDIO_API int BASS_Stop();
// Closes the output and frees every stream.
VELMORA_AUDIO_API int BASS_Free();
// The volume of the library's own output, 0 to 100; no other program's sound changes.
VELMORA_AUDIO_API std::uint32_t BASS_GetVolume();
VELMORA_AUDIO_API int BASS_SetVolume(std::uint32_t volume);
VELMORA_AUDIO_API int BASS_Set3DFactors(float distance, float rolloff, float doppler);

// A stream over Ogg Vorbis data. With `fromMemory` non-zero, `file` is the
// data's address and must stay valid until the stream is freed; it is decoded
// in place. Reading from a file name is not offered (0 is returned).
VELMORA_AUDIO_API AudioHandle BASS_StreamCreateFile(int fromMemory, const void* file, std::uint64_t offset,
                                                   std::uint64_t length, std::uint32_t flags);
// Plays the stream once; with `flush` non-zero from its start.
VELMORA_AUDIO_API int BASS_StreamPlay(AudioHandle stream, int flush, std::uint32_t flags);
VELMORA_AUDIO_API int BASS_StreamFree(AudioHandle stream);
VELMORA_AUDIO_API std::uint64_t BASS_StreamGetLength(AudioHandle stream);
// The position reached by the output, in bytes of the stream's decoded data.
VELMORA_AUDIO_API std::uint64_t BASS_ChannelGetPosition(AudioHandle stream);
VELMORA_AUDIO_API float BASS_ChannelBytes2Seconds(AudioHandle stream, std::uint64_t position);

// Exported for completeness and never called by the saver: they do nothing
// and return 0.
VELMORA_AUDIO_API int BASS_ErrorGetCode();
VELMORA_AUDIO_API int BASS_GetCPU();
VELMORA_AUDIO_API int BASS_MusicLoad();
VELMORA_AUDIO_API int BASS_MusicPlay();
VELMORA_AUDIO_API int BASS_ChannelIsActive();
VELMORA_AUDIO_API int BASS_ChannelGetInfo();
VELMORA_AUDIO_API int BASS_ChannelSlideAttributes();
VELMORA_AUDIO_API int BASS_ChannelIsSliding();
VELMORA_AUDIO_API int BASS_ChannelGetLevel();
VELMORA_AUDIO_API int BASS_ChannelSetSync();

// The pointer types the saver binds the names to.
typedef int (*BassInitFunction)(int, std::uint32_t, std::uint32_t, void*, const void*);
typedef int (*BassVoidFunction)();
typedef std::uint32_t (*BassGetVolumeFunction)();
typedef int (*BassSetVolumeFunction)(std::uint32_t);
typedef int (*Bass3DFactorsFunction)(float, float, float);
typedef AudioHandle (*BassStreamCreateFileFunction)(int, const void*, std::uint64_t, std::uint64_t, std::uint32_t);
typedef int (*BassStreamPlayFunction)(AudioHandle, int, std::uint32_t);
typedef int (*BassStreamFreeFunction)(AudioHandle);
typedef std::uint64_t (*BassChannelBytesFunction)(AudioHandle);
typedef float (*BassBytes2SecondsFunction)(AudioHandle, std::uint64_t);
