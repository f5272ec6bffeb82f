/*
 * Builds, copies, transforms, reads and writes bitmaps whose pixels are 32-bit premultiplied
 * values whatever the config. ARGB ints from callers are straight, so they pass through
 * premultiplyColor on the way in and unpremultiplyColor on the way out. The factories allocate
 * through newImage, fill the pixels, bring them to the config's form and hand the image to adopt,
 * which wraps it without looking at it. The state sits in a shared Impl, and writers here advance
 * its generation so that anything derived from the pixels can be seen as stale. recycle() drops
 * the pixels, and later pixel calls throw or return null.
 */
#include "droid/graphics/bitmap.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "droid/lang/exceptions.h"

namespace droid {

namespace gfx {

// The shifts give v * a / 255 rounded to nearest without a division: v = 200 with a = 128 gives t
// = 25728, then (25728 + 100) >> 8 = 100. Alpha 0 becomes plain zero, so the colour under a fully
// transparent pixel is lost.
uint32_t premultiplyColor(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto ch = [a](uint32_t v) {
    uint32_t t = v * a + 128;
    return (t + (t >> 8)) >> 8;
  };
  return (a << 24) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
}

// The way back is not exact: 0x80C80000 is stored as 0x80640000 and comes back as 0x80C70000,
// because (100 * 255 + 64) / 128 is 199. The min keeps a channel larger than its alpha from
// spilling into the next one.
uint32_t unpremultiplyColor(uint32_t c) {
  uint32_t a = c >> 24;
  if (a == 255) return c;
  if (a == 0) return 0;
  auto ch = [a](uint32_t v) { return std::min<uint32_t>(255, (v * 255 + (a >> 1)) / a); };
  return (a << 24) | (ch((c >> 16) & 0xFF) << 16) | (ch((c >> 8) & 0xFF) << 8) | ch(c & 0xFF);
}

}  // namespace gfx

namespace {

constexpr int kMaxSide = 32767;

// Sizes out of range are the caller's error (IllegalArgumentException); a failed allocation is a
// RuntimeException. Callers can therefore use the result without testing it.
gfx::Image newImage(int width, int height) {
  if (width <= 0 || height <= 0) throw IllegalArgumentException("width and height must be > 0");
  if (width > kMaxSide || height > kMaxSide) throw IllegalArgumentException("Bitmap grande demais");
  gfx::Image img;
  if (!img.create(width, height, gfx::Format::kPRGB32)) {
    throw RuntimeException("Sem memória para o Bitmap");
  }
  return img;
}

// Gives a writable pointer even from a const Image, which is how the helpers below change pixels
// through a const reference.
uint32_t* rowOf(const gfx::Image& img, int y) { return reinterpret_cast<uint32_t*>(img.row(y)); }

// ALPHA_8 still takes 32 bits a pixel, with the colour bits zero: 0x80FF0000 is stored as
// 0x80000000 there and as 0x80800000 otherwise.
uint32_t storeColor(uint32_t color, int config) {
  uint32_t p = gfx::premultiplyColor(color);
  return config == Bitmap::ALPHA_8 ? (p & 0xFF000000u) : p;
}

void maskToAlpha(const gfx::Image& img) {
  for (int y = 0; y < img.height(); y++) {
    uint32_t* r = rowOf(img, y);
    for (int x = 0; x < img.width(); x++) r[x] &= 0xFF000000u;
  }
}

// Restores the straight colour before setting alpha to 255, else translucent pixels would turn
// dark: 0x80400000 becomes 0xFF800000, not 0xFF400000.
void forceOpaque(const gfx::Image& img) {
  for (int y = 0; y < img.height(); y++) {
    uint32_t* r = rowOf(img, y);
    for (int x = 0; x < img.width(); x++) {
      if ((r[x] >> 24) < 255) r[x] = gfx::unpremultiplyColor(r[x]) | 0xFF000000u;
    }
  }
}

void applyConfig(const gfx::Image& img, int config) {
  if (config == Bitmap::ALPHA_8) maskToAlpha(img);
  if (config == Bitmap::RGB_565) forceOpaque(img);
}

[[noreturn]] void throwRecycled() {
  throw IllegalStateException("Can't call on a recycled bitmap");
}

void checkRegion(const Bitmap& b, int x, int y, int width, int height) {
  if (x < 0 || y < 0) throw IllegalArgumentException("x and y must be >= 0");
  // Added in 64 bits, so a huge x + width cannot wrap round to a small number and pass.
  if (static_cast<int64_t>(x) + width > b.getWidth()) {
    throw IllegalArgumentException("x + width must be <= bitmap.width()");
  }
  if (static_cast<int64_t>(y) + height > b.getHeight()) {
    throw IllegalArgumentException("y + height must be <= bitmap.height()");
  }
}

// Halves go up (2.5 gives 3) and the result is at least 1. The negated test also sends NaN to 1.
// The upper clamp avoids an undefined cast; newImage then refuses such a size.
int roundAway(float v) {
  double r = std::round(static_cast<double>(v));
  if (!(r >= 1)) return 1;
  return r > 2147483647.0 ? 2147483647 : static_cast<int>(r);
}

}  // namespace

// Neither converts nor checks pixels: they must already be premultiplied and in the form of
// `config`. Density keeps its default until the caller sets it.
std::shared_ptr<Bitmap> Bitmap::adopt(gfx::Image image, int config, bool isMutable) {
  auto b = std::make_shared<Bitmap>();
  b->impl_ = std::make_shared<Impl>();
  b->impl_->image = std::move(image);
  b->impl_->config = config;
  b->impl_->isMutable = isMutable;
  return b;
}

std::shared_ptr<Bitmap> Bitmap::createBitmap(int width, int height, int config) {
  return adopt(newImage(width, height), config, true);
}

// `colors` holds width * height straight ARGB ints with no gap between rows. The size is checked
// before the array is touched, and the result is immutable.
std::shared_ptr<Bitmap> Bitmap::createBitmap(const int* colors, int width, int height, int config) {
  gfx::Image img = newImage(width, height);
  for (int y = 0; y < height; y++) {
    uint32_t* r = rowOf(img, y);
    const int* src = colors + static_cast<std::ptrdiff_t>(y) * width;
    for (int x = 0; x < width; x++) r[x] = gfx::premultiplyColor(static_cast<uint32_t>(src[x]));
  }
  applyConfig(img, config);
  return adopt(std::move(img), config, false);
}

std::shared_ptr<Bitmap> Bitmap::createBitmap(const std::shared_ptr<Bitmap>& source, int x, int y,
                                             int width, int height) {
  return createBitmap(source, x, y, width, height, nullptr, false);
}

std::shared_ptr<Bitmap> Bitmap::createBitmap(const std::shared_ptr<Bitmap>& source, int x, int y,
                                             int width, int height, const Matrix* m, bool filter) {
  if (!source) throw NullPointerException("source");
  if (source->isRecycled()) throwRecycled();
  checkRegion(*source, x, y, width, height);
  if (width < 1 || height < 1) throw IllegalArgumentException("width and height must be > 0");
  bool identity = !m || m->isIdentity();
  // An immutable source asked for whole and unchanged is returned itself, so the result may be the
  // same object as the source. A mutable one is copied, since later writes to it must not show in
  // the result.
  if (!source->isMutable() && x == 0 && y == 0 && width == source->getWidth() &&
      height == source->getHeight() && identity) {
    return source;
  }
  const gfx::Image& src = source->impl_->image;
  std::shared_ptr<Bitmap> out;
  if (!identity) {
    // The output is as large as the bounding box of the mapped region: 100 x 50 turned by 90
    // degrees gives 50 x 100.
    RectF r(0, 0, static_cast<float>(width), static_cast<float>(height));
    m->mapRect(r);
    gfx::Image img = newImage(roundAway(r.width()), roundAway(r.height()));
    gfx::Context ctx;
    if (ctx.begin(img)) {
      float v[9];
      m->getValues(v);
      // getValues is row by row while the context takes the coefficients column by column.
      // Subtracting r.left and r.top moves the box to the origin: in that 90 degree turn r.left is
      // -50, so x is shifted by +50 and nothing falls outside.
      ctx.setTransform({v[0], v[3], v[1], v[4], v[2] - r.left, v[5] - r.top});
      ctx.setBilinear(filter);
      gfx::FillStyle st;
      st.kind = gfx::FillStyle::kPattern;
      st.pattern.image = src;
      st.pattern.area = {x, y, width, height};
      ctx.setFillStyle(st);
      ctx.setCompOp(gfx::CompOp::kSrcOver);
      ctx.fillRectD({0, 0, static_cast<double>(width), static_cast<double>(height)});
      ctx.end();
    }
    // A turned rectangle leaves corners of its box uncovered, which an opaque config could not
    // express, so RGB_565 becomes ARGB_8888 here.
    out = adopt(std::move(img), source->getConfig() == ALPHA_8 ? ALPHA_8 : ARGB_8888, false);
  } else {
    gfx::Image img = newImage(width, height);
    for (int j = 0; j < height; j++) {
      // The source pixels already follow its config, so rows are copied as they are.
      std::memcpy(img.row(j), rowOf(src, y + j) + x, static_cast<size_t>(width) * 4);
    }
    out = adopt(std::move(img), source->getConfig(), false);
  }
  out->density = source->density;
  return out;
}

std::shared_ptr<Bitmap> Bitmap::createScaledBitmap(const std::shared_ptr<Bitmap>& source,
                                                   int dstWidth, int dstHeight, bool filter) {
  if (!source) throw NullPointerException("source");
  if (dstWidth < 1 || dstHeight < 1) {
    throw IllegalArgumentException("width and height must be > 0");
  }
  // The same size goes through createBitmap, which may return the source itself and makes its own
  // recycled check.
  if (dstWidth == source->getWidth() && dstHeight == source->getHeight()) {
    return createBitmap(source, 0, 0, dstWidth, dstHeight, nullptr, filter);
  }
  if (source->isRecycled()) throwRecycled();
  const gfx::Image& src = source->impl_->image;
  gfx::Image img = newImage(dstWidth, dstHeight);
  gfx::Context ctx;
  if (ctx.begin(img)) {
    float sx = static_cast<float>(dstWidth) / static_cast<float>(src.width());
    float sy = static_cast<float>(dstHeight) / static_cast<float>(src.height());
    ctx.setTransform(gfx::Matrix2D::scaling(sx, sy));
    ctx.setBilinear(filter);
    gfx::FillStyle st;
    st.kind = gfx::FillStyle::kPattern;
    st.pattern.image = src;
    st.pattern.area = {0, 0, src.width(), src.height()};
    ctx.setFillStyle(st);
    // The rectangle is in source units; the scale above stretches it to the target size, so 100
    // pixels at sx = 0.5 cover 50.
    ctx.fillRectD({0, 0, static_cast<double>(src.width()), static_cast<double>(src.height())});
    ctx.end();
  }
  auto out = adopt(std::move(img), source->getConfig(), false);
  out->density = source->density;
  return out;
}

int Bitmap::getWidth() const { return impl_ ? impl_->image.width() : 0; }
int Bitmap::getHeight() const { return impl_ ? impl_->image.height() : 0; }

// Further calls do nothing. The cached filtered image goes too, under pixelMutex, and the
// generation moves on so that a remembered one no longer matches.
void Bitmap::recycle() {
  if (!impl_ || impl_->recycled) return;
  impl_->recycled = true;
  impl_->image.reset();
  {
    std::lock_guard<std::mutex> lock(impl_->pixelMutex);
    impl_->filterKey = 0;
    impl_->filterGeneration = 0;
    impl_->filteredImage.reset();
  }
  impl_->generation.fetch_add(1);
}

// Null once recycled. Rows are stride() bytes apart, which need not equal width * 4.
const uint32_t* Bitmap::pixelsBGRA() const {
  if (isRecycled()) return nullptr;
  return reinterpret_cast<const uint32_t*>(impl_->image.data());
}

// Writing through this pointer does not advance the generation; touched() does that.
uint32_t* Bitmap::mutablePixelsBGRA() {
  if (isRecycled()) return nullptr;
  return reinterpret_cast<uint32_t*>(impl_->image.data());
}

int Bitmap::stride() const { return isRecycled() ? 0 : static_cast<int>(impl_->image.stride()); }

void Bitmap::checkLive() const {
  if (isRecycled()) throwRecycled();
}

const gfx::Image& Bitmap::image() const {
  checkLive();
  return impl_->image;
}

std::shared_ptr<Bitmap> Bitmap::copy(int config, bool isMutable) const {
  checkLive();
  // A deep copy, because applyConfig rewrites pixels in place and must not reach this bitmap's
  // own.
  gfx::Image img = impl_->image.deepCopy();
  if (img.empty()) throw RuntimeException("Sem memória para o Bitmap");
  applyConfig(img, config);
  auto out = adopt(std::move(img), config, isMutable);
  out->density = density;
  return out;
}

std::shared_ptr<Bitmap> Bitmap::extractAlpha() const {
  checkLive();
  const gfx::Image& src = impl_->image;
  gfx::Image img = newImage(src.width(), src.height());
  for (int y = 0; y < src.height(); y++) {
    const uint32_t* s = rowOf(src, y);
    uint32_t* d = rowOf(img, y);
    for (int x = 0; x < src.width(); x++) d[x] = s[x] & 0xFF000000u;
  }
  return adopt(std::move(img), ALPHA_8, true);
}

int Bitmap::getPixel(int x, int y) const {
  checkLive();
  if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight()) {
    throw IllegalArgumentException("x/y fora do bitmap");
  }
  return static_cast<int>(gfx::unpremultiplyColor(rowOf(impl_->image, y)[x]));
}

