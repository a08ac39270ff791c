/* The body of each stb_*.c file: stb_image's implementation for the one format its
   STBI_ONLY_ macro names, all of it static, behind the loader VELMORA_STB_LOADER. */
#include <stdlib.h>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_MAX_DIMENSIONS 16384
#define STBI_MALLOC malloc
#define STBI_REALLOC realloc
#define STBI_FREE free
#include <stb_image.h>

#include "platform/d3dx8/stb_loaders.h"

unsigned char* VELMORA_STB_LOADER(const unsigned char* data, int size, int* width, int* height, int* components) {
  /* The header first: a size is checked before the pixels are allocated. */
  if (!stbi_info_from_memory(data, size, width, height, components)) return NULL;
  return stbi_load_from_memory(data, size, width, height, components, 4);
}
