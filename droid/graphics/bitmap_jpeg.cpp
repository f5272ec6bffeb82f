// JPEG decoding through libjpeg-turbo (straight into 32-bit BGRA rows).

// jpeglib.h wants size_t and FILE declared before it.
#include <cstddef>
#include <cstdio>
// clang-format off
#include <jpeglib.h>
// clang-format on

#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include "droid/graphics/bitmap.h"

namespace droid::gfx {

namespace {

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf jump;
};

void onError(j_common_ptr info) {
  auto* err = reinterpret_cast<ErrorManager*>(info->err);
  std::longjmp(err->jump, 1);
}

void onMessage(j_common_ptr, int) {}

// Reads the header, and with pixels the whole image into a malloc'ed buffer
// of width * height BGRA words. Only plain C objects live in this frame, as
// an error unwinds it with longjmp.
bool run(const uint8_t* data, size_t size, int* width, int* height, uint8_t** pixels) {
  jpeg_decompress_struct cinfo;
  ErrorManager err;
  uint8_t* volatile buffer = nullptr;
  cinfo.err = jpeg_std_error(&err.base);
  err.base.error_exit = onError;
  err.base.emit_message = onMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    std::free(buffer);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  *width = static_cast<int>(cinfo.image_width);
  *height = static_cast<int>(cinfo.image_height);
  if (!pixels) {
    jpeg_destroy_decompress(&cinfo);
    return true;
  }
  if (*width < 1 || *height < 1 || *width > 32767 || *height > 32767) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  cinfo.out_color_space = JCS_EXT_BGRA;
  jpeg_start_decompress(&cinfo);
  size_t stride = static_cast<size_t>(cinfo.output_width) * 4;
  buffer = static_cast<uint8_t*>(std::malloc(stride * cinfo.output_height));
  if (!buffer) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = buffer + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  *pixels = buffer;
  return true;
}

}  // namespace

bool jpegInfo(const uint8_t* data, size_t size, int& width, int& height) {
  return run(data, size, &width, &height, nullptr);
}

bool jpegDecode(const uint8_t* data, size_t size, Image& out) {
  int w = 0, h = 0;
  uint8_t* px = nullptr;
  if (!run(data, size, &w, &h, &px)) return false;
  Image img;
  bool ok = img.create(w, h, Format::kPRGB32);
  if (ok) {
    for (int y = 0; y < h; y++) {
      std::memcpy(img.row(y), px + static_cast<size_t>(y) * w * 4, static_cast<size_t>(w) * 4);
    }
    out = std::move(img);
  }
  std::free(px);
  return ok;
}

}  // namespace droid::gfx
