// Stretchable images: a ".9.png" whose one-pixel border marks, in opaque
// black, the stretching columns and rows (top and left) and the content area
// (bottom and right).

#include <cstdint>

#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"

namespace droid {

namespace {

constexpr int kMarker = static_cast<int>(0xFF000000u);

// Runs of marker pixels along a border line (inner pixels 1 .. n - 2 only),
// as ranges in the coordinates of the inner image.
std::vector<NinePatchDrawable::Div> markerRuns(const std::vector<int>& line) {
  std::vector<NinePatchDrawable::Div> out;
  int n = static_cast<int>(line.size());
  int i = 1;
  while (i <= n - 2) {
    if (line[i] != kMarker) {
      i++;
      continue;
    }
    // Stored as a half-open range, shifted by one because inner pixel 0 is border pixel 1. Marks
    // on pixels 3 to 5 give a = 3 and i = 6, hence the range 2 to 5.
    int a = i;
    while (i <= n - 2 && line[i] == kMarker) i++;
    out.emplace_back(a - 1, i - 1);
  }
  return out;
}

}  // namespace

// Reads the four border lines, turns their marks into stretch ranges and padding, and keeps only
// the inner image as the bitmap. Since the ranges are already in inner coordinates, draw can use
// them directly.
std::shared_ptr<NinePatchDrawable> NinePatchDrawable::fromNinePatchPng(
    const std::shared_ptr<Bitmap>& png) {
  if (!png) throw NullPointerException("nine-patch");
  int w = png->getWidth(), h = png->getHeight();
  // The border takes two pixels each way, so three is the least that leaves an inner pixel.
  if (w < 3 || h < 3) throw IllegalArgumentException("nine-patch menor que 3x3");

  std::vector<int> px(static_cast<size_t>(w) * static_cast<size_t>(h));
  png->getPixels(px.data(), 0, w, 0, 0, w, h);
  auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * w + x]; };

  std::vector<int> top(w), bottom(w), left(h), right(h);
  for (int x = 0; x < w; x++) {
    top[x] = at(x, 0);
    bottom[x] = at(x, h - 1);
  }
  for (int y = 0; y < h; y++) {
    left[y] = at(0, y);
    right[y] = at(w - 1, y);
  }

  auto d = std::make_shared<NinePatchDrawable>();
  d->xDivs = markerRuns(top);
  d->yDivs = markerRuns(left);
  std::vector<Div> contentX = markerRuns(bottom);
  std::vector<Div> contentY = markerRuns(right);
  // Without content marks, the first stretching run serves as the content area. With no run
  // either, that axis keeps its default padding.
  if (contentX.empty() && !d->xDivs.empty()) contentX.push_back(d->xDivs.front());
  if (contentY.empty() && !d->yDivs.empty()) contentY.push_back(d->yDivs.front());
  if (!contentX.empty()) {
    d->padding.left = contentX.front().first;
    // Padding runs from the inner edge to the content. For w = 12 and a run of 2 to 7, the left is
    // 2 and the right is 10 - 7 = 3.
    d->padding.right = (w - 2) - contentX.back().second;
  }
  if (!contentY.empty()) {
    d->padding.top = contentY.front().first;
    d->padding.bottom = (h - 2) - contentY.back().second;
  }
  d->bitmap = Bitmap::createBitmap(png, 1, 1, w - 2, h - 2);
  d->bitmap->setDensity(png->getDensity());
  return d;
}

// Cuts one axis of the image into alternating fixed and stretching pieces that cover it without
// gaps. A length of 10 with the range 2 to 5 gives 0 to 2 fixed, 2 to 5 stretching and 5 to 10
// fixed. Ranges must be ascending and disjoint, as markerRuns produces them.
std::vector<NinePatchDrawable::Segment> NinePatchDrawable::segments(const std::vector<Div>& divs,
                                                                    int imageLength) {
  std::vector<Segment> out;
  if (divs.empty()) {
    // With no marks the whole axis stretches.
    out.push_back({0, imageLength, true});
    return out;
  }
  int pos = 0;
  for (const Div& d : divs) {
    if (d.first > pos) out.push_back({pos, d.first, false});
    out.push_back({d.first, d.second, true});
    pos = d.second;
  }
  if (pos < imageLength) out.push_back({pos, imageLength, false});
  return out;
}

// Returns the destination edges of the pieces, one more than there are pieces. Fixed pieces keep
// their size and the stretching ones share the rest by length: fixed 2, stretching 3 and fixed 5
// over 22 units from 0 give 0, 2, 17, 22.
std::vector<float> NinePatchDrawable::positions(const std::vector<Segment>& segs, int start,
                                                int length) {
  float fixed = 0, stretch = 0;
  for (const Segment& s : segs) {
    float len = static_cast<float>(s.end - s.start);
    (s.stretch ? stretch : fixed) += len;
  }
  float a = static_cast<float>(length);
  std::vector<float> out;
  out.reserve(segs.size() + 1);
  float p = static_cast<float>(start);
  out.push_back(p);
  for (const Segment& s : segs) {
    float len = static_cast<float>(s.end - s.start);
    if (fixed <= a) {
      p += s.stretch ? (stretch > 0 ? len * (a - fixed) / stretch : 0.0f) : len;
    } else {
      // When even the fixed pieces do not fit, they shrink in proportion and the stretching ones
      // vanish. The same pieces over 3.5 units give 0, 1, 1, 3.5.
      p += s.stretch ? 0.0f : len * a / fixed;
    }
    out.push_back(p);
  }
  // Pins the last edge to the end of the target, which absorbs rounding and any space left when
  // nothing can stretch.
  out.back() = static_cast<float>(start) + a;
  return out;
}

void NinePatchDrawable::draw(Canvas& canvas) {
  if (!bitmap || bounds.isEmpty()) return;
  std::vector<Segment> cols = segments(xDivs, bitmap->getWidth());
  std::vector<Segment> rows = segments(yDivs, bitmap->getHeight());
  std::vector<float> xs = positions(cols, bounds.left, bounds.width());
  std::vector<float> ys = positions(rows, bounds.top, bounds.height());
  for (size_t r = 0; r < rows.size(); r++) {
    for (size_t c = 0; c < cols.size(); c++) {
      RectF dst(xs[c], ys[r], xs[c + 1], ys[r + 1]);
      // Skips collapsed cells, such as stretching pieces with no room. The negated test also skips
      // sizes that are NaN.
      if (!(dst.width() > 0 && dst.height() > 0)) continue;
      Rect src(cols[c].start, rows[r].start, cols[c].end, rows[r].end);
      canvas.drawBitmap(*bitmap, &src, dst, &paint);
    }
  }
}

void NinePatchDrawable::setAlpha(int a) {
  paint.setAlpha(a);
  invalidateSelf();
}
int NinePatchDrawable::getAlpha() const { return paint.getAlpha(); }
void NinePatchDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  paint.colorFilter = std::move(filter);
  invalidateSelf();
}
// Without a bitmap there is no natural size, reported as -1.
int NinePatchDrawable::getIntrinsicWidth() const { return bitmap ? bitmap->getWidth() : -1; }
int NinePatchDrawable::getIntrinsicHeight() const { return bitmap ? bitmap->getHeight() : -1; }
// Reports true even when all four sides are zero.
bool NinePatchDrawable::getPadding(Rect& out) const {
  out = padding;
  return true;
}

}  // namespace droid
