/*
 * Keeps a text view's content, style and line limits, and turns the stored text into the text that
 * is shown. Most setters store a value in a field or in the paint and, if a layout already exists,
 * drop it through relayoutAll so that a later layout pass builds it anew; before the first layout
 * storing is enough. The transformation and the hint layout live in the view's TextState record
 * instead of in fields. transformedText applies the transformation to a copy, so the text field
 * keeps what the caller set.
 */
#include "droid/view/text_view.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/view/buttons.h"
#include "droid/view/material.h"
#include "droid/view/view_group.h"
#include "droid/view/view_host.h"
#include "droid/view/view_misc.h"

namespace droid {

namespace {

constexpr int VERTICAL_MASK = 0x70;
constexpr int TOP = 0x30;

}  // namespace

// ---------------------------------------------------------------------------
// Construction and content.

TextView::TextView(Context* context)
    : View(context),
      paintOwner(std::make_shared<TextPaint>(Paint::ANTI_ALIAS_FLAG | Paint::FILTER_BITMAP_FLAG)),
      paint(*paintOwner) {
  textColors = t2::material::secondaryTextColors();
  paint.setColor(static_cast<int>(0xFF000000u));
  paint.setTextSize(t2::spPx(context, 14.0f));
  paint.setTextScaleX(1);
  paint.setTypeface(Typeface::DEFAULT);
  paint.density = t2::densityOf(context);
}

// Drawables are shared and may outlive the view, so they must not keep a pointer to it. A callback
// that no longer points here belongs to a later owner and is left alone.
TextView::~TextView() {
  for (auto* d : {&drawableLeft, &drawableTop, &drawableRight, &drawableBottom})
    if (*d && (*d)->getCallback() == static_cast<Drawable::Callback*>(this))
      (*d)->setCallback(nullptr);
}

// Takes the host's metrics for the context when there are any, else builds them from the context's
// densities. Without a context one density-independent unit is one pixel, so a size of 14 sp gives
// 14 px.
DisplayMetrics TextView::metrics() const {
  if (context)
    if (ViewHost* host = t2::viewHost())
      if (const DisplayMetrics* m = host->metricsOf(context)) return *m;
  DisplayMetrics m;
  if (context) {
    m.density = t2::densityOf(context);
    m.scaledDensity = t2::spPx(context, 1.0f);
  } else {
    m.density = 1;
    m.scaledDensity = 1;
    m.densityDpi = 96;
    m.xdpi = 96;
    m.ydpi = 96;
  }
  return m;
}

void TextView::setText(const CharSequence& s) {
  // Spans are not compared, so the shortcut is taken only when neither text has any; a styled text
  // is set again even if its characters are equal.
  if (layout && s.spans.empty() && text.spans.empty() && s.text == text.text) return;
  text = s;
  if (layout) t2::textCheckForRelayout(this);
}

void TextView::setText(int resId) { setText(CharSequence(t2::resourceString(context, resId))); }

// Null counts as empty text, since a std::string must not be built from a null pointer.
void TextView::setText(const char* s) { setText(CharSequence(std::string(s ? s : ""))); }

void TextView::append(const CharSequence& s) {
  SpannableStringBuilder builder(text);
  builder.append(s);
  // Goes through the virtual setText, so an override in a subclass also sees appended text. The
  // cast picks the CharSequence overload.
  setText(static_cast<const CharSequence&>(builder));
}

void TextView::setHint(const CharSequence& s) {
  hint = s;
  invalidate();
}

void TextView::setHint(int resId) { setHint(CharSequence(t2::resourceString(context, resId))); }

// Once this has run the layout is null, so further setters called before the next layout pass skip
// their own relayout and only store their values.
void TextView::relayoutAll() {
  layout.reset();
  layoutWidth = -1;
  auto& ts = t2::textState(this);
  ts.hintLayout.reset();
  ts.hintLayoutText.clear();
  requestLayout();
  invalidate();
}

// ---------------------------------------------------------------------------
// Colours and style.

void TextView::setTextColor(std::shared_ptr<ColorStateList> colors) {
  // Throws before anything is assigned, so the old colours stay in force after a null argument.
  if (!colors) throw NullPointerException("text color");
  textColors = std::move(colors);
  invalidate();
}

void TextView::setTextColor(int color) { setTextColor(ColorStateList::valueOf(color)); }

int TextView::getCurrentTextColor() const {
  return textColors ? textColors->getColorForState(getDrawableState(), 0) : 0;
}

void TextView::setHintTextColor(int color) {
  hintTextColor = color;
  auto& ts = t2::textState(this);
  // The layout and the text it was built for are cleared together, so neither is taken for current
  // without the other. A colour changes no size, hence no layout request.
  ts.hintLayout.reset();
  ts.hintLayoutText.clear();
  invalidate();
}

void TextView::setTextSize(int unit, float size) {
  // While automatic sizing is on it owns the text size, and explicit sizes are ignored.
  if (autoSizeTextType != 0) return;
  float px = TypedValue::applyDimension(unit, size, metrics());
  // The comparison is made in pixels, after conversion: with a scaled density of 2, asking for 14
  // sp when the paint already has 28 px changes nothing.
  if (px == paint.getTextSize()) return;
  paint.setTextSize(px);
  if (layout) {
    t2::textState(this).skipAutoSize = true;
    relayoutAll();
  }
}

void TextView::setTypeface(std::shared_ptr<Typeface> tf) {
  if (tf == paint.getTypeface()) return;
  paint.setTypeface(std::move(tf));
  if (layout) relayoutAll();
}

void TextView::setTypeface(std::shared_ptr<Typeface> tf, int style) {
  // Without a style the face is used as it is, so bold or slant imitated for an earlier style must
  // be taken off the paint.
  if (style <= 0) {
    paint.setFakeBoldText(false);
    paint.setTextSkewX(0);
    setTypeface(std::move(tf));
    return;
  }
  auto wanted = tf ? Typeface::create(tf, style) : Typeface::defaultFromStyle(style);
  if (wanted != paint.getTypeface()) {
    paint.setTypeface(wanted);
    if (layout) relayoutAll();
  }
  int declared = wanted ? wanted->style : 0;
  // Bit 1 is bold and bit 2 italic; only what the face lacks is imitated. Style 3 on a face that
  // is already bold gives 3 & ~1 = 2, so the text is slanted but not thickened again.
  int need = style & ~declared;
  paint.setFakeBoldText((need & 1) != 0);
  paint.setTextSkewX((need & 2) != 0 ? -0.25f : 0.0f);
}

void TextView::setPaintFlags(int flags) {
  if (flags == paint.getFlags()) return;
  paint.setFlags(flags);
  if (layout) relayoutAll();
}

void TextView::setLetterSpacing(float em) {
  if (em == paint.getLetterSpacing()) return;
  paint.setLetterSpacing(em);
  if (layout) relayoutAll();
}

void TextView::setFontFeatureSettings(const std::string& s) {
  if (s == paint.getFontFeatureSettings()) return;
  paint.setFontFeatureSettings(s);
  if (layout) relayoutAll();
}

void TextView::setShadowLayer(float radius, float dx, float dy, int color) {
  paint.setShadowLayer(radius, dx, dy, color);
  shadowRadius = radius;
  shadowDx = dx;
  shadowDy = dy;
  shadowColor = color;
  // Rebuilds at the widths last used instead of dropping the layout, so this setter itself asks
  // for no layout pass.
  if (layout) t2::textBuildLayouts(this, layoutWidth, t2::textState(this).lastEllipsisWidth);
  invalidate();
}

// ---------------------------------------------------------------------------
// Lines and wrapping.

void TextView::setLineSpacing(float add, float mult) {
  if (add == spacingAdd && mult == spacingMult) return;
  spacingAdd = add;
  spacingMult = mult;
  if (layout) relayoutAll();
}

void TextView::setLineHeight(int px) {
  if (px < 0) throw IllegalArgumentException("lineHeight < 0");
  int f = paint.getFontMetricsInt(nullptr);
  if (px == f) return;
  // The difference to the font's own height becomes extra spacing: with a font height of 19, a
  // wish for 24 stores 5, and getLineHeight then returns floor(19 * 1 + 5 + 0.5) = 24.
  setLineSpacing(static_cast<float>(px - f), 1.0f);
}

int TextView::getLineHeight() const {
  int f = paint.getFontMetricsInt(nullptr);
  // Adding 0.5 before the floor rounds to the nearest pixel, halves upwards: 19 * 1.5 = 28.5
  // becomes 29.
  return static_cast<int>(std::floor(static_cast<float>(f) * spacingMult + spacingAdd + 0.5f));
}

int TextView::getLineCount() const { return layout ? layout->getLineCount() : 0; }

void TextView::setMinLines(int n) {
  minLines = n;
  // A minimum in lines replaces an earlier one in pixels; setMaxLines treats the maximum likewise.
  minHeight = 0;
  requestLayout();
  invalidate();
}

void TextView::setMaxLines(int n) {
  maxLines = n;
  maxHeight = INT_MAX;
  if (layout) relayoutAll();
  requestLayout();
  invalidate();
}

void TextView::setLines(int n) {
  minLines = n;
  minHeight = 0;
  // Requests the layout pass for the new minimum too, so both limits must be stored before the
  // pass runs.
  setMaxLines(n);
}

void TextView::setEllipsize(int where) {
  if (where == ellipsize) return;
  ellipsize = where;
  if (layout) relayoutAll();
}

void TextView::setIncludeFontPadding(bool value) {
  if (value == includeFontPadding) return;
  includeFontPadding = value;
  if (layout) relayoutAll();
}

void TextView::setHorizontallyScrolling(bool value) {
  if (value == horizontallyScrolling) return;
  horizontallyScrolling = value;
  if (layout) relayoutAll();
}

void TextView::setGravity(int g) {
  // An axis left open gets its default, start or top. A gravity of 0x1 keeps its horizontal part
  // and becomes 0x31; 0x10 becomes 0x800013.
  if ((g & 0x800007) == 0) g |= 0x800003;
  if ((g & VERTICAL_MASK) == 0) g |= TOP;
  // Must be worked out before the field is overwritten. Only a horizontal change rebuilds the
  // layouts; a vertical one just redraws.
  bool horizontalChanged = (g & 0x800007) != (gravity & 0x800007);
  if (g != gravity) invalidate();
  gravity = g;
  if (layout && horizontalChanged)
    t2::textBuildLayouts(this, layoutWidth,
                         getWidth() - getCompoundPaddingLeft() - getCompoundPaddingRight());
}

void TextView::applySingleLine(bool single, bool setTransformation) {
  singleLine = single;
  if (single) {
    minLines = maxLines = 1;
    minHeight = 0;
    maxHeight = INT_MAX;
    if (layout) relayoutAll();
    requestLayout();
    invalidate();
    if (!horizontallyScrolling) setHorizontallyScrolling(true);
  } else {
    maxLines = INT_MAX;
    maxHeight = INT_MAX;
    if (layout) relayoutAll();
    requestLayout();
    invalidate();
    if (horizontallyScrolling) setHorizontallyScrolling(false);
  }
  // There is one transformation slot, so the last of line mode and all caps wins. A caller that
  // has just set masking passes false to keep it.
  if (setTransformation) t2::textState(this).transformation = single ? 2 : 0;
  if (layout) relayoutAll();
}

void TextView::setSingleLine(bool single) { applySingleLine(single, true); }

void TextView::setAllCaps(bool caps) {
  allCaps = caps;
  t2::textState(this).transformation = caps ? 1 : 0;
  if (layout) relayoutAll();
}

namespace {
// The low four bits are the class and the next eight the variation; higher flag bits are ignored.
// 0x81 splits into class 1 and variation 0x80 and is masked, as is 0x20081, while 0x91 is the
// visible kind.
bool isPasswordType(int type) {
  int cls = type & 0xF, variation = type & 0xFF0;
  return (cls == 1 && (variation == 0x80 || variation == 0xE0)) || (cls == 2 && variation == 0x10);
}
bool isVisiblePasswordType(int type) { return (type & 0xFFF) == 0x91; }
}  // namespace

void TextView::setInputType(int type) {
  int old = inputType;
  inputType = type;
  // Only the text class with the multi-line flag gives several lines: 0x20001 and 0x20081 do,
  // while 0x1, 0x2 and even 0 give a single line.
  bool single = (type & 0x2000F) != 0x20001;
  auto& ts = t2::textState(this);
  if (isPasswordType(type)) {
    // Set ahead of applySingleLine, which is told below not to touch the transformation; otherwise
    // it would put 2 or 0 in place of the mask.
    ts.transformation = 3;
    setTypeface(Typeface::MONOSPACE, 0);
    if (singleLine == single) {
      if (layout) relayoutAll();
      return;
    }
    applySingleLine(single, false);
    return;
  }
  if (isVisiblePasswordType(type)) {
    setTypeface(Typeface::MONOSPACE, 0);
    // A mask left from a hidden password must go even if the line mode stays the same;
    // applySingleLine replaces it with the transformation of that mode.
    if (ts.transformation == 3 || singleLine != single) {
      applySingleLine(single, true);
      return;
    }
    if (layout) relayoutAll();
    return;
  }
  bool apply;
  // Leaving a password type returns to the default typeface, not to one set before the password
  // type. If neither the mask nor the line mode has to change, the transformation stays, so all
  // caps survives.
  if (isPasswordType(old) || isVisiblePasswordType(old)) {
    setTypeface(Typeface::DEFAULT, 0);
    apply = t2::textState(this).transformation == 3 || singleLine != single;
  } else {
    apply = singleLine != single;
  }
  if (apply) {
    applySingleLine(single, true);
    return;
  }
  if (layout) relayoutAll();
}

// ---------------------------------------------------------------------------
// Compound drawables.

void TextView::setCompoundDrawables(std::shared_ptr<Drawable> l, std::shared_ptr<Drawable> t,
                                    std::shared_ptr<Drawable> r, std::shared_ptr<Drawable> b) {
  // The slot order left, top, right, bottom is also the index order of drawableWidths and
  // drawableHeights.
  std::shared_ptr<Drawable>* slots[4] = {&drawableLeft, &drawableTop, &drawableRight,
                                         &drawableBottom};
  // Old drawables are released before the new ones are attached, so one that is passed in again
  // ends up with its callback set.
  for (auto* slot : slots)
    if (*slot && (*slot)->getCallback() == static_cast<Drawable::Callback*>(this))
      (*slot)->setCallback(nullptr);
  drawableLeft = std::move(l);
  drawableTop = std::move(t);
  drawableRight = std::move(r);
  drawableBottom = std::move(b);
  auto& ts = t2::textState(this);
  const auto& state = getDrawableState();
  for (int i = 0; i < 4; ++i) {
    Drawable* d = slots[i]->get();
    if (d) {
      d->setState(state);
      // Sizes come from the bounds, not the intrinsic size, so the caller must have set bounds
      // already; setCompoundDrawablesWithIntrinsicBounds does so before it calls here.
      ts.drawableWidths[i] = d->getBounds().width();
      ts.drawableHeights[i] = d->getBounds().height();
      d->setCallback(this);
    } else {
      ts.drawableWidths[i] = ts.drawableHeights[i] = 0;
    }
  }
  invalidate();
  requestLayout();
}

void TextView::setCompoundDrawablesWithIntrinsicBounds(std::shared_ptr<Drawable> l,
                                                       std::shared_ptr<Drawable> t,
                                                       std::shared_ptr<Drawable> r,
                                                       std::shared_ptr<Drawable> b) {
  for (auto* d : {l.get(), t.get(), r.get(), b.get()})
    if (d) d->setBounds(0, 0, d->getIntrinsicWidth(), d->getIntrinsicHeight());
  setCompoundDrawables(std::move(l), std::move(t), std::move(r), std::move(b));
}

void TextView::drawableStateChanged() {
  View::drawableStateChanged();
  const auto& state = getDrawableState();
  for (auto* d : {drawableLeft.get(), drawableTop.get(), drawableRight.get(), drawableBottom.get()})
    if (d && d->isStateful()) d->setState(state);
  // A list with a single colour looks the same in every state and needs no redraw.
  if (textColors && textColors->getColors().size() > 1) invalidate();
}

bool TextView::verifyDrawable(const Drawable* drawable) const {
  if (View::verifyDrawable(drawable)) return true;
  // Without this check null would match any empty drawable slot below.
  if (!drawable) return false;
  if (drawable == drawableLeft.get() || drawable == drawableTop.get() ||
      drawable == drawableRight.get() || drawable == drawableBottom.get())
    return true;
  if (auto* button = dynamic_cast<const CompoundButton*>(this);
      button && drawable == button->buttonDrawable.get())
    return true;
  auto* ts = t2::findState<t2::TextState>(this);
  return ts && drawable == ts->errorIcon.get();
}

namespace t2 {

TextState& textState(const TextView* view) { return state<TextState>(view); }

// The error icon only covers the right drawable, which stays stored and shows again later. The
// icon is kept after the error is cleared, so the message has to be tested as well.
Drawable* textShowingRight(const TextView* view) {
  auto* ts = findState<TextState>(view);
  if (ts && !view->error.empty() && ts->errorIcon) return ts->errorIcon.get();
  return view->drawableRight.get();
}

bool textIsPassword(const TextView* view) {
  if (isPasswordType(view->inputType)) return true;
  auto* ts = findState<TextState>(view);
  return ts && ts->transformation == 3;
}

CharSequence transformedText(const TextView* view) {
  auto* ts = findState<TextState>(view);
  const CharSequence& text = view->text;
  // Masking follows the input type: a line mode or all caps set later never
  // reveals a password.
  int transformation = textIsPassword(view) ? 3 : ts ? ts->transformation : 0;
  if (transformation == 0) return text;
  switch (transformation) {
    case 2: {
      if (text.text.find_first_of("\r\n") == std::string::npos) return text;
      CharSequence out;
      out.text.reserve(text.text.size() + 8);
      for (char c : text.text) {
        // Each break becomes exactly one character, a space or the zero-width U+FEFF, so the
        // copied spans still fit. "a\r\nb" stays four characters long and shows one space.
        if (c == '\n')
          out.text += ' ';
        else if (c == '\r')
          out.text += "\xEF\xBB\xBF";
        else
          out.text += c;
      }
      out.spans = text.spans;
      return out;
    }
    case 3: {
      // One three-byte bullet stands for each unit of the text's length, so offsets match the real
      // text: "abc" gives three bullets in nine bytes. Spans are left out.
      int n = jstr::length(text.text);
      std::string bullets;
      bullets.reserve(static_cast<size_t>(n) * 3);
      for (int i = 0; i < n; ++i) bullets += "\xE2\x80\xA2";
      return CharSequence(std::move(bullets));
    }
    case 1: {
      std::string upper = jstr::toUpperCase(text.text);
      if (upper == text.text) return text;
      CharSequence out(upper);
      // Capitals can be longer than the original, as when ß becomes SS. Span positions would then
      // be wrong, so the styling is dropped unless the lengths agree.
      if (jstr::length(upper) == jstr::length(text.text)) out.spans = text.spans;
      return out;
    }
    default:
      return text;
  }
}

}  // namespace t2

}  // namespace droid
