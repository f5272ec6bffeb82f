// The text view's layouts, measuring, drawing and automatic text sizing.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "droid/graphics/text_shape.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/material.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "droid/view/view_misc.h"

namespace droid {

namespace {

// buildOne() reads a width of this size or more as "no wrap width given" and works out a real one.
constexpr int UNBOUNDED = 1048576;
// Counted in bytes, not characters: a text of exactly 4096 bytes still keeps its trial layout, one
// of 4097 does not.
constexpr size_t kKeptTrialBytes = 4096;
constexpr int TOP = 0x30;
constexpr int BOTTOM = 0x50;

// Six decimals, so 12 reads "12.000000". The buffer holds even the largest float, which prints as
// 39 digits, a point and six decimals.
std::string fmt(float v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%f", static_cast<double>(v));
  return buf;
}

// What the desired width of a text depends on, as one string to compare with
// the last one measured: the text's length, the paint's numbers as their
// exact bits, then the text and the font features (the length keeps the two
// texts apart). Measuring happens many times a layout pass, so this formats
// no number.
std::string desiredWidthKey(const CharSequence& shown, const TextPaint& paint) {
  struct Fixed {
    std::size_t length;
    std::size_t spans;
    std::uintptr_t typeface;
    float size;
    float spacing;
    float scaleX;
    int flags;
  };
  // Padding zeroed too, so that equal values give equal bytes.
  Fixed fixed;
  std::memset(&fixed, 0, sizeof fixed);
  fixed.length = shown.text.size();
  fixed.spans = shown.spans.size();
  fixed.typeface = reinterpret_cast<std::uintptr_t>(paint.getTypeface().get());
  fixed.size = paint.getTextSize();
  fixed.spacing = paint.getLetterSpacing();
  fixed.scaleX = paint.getTextScaleX();
  fixed.flags = paint.getFlags();
  const std::string& features = paint.getFontFeatureSettings();
  std::string key;
  key.reserve(sizeof fixed + shown.text.size() + features.size());
  // Appended with an explicit length because these bytes contain zeros, at which a plain C string
  // would end.
  key.append(reinterpret_cast<const char*>(&fixed), sizeof fixed);
  key += shown.text;
  key += features;
  return key;
}

// A layout that keeps the paint it draws with alive as long as it lives.
struct PaintedLayout {
  // Declared before the layout, so it is destroyed after it: the layout never outlives its paint,
  // not even during teardown.
  std::shared_ptr<const TextPaint> paint;
  std::shared_ptr<StaticLayout> layout;
};

// Returns a pointer that reads as the layout but shares ownership of the holder, so each copy
// keeps the paint alive too. Its use count is that of the holder, which is what buildOne() tests
// before reusing a layout. A null layout comes back as it is.
std::shared_ptr<StaticLayout> keepPaint(std::shared_ptr<const TextPaint> paint,
                                        std::shared_ptr<StaticLayout> layout) {
  if (!layout) return layout;
  auto holder = std::make_shared<PaintedLayout>(PaintedLayout{std::move(paint), layout});
  return std::shared_ptr<StaticLayout>(holder, layout.get());
}

}  // namespace

// The first test ignores the 0x800000 bit and the second does not. So 0x800005 gives 5 under the
// mask 7 and is opposite, while 0x800001 fails the centre test and falls through to normal.
int TextView::alignment() const {
  if ((gravity & 7) == 5) return Layout::ALIGN_OPPOSITE;
  if ((gravity & 0x800007) == 1) return Layout::ALIGN_CENTER;
  return Layout::ALIGN_NORMAL;
}

// Negative when the paddings exceed the view's width, so callers clamp it or test it before use.
int TextView::contentWidth() const {
  return getWidth() - getCompoundPaddingLeft() - getCompoundPaddingRight();
}

// Lays the text out at the given width, or at one derived from the text when the width is
// UNBOUNDED. To have an old layout reused, callers must move their pointer in: a copy left behind
// makes the use count 2 and forces a new layout.
std::shared_ptr<StaticLayout> TextView::buildOne(const CharSequence& s, int width,
                                                 int ellipsisWidth,
                                                 std::shared_ptr<StaticLayout> reuse) {
  int mode;
  auto desired = [&] {
    // Rounded up so that a fraction of a pixel doesn't wrap the last word, and at least the
    // visible width so that alignment has the whole view to work in. With 200 visible, a text 80.2
    // wide gives 200 and one 300.4 wide gives 301.
    return std::max(static_cast<int>(std::ceil(Layout::getDesiredWidth(s, paint))), ellipsisWidth);
  };
  // An editor is never ellipsized, so its unbounded text gets the full desired width and can be
  // scrolled to its end.
  if (onCheckIsTextEditor()) {
    mode = 0;
    if (width > UNBOUNDED - 1) width = desired();
  } else {
    // An ellipsize value of 4 is laid out as mode 3. With a mode set, unbounded text is laid out
    // at the visible width, since the ellipsis has to fall at the view's edge.
    mode = ellipsize == 4 ? 3 : ellipsize;
    if (width > UNBOUNDED - 1) width = mode != 0 ? ellipsisWidth : desired();
  }
  auto builder =
      StaticLayout::Builder::obtain(s, 0, jstr::length(s.text), paint, std::max(0, width));
  builder.setAlignment(alignment())
      .setLineSpacing(spacingAdd, spacingMult)
      .setIncludePad(includeFontPadding)
      .setMaxLines(maxLines);
  if (mode != 0) builder.setEllipsize(mode).setEllipsizedWidth(std::max(0, ellipsisWidth));
  // A layout of this view's held by no one else is laid out again in place:
  // it already keeps this view's paint alive.
  if (reuse && reuse.use_count() == 1 && reuse->impl().paint == &paint) {
    builder.buildInto(*reuse);
    return reuse;
  }
  return keepPaint(paintOwner, builder.build());
}

// Brings the hint's layout in line with the hint. The cache is keyed by the text alone, so a
// change of width or paint goes unnoticed here unless hintLayoutText is cleared first, as
// textBuildLayouts() does.
void TextView::ensureHintLayout() {
  auto& ts = t2::textState(this);
  if (hint.text.empty()) {
    ts.hintLayout.reset();
    ts.hintLayoutText.clear();
    return;
  }
  if (ts.hintLayout && ts.hintLayoutText == hint.text) return;
  // A negative lastEllipsisWidth means no width has been recorded, so the view's current width
  // stands in.
  int width = ts.lastEllipsisWidth >= 0 ? ts.lastEllipsisWidth : std::max(0, contentWidth());
  CharSequence copy = hint;
  // Done on a copy, so the cache key below still matches the hint as it was set. One byte replaces
  // one byte, which keeps offsets into the text valid.
  if (ts.transformation == 2) std::replace(copy.text.begin(), copy.text.end(), '\n', ' ');
  // Moving the old layout out leaves buildOne() as its possible sole owner, which lets it be laid
  // out again in place.
  ts.hintLayout =
      buildOne(copy, horizontallyScrolling ? UNBOUNDED : width, width, std::move(ts.hintLayout));
  ts.hintLayoutText = hint.text;
}

// How far the gravity pushes the content down inside the paddings. With a box of 100 and a layout
// 40 high, bottom gives 60 and centre 30. Content that fills or overflows the box gives 0, so its
// first line stays at the top. Unless forceText is set, an empty text is placed by its hint's
// layout.
int TextView::verticalOffset(bool forceText) const {
  const StaticLayout* l = layout.get();
  auto* ts = t2::findState<t2::TextState>(this);
  if (!forceText && text.text.empty() && ts && ts->hintLayout) l = ts->hintLayout.get();
  int vertical = gravity & 0x70;
  if (!l || vertical == TOP) return 0;
  // Takes the measured height, which is known before the view has been given its final bounds.
  int box = getMeasuredHeight() - getCompoundPaddingTop() - getCompoundPaddingBottom();
  int h = l->getHeight();
  if (h >= box) return 0;
  return vertical == BOTTOM ? box - h : (box - h) / 2;
}

// Padding plus whatever sits left of the text. The cached drawable sizes are indexed 0 left, 1
// top, 2 right, 3 bottom. With padding 10, drawable padding 4 and a drawable 24 wide, this is 38.
int TextView::getCompoundPaddingLeft() const {
  int p = paddingLeft;
  if (drawableLeft) {
    auto* ts = t2::findState<t2::TextState>(this);
    p += drawablePadding + (ts ? ts->drawableWidths[0] : 0);
  }
  // A Switch is left out because its button stands on the right, where getCompoundPaddingRight()
  // counts it.
  if (auto* button = dynamic_cast<const CompoundButton*>(this);
      button && button->buttonDrawable && !dynamic_cast<const Switch*>(this))
    p += button->buttonDrawable->getIntrinsicWidth();
  return p;
}

int TextView::getCompoundPaddingRight() const {
  int p = paddingRight;
  if (t2::textShowingRight(this)) {
    int w;
    Drawable* right = t2::textShowingRight(this);
    auto* ts = t2::findState<t2::TextState>(this);
    // The cached size belongs to drawableRight alone. Another drawable shown in its place is asked
    // for its own width.
    if (right == drawableRight.get())
      w = ts ? ts->drawableWidths[2] : 0;
    else
      w = right->getIntrinsicWidth();
    p += drawablePadding + w;
  }
  if (auto* sw = dynamic_cast<const Switch*>(this); sw && sw->buttonDrawable)
    p += sw->buttonDrawable->getIntrinsicWidth();
  return p;
}

int TextView::getCompoundPaddingTop() const {
  int p = paddingTop;
  if (drawableTop) {
    auto* ts = t2::findState<t2::TextState>(this);
    p += drawablePadding + (ts ? ts->drawableHeights[1] : 0);
  }
  return p;
}

int TextView::getCompoundPaddingBottom() const {
  int p = paddingBottom;
  if (drawableBottom) {
    auto* ts = t2::findState<t2::TextState>(this);
    p += drawablePadding + (ts ? ts->drawableHeights[3] : 0);
  }
  return p;
}

namespace {
// After this the callers use view->layout directly. A layout that exists is left as it is,
// whatever its width.
void buildOnDemand(TextView* view) {
  if (view->layout) return;
  int content = std::max(0, view->contentWidth());
  t2::textBuildLayouts(view, view->horizontallyScrolling ? UNBOUNDED : content, content);
}
}  // namespace

int TextView::getExtendedPaddingTop() {
  int topPad = getCompoundPaddingTop();
  buildOnDemand(this);
  if (maxLines >= layout->getLineCount()) return topPad;
  // The top of the first hidden line is also the height of the lines that show.
  int lineTop = layout->getLineTop(maxLines);
  int avail = getHeight() - topPad - getCompoundPaddingBottom();
  if (lineTop >= avail) return topPad;
  int vertical = gravity & 0x70;
  if (vertical == TOP) return topPad;
  if (vertical == BOTTOM) return topPad + (avail - lineTop);
  return topPad + (avail - lineTop) / 2;
}

// The counterpart of getExtendedPaddingTop(): here top gravity gets all the spare space and bottom
// gravity none. When centred, both halve with integer division, so 41 spare pixels give 20 to
// each.
int TextView::getExtendedPaddingBottom() {
  int bottomPad = getCompoundPaddingBottom();
  buildOnDemand(this);
  if (maxLines >= layout->getLineCount()) return bottomPad;
  int lineTop = layout->getLineTop(maxLines);
  int avail = getHeight() - getCompoundPaddingTop() - bottomPad;
  if (lineTop >= avail) return bottomPad;
  int vertical = gravity & 0x70;
  if (vertical == TOP) return bottomPad + (avail - lineTop);
  if (vertical == BOTTOM) return bottomPad;
  return bottomPad + (avail - lineTop) / 2;
}

// Measures the text's layout even while the hint is showing, unlike the offset used in onDraw().
int TextView::getTotalPaddingTop() const { return getCompoundPaddingTop() + verticalOffset(true); }

// Measured from the view's top to the first line's baseline, or -1 while there is no layout.
int TextView::getBaseline() const {
  if (!layout) return -1;
  int voff = (gravity & 0x70) == TOP ? 0 : verticalOffset(true);
  return voff + getCompoundPaddingTop() + layout->getLineBaseline(0);
}

namespace {
int desiredHeight(const TextView* view, const StaticLayout* layout, bool cap) {
  if (!layout) return 0;
  int h = layout->getHeight(cap);
  auto* ts = t2::findState<t2::TextState>(view);
  // Side drawables stand beside the text, so the taller of them and the text decides. Those above
  // and below come in through the paddings.
  if (ts) h = std::max(h, ts->drawableHeights[0]);
  if (Drawable* right = t2::textShowingRight(view)) {
    int rh = right == view->drawableRight.get() ? (ts ? ts->drawableHeights[2] : 0)
                                                : right->getIntrinsicHeight();
    h = std::max(h, rh);
  }
  int d = h + view->getCompoundPaddingTop() + view->getCompoundPaddingBottom();
  d = std::min(d, view->maxHeight);
  int lines = std::max(0, layout->getLineCount());
  if (lines < view->minLines) d += (view->minLines - lines) * view->getLineHeight();
  d = std::max(d, view->getSuggestedMinimumHeight());
  return std::max(d, view->minHeight);
}
}  // namespace

// Settles the width first, because the layouts wrap to it and the height is then read from them.
// The text's desired width is measured only when the spec leaves the width open, and is reused
// while its key is unchanged.
void TextView::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  int wMode = MeasureSpec::getMode(widthMeasureSpec),
      wSize = MeasureSpec::getSize(widthMeasureSpec);
  int hMode = MeasureSpec::getMode(heightMeasureSpec),
      hSize = MeasureSpec::getSize(heightMeasureSpec);
  auto& ts = t2::textState(this);
  int width;
  if (wMode == MeasureSpec::EXACTLY) {
    width = wSize;
  } else {
    CharSequence shown = t2::transformedText(this);
    std::string key = desiredWidthKey(shown, paint);
    float d;
    if (key == ts.desiredWidthKey) {
      d = ts.desiredWidth;
    } else {
      ts.desiredWidthKey = std::move(key);
      d = ts.desiredWidth = Layout::getDesiredWidth(shown, paint);
    }
    // Top and bottom drawables are stacked with the text, so their widths compete with it. Left
    // and right ones are added below as padding.
    int w = std::max({ts.drawableWidths[1], ts.drawableWidths[3], static_cast<int>(std::ceil(d))});
    if (!hint.text.empty())
      w = std::max(w, static_cast<int>(std::ceil(Layout::getDesiredWidth(hint, paint))));
    w += getCompoundPaddingLeft() + getCompoundPaddingRight();
    // The later limit wins: with maxWidth 100 and minWidth 120 the width is 120, and an AT_MOST
    // size of 90 then cuts it to 90.
    w = std::min(w, maxWidth);
    w = std::max(w, minWidth);
    w = std::max(w, getSuggestedMinimumWidth());
    width = wMode == MeasureSpec::AT_MOST ? std::min(w, wSize) : w;
  }
  int want = width - getCompoundPaddingLeft() - getCompoundPaddingRight();
  int lw = horizontallyScrolling ? UNBOUNDED : want;
  // Compares widths only. A change of text must have dropped or rebuilt the layout beforehand, as
  // textCheckForRelayout() does.
  if (!layout || layoutWidth != lw || ts.lastEllipsisWidth != want)
    t2::textBuildLayouts(this, lw, want);
  ensureHintLayout();
  int height;
  if (hMode == MeasureSpec::EXACTLY) {
    height = hSize;
  } else {
    auto& state = t2::textState(this);
    // Takes the taller of hint and text, so the view doesn't shrink when the first character
    // replaces a longer hint.
    height = std::max(desiredHeight(this, state.hintLayout.get(), ellipsize != 0),
                      desiredHeight(this, layout.get(), true));
    if (hMode == MeasureSpec::AT_MOST) height = std::min(height, hSize);
  }
  setMeasuredDimension(width, height);
}

