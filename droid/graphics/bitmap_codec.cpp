// Image decoding and encoding: WebP through libwebp, JPEG through libjpeg-turbo,
// PNG (and BMP, GIF) through stb_image, PNG output through stb_image_write.

#include <stb_image.h>
#include <stb_image_write.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "droid/data/streams.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace droid {

namespace {

// The limit newImage applies in bitmap.cpp, so decoded and created bitmaps share one range.
constexpr int kMaxSide = 32767;

// Bytes 4 to 7 hold the RIFF length and are not compared.
bool isWebp(const uint8_t* d, size_t n) {
  return n >= 12 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0;
}

bool isJpeg(const uint8_t* d, size_t n) {
  return n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF;
}

// Goes by leading bytes alone, not by a file name. BMP and GIF match none of the three signatures,
// though stb_image may still decode them.
std::string mimeOf(const uint8_t* d, size_t n) {
  static const uint8_t kPng[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  if (isWebp(d, n)) return "image/webp";
  if (n >= 8 && std::memcmp(d, kPng, 8) == 0) return "image/png";
  if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF) return "image/jpeg";
  return "";
}

// stb_image sizes its buffer for a PNG data chunk from the chunk's declared
// length before reading it, so a few bytes can ask for gigabytes. A chunk
// longer than what is left of the file is refused here (stb would fail on it
// after the allocation).
bool pngChunksSafe(const uint8_t* d, size_t n) {
  static const uint8_t kSig[8] = {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A};
  // Data that is not PNG has no chunks to walk and passes.
  if (n < 8 || std::memcmp(d, kSig, 8) != 0) return true;
  size_t i = 8;
  while (i + 8 <= n) {
    uint32_t len = static_cast<uint32_t>(d[i]) << 24 | static_cast<uint32_t>(d[i + 1]) << 16 |
                   static_cast<uint32_t>(d[i + 2]) << 8 | d[i + 3];
    // A chunk takes 12 bytes besides its data: length, type and CRC. With n = 100 and i = 8, the
    // longest accepted data is 80 bytes. The first test must come first, as n - i - 12 is unsigned
    // and would wrap to a huge limit.
    if (n - i < 12 || len > n - i - 12) return false;
    // Whatever follows IEND is not looked at.
    if (std::memcmp(d + i + 4, "IEND", 4) == 0) return true;
    i += 12 + static_cast<size_t>(len);
  }
  // Running out of chunks without an IEND is not refused here; that is left to the decoder.
  return true;
}

// Rounds down to a power of two: 6 gives 4, and anything below 2 gives 1. Comparing with n / 2
// rather than doubling s first keeps s from overflowing near the int limit.
int largestPow2(int n) {
  int s = 1;
  while (n >= 2 && s <= n / 2) s *= 2;
  return s;
}

// Applies the options' config and mutability to a decoded image.
std::shared_ptr<Bitmap> finish(gfx::Image img, BitmapFactory::Options* o) {
  int config = Bitmap::ARGB_8888;
  // Only ALPHA_8 changes the result; any other preference, RGB_565 included, gives ARGB_8888.
  if (o && o->inPreferredConfig == Bitmap::ALPHA_8) {
    config = Bitmap::ALPHA_8;
    for (int y = 0; y < img.height(); y++) {
      auto* r = reinterpret_cast<uint32_t*>(img.row(y));
      for (int x = 0; x < img.width(); x++) r[x] &= 0xFF000000u;
    }
  }
  return Bitmap::adopt(std::move(img), config, o && o->inMutable);
}

// The out fields are reset first, so data with an unreadable header leaves -1 in them. If the
// header is good but the pixels are not, the result is null with the size already filled in.
std::shared_ptr<Bitmap> decodeBytes(const uint8_t* data, size_t length, BitmapFactory::Options* o) {
  if (o) {
    o->outWidth = -1;
    o->outHeight = -1;
    o->outMimeType.clear();
  }
  gfx::ImageInfo info;
  if (!gfx::readImageInfo(data, length, info)) return nullptr;
  int n = 1;
  if (o) {
    n = std::max(1, o->inSampleSize);
    int s = largestPow2(n);
    // The same arithmetic as gfx::subsample, so the reported size is that of the bitmap: 101 x 50
    // with inSampleSize 6 uses s = 4 and gives 25 x 12.
    o->outWidth = std::max(1, info.width / s);
    o->outHeight = std::max(1, info.height / s);
    o->outMimeType = info.mimeType;
    // Null is the normal answer for bounds only; success shows in outWidth and outHeight.
    if (o->inJustDecodeBounds) return nullptr;
  }
  gfx::Image img;
  if (!gfx::decodeImage(data, length, img)) return nullptr;
  // Subsampling follows a full decode, so the full-size image has to fit in memory first.
  if (n > 1) img = gfx::subsample(img, n);
  return finish(std::move(img), o);
}

}  // namespace

