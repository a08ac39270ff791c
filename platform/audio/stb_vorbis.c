/* The Vorbis decoder's implementation, compiled once for the audio library. */
#define STB_VORBIS_NO_STDIO
#include <stb_vorbis.h>
