// Fuzzes nine-patch images: a PNG decoded with its marker border, the border
// lines read as colour ints and the inner image cut out, as the nine-patch
// drawable reads them.
#include <vector>

#include "fuzz/image_fuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace droid;
  fuzz::decodeAll(data, size);
  if (size > (1u << 24)) return 0;
  try {
    BitmapFactory::Options o;
    o.inJustDecodeBounds = true;
    BitmapFactory::decodeByteArray(data, 0, static_cast<int>(size), &o);
    if (o.outWidth <= 0 || static_cast<int64_t>(o.outWidth) * o.outHeight > fuzz::kMaxPixels) {
      return 0;
    }
    auto png = BitmapFactory::decodeByteArray(data, 0, static_cast<int>(size), nullptr);
    if (!png || png->getWidth() < 3 || png->getHeight() < 3) return 0;
    int w = png->getWidth(), h = png->getHeight();
    std::vector<int> row(w), col(h);
    png->getPixels(row.data(), 0, w, 0, 0, w, 1);
    png->getPixels(row.data(), 0, w, 0, h - 1, w, 1);
    png->getPixels(col.data(), 0, 1, 0, 0, 1, h);
    png->getPixels(col.data(), 0, 1, w - 1, 0, 1, h);
    int markers = 0;
    for (int v : row) markers += static_cast<uint32_t>(v) == 0xFF000000u;
    for (int v : col) markers += static_cast<uint32_t>(v) == 0xFF000000u;
    auto inner = Bitmap::createBitmap(png, 1, 1, w - 2, h - 2);
    volatile int sink = markers + inner->getWidth();
    (void)sink;
  } catch (const droid::Throwable&) {
  }
  return 0;
}
