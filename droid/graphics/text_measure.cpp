// The paint's text metrics and measurement: font metrics from the resolved
// face's design metrics, widths, bounds and outlines from the shaper.

#include <algorithm>
#include <cmath>

#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/graphics/text_shape.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

// Offsets count UTF-16 units, not bytes of the string, so the text is converted before they are
// checked. An empty range inside the text is accepted and gives an empty string.
std::u16string range16(const std::string& text, int start, int end) {
  std::u16string u = gfx::toU16(text);
  if (start < 0 || start > end || end > static_cast<int>(u.size())) {
    throw IndexOutOfBoundsException("start/end fora do texto");
  }
  return u.substr(static_cast<size_t>(start), static_cast<size_t>(end - start));
}

// Factor from design units to user units: size 16 on a face of 2048 units per em gives 1/128.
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
        // A curve takes one entry per point, two here and three for a cubic, so the index skips
        // the extra ones. A curve cut short by the end of the data is dropped.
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

// The exact box of a path: its end points and the extremes of its curves.
bool tightBox(const gfx::PathData& d, gfx::Box& box) {
  const uint8_t* c = d.cmds();
  const gfx::PointD* p = d.vertices();
  size_t n = d.size();
  // While false, the first point sets the box outright, so whatever the caller's box held never
  // widens it. With no point at all the box stays untouched and the result is false.
  bool any = false;
  auto add = [&](double x, double y) {
    if (!any) {
      box = {x, y, x, y};
      any = true;
      return;
    }
    box.x0 = std::min(box.x0, x);
    box.y0 = std::min(box.y0, y);
    box.x1 = std::max(box.x1, x);
    box.y1 = std::max(box.y1, y);
  };
  gfx::PointD cur{0, 0};
  for (size_t i = 0; i < n; i++) {
    switch (c[i]) {
      case gfx::PathData::kMove:
      case gfx::PathData::kOn:
        cur = p[i];
        add(cur.x, cur.y);
        break;
      case gfx::PathData::kQuad: {
        if (i + 1 >= n) break;
        gfx::PointD q = p[i], e = p[i + 1];
        for (int axis = 0; axis < 2; axis++) {
          double a = axis ? cur.y : cur.x, b = axis ? q.y : q.x, f = axis ? e.y : e.x;
          double den = a - 2 * b + f;
          // Zero means the coordinate changes evenly along this axis, so the end points already
          // bound it.
          if (den != 0) {
            // Where the derivative is zero: coordinates 0, 10, 0 give t = -10 / -20 = 0.5 and the
            // value 5, so the box reaches 5 and not the control point's 10.
            double t = (a - b) / den;
            if (t > 0 && t < 1) {
              double u = 1 - t;
              add(u * u * cur.x + 2 * u * t * q.x + t * t * e.x,
                  u * u * cur.y + 2 * u * t * q.y + t * t * e.y);
            }
          }
        }
        // Moves on only after both axes are done, since their extremes are computed from the
        // curve's start point.
        cur = e;
        add(cur.x, cur.y);
        i++;
        break;
      }
      case gfx::PathData::kCubic: {
        if (i + 2 >= n) break;
        gfx::PointD c1 = p[i], c2 = p[i + 1], e = p[i + 2];
        auto at = [&](double t) {
          double u = 1 - t;
          return gfx::PointD{
              u * u * u * cur.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
              u * u * u * cur.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y};
        };
        for (int axis = 0; axis < 2; axis++) {
          double p0 = axis ? cur.y : cur.x, p1 = axis ? c1.y : c1.x, p2 = axis ? c2.y : c2.x,
                 p3 = axis ? e.y : e.x;
          // Roots of the derivative a t^2 + b t + c.
          double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), cc = p1 - p0;
          double roots[2];
          int count = 0;
          // Without a square term the derivative has one root, and the quadratic formula would
          // divide by almost zero. Coordinates 0, 10, 10, 0 give a = 0, b = -20, cc = 10, so t =
          // 0.5 and the extreme is 7.5.
          if (std::fabs(a) < 1e-12) {
            if (b != 0) roots[count++] = -cc / b;
          } else {
            double disc = b * b - 4 * a * cc;
            // A negative discriminant means the curve never turns on this axis, leaving its ends
            // as the extremes.
            if (disc >= 0) {
              double sq = std::sqrt(disc);
              roots[count++] = (-b + sq) / (2 * a);
              roots[count++] = (-b - sq) / (2 * a);
            }
          }
          for (int r = 0; r < count; r++) {
            if (roots[r] > 0 && roots[r] < 1) {
              gfx::PointD q = at(roots[r]);
              add(q.x, q.y);
            }
          }
        }
        cur = e;
        add(cur.x, cur.y);
        i += 2;
        break;
      }
      default:
        break;
    }
  }
  return any;
}

}  // namespace

