/* stb_image's JPEG decoder alone (see stb_loaders.h). */
#define STBI_ONLY_JPEG
#define VELMORA_STB_LOADER velmora_stb_load_jpeg
#include "platform/d3dx8/stb_one_format.h"
