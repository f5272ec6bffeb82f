#pragma once
// Shared body of the image decoder fuzz targets: header, full decode with
// subsampling and configs, region decoding, and re-encoding of what decoded.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"

namespace fuzz {

// Images above this many pixels are only measured: the decoders accept them,
// but a fuzzer's memory limit does not.
constexpr int64_t kMaxPixels = 4 << 20;

inline void decodeAll(const uint8_t* data, size_t size) {
  using namespace droid;
  if (size > (1u << 24)) return;
  int len = static_cast<int>(size);
  try {
    BitmapFactory::Options o;
    o.inJustDecodeBounds = true;
    BitmapFactory::decodeByteArray(data, 0, len, &o);
    if (o.outWidth <= 0 || static_cast<int64_t>(o.outWidth) * o.outHeight > kMaxPixels) return;
    auto b = BitmapFactory::decodeByteArray(data, 0, len, nullptr);
    BitmapFactory::Options s;
    s.inSampleSize = 3;
    s.inPreferredConfig = Bitmap::ALPHA_8;
    BitmapFactory::decodeByteArray(data, 0, len, &s);
    auto region = BitmapRegionDecoder::newInstance(std::vector<uint8_t>(data, data + size));
    int w = region->getWidth(), h = region->getHeight();
    region->decodeRegion(Rect(-1, -1, w / 2 + 1, h / 2 + 1), nullptr);
    if (b) {
      std::vector<uint8_t> out;
      b->compressToBytes(Bitmap::WEBP, 100, out);
    }
  } catch (const droid::Throwable&) {
    // Refusals of bad input are the readers' documented answers.
  }
}

}  // namespace fuzz
