#include "game/hud/Stamps.h"

#include <cmath>
#include <cstring>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"

namespace orvek {

namespace {

// Whether a kept bitmap can stand in: the canvas only scales and moves, and
// the paint composites its own colour over what is there.
bool stampable(const droid::Matrix& m, const droid::Paint& paint) {
  return m.get(droid::Matrix::MSKEW_X) == 0 && m.get(droid::Matrix::MSKEW_Y) == 0 &&
         m.get(droid::Matrix::MPERSP_0) == 0 && m.get(droid::Matrix::MPERSP_1) == 0 &&
         m.get(droid::Matrix::MPERSP_2) == 1 && m.get(droid::Matrix::MSCALE_X) > 0 &&
         m.get(droid::Matrix::MSCALE_Y) > 0 && !paint.getShader() && !paint.getColorFilter() &&
         paint.getXfermode() == droid::PorterDuff::SRC_OVER;
}

// Lays `bitmap` down with its top-left pixel at (x, y) on the device.
void layDown(droid::Canvas& canvas, const droid::Bitmap& bitmap, float x, float y,
             const droid::Paint& copy) {
  canvas.save();
  droid::Matrix at;
  at.setTranslate(x, y);
  canvas.setMatrix(at);
  canvas.drawBitmap(bitmap, 0, 0, &copy);
  canvas.restore();
}

template <typename T>
void append(std::string& key, const T& value) {
  char bytes[sizeof(T)];
  std::memcpy(bytes, &value, sizeof(T));
  key.append(bytes, sizeof(T));
}

}  // namespace

// --- ScaledArt ----------------------------------------------------------------------

void ScaledArt::draw(droid::Canvas& canvas, const std::shared_ptr<droid::Bitmap>& art,
                     const droid::Rect& source, const droid::RectF& destination,
                     const droid::Paint& paint) {
  if (!art) return;
  const droid::Matrix m = canvas.getMatrix();
  if (!stampable(m, paint)) {
    canvas.drawBitmap(*art, &source, destination, &paint);
    return;
  }
  if (!scaled_ || art != art_ || source != source_ || destination != destination_ ||
      !(m == matrix_) || paint.getAlpha() != alpha_ || paint.getFlags() != flags_) {
    droid::RectF covered = destination;
    m.mapRect(covered);
    // The bitmap starts at the device's origin: the scale's sampling
    // depends on where the picture lies from it, in fixed point, so a
    // bitmap that started elsewhere would round some samples otherwise.
    // A pixel more holds the anti-aliased edge.
    const float r = std::ceil(covered.right) + 1, b = std::ceil(covered.bottom) + 1;
    if (!(covered.left >= 0 && covered.top >= 0 && r <= 8192 && b <= 8192 && r > 0 && b > 0)) {
      canvas.drawBitmap(*art, &source, destination, &paint);
      return;
    }
    left_ = static_cast<int>(std::floor(covered.left));
    top_ = static_cast<int>(std::floor(covered.top));
    scaled_ = droid::Bitmap::createBitmap(static_cast<int>(r), static_cast<int>(b),
                                          droid::Bitmap::ARGB_8888);
    droid::Canvas into(scaled_);
    into.setMatrix(m);
    into.drawBitmap(*art, &source, destination, &paint);
    art_ = art;
    source_ = source;
    destination_ = destination;
    matrix_ = m;
    alpha_ = paint.getAlpha();
    flags_ = paint.getFlags();
    ++builds;
  }
  // Only the covered part of the bitmap is laid down.
  const droid::Rect from(left_, top_, scaled_->getWidth(), scaled_->getHeight());
  canvas.save();
  canvas.setMatrix(droid::Matrix());
  canvas.drawBitmap(*scaled_, &from, from, &copy_);
  canvas.restore();
}

void ScaledArt::reset() {
  art_.reset();
  scaled_.reset();
}

// --- Stamps -------------------------------------------------------------------------

const Stamps::Stamp* Stamps::find(droid::Canvas& canvas, const std::string& key, float x, float y,
                                  const droid::Paint& paint) {
  placing_.usable = false;
  const droid::Matrix m = canvas.getMatrix();
  if (!stampable(m, paint)) return nullptr;
  const float sx = m.get(droid::Matrix::MSCALE_X), sy = m.get(droid::Matrix::MSCALE_Y);
  // The place on the device, in whole pixels and the fraction.
  const float ox = sx * x + m.get(droid::Matrix::MTRANS_X);
  const float oy = sy * y + m.get(droid::Matrix::MTRANS_Y);
  if (!(std::fabs(ox) < 1e6f && std::fabs(oy) < 1e6f)) return nullptr;
  placing_.wholeX = std::floor(ox);
  placing_.wholeY = std::floor(oy);
  placing_.usable = true;
  key_.assign(key);
  append(key_, sx);
  append(key_, sy);
  // The fraction in the rasteriser's steps of 1/256 pixel: a place that
  // differs in a float's last bits is the same place.
  append(key_, static_cast<int>(std::lround((ox - placing_.wholeX) * 256)));
  append(key_, static_cast<int>(std::lround((oy - placing_.wholeY) * 256)));
  const auto found = stamps_.find(key_);
  return found == stamps_.end() ? nullptr : &found->second;
}

droid::Canvas* Stamps::begin(droid::Canvas& canvas, const droid::RectF& extent) {
  const Placing& at = placing_;
  const droid::Matrix m = canvas.getMatrix();
  droid::RectF covered = extent;
  m.mapRect(covered);
  // A pixel more on every side holds the anti-aliased edge.
  const float l = std::floor(covered.left) - 1, t = std::floor(covered.top) - 1;
  const float r = std::ceil(covered.right) + 1, b = std::ceil(covered.bottom) + 1;
  if (!(r - l > 0 && b - t > 0 && r - l <= 4096 && b - t <= 4096)) return nullptr;
  making_.bitmap = droid::Bitmap::createBitmap(static_cast<int>(r - l), static_cast<int>(b - t),
                                               droid::Bitmap::ARGB_8888);
  making_.left = static_cast<int>(l - at.wholeX);
  making_.top = static_cast<int>(t - at.wholeY);
  into_ = std::make_unique<droid::Canvas>(making_.bitmap);
  // The same matrix moved by whole pixels: the drawing falls on the same
  // place within its pixels.
  droid::Matrix local = m;
  local.postTranslate(-l, -t);
  into_->setMatrix(local);
  return into_.get();
}

const Stamps::Stamp* Stamps::end() {
  into_.reset();
  if (stamps_.size() >= kKept) stamps_.clear();
  ++builds;
  return &stamps_.insert_or_assign(key_, std::move(making_)).first->second;
}

void Stamps::layDown(droid::Canvas& canvas, const Stamp& stamp) {
  orvek::layDown(canvas, *stamp.bitmap, placing_.wholeX + static_cast<float>(stamp.left),
                 placing_.wholeY + static_cast<float>(stamp.top), copy_);
}

void Stamps::stroke(droid::Canvas& canvas, const std::string& text, float x, float baseline,
                    const droid::Paint& paint) {
  if (text.empty()) return;
  std::string& key = scratch_;
  key.assign("text");
  key.append(text);
  key.push_back('\0');
  append(key, paint.getTypeface().get());
  append(key, paint.getTextSize());
  append(key, paint.getTextScaleX());
  append(key, paint.getTextAlign());
  append(key, paint.getStrokeWidth());
  append(key, paint.getStrokeJoin());
  append(key, paint.getColor());
  append(key, paint.getFlags());
  draw(
      canvas, key, x, baseline, paint,
      [&] {
        // The advance and the font's height, a stroke and an em wider
        // (glyphs may reach past their advance).
        droid::Paint::FontMetrics metrics;
        paint.getFontMetrics(&metrics);
        const float width = paint.measureText(text) * paint.getTextScaleX();
        const float edge = paint.getStrokeWidth() + paint.getTextSize();
        const int align = paint.getTextAlign();
        const float start = align == droid::Paint::CENTER  ? x - width / 2
                            : align == droid::Paint::RIGHT ? x - width
                                                           : x;
        return droid::RectF(start - edge, baseline + metrics.top - edge, start + width + edge,
                            baseline + metrics.bottom + edge);
      },
      [&](droid::Canvas& on) { on.drawText(text, x, baseline, paint); });
}

void Stamps::reset() { stamps_.clear(); }

}  // namespace orvek
