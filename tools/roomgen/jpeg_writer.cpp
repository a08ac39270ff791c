/*
 * Converts between RGB images held in memory, three bytes a pixel with tightly packed rows, and
 * JPEG byte vectors. Both directions install the error hook, set a jump point and then run libjpeg
 * one row at a time. A libjpeg error lands back at the setjmp, where the codec is destroyed and
 * std::runtime_error thrown.
 */
#include "tools/roomgen/jpeg_writer.h"

#include <cstdio>
#include <cstdlib>
#include <csetjmp>
#include <stdexcept>

#include <jpeglib.h>

namespace roomgen {

namespace {

struct ErrorManager {
  // Must stay the first member: OnError casts the jpeg_error_mgr pointer it gets from libjpeg back
  // to the whole struct.
  jpeg_error_mgr base;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that error_exit does not return, and its default ends the process; jumping out
// lets the caller get an exception instead.
void OnError(j_common_ptr info) {
  auto* e = reinterpret_cast<ErrorManager*>(info->err);
  (*info->err->format_message)(info, e->message);
  std::longjmp(e->jump, 1);
}

}  // namespace

std::vector<uint8_t> EncodeJpeg(const RgbImage& image, int quality) {
  jpeg_compress_struct c;
  ErrorManager err;
  c.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&c);
    std::free(buffer);
    throw std::runtime_error(std::string("JPEG encoding failed: ") + err.message);
  }
  jpeg_create_compress(&c);
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = image.width;
  c.image_height = image.height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, quality, TRUE);
  jpeg_start_compress(&c, TRUE);
  while (c.next_scanline < c.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(&image.rgb[size_t(c.next_scanline) * image.width * 3]);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  // jpeg_mem_dest allocates the buffer with malloc and leaves it to the caller, hence the copy
  // followed by free.
  std::vector<uint8_t> out(buffer, buffer + size);
  std::free(buffer);
  return out;
}

RgbImage DecodeJpeg(const std::vector<uint8_t>& bytes) {
  jpeg_decompress_struct d;
  ErrorManager err;
  d.err = jpeg_std_error(&err.base);
  err.base.error_exit = OnError;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&d);
    throw std::runtime_error(std::string("JPEG decoding failed: ") + err.message);
  }
  jpeg_create_decompress(&d);
  jpeg_mem_src(&d, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_read_header(&d, TRUE);
  // Has to come after the header is read, which picks a default, and before decompression starts;
  // the three-byte pixels below rely on it.
  d.out_color_space = JCS_RGB;
  jpeg_start_decompress(&d);
  RgbImage img;
  img.width = int(d.output_width);
  img.height = int(d.output_height);
  img.rgb.resize(size_t(img.width) * img.height * 3);
  while (d.output_scanline < d.output_height) {
    JSAMPROW row = &img.rgb[size_t(d.output_scanline) * img.width * 3];
    jpeg_read_scanlines(&d, &row, 1);
  }
  jpeg_finish_decompress(&d);
  jpeg_destroy_decompress(&d);
  return img;
}

}  // namespace roomgen
