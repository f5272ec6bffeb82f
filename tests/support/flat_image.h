#pragma once
// Pictures made in the tests: a PNG of one colour.

#include <cstdint>
#include <vector>

#include "droid/graphics/bitmap.h"

namespace testing_support {

// A PNG of w x h pixels of one straight ARGB colour.
inline std::vector<uint8_t> flatPng(int w, int h, uint32_t colour) {
  auto b = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  b->eraseColor(static_cast<int>(colour));
  std::vector<uint8_t> bytes;
  b->compressToBytes(droid::Bitmap::PNG, 100, bytes);
  return bytes;
}

}  // namespace testing_support
