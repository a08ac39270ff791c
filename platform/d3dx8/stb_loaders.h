/* stb_image's decoders, each compiled alone in its own file (stb_bmp.c, stb_tga.c, and for
   the build without libpng and libjpeg stb_png.c and stb_jpeg.c) with every stb function
   private to that file: no decoder ever guesses the format, and none clashes with another
   copy of stb in the program. Each returns the pixels as 8-bit RGBA rows, top row first,
   to be released with free(), or NULL when the data is not an image of its format or
   larger than 16384 on a side; `components` is the file's own channel count. */
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

unsigned char* velmora_stb_load_bmp(const unsigned char* data, int size, int* width, int* height, int* components);
unsigned char* velmora_stb_load_tga(const unsigned char* data, int size, int* width, int* height, int* components);
unsigned char* velmora_stb_load_png(const unsigned char* data, int size, int* width, int* height, int* components);
unsigned char* velmora_stb_load_jpeg(const unsigned char* data, int size, int* width, int* height, int* components);

#ifdef __cplusplus
}
#endif