namespace gfx {

bool jpegInfo(const uint8_t* data, size_t size, int& width, int& height);
bool jpegDecode(const uint8_t* data, size_t size, Image& out);

// Reads headers without decoding pixels. Use `info` only after true: mimeType is set before the
// checks that can still fail.
bool readImageInfo(const uint8_t* data, size_t size, ImageInfo& info) {
  if (!data || size == 0) return false;
  info.mimeType = mimeOf(data, size);
  if (isWebp(data, size)) {
    int w = 0, h = 0;
    if (!WebPGetInfo(data, size, &w, &h)) return false;
    info.width = w;
    info.height = h;
    info.webp = true;
    return true;
  }
  if (isJpeg(data, size)) {
    int w = 0, h = 0;
    if (!jpegInfo(data, size, w, h) || w <= 0 || h <= 0) return false;
    info.width = w;
    info.height = h;
    info.webp = false;
    return true;
  }
  // stb_image takes the length as an int, so larger data is refused before the cast. The chunk
  // check has to run before any stb call.
  if (size > 0x7FFFFFFF || !pngChunksSafe(data, size)) {
    return false;
  }
  int w = 0, h = 0, comp = 0;
  if (!stbi_info_from_memory(data, static_cast<int>(size), &w, &h, &comp)) return false;
  if (w <= 0 || h <= 0) return false;
  info.width = w;
  info.height = h;
  info.webp = false;
  return true;
}

// `out` is emptied at the start, so a failure does not leave an earlier picture in it.
bool decodeImage(const uint8_t* data, size_t size, Image& out) {
  out.reset();
  if (!data || size == 0) return false;
  if (isWebp(data, size)) {
    WebPDecoderConfig config;
    // Must come before any other use of the config; it also fails when the library's ABI does not
    // match the headers.
    if (!WebPInitDecoderConfig(&config)) return false;
    if (WebPGetFeatures(data, size, &config.input) != VP8_STATUS_OK) return false;
    int w = config.input.width, h = config.input.height;
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return false;
    Image img;
    if (!img.create(w, h, Format::kPRGB32)) return false;
    // MODE_bgrA is premultiplied B, G, R, A, the byte order of the 32-bit pixels in memory, so
    // libwebp writes straight into the image and no conversion pass is needed.
    config.output.colorspace = MODE_bgrA;
    config.output.is_external_memory = 1;
    config.output.u.RGBA.rgba = img.data();
    config.output.u.RGBA.stride = static_cast<int>(img.stride());
    config.output.u.RGBA.size = static_cast<size_t>(img.stride()) * h;
    VP8StatusCode st = WebPDecode(data, size, &config);
    // Frees only what libwebp allocated itself; the pixels are external memory and stay with img.
    WebPFreeDecBuffer(&config.output);
    if (st != VP8_STATUS_OK) return false;
    out = std::move(img);
    return true;
  }
  if (isJpeg(data, size)) return jpegDecode(data, size, out);
  if (size > 0x7FFFFFFF || !pngChunksSafe(data, size)) {
    return false;
  }
  int w = 0, h = 0, comp = 0;
  // The final 4 asks for R, G, B, A whatever the file holds, so the loop below need not look at
  // `comp`. px belongs to stb and is freed on each way out.
  stbi_uc* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &comp, 4);
  if (!px) return false;
  // The same side limit as every other image of the bitmap layer.
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) {
    stbi_image_free(px);
    return false;
  }
  Image img;
  if (!img.create(w, h, Format::kPRGB32)) {
    stbi_image_free(px);
    return false;
  }
  for (int y = 0; y < h; y++) {
    const stbi_uc* s = px + static_cast<size_t>(y) * w * 4;
    auto* d = reinterpret_cast<uint32_t*>(img.row(y));
    for (int x = 0; x < w; x++) {
      // Reorders the bytes to ARGB before premultiplying: FF 00 00 80 becomes 0x80FF0000 and is
      // stored as 0x80800000.
      uint32_t argb = (static_cast<uint32_t>(s[4 * x + 3]) << 24) |
                      (static_cast<uint32_t>(s[4 * x]) << 16) |
                      (static_cast<uint32_t>(s[4 * x + 1]) << 8) | s[4 * x + 2];
      d[x] = premultiplyColor(argb);
    }
  }
  stbi_image_free(px);
  out = std::move(img);
  return true;
}