void Bitmap::getPixels(int* pixels, int offset, int stride, int x, int y, int width,
                       int height) const {
  checkLive();
  // An empty area returns before the region and stride checks, so it never throws for them.
  if (width == 0 || height == 0) return;
  checkRegion(*this, x, y, width, height);
  // A negative stride stores rows backwards: width 3, height 2, offset 3 and stride -3 put row 0
  // at 3..5 and row 1 at 0..2. The 64-bit abs also copes with the smallest int. The array's length
  // is unknown here, so the caller must make it large enough.
  if (std::abs(static_cast<int64_t>(stride)) < width) {
    throw IllegalArgumentException("abs(stride) must be >= width");
  }
  for (int j = 0; j < height; j++) {
    const uint32_t* s = rowOf(impl_->image, y + j) + x;
    int* d = pixels + offset + static_cast<std::ptrdiff_t>(j) * stride;
    for (int i = 0; i < width; i++) d[i] = static_cast<int>(gfx::unpremultiplyColor(s[i]));
  }
}

void Bitmap::setPixel(int x, int y, int color) {
  checkLive();
  if (!impl_->isMutable) throw IllegalStateException("Bitmap imutável");
  if (x < 0 || y < 0 || x >= getWidth() || y >= getHeight()) {
    throw IllegalArgumentException("x/y fora do bitmap");
  }
  rowOf(impl_->image, y)[x] = storeColor(static_cast<uint32_t>(color), impl_->config);
  touched();
}

