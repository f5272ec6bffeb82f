// The paint's text metrics and measurement: font metrics from the resolved
// face's design metrics, widths, bounds and outlines from the shaper.

#include <cmath>

#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/text_shape.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

std::u16string range16(const std::string& text, int start, int end) {
  std::u16string u = gfx::toU16(text);
  if (start < 0 || start > end || end > static_cast<int>(u.size())) {
    throw IndexOutOfBoundsException("start/end fora do texto");
  }
  return u.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

double scaleOf(const Paint& p, const gfx::FontFace& f) {
  return static_cast<double>(p.textSize) / f.unitsPerEm();
}

// Replays path data through the public path operations, so that the path's
// own contour state follows.
void appendTo(Path& path, const gfx::PathData& d) {
  const uint8_t* c = d.cmds();
  const gfx::PointD* p = d.vertices();
  size_t n = d.size();
  for (size_t i = 0; i < n; i++) {
    auto fx = [&](size_t k) { return static_cast<float>(p[k].x); };
    auto fy = [&](size_t k) { return static_cast<float>(p[k].y); };
    switch (c[i]) {
      case gfx::PathData::kMove:
        path.moveTo(fx(i), fy(i));
        break;
      case gfx::PathData::kOn:
        path.lineTo(fx(i), fy(i));
        break;
      case gfx::PathData::kQuad:
        if (i + 1 < n) path.quadTo(fx(i), fy(i), fx(i + 1), fy(i + 1));
        i++;
        break;
      case gfx::PathData::kCubic:
        if (i + 2 < n) path.cubicTo(fx(i), fy(i), fx(i + 1), fy(i + 1), fx(i + 2), fy(i + 2));
        i += 2;
        break;
      case gfx::PathData::kClose:
        path.close();
        break;
    }
  }
}

}  // namespace

float Paint::ascent() const {
  const gfx::FontFace& f = *gfx::resolveTypeface(*this).face;
  return static_cast<float>(-f.ascent() * scaleOf(*this, f));
}

float Paint::descent() const {
  const gfx::FontFace& f = *gfx::resolveTypeface(*this).face;
  return static_cast<float>(f.descent() * scaleOf(*this, f));
}

float Paint::getFontSpacing() const {
  const gfx::FontFace& f = *gfx::resolveTypeface(*this).face;
  double k = scaleOf(*this, f);
  return static_cast<float>(f.descent() * k) - static_cast<float>(-f.ascent() * k) +
         static_cast<float>(f.lineGap() * k);
}

float Paint::getFontMetrics(FontMetrics* m) const {
  const gfx::FontFace& f = *gfx::resolveTypeface(*this).face;
  double k = scaleOf(*this, f);
  FontMetrics r;
  r.leading = static_cast<float>(f.lineGap() * k);
  r.descent = static_cast<float>(f.descent() * k);
  r.ascent = static_cast<float>(-f.ascent() * k);
  r.top = static_cast<float>(f.bboxTop() * k);
  r.bottom = static_cast<float>(f.bboxBottom() * k);
  if (m) *m = r;
  return r.descent - r.ascent + r.leading;
}

int Paint::getFontMetricsInt(FontMetricsInt* m) const {
  const gfx::FontFace& f = *gfx::resolveTypeface(*this).face;
  double k = scaleOf(*this, f);
  FontMetricsInt r;
  r.ascent = static_cast<int>(std::lroundf(static_cast<float>(-f.ascent() * k)));
  r.descent = static_cast<int>(std::lroundf(static_cast<float>(f.descent() * k)));
  r.leading = static_cast<int>(std::lroundf(static_cast<float>(f.lineGap() * k)));
  r.top = static_cast<int>(std::floor(static_cast<float>(f.bboxTop() * k)));
  r.bottom = static_cast<int>(std::ceil(static_cast<float>(f.bboxBottom() * k)));
  if (m) *m = r;
  return r.leading + r.descent - r.ascent;
}

float Paint::measureText(const std::string& text) const {
  if (text.empty()) return 0;
  return std::ceil(gfx::shape(gfx::toU16(text), *this).advance);
}

float Paint::measureText(const std::string& text, int start, int end) const {
  std::u16string u = range16(text, start, end);
  if (u.empty()) return 0;
  return std::ceil(gfx::shape(u, *this).advance);
}

void Paint::getTextBounds(const std::string& text, int start, int end, Rect& bounds) const {
  std::u16string u = range16(text, start, end);
  bounds = Rect(0, 0, 0, 0);
  if (u.empty()) return;
  gfx::Shaped shaped = gfx::shape(u, *this);
  gfx::PathData path;
  gfx::textOutline(shaped, *this, 0, 0, path);
  gfx::Box box;
  if (path.empty() || !path.controlBox(box)) return;
  if (!(box.x1 > box.x0) || !(box.y1 > box.y0)) return;
  bounds = Rect(static_cast<int>(std::floor(box.x0)), static_cast<int>(std::floor(box.y0)),
                static_cast<int>(std::ceil(box.x1)), static_cast<int>(std::ceil(box.y1)));
}

int Paint::breakText(const std::string& text, bool forwards, float maxWidth,
                     float* measured) const {
  std::u16string u = gfx::toU16(text);
  gfx::Shaped shaped = gfx::shape(u, *this);
  int n = static_cast<int>(u.size());
  float sum = 0;
  int count = 0;
  for (int k = 0; k < n; k++) {
    float a = shaped.advances[static_cast<size_t>(forwards ? k : n - 1 - k)];
    if (sum + a > maxWidth) break;
    sum += a;
    count++;
  }
  if (measured) *measured = sum;
  return count;
}

int Paint::getTextWidths(const std::string& text, std::vector<float>& widths) const {
  std::u16string u = gfx::toU16(text);
  gfx::Shaped shaped = gfx::shape(u, *this);
  widths = shaped.advances;
  widths.resize(u.size(), 0.0f);
  return static_cast<int>(u.size());
}

void Paint::getTextPath(const std::string& text, int start, int end, float x, float y,
                        Path& path) const {
  std::u16string u = range16(text, start, end);
  gfx::Shaped shaped = gfx::shape(u, *this);
  path.rewind();
  double sx = x;
  if (textAlign == CENTER) {
    sx -= shaped.advance / 2.0;
  } else if (textAlign == RIGHT) {
    sx -= shaped.advance;
  }
  gfx::PathData d;
  gfx::textOutline(shaped, *this, sx, y, d);
  appendTo(path, d);
}

}  // namespace droid