// Averages s x s boxes of premultiplied values, so transparent pixels add no colour: one opaque
// red and three clear pixels give 0x3F3F0000. Leftover columns and rows are dropped; 101 wide with
// s = 4 uses the first 100. With s = 1 the image is returned as it came.
Image subsample(const Image& image, int n) {
  int s = largestPow2(n);
  if (s == 1) return image;
  int w = image.width(), h = image.height();
  int dw = std::max(1, w / s), dh = std::max(1, h / s);
  if (dw > kMaxSide || dh > kMaxSide) throw IllegalArgumentException("Bitmap grande demais");
  Image out;
  if (!out.create(dw, dh, Format::kPRGB32)) throw RuntimeException("Sem memória para o Bitmap");
  for (int y = 0; y < dh; y++) {
    // The min matters only when a side is shorter than s: 3 pixels with s = 4 make one output
    // pixel, averaged over 3 and not 4.
    int y0 = y * s, y1 = std::min(h, y0 + s);
    auto* d = reinterpret_cast<uint32_t*>(out.row(y));
    for (int x = 0; x < dw; x++) {
      int x0 = x * s, x1 = std::min(w, x0 + s);
      uint64_t sum[4] = {0, 0, 0, 0};
      for (int yy = y0; yy < y1; yy++) {
        const auto* r = reinterpret_cast<const uint32_t*>(image.row(yy));
        for (int xx = x0; xx < x1; xx++) {
          uint32_t p = r[xx];
          sum[0] += p & 0xFF;
          sum[1] += (p >> 8) & 0xFF;
          sum[2] += (p >> 16) & 0xFF;
          sum[3] += p >> 24;
        }
      }
      uint64_t count = static_cast<uint64_t>(x1 - x0) * static_cast<uint64_t>(y1 - y0);
      d[x] = static_cast<uint32_t>(sum[0] / count) | static_cast<uint32_t>(sum[1] / count) << 8 |
             static_cast<uint32_t>(sum[2] / count) << 16 |
             static_cast<uint32_t>(sum[3] / count) << 24;
    }
  }
  return out;
}

}  // namespace gfx

// ---------------------------------------------------------------------------
// BitmapFactory

std::shared_ptr<Bitmap> BitmapFactory::decodeByteArray(const uint8_t* data, int offset, int length,
                                                       Options* options) {
  // Only the signs can be checked; the caller vouches that offset + length lies within the array.
  // Null data ends as a null bitmap.
  if (offset < 0 || length < 0) throw IndexOutOfBoundsException("offset/length");
  return decodeBytes(data ? data + offset : nullptr, static_cast<size_t>(length), options);
}

std::shared_ptr<Bitmap> BitmapFactory::decodeFile(const std::string& path, Options* options) {
  std::vector<uint8_t> bytes;
  // An unreadable file is logged and gives null, leaving `options` as they were, while
  // BitmapRegionDecoder throws for the same failure.
  if (!gfx::readFile(path, bytes)) {
    Log::e("BitmapFactory", "Unable to decode file: " + path);
    return nullptr;
  }
  return decodeBytes(bytes.data(), bytes.size(), options);
}