void Bitmap::setPixels(const int* pixels, int offset, int stride, int x, int y, int width,
                       int height) {
  checkLive();
  if (!impl_->isMutable) throw IllegalStateException("Bitmap imutável");
  if (width == 0 || height == 0) return;
  checkRegion(*this, x, y, width, height);
  if (std::abs(static_cast<int64_t>(stride)) < width) {
    throw IllegalArgumentException("abs(stride) must be >= width");
  }
  for (int j = 0; j < height; j++) {
    uint32_t* d = rowOf(impl_->image, y + j) + x;
    const int* s = pixels + offset + static_cast<std::ptrdiff_t>(j) * stride;
    for (int i = 0; i < width; i++) d[i] = storeColor(static_cast<uint32_t>(s[i]), impl_->config);
  }
  // Once for the whole block, after the last row is written.
  touched();
}

void Bitmap::eraseColor(int color) {
  checkLive();
  if (!impl_->isMutable) throw IllegalStateException("cannot erase immutable bitmaps");
  uint32_t v = storeColor(static_cast<uint32_t>(color), impl_->config);
  const gfx::Image& img = impl_->image;
  // Row by row, as rows may be padded; the colour was converted once beforehand.
  for (int y = 0; y < img.height(); y++) std::fill_n(rowOf(img, y), img.width(), v);
  touched();
}

bool Bitmap::sameAs(const std::shared_ptr<Bitmap>& other) const {
  if (!other) return false;
  // Comes before the recycled check, so a recycled bitmap still equals itself.
  if (other.get() == this) return true;
  if (isRecycled() || other->isRecycled()) {
    throw IllegalArgumentException("Can't compare to a recycled bitmap!");
  }
  if (getWidth() != other->getWidth() || getHeight() != other->getHeight() ||
      getConfig() != other->getConfig()) {
    return false;
  }
  for (int y = 0; y < getHeight(); y++) {
    // Compares stored premultiplied pixels over the visible width, leaving out row padding.
    // Density plays no part.
    if (std::memcmp(impl_->image.row(y), other->impl_->image.row(y),
                    static_cast<size_t>(getWidth()) * 4) != 0) {
      return false;
    }
  }
  return true;
}

}  // namespace droid
