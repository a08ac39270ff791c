/* stb_image's PNG decoder alone (see stb_loaders.h). */
#define STBI_ONLY_PNG
#define VELMORA_STB_LOADER velmora_stb_load_png
#include "platform/d3dx8/stb_one_format.h"