std::shared_ptr<Bitmap> BitmapFactory::decodeStream(InputStream& stream, Rect* outPadding,
                                                    Options* options) {
  std::vector<uint8_t> bytes = stream.readAllBytes();
  // Set whether or not the decode succeeds.
  if (outPadding) outPadding->set(-1, -1, -1, -1);
  return decodeBytes(bytes.data(), bytes.size(), options);
}

// ---------------------------------------------------------------------------
// BitmapRegionDecoder

std::shared_ptr<BitmapRegionDecoder> BitmapRegionDecoder::newInstance(InputStream& stream,
                                                                      bool /*shareable*/) {
  return newInstance(stream.readAllBytes());
}

std::shared_ptr<BitmapRegionDecoder> BitmapRegionDecoder::newInstance(const std::string& path,
                                                                      bool /*shareable*/) {
  std::vector<uint8_t> bytes;
  if (!gfx::readFile(path, bytes)) throw FileNotFoundException(path);
  return newInstance(std::move(bytes));
}

// Only the header is examined, so damaged pixel data shows up later, as null from decodeRegion.
// The size is read before the bytes are moved away.
std::shared_ptr<BitmapRegionDecoder> BitmapRegionDecoder::newInstance(std::vector<uint8_t> bytes) {
  gfx::ImageInfo info;
  if (!gfx::readImageInfo(bytes.data(), bytes.size(), info)) {
    throw IOException("Image format not supported");
  }
  auto d = std::make_shared<BitmapRegionDecoder>();
  d->impl_ = std::make_shared<Impl>();
  d->impl_->bytes = std::move(bytes);
  d->impl_->width = info.width;
  d->impl_->height = info.height;
  return d;
}

std::shared_ptr<Bitmap> BitmapRegionDecoder::decodeRegion(const Rect& rect,
                                                          BitmapFactory::Options* options) {
  if (!impl_ || impl_->recycled) {
    throw IllegalStateException("decodeRegion called on recycled region decoder");
  }
  Impl& d = *impl_;
  // The rectangle must be non-empty and overlap the image, but it may stick out: left = -10, right
  // = 50 is accepted.
  if (!(rect.right > 0 && rect.bottom > 0 && rect.left < d.width && rect.top < d.height &&
        rect.left < rect.right && rect.top < rect.bottom)) {
    throw IllegalArgumentException("rectangle is outside the image");
  }
  // The first call decodes the whole image and keeps it; later regions are plain copies. The bytes
  // are kept as well, since the MIME type is read from them each time.
  if (d.decoded.empty()) {
    if (!gfx::decodeImage(d.bytes.data(), d.bytes.size(), d.decoded)) return nullptr;
  }
  // 64 bits, because right - left can overflow an int when left is very negative.
  int64_t rw = static_cast<int64_t>(rect.right) - rect.left;
  int64_t rh = static_cast<int64_t>(rect.bottom) - rect.top;
  if (rw > kMaxSide || rh > kMaxSide) throw IllegalArgumentException("Bitmap grande demais");
  gfx::Image img;
  if (!img.create(static_cast<int>(rw), static_cast<int>(rh), gfx::Format::kPRGB32)) {
    throw RuntimeException("Sem memória para o Bitmap");
  }
  const gfx::Image& src = d.decoded;
  int x0 = std::max(rect.left, 0), x1 = std::min(rect.right, src.width());
  int y0 = std::max(rect.top, 0), y1 = std::min(rect.bottom, src.height());
  for (int y = y0; y < y1; y++) {
    // Only the overlap is copied, shifted by the overhang: for left = -10 and right = 50 on a 100
    // wide image, source columns 0..49 land in columns 10..59.
    std::memcpy(img.row(y - rect.top) + static_cast<std::ptrdiff_t>(x0 - rect.left) * 4,
                src.row(y) + static_cast<std::ptrdiff_t>(x0) * 4, static_cast<size_t>(x1 - x0) * 4);
  }
  if (options) {
    if (options->inSampleSize > 1) img = gfx::subsample(img, options->inSampleSize);
    // The size of the returned region after subsampling, not that of the whole image.
    options->outWidth = img.width();
    options->outHeight = img.height();
    options->outMimeType = mimeOf(d.bytes.data(), d.bytes.size());
    return finish(std::move(img), options);
  }
  return finish(std::move(img), nullptr);
}