// Auto-sizing needs the measured size, so it waits for the layout pass. Calls made before the
// first measure return without choosing a size.
void TextView::onLayout(bool changed, int l, int t, int r, int b) {
  View::onLayout(changed, l, t, r, b);
  autoSizeText();
}

void TextView::onDraw(Canvas& canvas) {
  int cpl = getCompoundPaddingLeft(), cpr = getCompoundPaddingRight();
  int ct = getCompoundPaddingTop(), cb = getCompoundPaddingBottom();
  int W = getWidth(), H = getHeight();
  int vspace = H - ct - cb, hspace = W - cpl - cpr;
  auto& ts = t2::textState(this);
  // Restores the canvas after each drawable, so that one drawable's offset doesn't carry over to
  // the next or to the text.
  auto drawAt = [&](Drawable* d, int x, int y) {
    int saved = canvas.save();
    canvas.translate(static_cast<float>(x), static_cast<float>(y));
    d->draw(canvas);
    canvas.restoreToCount(saved);
  };
  // The drawables' positions include the scroll and the text's does not, so the text moves while
  // the drawables stay put in the view.
  if (drawableLeft)
    drawAt(drawableLeft.get(), scrollX + paddingLeft,
           scrollY + ct + (vspace - ts.drawableHeights[0]) / 2);
  if (Drawable* right = t2::textShowingRight(this)) {
    int w, h;
    if (right == drawableRight.get()) {
      w = ts.drawableWidths[2];
      h = ts.drawableHeights[2];
    } else {
      w = right->getIntrinsicWidth();
      h = right->getIntrinsicHeight();
    }
    // A Switch's button takes the outermost place, and the right drawable stands left of it. With
    // W 300, paddingRight 10, a button 40 wide and a drawable 20 wide, x is 230.
    int s = 0;
    if (auto* sw = dynamic_cast<Switch*>(this); sw && sw->buttonDrawable)
      s = sw->buttonDrawable->getIntrinsicWidth();
    drawAt(right, scrollX + W - paddingRight - s - w, scrollY + ct + (vspace - h) / 2);
  }
  if (drawableTop)
    drawAt(drawableTop.get(), scrollX + cpl + (hspace - ts.drawableWidths[1]) / 2,
           scrollY + paddingTop);
  if (drawableBottom)
    drawAt(drawableBottom.get(), scrollX + cpl + (hspace - ts.drawableWidths[3]) / 2,
           scrollY + H - paddingBottom - ts.drawableHeights[3]);
  buildOnDemand(this);
  int color = getCurrentTextColor();
  std::shared_ptr<StaticLayout> shown = layout;
  if (!hint.text.empty() && text.text.empty()) {
    ensureHintLayout();
    color = hintTextColor;
    shown = ts.hintLayout;
  }
  // The layouts draw with this same paint, so the colour of text or hint has to be set before the
  // draw.
  paint.setColor(color);
  if (!shown) return;
  int saved = canvas.save();
  // The scroll position at which the text's last line reaches the bottom of the text area.
  int maxScroll = layout ? layout->getHeight() - vspace : 0;
  float clipLeft = static_cast<float>(cpl + scrollX);
  float clipTop = scrollY == 0 ? 0.0f : static_cast<float>(ct + scrollY);
  float clipRight = static_cast<float>(W - cpr + scrollX);
  // Text is kept out of the bottom padding except at the end of the scroll, as it is kept out of
  // the top padding except at scroll 0. With H 200, cb 10 and maxScroll 50, the clip ends at 210
  // for scrollY 20 but at 250 for scrollY 50.
  float clipBottom = static_cast<float>(scrollY == maxScroll ? H + scrollY : H + scrollY - cb);
  // Widens the clip by as much as the shadow reaches past the text, and never narrows it. Radius 4
  // and dx 1 move the left edge by -3 and the right edge by +5.
  if (shadowRadius != 0) {
    float r = shadowRadius;
    clipLeft += std::min(0.0f, shadowDx - r);
    clipRight += std::max(0.0f, shadowDx + r);
    clipTop += std::min(0.0f, shadowDy - r);
    clipBottom += std::max(0.0f, shadowDy + r);
  }
  canvas.clipRect(clipLeft, clipTop, clipRight, clipBottom);
  // Passes false so that a hint shown for an empty text is placed by its own height.
  int voff = (gravity & 0x70) != TOP ? verticalOffset(false) : 0;
  canvas.translate(static_cast<float>(cpl), static_cast<float>(ct + voff));
  shown->draw(canvas);
  canvas.restoreToCount(saved);
}

