// JPEG through libjpeg (libjpeg-turbo). Its warnings are silent, but data that ends before the
// image does is an error: libjpeg would make up the missing rows.
#include <csetjmp>
#include <cstdio>

#include <jpeglib.h>
#include <jerror.h>

#include "platform/d3dx8/errors.h"
#include "platform/d3dx8/image_formats.h"

namespace platform::d3dx8 {
namespace {

struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

void JpegErrorExit(j_common_ptr info) {
  std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void JpegWarning(j_common_ptr info, int level) {
  if (level < 0 && info->err->msg_code == JWRN_JPEG_EOF) info->err->error_exit(info);
}

// Kept free of objects with destructors, since a decoding error leaves by longjmp.
bool DecodeJpegPixels(const uint8_t* data, size_t size, Surface* out) {
  jpeg_decompress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = JpegErrorExit;
  error.manager.emit_message = JpegWarning;
  if (setjmp(error.jump)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
  jpeg_read_header(&info, TRUE);
  if (uint64_t{info.image_width} * info.image_height > MaxJpegPixels(size)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_EXT_BGRA;  // memory order of an ARGB word; alpha comes out as 255
  jpeg_start_decompress(&info);
  if (info.output_width == 0 || info.output_height == 0 || info.output_width > kMaxImageSide ||
      info.output_height > kMaxImageSide || info.output_components != 4) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  out->width = info.output_width;
  out->height = info.output_height;
  out->pixels.resize(static_cast<size_t>(out->width) * out->height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = reinterpret_cast<JSAMPROW>(&out->pixels[static_cast<size_t>(info.output_scanline) * out->width]);
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return true;
}

}  // namespace

HRESULT DecodeJpeg(const uint8_t* data, size_t size, DecodedImage* out) {
  Surface surface;
  if (!DecodeJpegPixels(data, size, &surface)) return D3DXERR_INVALIDDATA;
  out->fileType = ImageFileType::Jpg;
  out->fileFormat = fmt::kX8R8G8B8;
  out->width = surface.width;
  out->height = surface.height;
  out->levels.push_back(std::move(surface));
  return S_OK;
}

}  // namespace platform::d3dx8
