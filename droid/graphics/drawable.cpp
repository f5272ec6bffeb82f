/*
 * Supplies the default behaviour of drawables, matches state sets to colours, and paints plain
 * colours and bitmaps. Drawing never starts here: a property change stores its value and asks the
 * drawable's callback to invalidate, and a later draw call reads the stored fields. Bounds set
 * through setBounds decide where the colour and bitmap kinds paint. A wrapper acts as its child's
 * callback and passes the requests on to its own.
 */
#include "droid/graphics/drawable.h"

#include <algorithm>

namespace droid {

// ---- Drawable ----

Drawable::Callback::~Callback() = default;
Drawable::~Drawable() = default;

void Drawable::setAlpha(int) {}
int Drawable::getAlpha() const { return 255; }
void Drawable::setColorFilter(std::shared_ptr<ColorFilter>) {}
std::shared_ptr<ColorFilter> Drawable::getColorFilter() const { return nullptr; }
// The tint is an ordinary colour filter, so it replaces one set earlier, and a later
// setColorFilter replaces the tint.
void Drawable::setTint(int color) {
  setColorFilter(std::make_shared<PorterDuffColorFilter>(color, PorterDuff::SRC_IN));
}
int Drawable::getOpacity() const { return TRANSLUCENT; }
int Drawable::getIntrinsicWidth() const { return -1; }
int Drawable::getIntrinsicHeight() const { return -1; }
// An intrinsic size of -1, meaning none, becomes a minimum of 0.
int Drawable::getMinimumWidth() const { return std::max(getIntrinsicWidth(), 0); }
int Drawable::getMinimumHeight() const { return std::max(getIntrinsicHeight(), 0); }
bool Drawable::getPadding(Rect& padding) const {
  padding.setEmpty();
  return false;
}
void Drawable::getOutline(Outline& outline) const {
  outline.setRect(bounds);
  outline.alpha = 0;
}
bool Drawable::isStateful() const { return false; }
void Drawable::jumpToCurrentState() {}
// The drawable must already be owned by a shared_ptr, or shared_from_this throws.
std::shared_ptr<Drawable> Drawable::getCurrent() { return shared_from_this(); }
bool Drawable::setVisible(bool v, bool) {
  if (visible == v) return false;
  visible = v;
  invalidateSelf();
  return true;
}
Drawable* Drawable::mutate() { return this; }
void Drawable::onBoundsChange(const Rect&) {}
bool Drawable::onStateChange(const std::vector<int>&) { return false; }
bool Drawable::onLevelChange(int) { return false; }

void Drawable::setBounds(int left, int top, int right, int bottom) {
  Rect next(left, top, right, bottom);
  if (next == bounds) return;
  // The callback hears of the change while bounds still holds the old area, so that area can be
  // repainted. Empty old bounds covered nothing and are not reported.
  if (!bounds.isEmpty()) {
    if (Callback* cb = callback.get()) cb->invalidateDrawable(*this);
  }
  bounds = next;
  onBoundsChange(bounds);
}

bool Drawable::setState(const std::vector<int>& stateSet) {
  if (stateSet == state) return false;
  // Stored before the hook runs, so an override that reads state sees the new set. The result is
  // the hook's answer, not whether the set differed.
  state = stateSet;
  return onStateChange(state);
}

bool Drawable::setLevel(int newLevel) {
  if (newLevel == level) return false;
  level = newLevel;
  return onLevelChange(level);
}

void Drawable::invalidateSelf() {
  if (Callback* cb = callback.get()) cb->invalidateDrawable(*this);
}
void Drawable::scheduleSelf(const Runnable& what, long long when) {
  if (Callback* cb = callback.get()) cb->scheduleDrawable(*this, what, when);
}
void Drawable::unscheduleSelf(const Runnable& what) {
  if (Callback* cb = callback.get()) cb->unscheduleDrawable(*this, what);
}

// ---- State sets and colour lists ----

bool StateSet::stateSetMatches(const std::vector<int>& spec, const std::vector<int>& stateSet) {
  // A positive entry must be present in the set and a negative one absent; 0 ends the spec early.
  // {5, -7} matches {5, 9} but not {5, 7}, and an empty spec matches every set.
  for (int s : spec) {
    if (s == 0) return true;
    int id = s > 0 ? s : -s;
    bool present = std::find(stateSet.begin(), stateSet.end(), id) != stateSet.end();
    if ((s > 0) != present) return false;
  }
  return true;
}

std::shared_ptr<ColorStateList> ColorStateList::valueOf(int color) {
  // The single empty spec matches every state set, so this colour is always found.
  return std::make_shared<ColorStateList>(std::vector<std::vector<int>>{{}},
                                          std::vector<int>{color});
}

int ColorStateList::getColorForState(const std::vector<int>& stateSet, int defaultColor) const {
  size_t n = std::min(stateSpecs.size(), colors.size());
  // The first match wins, so a catch-all spec placed early hides those after it. Entries without a
  // partner in the other list are ignored.
  for (size_t i = 0; i < n; i++) {
    if (StateSet::stateSetMatches(stateSpecs[i], stateSet)) return colors[i];
  }
  return defaultColor;
}

// ---- ColorDrawable ----

void ColorDrawable::draw(Canvas& canvas) {
  // A fully transparent colour is still drawn when a filter is set, since the filter may make it
  // visible.
  if (Color::alpha(color) == 0 && !colorFilter) return;
  Paint p(Paint::FILTER_BITMAP_FLAG);
  p.color = color;
  p.colorFilter = colorFilter;
  canvas.drawRect(RectF(bounds), p);
}

void ColorDrawable::setAlpha(int a) {
  // Stretches 0..255 to 0..256 so that the shift by 8 keeps full alpha exact: 255 becomes 256 and
  // leaves the base alpha as it was, while 128 on a base alpha of 255 gives 255 * 129 >> 8 = 128.
  // Scaling starts from baseColor, so repeated calls don't compound.
  int s = a + (a >> 7);
  int na = (Color::alpha(baseColor) * s) >> 8;
  int next = static_cast<int>((static_cast<unsigned>(baseColor) & 0x00FFFFFFu) |
                              (static_cast<unsigned>(na & 0xFF) << 24));
  if (next == color) return;
  color = next;
  invalidateSelf();
}

int ColorDrawable::getAlpha() const { return Color::alpha(color); }

void ColorDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  colorFilter = std::move(filter);
  invalidateSelf();
}