// ---------------------------------------------------------------------------
// Auto-size.

void TextView::setAutoSizeTextTypeWithDefaults(int type) {
  if (onCheckIsTextEditor()) return;
  if (type == 0) {
    autoSizeTextType = 0;
    autoSizeMinTextSize = autoSizeMaxTextSize = autoSizeStepGranularity = -1;
    autoSizeTextSizes.clear();
    t2::textState(this).skipAutoSize = true;
    return;
  }
  if (type == 1) {
    DisplayMetrics m = metrics();
    // The bounds of 12 and 112 are in sp (unit 2). They are converted here and passed on as whole
    // pixels (unit 0), so the step is one pixel. At 1.5 pixels per sp the range is 18 to 168.
    setAutoSizeTextTypeUniformWithConfiguration(
        static_cast<int>(TypedValue::applyDimension(2, 12, m)),
        static_cast<int>(TypedValue::applyDimension(2, 112, m)), 1, 0);
    return;
  }
  throw IllegalArgumentException("Unknown auto-size text type: " + std::to_string(type));
}

// Converts and checks all three values before it stores any, so a throw leaves the view's settings
// as they were.
void TextView::setAutoSizeTextTypeUniformWithConfiguration(int minSize, int maxSize, int step,
                                                           int unit) {
  if (onCheckIsTextEditor()) return;
  DisplayMetrics m = metrics();
  float mn = TypedValue::applyDimension(unit, static_cast<float>(minSize), m);
  float mx = TypedValue::applyDimension(unit, static_cast<float>(maxSize), m);
  float st = TypedValue::applyDimension(unit, static_cast<float>(step), m);
  if (mn <= 0)
    throw IllegalArgumentException("Minimum auto-size text size (" + fmt(mn) +
                                   "px) is less or equal to (0px)");
  if (mx <= mn)
    throw IllegalArgumentException("Maximum auto-size text size (" + fmt(mx) +
                                   "px) is less or equal to minimum auto-size text size (" +
                                   fmt(mn) + "px)");
  if (st <= 0)
    throw IllegalArgumentException("The auto-size step granularity (" + fmt(st) +
                                   "px) is less or equal to (0px)");
  autoSizeTextType = 1;
  autoSizeMinTextSize = mn;
  autoSizeMaxTextSize = mx;
  autoSizeStepGranularity = st;
  // Must be empty before setupAutoSize(), which leaves an existing list alone.
  autoSizeTextSizes.clear();
  t2::textState(this).skipAutoSize = false;
  setupAutoSize();
  autoSizeText();
  invalidate();
}

