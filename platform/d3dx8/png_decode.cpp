// PNG through libpng, the format's reference decoder. Every layout is read as 8-bit BGRA,
// the memory order of an ARGB word: palettes and low bit depths expanded, transparency
// chunks made alpha, 16-bit samples cut to their high byte, grey spread to the three colours.
#include <csetjmp>
#include <cstring>

#include <png.h>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"

namespace platform::d3dx8 {
namespace {

struct MemoryReader {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

void ReadFromMemory(png_structp png, png_bytep out, size_t count) {
  auto* reader = static_cast<MemoryReader*>(png_get_io_ptr(png));
  if (count > reader->size - reader->offset) png_error(png, "the file ends early");
  std::memcpy(out, reader->data + reader->offset, count);
  reader->offset += count;
}

void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// Kept free of objects with destructors, since a decoding error leaves by longjmp.
bool DecodePngPixels(const uint8_t* data, size_t size, Surface* out, DWORD* format) {
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning);
  if (!png) return false;
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  MemoryReader reader{data, size, 0};
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  png_set_read_fn(png, &reader, ReadFromMemory);
  png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
  // Only the chunks that make the pixels are read; text, profiles and the rest are skipped
  // unread, so that no length they give becomes an allocation.
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
  png_read_info(png, info);
  if (uint64_t{png_get_image_height(png, info)} * (png_get_rowbytes(png, info) + 1) > MaxPngRowBytes(size)) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }

  const png_byte colourType = png_get_color_type(png, info);
  const bool alpha = (colourType & PNG_COLOR_MASK_ALPHA) || png_get_valid(png, info, PNG_INFO_tRNS);
  if (colourType & PNG_COLOR_MASK_COLOR)
    *format = alpha ? fmt::kA8R8G8B8 : fmt::kX8R8G8B8;
  else
    *format = alpha ? fmt::kA8L8 : fmt::kL8;
  png_set_expand(png);
  png_set_strip_16(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_filler(png, 0xff, PNG_FILLER_AFTER);
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (width == 0 || height == 0 || png_get_rowbytes(png, info) != size_t{width} * 4) {
    png_destroy_read_struct(&png, &info, nullptr);
    return false;
  }
  out->width = width;
  out->height = height;
  out->pixels.assign(size_t{width} * height, 0);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y)
      png_read_row(png, reinterpret_cast<png_bytep>(&out->pixels[size_t{y} * width]), nullptr);
  png_destroy_read_struct(&png, &info, nullptr);
  return true;
}

}  // namespace

HRESULT DecodePng(const uint8_t* data, size_t size, DecodedImage* out) {
  Surface surface;
  DWORD format = fmt::kUnknown;
  if (!DecodePngPixels(data, size, &surface, &format)) return D3DXERR_INVALIDDATA;
  out->fileType = ImageFileType::Png;
  out->fileFormat = format;
  out->width = surface.width;
  out->height = surface.height;
  out->levels.push_back(std::move(surface));
  return S_OK;
}

}  // namespace platform::d3dx8
