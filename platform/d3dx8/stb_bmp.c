/* stb_image's BMP decoder alone (see stb_loaders.h). */
#define STBI_ONLY_BMP
#define VELMORA_STB_LOADER velmora_stb_load_bmp
#include "platform/d3dx8/stb_one_format.h"