void BitmapRegionDecoder::recycle() {
  if (!impl_) return;
  impl_->recycled = true;
  // Swapping with an empty vector gives the memory back, which clear() need not do. Width and
  // height stay readable after this.
  std::vector<uint8_t>().swap(impl_->bytes);
  impl_->decoded.reset();
}

// ---------------------------------------------------------------------------
// Encoding

namespace {

// Callback for stb_image_write: `context` is the output vector, and each piece is added at its
// end, so several calls also work.
void appendBytes(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<uint8_t>*>(context);
  auto* p = static_cast<uint8_t*>(data);
  out->insert(out->end(), p, p + size);
}

}  // namespace

// `quality` is checked for range but reaches neither encoder, as both are lossless. `out` is
// replaced only on success.
bool Bitmap::compressToBytes(int format, int quality, std::vector<uint8_t>& out) const {
  if (isRecycled()) throw IllegalStateException("Can't call on a recycled bitmap");
  // The cast turns a negative value into a huge one, so one comparison covers both ends.
  if (static_cast<unsigned>(quality) > 100u) {
    throw IllegalArgumentException("quality must be 0..100");
  }
  if (format != PNG && format != WEBP) {
    throw UnsupportedOperationException("Bitmap.compress(JPEG) não é suportado no Windows");
  }
  const gfx::Image& img = impl()->image;
  int w = img.width(), h = img.height();
  // Straight pixels, one row after another.
  std::vector<uint8_t> straight(static_cast<size_t>(w) * h * 4);
  // Both encoders want straight alpha, hence the unpremultiply. The rows are packed without
  // padding, which is why both are given w * 4 as the stride.
  for (int y = 0; y < h; y++) {
    const auto* s = reinterpret_cast<const uint32_t*>(img.row(y));
    uint8_t* d = straight.data() + static_cast<size_t>(y) * w * 4;
    for (int x = 0; x < w; x++) {
      uint32_t c = gfx::unpremultiplyColor(s[x]);
      if (format == PNG) {  // R, G, B, A
        d[4 * x] = static_cast<uint8_t>(c >> 16);
        d[4 * x + 1] = static_cast<uint8_t>(c >> 8);
        d[4 * x + 2] = static_cast<uint8_t>(c);
      } else {  // B, G, R, A
        d[4 * x] = static_cast<uint8_t>(c);
        d[4 * x + 1] = static_cast<uint8_t>(c >> 8);
        d[4 * x + 2] = static_cast<uint8_t>(c >> 16);
      }
      d[4 * x + 3] = static_cast<uint8_t>(c >> 24);
    }
  }
  std::vector<uint8_t> encoded;
  if (format == PNG) {
    if (!stbi_write_png_to_func(appendBytes, &encoded, w, h, 4, straight.data(), w * 4)) {
      return false;
    }
    if (encoded.empty()) return false;
    out = std::move(encoded);
    return true;
  }
  uint8_t* buf = nullptr;
  // Returns 0 on failure. The buffer is allocated by libwebp and has to be released with WebPFree,
  // so it is copied into `out` first.
  size_t n = WebPEncodeLosslessBGRA(straight.data(), w, h, w * 4, &buf);
  if (n == 0 || !buf) {
    if (buf) WebPFree(buf);
    return false;
  }
  out.assign(buf, buf + n);
  WebPFree(buf);
  return true;
}

bool Bitmap::compress(int format, int quality, OutputStream& stream) const {
  std::vector<uint8_t> bytes;
  // Encoding finishes in memory before the first write, so a failed encode leaves the stream
  // untouched.
  if (!compressToBytes(format, quality, bytes)) return false;
  stream.write(bytes.data(), 0, bytes.size());
  return true;
}

}  // namespace droid
