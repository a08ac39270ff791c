/* The stb implementations for builds without Debian's compiled libstb (the Windows
   cross build): the PNG writer and the block compressor. The image decoders are compiled
   one format at a time with D3DX8 (platform/d3dx8/stb_loaders.h). */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#define STB_DXT_IMPLEMENTATION
#include <stb_dxt.h>