void TextView::setAutoSizeTextTypeUniformWithPresetSizes(const std::vector<int>& sizes, int unit) {
  if (onCheckIsTextEditor()) return;
  DisplayMetrics m = metrics();
  std::vector<float> list;
  list.reserve(sizes.size());
  for (int s : sizes)
    list.push_back(std::floor(TypedValue::applyDimension(unit, static_cast<float>(s), m) + 0.5f));
  // autoSizeText() searches by halves, so the list must ascend. Rounding to whole pixels can make
  // two presets equal, and one of them is dropped.
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  autoSizeTextType = 1;
  autoSizeTextSizes = list;
  if (!list.empty()) {
    autoSizeMinTextSize = list.front();
    autoSizeMaxTextSize = list.back();
    autoSizeStepGranularity = -1;
  }
  t2::textState(this).skipAutoSize = false;
  autoSizeText();
  invalidate();
}

void TextView::setupAutoSize() {
  if (autoSizeTextType != 1 || onCheckIsTextEditor() || !autoSizeTextSizes.empty()) return;
  double n = std::floor((autoSizeMaxTextSize - autoSizeMinTextSize) / autoSizeStepGranularity);
  std::vector<float> list;
  // Bounds n before the cast to int. NaN fails both tests as well, and the list then stays empty,
  // which autoSizeText() reports by throwing.
  if (n >= 0 && n < 1e6) {
    int count = static_cast<int>(n);
    list.reserve(static_cast<size_t>(count) + 1);
    for (int i = 0; i <= count; ++i)
      list.push_back(
          std::floor(autoSizeStepGranularity * static_cast<float>(i) + autoSizeMinTextSize + 0.5f));
  }
  std::sort(list.begin(), list.end());
  list.erase(std::unique(list.begin(), list.end()), list.end());
  autoSizeTextSizes = std::move(list);
}

