/* stb_image's TGA decoder alone (see stb_loaders.h). */
#define STBI_ONLY_TGA
#define VELMORA_STB_LOADER velmora_stb_load_tga
#include "platform/d3dx8/stb_one_format.h"
