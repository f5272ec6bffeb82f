#pragma once
// Pixel images (premultiplied 32-bit, straight ARGB ints at the API), their
// decoders and encoders.

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "droid/graphics/geometry.h"
#include "droid/graphics/gfx.h"

namespace droid {

class InputStream;
class OutputStream;
class Resources;

class Bitmap : public std::enable_shared_from_this<Bitmap> {
 public:
  enum Config { ALPHA_8 = 0, RGB_565 = 1, ARGB_8888 = 3 };
  enum CompressFormat { PNG = 0, JPEG = 1, WEBP = 2 };

  struct Impl {
    gfx::Image image;
    int config = ARGB_8888;
    bool isMutable = false;
    bool recycled = false;
    std::atomic<int64_t> generation{1};
    std::mutex pixelMutex;
    uint64_t filterKey = 0;
    int64_t filterGeneration = 0;
    gfx::Image filteredImage;
  };

  Bitmap() = default;

  static std::shared_ptr<Bitmap> createBitmap(int width, int height, int config);
  static std::shared_ptr<Bitmap> createBitmap(const int* colors, int width, int height, int config);
  static std::shared_ptr<Bitmap> createBitmap(const std::shared_ptr<Bitmap>& source, int x, int y,
                                              int width, int height, const Matrix* m, bool filter);
  static std::shared_ptr<Bitmap> createBitmap(const std::shared_ptr<Bitmap>& source, int x, int y,
                                              int width, int height);
  static std::shared_ptr<Bitmap> createScaledBitmap(const std::shared_ptr<Bitmap>& source,
                                                    int dstWidth, int dstHeight, bool filter);
  // A bitmap over a decoded image (premultiplied 32-bit); internal to the codecs.
  static std::shared_ptr<Bitmap> adopt(gfx::Image image, int config, bool isMutable);

  int getWidth() const;
  int getHeight() const;
  int getConfig() const { return impl_ ? impl_->config : ARGB_8888; }
  bool isMutable() const { return impl_ && impl_->isMutable; }
  bool isRecycled() const { return !impl_ || impl_->recycled; }
  void recycle();

  const uint32_t* pixelsBGRA() const;
  uint32_t* mutablePixelsBGRA();
  int stride() const;
  int64_t generation() const { return impl_ ? impl_->generation.load() : 0; }
  void touched() {
    if (impl_) impl_->generation.fetch_add(1);
  }

  std::shared_ptr<Bitmap> copy(int config, bool isMutable) const;
  std::shared_ptr<Bitmap> extractAlpha() const;
  int getPixel(int x, int y) const;
  void getPixels(int* pixels, int offset, int stride, int x, int y, int width, int height) const;
  void setPixel(int x, int y, int color);
  void setPixels(const int* pixels, int offset, int stride, int x, int y, int width, int height);
  void eraseColor(int color);
  bool sameAs(const std::shared_ptr<Bitmap>& other) const;

  // PNG or lossless WebP; JPEG is not supported.
  bool compress(int format, int quality, OutputStream& stream) const;
  // The same encoders into a byte vector (false when encoding fails).
  bool compressToBytes(int format, int quality, std::vector<uint8_t>& out) const;

  int getDensity() const { return density; }
  void setDensity(int d) { density = d; }

  Impl* impl() const { return impl_.get(); }
  // The pixel image; throws "Can't call on a recycled bitmap" when there is none.
  const gfx::Image& image() const;

  int density = 160;

 private:
  void checkLive() const;
  std::shared_ptr<Impl> impl_;
};

class BitmapFactory {
 public:
  struct Options {
    bool inJustDecodeBounds = false;
    bool inMutable = false;
    int inPreferredConfig = Bitmap::ARGB_8888;
    int inSampleSize = 1;
    int outWidth = -1;
    int outHeight = -1;
    std::string outMimeType;
  };

  static std::shared_ptr<Bitmap> decodeByteArray(const uint8_t* data, int offset, int length,
                                                 Options* options = nullptr);
  static std::shared_ptr<Bitmap> decodeFile(const std::string& path, Options* options = nullptr);
  static std::shared_ptr<Bitmap> decodeStream(InputStream& stream, Rect* outPadding = nullptr,
                                              Options* options = nullptr);
  // The bitmap of a drawable resource id, decoded anew (Resources::getBitmap);
  // with options it reports the size, and gives null for bounds only.
  static std::shared_ptr<Bitmap> decodeResource(Resources& resources, int id,
                                                Options* options = nullptr);
};

class BitmapRegionDecoder {
 public:
  struct Impl {
    std::vector<uint8_t> bytes;
    int width = 0;
    int height = 0;
    gfx::Image decoded;
    bool recycled = false;
  };

  static std::shared_ptr<BitmapRegionDecoder> newInstance(const std::string& path, bool shareable);
  static std::shared_ptr<BitmapRegionDecoder> newInstance(InputStream& stream, bool shareable);
  // From bytes already in memory.
  static std::shared_ptr<BitmapRegionDecoder> newInstance(std::vector<uint8_t> bytes);

  int getWidth() const { return impl_ ? impl_->width : 0; }
  int getHeight() const { return impl_ ? impl_->height : 0; }
  std::shared_ptr<Bitmap> decodeRegion(const Rect& rect, BitmapFactory::Options* options);
  void recycle();

 private:
  std::shared_ptr<Impl> impl_;
};

namespace gfx {

// The pixel conversions of the bitmap API.
uint32_t premultiplyColor(uint32_t argb);
uint32_t unpremultiplyColor(uint32_t stored);

// Codec entry points (shared by the factories, the region decoder and tests).
struct ImageInfo {
  int width = 0;
  int height = 0;
  std::string mimeType;
  bool webp = false;
};
bool readImageInfo(const uint8_t* data, size_t size, ImageInfo& info);
bool decodeImage(const uint8_t* data, size_t size, Image& out);
// Box-average subsampling by the largest power of two not above n.
Image subsample(const Image& image, int n);

}  // namespace gfx

}  // namespace droid