int ColorDrawable::getOpacity() const {
  if (colorFilter) return TRANSLUCENT;
  int a = Color::alpha(color);
  return a == 0 ? TRANSPARENT : a == 255 ? OPAQUE : TRANSLUCENT;
}

void ColorDrawable::getOutline(Outline& outline) const {
  outline.setRect(bounds);
  outline.alpha = static_cast<float>(getAlpha()) / 255.0f;
}

void ColorDrawable::setColor(int newColor) {
  // Both are compared because setAlpha can make color equal newColor while baseColor still
  // differs; returning then would leave later setAlpha calls scaling the old base.
  if (newColor == color && newColor == baseColor) return;
  color = baseColor = newColor;
  invalidateSelf();
}

// ---- BitmapDrawable ----

BitmapDrawable::BitmapDrawable(std::shared_ptr<Bitmap> b) : bitmap(std::move(b)) {
  paint.flags = 6;
}

namespace detail {

// Places a length len within lo..hi along one axis. With 0..100 and len 40, start gives 0..40, end
// 60..100, neither bit centres at 30..70, and both stretch to 0..100, ignoring len. A len of 140
// centres at -20..120, which clip cuts to 0..100.
void placeAxis(int g, int startBit, int endBit, bool clip, int lo, int hi, int len, int& outLo,
               int& outHi) {
  bool start = (g & startBit) != 0, end = (g & endBit) != 0;
  if (start && end) {
    outLo = lo;
    outHi = hi;
  } else if (start) {
    outLo = lo;
    outHi = lo + len;
    if (clip && outHi > hi) outHi = hi;
  } else if (end) {
    outLo = hi - len;
    outHi = hi;
    if (clip && outLo < lo) outLo = lo;
  } else {
    outLo = lo + (hi - lo - len) / 2;
    outHi = outLo + len;
    if (clip) {
      if (outLo < lo) outLo = lo;
      if (outHi > hi) outHi = hi;
    }
  }
}

}  // namespace detail

Rect BitmapDrawable::destination() const {
  Rect out;
  if (!bitmap) return out;
  // The vertical bits are the horizontal ones shifted left by four, so one helper serves both
  // axes.
  detail::placeAxis(gravity & 6, 2, 4, (gravity & 8) != 0, bounds.left, bounds.right,
                    bitmap->getWidth(), out.left, out.right);
  detail::placeAxis(gravity & 0x60, 0x20, 0x40, (gravity & 0x80) != 0, bounds.top, bounds.bottom,
                    bitmap->getHeight(), out.top, out.bottom);
  return out;
}

void BitmapDrawable::draw(Canvas& canvas) {
  if (!bitmap) return;
  if (tiled) {
    // The shader goes on a copy, keeping the member paint free of it. Tiling fills the whole
    // bounds, so gravity plays no part.
    Paint p(paint);
    p.shader = std::make_shared<BitmapShader>(bitmap, tileX, tileY);
    canvas.drawRect(RectF(bounds), p);
    return;
  }
  canvas.drawBitmap(*bitmap, nullptr, destination(), &paint);
}

void BitmapDrawable::setAlpha(int a) {
  paint.setAlpha(a);
  invalidateSelf();
}
int BitmapDrawable::getAlpha() const { return paint.getAlpha(); }
void BitmapDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  paint.colorFilter = std::move(filter);
  invalidateSelf();
}
std::shared_ptr<ColorFilter> BitmapDrawable::getColorFilter() const { return paint.colorFilter; }
int BitmapDrawable::getIntrinsicWidth() const { return bitmap ? bitmap->getWidth() : -1; }
int BitmapDrawable::getIntrinsicHeight() const { return bitmap ? bitmap->getHeight() : -1; }

void BitmapDrawable::setGravity(int g) {
  gravity = g;
  invalidateSelf();
}

void BitmapDrawable::setTileModes(Shader::TileMode x, Shader::TileMode y) {
  tileX = x;
  tileY = y;
  tiled = true;
  invalidateSelf();
}

// ---- DrawableWrapper ----

void DrawableWrapper::invalidateDrawable(Drawable&) {
  // Passes itself in place of the child, because the outer callback deals with the wrapper.
  // Scheduling and unscheduling must name the same drawable for a request to be matched again.
  if (Drawable::Callback* cb = callback.get()) cb->invalidateDrawable(*this);
}
void DrawableWrapper::scheduleDrawable(Drawable&, const Runnable& what, long long when) {
  if (Drawable::Callback* cb = callback.get()) cb->scheduleDrawable(*this, what, when);
}
void DrawableWrapper::unscheduleDrawable(Drawable&, const Runnable& what) {
  if (Drawable::Callback* cb = callback.get()) cb->unscheduleDrawable(*this, what);
}

}  // namespace droid