// Negative for a face that rises above the baseline, because y grows downwards: 1900 design units
// of 2048 at size 16 give about -14.84.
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
  // Each term is narrowed to float before the sum, in the same order as in getFontMetrics, so both
  // report the same spacing.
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
  // These three round to nearest while top and bottom round outwards. The result adds the rounded
  // values, so it can differ from the float spacing: -14.84 and 3.91 without leading give 19 here,
  // not 18.75.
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
  // Rounded up to a whole unit, so 20.2 measures 21 and the widths of pieces may add up to more
  // than the width of the whole.
  return std::ceil(gfx::shapeShared(gfx::toU16(text), *this)->advance);
}

float Paint::measureText(const std::string& text, int start, int end) const {
  // The range is cut out before shaping, so kerning or ligatures with the text around it have no
  // effect on the width.
  std::u16string u = range16(text, start, end);
  if (u.empty()) return 0;
  return std::ceil(gfx::shapeShared(u, *this)->advance);
}

void Paint::getTextBounds(const std::string& text, int start, int end, Rect& bounds) const {
  std::u16string u = range16(text, start, end);
  // Reset after the range check: a bad range throws with bounds unchanged, while empty text or
  // text without ink leaves a zero rectangle.
  bounds = Rect(0, 0, 0, 0);
  if (u.empty()) return;
  std::shared_ptr<const gfx::Shaped> shaped = gfx::shapeShared(u, *this);
  gfx::PathData path;
  // Drawn at the origin whatever the alignment, so bounds are relative to the baseline start.
  // Underline and strike-through bars count as part of the outline.
  gfx::textOutline(*shaped, *this, 0, 0, path);
  gfx::Box box;
  if (path.empty() || !tightBox(path, box)) return;
  if (!(box.x1 > box.x0) || !(box.y1 > box.y0)) return;
  // Rounds outwards so that the whole outline is covered: -0.4 to 7.2 becomes -1 to 8.
  bounds = Rect(static_cast<int>(std::floor(box.x0)), static_cast<int>(std::floor(box.y0)),
                static_cast<int>(std::ceil(box.x1)), static_cast<int>(std::ceil(box.y1)));
}

int Paint::breakText(const std::string& text, bool forwards, float maxWidth,
                     float* measured) const {
  std::u16string u = gfx::toU16(text);
  std::shared_ptr<const gfx::Shaped> shaped = gfx::shapeShared(u, *this);
  int n = static_cast<int>(u.size());
  float sum = 0;
  int count = 0;
  for (int k = 0; k < n; k++) {
    // The whole text is shaped once and its unrounded advances are added from the chosen end. With
    // advances 5, 5, 5 and a limit of 12, two units fit and measured is 10.
    float a = shaped->advances[static_cast<size_t>(forwards ? k : n - 1 - k)];
    if (sum + a > maxWidth) break;
    sum += a;
    count++;
  }
  if (measured) *measured = sum;
  return count;
}

int Paint::getTextWidths(const std::string& text, std::vector<float>& widths) const {
  std::u16string u = gfx::toU16(text);
  std::shared_ptr<const gfx::Shaped> shaped = gfx::shapeShared(u, *this);
  // Copied, since the shaping is shared with the cache. A cluster's advance sits on one unit, so
  // the second half of a surrogate pair has width 0.
  widths = shaped->advances;
  widths.resize(u.size(), 0.0f);
  return static_cast<int>(u.size());
}

void Paint::getTextPath(const std::string& text, int start, int end, float x, float y,
                        Path& path) const {
  std::u16string u = range16(text, start, end);
  std::shared_ptr<const gfx::Shaped> shaped = gfx::shapeShared(u, *this);
  // Comes after the range check and the shaping, so an exception from either leaves the caller's
  // path as it was.
  path.rewind();
  double sx = x;
  // Here x is the anchor, not always the left edge: with x = 100 and an advance of 30, the text
  // starts at 85 when centred and at 70 when right-aligned.
  if (textAlign == CENTER) {
    sx -= shaped->advance / 2.0;
  } else if (textAlign == RIGHT) {
    sx -= shaped->advance;
  }
  gfx::PathData d;
  gfx::textOutline(*shaped, *this, sx, y, d);
  appendTo(path, d);
}

}  // namespace droid
