/* The Vorbis decoder's implementation, compiled once for the audio library of
   the build without libvorbis. Its fast float-to-integer trick is left out
   (it overflows on hostile streams); the library's samples are converted by
   stereo_mix.cpp anyway. */
#define STB_VORBIS_NO_STDIO
#define STB_VORBIS_NO_FAST_SCALED_FLOAT
#include <stb_vorbis.h>