// Lays the text out at one size and tells whether it fits the height ah. The builder must have
// been made with ts.fitPaint, since setting the size there is what changes the trial. Each call
// overwrites the layout of the one before.
bool TextView::fitsAt(const StaticLayout::Builder& trial, float size, float ah) const {
  auto& ts = t2::textState(this);
  ts.fitPaint.setTextSize(size);
  if (!ts.fitLayout) ts.fitLayout = std::make_shared<StaticLayout>(nullptr);
  trial.buildInto(*ts.fitLayout);
  const StaticLayout& built = *ts.fitLayout;
  // With a maxHeight set, the height alone decides and the line limits are not looked at.
  if (maxHeight != INT_MAX) return static_cast<float>(built.getHeight()) <= ah;
  int lines = built.getLineCount();
  if (lines > maxLines) return false;
  // A last line that ends before the text does means that some of the text was cut off.
  if (lines > 0 && built.getLineEnd(lines - 1) != trial.end) return false;
  return static_cast<float>(built.getHeight()) <= ah;
}

// Picks a size from the list by trial layouts and rebuilds the view's layouts if the size changed.
// It does nothing until the view has a measured size and room inside its paddings.
void TextView::autoSizeText() {
  if (autoSizeTextType != 1 || onCheckIsTextEditor()) return;
  auto& ts = t2::textState(this);
  // The flag skips one run only, and that run clears it.
  if (ts.skipAutoSize) {
    ts.skipAutoSize = false;
    return;
  }
  int mw = getMeasuredWidth(), mh = getMeasuredHeight();
  if (mw == 0 || mh == 0) return;
  // When scrolling horizontally lines don't wrap at the view's edge, so in effect the height
  // limits the size.
  int aw =
      horizontallyScrolling ? UNBOUNDED : mw - getCompoundPaddingLeft() - getCompoundPaddingRight();
  int ah = mh - getCompoundPaddingBottom() - getCompoundPaddingTop();
  if ((!horizontallyScrolling && aw <= 0) || ah <= 0) return;
  if (autoSizeTextSizes.empty()) setupAutoSize();
  if (autoSizeTextSizes.empty())
    throw IllegalStateException("No available text sizes to choose from.");
  int n = static_cast<int>(autoSizeTextSizes.size());
  // Every size is tried on one trial paint and layout, kept in the view's
  // state: trying a size allocates nothing once they hold the text.
  ts.fitPaint = paint;
  CharSequence shown = t2::transformedText(this);
  StaticLayout::Builder trial =
      StaticLayout::Builder::obtain(shown, 0, jstr::length(shown.text), ts.fitPaint,
                                    static_cast<int>(std::floor(static_cast<float>(aw) + 0.5f)));
  trial.setAlignment(alignment())
      .setLineSpacing(spacingAdd, spacingMult)
      .setIncludePad(includeFontPadding)
      .setMaxLines(maxLines);
  // Index 0 is never tried: it is the answer when nothing larger fits. For sizes 12, 14, 16, 18,
  // 20 where 16 is the largest that fits, mid 2 fits (best 1, low 3), then mid 3 fails (high 2,
  // best 2), which ends the loop with index 2, size 16.
  int best = 0, low = 1, high = n - 1;
  {
    // The sizes tried are not kept in the shaping cache: only the chosen
    // one is drawn.
    gfx::TrialShaping trialShaping;
    while (low <= high) {
      int mid = (low + high) / 2;
      if (fitsAt(trial, autoSizeTextSizes[static_cast<size_t>(mid)], static_cast<float>(ah))) {
        best = low;
        low = mid + 1;
      } else {
        high = mid - 1;
        best = high;
      }
    }
  }
  // A long text's trial layout is not kept.
  if (shown.text.size() > kKeptTrialBytes) ts.fitLayout.reset();
  float chosen = autoSizeTextSizes[static_cast<size_t>(std::max(best, 0))];
  if (chosen != paint.getTextSize()) {
    paint.setTextSize(chosen);
    t2::textBuildLayouts(this, aw, contentWidth());
  }
  ts.skipAutoSize = false;
}

// ---------------------------------------------------------------------------
// Shared routines.

namespace t2 {

// Replaces both layouts. The ellipsis width is recorded first because ensureHintLayout() reads it,
// and the old layout is moved out so that buildOne() can reuse it.
void textBuildLayouts(TextView* view, int width, int ellipsisWidth) {
  auto& ts = textState(view);
  ts.lastEllipsisWidth = ellipsisWidth;
  std::shared_ptr<StaticLayout> old = std::move(view->layout);
  view->layout =
      view->buildOne(transformedText(view), std::max(0, width), ellipsisWidth, std::move(old));
  // Stores the width asked for, UNBOUNDED included, and not the one buildOne() settled on, because
  // onMeasure() compares it with what it would ask for.
  view->layoutWidth = std::max(0, width);
  // The hint is laid out again too, in its own layout when no one else holds
  // it.
  ts.hintLayoutText.clear();
  view->ensureHintLayout();
}

// Lays the text out again at once when the view's width doesn't depend on it, and asks for a
// layout pass only if the height may change. Otherwise it drops both layouts and leaves the
// rebuilding to the next measure.
void textCheckForRelayout(TextView* view) {
  const auto& params = view->getLayoutParams();
  bool fixed = params && params->width != LayoutParams::WRAP_CONTENT
                   ? true
                   : view->minWidth == view->maxWidth;
  int content = view->contentWidth();
  if (fixed && view->layout && content > 0) {
    // Read before the rebuild, which may reuse this same layout object.
    int oldHeight = view->layout->getHeight();
    textBuildLayouts(view, view->layoutWidth, content);
    auto& ts = textState(view);
    if (view->ellipsize == 4) {
      // For this ellipsize value a layout pass is requested whatever the heights are.
      view->requestLayout();
    } else if (params && params->height != LayoutParams::MATCH_PARENT &&
               params->height != LayoutParams::WRAP_CONTENT) {
      // A height given as a number can't change with the text, so only the text size may need
      // choosing again.
      view->autoSizeText();
    } else if (view->layout->getHeight() != oldHeight ||
               (ts.hintLayout && ts.hintLayout->getHeight() != oldHeight)) {
      view->requestLayout();
    } else {
      view->autoSizeText();
    }
  } else {
    view->layout.reset();
    view->layoutWidth = -1;
    auto& ts = textState(view);
    ts.hintLayout.reset();
    ts.hintLayoutText.clear();
    view->requestLayout();
  }
  view->invalidate();
}

// Gives the text's top left corner in the view, without the scroll, and returns y a second time as
// its result.
float textOrigin(TextView* view, float& x, float& y) {
  x = static_cast<float>(view->getCompoundPaddingLeft());
  y = static_cast<float>(view->getCompoundPaddingTop());
  if ((view->gravity & 0x70) != TOP) y += static_cast<float>(view->verticalOffset(false));
  return y;
}

// Maps a point in the view to a text offset by undoing what onDraw() adds: the scroll goes on and
// the paddings and vertical offset come off. With scrollY 30, y 50 and top 10, the line at height
// 70 is taken.
int textOffsetAt(TextView* view, float x, float y) {
  buildOnDemand(view);
  float top = static_cast<float>(view->getCompoundPaddingTop());
  if ((view->gravity & 0x70) != TOP) top += static_cast<float>(view->verticalOffset(false));
  int line = view->layout->getLineForVertical(
      static_cast<int>(static_cast<float>(view->getScrollY()) + y - top));
  return view->layout->getOffsetForHorizontal(
      line, static_cast<float>(view->getScrollX()) + x -
                static_cast<float>(view->getCompoundPaddingLeft()));
}

// Scrolls sideways by the least that shows the offset, and leaves the vertical scroll alone.
void textBringPointIntoView(TextView* view, int offset) {
  int hspace = view->contentWidth();
  if (!view->layout || hspace <= 0) return;
  offset = std::clamp(offset, 0, jstr::length(view->text.text));
  float x = view->layout->getPrimaryHorizontal(offset);
  int lw = view->layout->getWidth();
  // Two dp, but at least one pixel, kept free to the right of the point so that it isn't flush
  // with the edge.
  int slop = std::max(1, static_cast<int>(2 * density() + 0.5f));
  int s = view->getScrollX();
  if (x < static_cast<float>(s))
    s = static_cast<int>(std::floor(x));
  else if (x + static_cast<float>(slop) > static_cast<float>(hspace + view->getScrollX()))
    s = static_cast<int>(std::ceil(x + static_cast<float>(slop - hspace)));
  // A layout no wider than the view goes back to 0, which undoes a scroll left over from a longer
  // text.
  if (hspace >= lw)
    s = 0;
  else
    s = std::clamp(s, 0, lw + slop - hspace);
  if (s != view->getScrollX()) view->scrollTo(s, view->getScrollY());
}

namespace material {

std::shared_ptr<TextView> listItem(Context* context, const std::string& text, int minHeightDp,
                                   int paddingDp, float textSizeSp) {
  auto view = std::make_shared<TextView>(context);
  float d = densityOf(context);
  // Rounds halves away from zero on both sides: at density 1.5, 5 gives 8 and -5 gives -8.
  auto round = [d](int v) {
    float px = static_cast<float>(v) * d;
    return static_cast<int>(v >= 0 ? px + 0.5f : px - 0.5f);
  };
  view->setText(CharSequence(text));
  view->setTextColor(primaryTextColors());
  view->setTextSize(2, textSizeSp);
  view->setSingleLine(true);
  view->setEllipsize(TextUtils::END);
  // Normal alignment and, being neither TOP nor BOTTOM in the 0x70 bits, vertically centred.
  view->setGravity(0x800013);
  view->setMinHeight(round(minHeightDp));
  int p = round(paddingDp);
  view->setPadding(p, 0, p, 0);
  return view;
}

}  // namespace material

}  // namespace t2

}  // namespace droid
