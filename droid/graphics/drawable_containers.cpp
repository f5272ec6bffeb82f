// Drawables that hold other drawables: layers, choices by state and by level,
// the level-controlled clip and rotation, and the inset wrapper.

#include <algorithm>

#include "droid/graphics/drawable.h"
#include "droid/lang/system.h"

namespace droid {

namespace {

// Detaches a child from its callback for the life of the guard, so that the
// changes made meanwhile do not reach the owner.
class Quietly {
 public:
  // Accepts null and then does nothing. The child is held by plain pointer, so it must outlive the
  // guard; each use keeps the guard in a block shorter than the child's stay in its list.
  explicit Quietly(Drawable* d) : d_(d) {
    if (d_) {
      // A CallbackRef is saved rather than a plain pointer, so an owner destroyed meanwhile still
      // reads as null after the restore.
      saved_ = d_->callback;
      d_->callback = nullptr;
    }
  }
  ~Quietly() {
    if (d_) d_->callback = saved_;
  }
  // A copy would put the callback back when the first of the two guards ended, while the other was
  // still meant to hold it off.
  Quietly(const Quietly&) = delete;
  Quietly& operator=(const Quietly&) = delete;

 private:
  Drawable* d_;
  Drawable::CallbackRef saved_;
};

bool anyPadding(const Rect& r) {
  return r.left != 0 || r.top != 0 || r.right != 0 || r.bottom != 0;
}

}  // namespace

// ---- LayerDrawable ----

LayerDrawable::LayerDrawable(std::vector<std::shared_ptr<Drawable>> drawables) {
  layers.reserve(drawables.size());
  for (auto& d : drawables) {
    // Adoption comes before the move, which leaves d null. A null entry still takes a slot, so
    // layer indices match the caller's vector.
    adopt(d);
    Layer l;
    l.drawable = std::move(d);
    layers.push_back(std::move(l));
  }
}

LayerDrawable::~LayerDrawable() {
  // A layer's drawable may be shared and live on. One that has since been adopted by another owner
  // keeps that owner.
  for (const Layer& l : layers) release(l.drawable);
}

void LayerDrawable::draw(Canvas& canvas) {
  for (const Layer& l : layers) {
    if (l.drawable) l.drawable->draw(canvas);
  }
}

void LayerDrawable::setAlpha(int a) {
  for (const Layer& l : layers) {
    if (l.drawable) l.drawable->setAlpha(a);
  }
}

void LayerDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  for (const Layer& l : layers) {
    if (l.drawable) l.drawable->setColorFilter(filter);
  }
}

// Works from the bottom layer up: each layer's size is enlarged by its own insets and by the
// padding of all layers below it, and the largest result wins. With a bottom layer 100 wide and
// padded 8 on each side, a second layer 90 wide with insets of 2 needs 90 + 4 + 16 = 110, so the
// answer is 110.
int LayerDrawable::intrinsic(bool horizontal) const {
  int best = -1;
  Rect pad;
  for (const Layer& l : layers) {
    if (!l.drawable) continue;
    int size = horizontal ? l.drawable->getIntrinsicWidth() : l.drawable->getIntrinsicHeight();
    int candidate = -1;
    // A layer without a size of its own adds no candidate, but its padding below still counts for
    // the layers above it. If no layer has a size the answer stays -1.
    if (size >= 0) {
      candidate = horizontal ? size + l.insetLeft + l.insetRight + pad.left + pad.right
                             : size + l.insetTop + l.insetBottom + pad.top + pad.bottom;
    }
    best = std::max(best, candidate);
    Rect p;
    l.drawable->getPadding(p);
    pad.left += p.left;
    pad.top += p.top;
    pad.right += p.right;
    pad.bottom += p.bottom;
  }
  return best;
}

int LayerDrawable::getIntrinsicWidth() const { return intrinsic(true); }
int LayerDrawable::getIntrinsicHeight() const { return intrinsic(false); }

bool LayerDrawable::getPadding(Rect& out) const {
  out.setEmpty();
  for (const Layer& l : layers) {
    if (!l.drawable) continue;
    Rect p;
    l.drawable->getPadding(p);
    out.left += p.left;
    out.top += p.top;
    out.right += p.right;
    out.bottom += p.bottom;
  }
  return anyPadding(out);
}

bool LayerDrawable::isStateful() const {
  return std::any_of(layers.begin(), layers.end(),
                     [](const Layer& l) { return l.drawable && l.drawable->isStateful(); });
}

// The answer tells only whether this drawable's own flag changed; the layers' answers are dropped.
bool LayerDrawable::setVisible(bool v, bool restart) {
  bool changed = Drawable::setVisible(v, restart);
  for (const Layer& l : layers) {
    if (l.drawable) l.drawable->setVisible(v, restart);
  }
  return changed;
}

// Nests the layers: each is placed inside the summed padding of those beneath it, then moved in by
// its own insets. In bounds 0 to 200, over a bottom layer padded 8, a layer with insets of 2 spans
// 10 to 190. Insets are not summed, so they move their own layer only. This must follow the same
// sums as intrinsic().
void LayerDrawable::onBoundsChange(const Rect& b) {
  Rect pad;
  for (const Layer& l : layers) {
    if (!l.drawable) continue;
    l.drawable->setBounds(b.left + l.insetLeft + pad.left, b.top + l.insetTop + pad.top,
                          b.right - l.insetRight - pad.right,
                          b.bottom - l.insetBottom - pad.bottom);
    Rect p;
    l.drawable->getPadding(p);
    pad.left += p.left;
    pad.top += p.top;
    pad.right += p.right;
    pad.bottom += p.bottom;
  }
}

bool LayerDrawable::onStateChange(const std::vector<int>& s) {
  bool changed = false;
  for (const Layer& l : layers) {
    // The loop does not stop at the first change, because every stateful layer has to receive the
    // new state.
    if (l.drawable && l.drawable->isStateful() && l.drawable->setState(s)) changed = true;
  }
  // A layer's padding may differ in its new state, which would move the layers above it, so all
  // are placed again.
  if (changed) onBoundsChange(bounds);
  return changed;
}

bool LayerDrawable::onLevelChange(int l) {
  bool changed = false;
  for (const Layer& layer : layers) {
    if (layer.drawable && layer.drawable->setLevel(l)) changed = true;
  }
  if (changed) onBoundsChange(bounds);
  return changed;
}

void LayerDrawable::setId(int index, int id) { layers.at(index).id = id; }

void LayerDrawable::setLayerInset(int index, int left, int top, int right, int bottom) {
  // Throws std::out_of_range for a bad index, before anything has changed.
  Layer& l = layers.at(index);
  l.insetLeft = left;
  l.insetTop = top;
  l.insetRight = right;
  l.insetBottom = bottom;
  onBoundsChange(bounds);
  invalidateSelf();
}

// Replaces the drawable in a slot while the slot keeps its id and insets. Passing null empties the
// slot without removing it, so the other indices stay valid.
void LayerDrawable::setDrawable(int index, std::shared_ptr<Drawable> d) {
  Layer& l = layers.at(index);
  // Must run before the assignment, while the slot still names the old drawable; otherwise that
  // one would go on reporting here.
  release(l.drawable);
  l.drawable = std::move(d);
  if (Drawable* c = l.drawable.get()) {
    adopt(l.drawable);
    // The newcomer missed earlier changes, so it is given the current state, level and visibility.
    // Its bounds come from the pass over all layers below, since its padding also affects the
    // layers above.
    c->setState(state);
    c->setLevel(level);
    c->setVisible(visible, true);
  }
  onBoundsChange(bounds);
  invalidateSelf();
}

std::shared_ptr<Drawable> LayerDrawable::findDrawableByLayerId(int id) const {
  // Searches from the top, so among layers with the same id the last one wins. Null can mean
  // either no such id or a matching layer with an empty slot.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if (it->id == id) return it->drawable;
  }
  return nullptr;
}

bool LayerDrawable::setDrawableByLayerId(int id, std::shared_ptr<Drawable> d) {
  // Searches in the same order as findDrawableByLayerId, so with duplicate ids both reach the same
  // layer.
  for (int i = static_cast<int>(layers.size()) - 1; i >= 0; i--) {
    if (layers[i].id == id) {
      setDrawable(i, std::move(d));
      return true;
    }
  }
  return false;
}

// ---- StateListDrawable ----

StateListDrawable::~StateListDrawable() {
  for (const Entry& e : entries) release(e.drawable);
}

// Turns any index outside the list into null, so -1 serves as "none" for both currentIndex and
// lastIndex. An entry may also hold a null drawable.
Drawable* StateListDrawable::child(int index) const {
  if (index < 0 || index >= static_cast<int>(entries.size())) return nullptr;
  return entries[index].drawable.get();
}

// The first matching entry wins, so specific specs must be added before general ones; an empty
// spec placed first would hide all the rest.
int StateListDrawable::select(const std::vector<int>& stateSet) const {
  int n = static_cast<int>(entries.size());
  for (int i = 0; i < n; i++) {
    if (StateSet::stateSetMatches(entries[i].stateSpec, stateSet)) return i;
  }
  // With no match, falls back to the first entry that fits an empty state set, meaning one that
  // requires no state. For the set {PRESSED} and a single entry {-PRESSED}, the first pass fails
  // and this one picks entry 0.
  static const std::vector<int> kNone;
  for (int i = 0; i < n; i++) {
    if (StateSet::stateSetMatches(entries[i].stateSpec, kNone)) return i;
  }
  return -1;
}

void StateListDrawable::addState(std::vector<int> stateSpec, std::shared_ptr<Drawable> d) {
  if (d) {
    // Children wait hidden until they are chosen. A new one is hidden before adoption, so this
    // change sends no request here.
    d->setVisible(false, true);
    adopt(d);
  }
  entries.push_back({std::move(stateSpec), std::move(d)});
  // Chooses again at once, because the new entry may be the first to match the present state.
  onStateChange(state);
}

// Passes the state on, then chooses an entry. If the choice stays the same, the child's own answer
// is returned; otherwise the children are swapped, the fades start and the answer is true.
bool StateListDrawable::onStateChange(const std::vector<int>& s) {
  bool answer = false;
  if (Drawable* last = child(lastIndex)) {
    answer = last->setState(s);
  } else if (Drawable* cur = child(currentIndex)) {
    answer = cur->setState(s);
  }
  int next = select(s);
  if (next == currentIndex) return answer;

  long long now = SystemClock::uptimeMillis();
  if (exitFadeDuration < 1) {
    if (Drawable* cur = child(currentIndex)) {
      Quietly q(cur);
      cur->setVisible(false, false);
    }
  } else {
    // At most two children are shown at once, so one still fading out is dropped when another swap
    // begins. It must be hidden before the new child is shown, as they can be the same: going from
    // A to B and back to A mid-fade hides A here, makes B the outgoing child and then shows A
    // again.
    if (Drawable* last = child(lastIndex)) {
      Quietly q(last);
      last->setVisible(false, false);
    }
    // An entry with a null drawable has nothing to fade out.
    lastIndex = child(currentIndex) ? currentIndex : -1;
  }
  currentIndex = next;
  fadeStart = now;

  // Bounds, alpha and visibility changes reach only the children on show, so the chosen one is
  // brought up to date here. The guard keeps its requests from the owner, and the single
  // invalidateSelf below stands for them all.
  if (Drawable* cur = child(currentIndex)) {
    Quietly q(cur);
    if (enterFadeDuration < 1) {
      if (cur->getAlpha() != alpha) cur->setAlpha(alpha);
    } else {
      // Starts fully transparent; draw() raises the alpha as time passes.
      cur->setAlpha(0);
    }
    cur->setVisible(visible, true);
    cur->setState(state);
    cur->setLevel(level);
    cur->setBounds(bounds);
  }
  invalidateSelf();
  return true;
}

// Advances the fades as well as drawing: alphas are worked out from the clock on each pass, so a
// late or skipped frame does not stretch a fade.
void StateListDrawable::draw(Canvas& canvas) {
  long long now = SystemClock::uptimeMillis();
  bool fading = false;
  Drawable* cur = child(currentIndex);
  if (cur) {
    int a = alpha;
    if (enterFadeDuration >= 1 && now < fadeStart + enterFadeDuration) {
      // Runs from 0 to 255 over the duration and is then scaled by this drawable's alpha. With a
      // 200 ms fade, 50 ms in, 150 * 255 / 200 = 191 remains, so p is 64; under an alpha of 128
      // the child gets 64 * 128 / 255 = 32.
      long long p = 255 - (fadeStart + enterFadeDuration - now) * 255 / enterFadeDuration;
      a = static_cast<int>(p * alpha / 255);
      fading = true;
    }
    if (cur->getAlpha() != a) {
      // Without the guard, a child that answers an alpha change with a redraw request would
      // invalidate the owner in the middle of its own draw.
      Quietly q(cur);
      cur->setAlpha(a);
    }
  }
  Drawable* last = child(lastIndex);
  if (last) {
    // The fade out is over: the child is hidden and forgotten before the drawing below, so it does
    // not appear in this pass.
    if (exitFadeDuration < 1 || now >= fadeStart + exitFadeDuration) {
      Quietly q(last);
      last->setVisible(false, false);
      lastIndex = -1;
      last = nullptr;
    } else {
      // The mirror of the fade in, falling from 255 to 0. With a 200 ms fade, 50 ms in, q is 191.
      long long q = (fadeStart + exitFadeDuration - now) * 255 / exitFadeDuration;
      int a = static_cast<int>(q * alpha / 255);
      if (last->getAlpha() != a) {
        Quietly quiet(last);
        last->setAlpha(a);
      }
      fading = true;
    }
  }
  // The outgoing child is painted over the incoming one.
  if (cur) cur->draw(canvas);
  if (last) last->draw(canvas);

  if (fading && callback) {
    if (!fadeTick_) {
      // The runnable holds only a weak reference, so a pending tick does not keep this drawable
      // alive and does nothing once it is gone. It is built once and used again for later ticks.
      std::weak_ptr<Drawable> self = weak_from_this();
      fadeTick_ = Runnable([self] {
        if (auto d = self.lock()) d->invalidateSelf();
      });
    }
    // Each fading pass books the next redraw 16 ms ahead; the chain ends with the first pass in
    // which neither child is fading.
    scheduleSelf(fadeTick_, now + 16);
  }
}

// Ends both fades at once: the outgoing child is hidden and the current one takes its full alpha
// without waiting for a draw.
void StateListDrawable::jumpToCurrentState() {
  if (Drawable* last = child(lastIndex)) {
    last->jumpToCurrentState();
    Quietly q(last);
    last->setVisible(false, false);
  }
  lastIndex = -1;
  fadeStart = 0;
  if (Drawable* cur = child(currentIndex)) {
    cur->jumpToCurrentState();
    if (cur->getAlpha() != alpha) {
      Quietly q(cur);
      cur->setAlpha(alpha);
    }
  }
  invalidateSelf();
}

void StateListDrawable::setAlpha(int a) {
  if (a == alpha) return;
  alpha = a;
  // If the current child is fading in, the next draw replaces this value with the scaled one. An
  // outgoing child is also updated there, and hidden children get the alpha when chosen.
  if (Drawable* cur = child(currentIndex)) cur->setAlpha(a);
  invalidateSelf();
}

void StateListDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  // Reaches hidden children too, because onStateChange does not hand over a filter when it chooses
  // a child.
  for (const Entry& e : entries) {
    if (!e.drawable) continue;
    Quietly q(e.drawable.get());
    e.drawable->setColorFilter(filter);
  }
  invalidateSelf();
}

// Follows the current child, so the size can change with the state; -1 when there is none.
int StateListDrawable::getIntrinsicWidth() const {
  Drawable* cur = child(currentIndex);
  return cur ? cur->getIntrinsicWidth() : -1;
}

int StateListDrawable::getIntrinsicHeight() const {
  Drawable* cur = child(currentIndex);
  return cur ? cur->getIntrinsicHeight() : -1;
}

// Takes the largest value per side over all children that report padding, not just the current
// one, so content need not move when the state changes. Children with 4, 4, 4, 4 and 8, 2, 8, 2
// give 8, 4, 8, 4.
bool StateListDrawable::getPadding(Rect& out) const {
  out.setEmpty();
  bool reported = false;
  for (const Entry& e : entries) {
    if (!e.drawable) continue;
    Rect p;
    if (!e.drawable->getPadding(p)) continue;
    reported = true;
    out.left = std::max(out.left, p.left);
    out.top = std::max(out.top, p.top);
    out.right = std::max(out.right, p.right);
    out.bottom = std::max(out.bottom, p.bottom);
  }
  if (reported) return anyPadding(out);
  if (Drawable* cur = child(currentIndex)) return cur->getPadding(out);
  return false;
}

std::shared_ptr<Drawable> StateListDrawable::getCurrent() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(entries.size())) return nullptr;
  return entries[currentIndex].drawable;
}

bool StateListDrawable::setVisible(bool v, bool restart) {
  bool changed = Drawable::setVisible(v, restart);
  // Only the children on show follow the flag; the others stay hidden until onStateChange picks
  // them.
  if (Drawable* last = child(lastIndex)) last->setVisible(v, restart);
  if (Drawable* cur = child(currentIndex)) cur->setVisible(v, restart);
  return changed;
}

void StateListDrawable::onBoundsChange(const Rect& b) {
  if (Drawable* last = child(lastIndex)) last->setBounds(b);
  if (Drawable* cur = child(currentIndex)) cur->setBounds(b);
}

// ---- LevelListDrawable ----

LevelListDrawable::~LevelListDrawable() {
  for (const LevelEntry& e : levels) release(e.drawable);
}

Drawable* LevelListDrawable::current() const {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(levels.size())) return nullptr;
  return levels[currentIndex].drawable.get();
}

void LevelListDrawable::addLevel(int low, int high, std::shared_ptr<Drawable> d) {
  if (d) {
    d->setVisible(false, true);
    adopt(d);
  }
  levels.push_back({low, high, std::move(d)});
  // The new range may cover the present level, so the choice is made again.
  onLevelChange(level);
}

bool LevelListDrawable::onLevelChange(int l) {
  int next = -1;
  for (int i = 0; i < static_cast<int>(levels.size()); i++) {
    // Both ends belong to the range and the first match wins: with ranges 0 to 10 and 10 to 20,
    // level 10 picks the first.
    if (levels[i].low <= l && l <= levels[i].high) {
      next = i;
      break;
    }
  }
  if (next == currentIndex) {
    Drawable* cur = current();
    // The same child stays, so it just receives the level, and its answer tells whether anything
    // changed.
    return cur && cur->setLevel(l);
  }
  // The old child is hidden before the new one is shown; if two entries share one drawable, it
  // therefore ends up visible.
  if (Drawable* old = current()) {
    Quietly q(old);
    old->setVisible(false, false);
  }
  currentIndex = next;
  if (Drawable* cur = current()) {
    Quietly q(cur);
    cur->setVisible(visible, true);
    cur->setState(state);
    cur->setLevel(level);
    cur->setBounds(bounds);
  }
  invalidateSelf();
  return true;
}

void LevelListDrawable::draw(Canvas& canvas) {
  if (Drawable* cur = current()) cur->draw(canvas);
}

void LevelListDrawable::setAlpha(int a) {
  // Goes to every child, hidden ones included, since no alpha is stored here to hand over when a
  // child is chosen.
  for (const LevelEntry& e : levels) {
    if (e.drawable) e.drawable->setAlpha(a);
  }
}

void LevelListDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  for (const LevelEntry& e : levels) {
    if (e.drawable) e.drawable->setColorFilter(filter);
  }
}

int LevelListDrawable::getIntrinsicWidth() const {
  Drawable* cur = current();
  return cur ? cur->getIntrinsicWidth() : -1;
}

int LevelListDrawable::getIntrinsicHeight() const {
  Drawable* cur = current();
  return cur ? cur->getIntrinsicHeight() : -1;
}

std::shared_ptr<Drawable> LevelListDrawable::getCurrent() {
  if (currentIndex < 0 || currentIndex >= static_cast<int>(levels.size())) return nullptr;
  return levels[currentIndex].drawable;
}

void LevelListDrawable::onBoundsChange(const Rect& b) {
  if (Drawable* cur = current()) cur->setBounds(b);
}

// ---- SingleDrawableWrapper ----

void SingleDrawableWrapper::setAlpha(int a) {
  if (drawable) drawable->setAlpha(a);
}
void SingleDrawableWrapper::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  if (drawable) drawable->setColorFilter(std::move(filter));
}
int SingleDrawableWrapper::getIntrinsicWidth() const {
  return drawable ? drawable->getIntrinsicWidth() : -1;
}
int SingleDrawableWrapper::getIntrinsicHeight() const {
  return drawable ? drawable->getIntrinsicHeight() : -1;
}
void SingleDrawableWrapper::onBoundsChange(const Rect& b) {
  if (drawable) drawable->setBounds(b);
}
// The level is not passed to the child. The clip and rotate wrappers read it when they draw, so a
// change only needs a redraw.
bool SingleDrawableWrapper::onLevelChange(int) {
  invalidateSelf();
  return true;
}

// ---- ClipDrawable ----

ClipDrawable::ClipDrawable(std::shared_ptr<Drawable> d, int g, int o)
    : SingleDrawableWrapper(std::move(d)), gravity(g), orientation(o) {}

Rect ClipDrawable::clipRect() const {
  int w = bounds.width(), h = bounds.height();
  // The orientation is tested as bits, so a value of 3 shrinks both axes. At level 2500 a width of
  // 200 loses 7500 * 200 / 10000 = 150 and leaves 50; level 10000 keeps it whole.
  if (orientation & HORIZONTAL) w -= (10000 - level) * w / 10000;
  if (orientation & VERTICAL) h -= (10000 - level) * h / 10000;
  Rect r = bounds;
  // Bits 2 and 4 of the gravity pick the start and end edges and bit 8 asks for clipping. For
  // bounds 0 to 200 and a width of 50, bit 4 alone gives 150 to 200. The vertical axis uses the
  // same bits shifted left by four.
  detail::placeAxis(gravity & 6, 2, 4, (gravity & 8) != 0, bounds.left, bounds.right, w, r.left,
                    r.right);
  detail::placeAxis(gravity & 0x60, 0x20, 0x40, (gravity & 0x80) != 0, bounds.top, bounds.bottom, h,
                    r.top, r.bottom);
  // No length left on either axis means nothing is shown, whatever placement was worked out above.
  if (w <= 0 || h <= 0) r.setEmpty();
  return r;
}

void ClipDrawable::draw(Canvas& canvas) {
  // Level 0 draws nothing even when the orientation names no axis to shrink.
  if (!drawable || level == 0) return;
  Rect r = clipRect();
  if (r.isEmpty()) return;
  int saved = canvas.save();
  canvas.clipRect(RectF(r));
  drawable->draw(canvas);
  // Returning to the saved count also undoes any saves the child left open, so the clip cannot
  // leak into later drawing.
  canvas.restoreToCount(saved);
}

bool ClipDrawable::isStateful() const { return drawable && drawable->isStateful(); }
bool ClipDrawable::onStateChange(const std::vector<int>& s) {
  return drawable && drawable->setState(s);
}

// ---- RotateDrawable ----

float RotateDrawable::angle() const {
  // Linear between the two angles: from 0 to 360, level 2500 gives 90 degrees.
  return fromDegrees + (toDegrees - fromDegrees) * (static_cast<float>(level) / 10000.0f);
}

void RotateDrawable::draw(Canvas& canvas) {
  if (!drawable) return;
  const Rect& cb = drawable->bounds;
  // A relative pivot is a fraction of the child's size, otherwise an offset in pixels, and both
  // count from the child's own edge. With a left edge of 10 and a width of 100, 0.5 means x = 60
  // when relative and 10.5 when not.
  float px = static_cast<float>(cb.left) +
             (pivotXRelative ? pivotX * static_cast<float>(cb.width()) : pivotX);
  float py = static_cast<float>(cb.top) +
             (pivotYRelative ? pivotY * static_cast<float>(cb.height()) : pivotY);
  int saved = canvas.save();
  canvas.rotate(angle(), px, py);
  drawable->draw(canvas);
  canvas.restoreToCount(saved);
}

void RotateDrawable::setDrawable(std::shared_ptr<Drawable> child) {
  // The old child is let go while the field still names it. Passing the same child again also
  // works, as it is adopted anew below.
  release(drawable);
  drawable = std::move(child);
  adopt(drawable);
  invalidateSelf();
}

void RotateDrawable::setFromDegrees(float degrees) {
  fromDegrees = degrees;
  invalidateSelf();
}
void RotateDrawable::setToDegrees(float degrees) {
  toDegrees = degrees;
  invalidateSelf();
}
void RotateDrawable::setPivotX(float x) {
  pivotX = x;
  invalidateSelf();
}
void RotateDrawable::setPivotY(float y) {
  pivotY = y;
  invalidateSelf();
}
void RotateDrawable::setPivotXRelative(bool relative) {
  pivotXRelative = relative;
  invalidateSelf();
}
void RotateDrawable::setPivotYRelative(bool relative) {
  pivotYRelative = relative;
  invalidateSelf();
}

// ---- InsetDrawable ----

InsetDrawable::InsetDrawable(std::shared_ptr<Drawable> c, int left, int top, int right, int bottom)
    : child(std::move(c)), insetLeft(left), insetTop(top), insetRight(right), insetBottom(bottom) {
  adopt(child);
}

InsetDrawable::~InsetDrawable() { release(child); }

void InsetDrawable::draw(Canvas& canvas) {
  if (child) child->draw(canvas);
}
void InsetDrawable::setAlpha(int a) {
  if (child) child->setAlpha(a);
}
void InsetDrawable::setColorFilter(std::shared_ptr<ColorFilter> filter) {
  if (child) child->setColorFilter(std::move(filter));
}
int InsetDrawable::getIntrinsicWidth() const {
  int w = child ? child->getIntrinsicWidth() : -1;
  // An unknown size stays -1 instead of growing by the insets. A child 48 wide with insets of 8
  // reports 64.
  return w >= 0 ? w + insetLeft + insetRight : -1;
}
int InsetDrawable::getIntrinsicHeight() const {
  int h = child ? child->getIntrinsicHeight() : -1;
  return h >= 0 ? h + insetTop + insetBottom : -1;
}
bool InsetDrawable::getPadding(Rect& out) const {
  // Content has to clear the inset and then the child's own padding: a child padded 4 inside an
  // inset of 8 gives 12.
  if (child) child->getPadding(out);
  out.left += insetLeft;
  out.top += insetTop;
  out.right += insetRight;
  out.bottom += insetBottom;
  return true;
}
bool InsetDrawable::isStateful() const { return child && child->isStateful(); }
void InsetDrawable::onBoundsChange(const Rect& b) {
  if (child) {
    // The child gets the bounds less the insets: 0 to 100 with insets of 8 becomes 8 to 92.
    child->setBounds(b.left + insetLeft, b.top + insetTop, b.right - insetRight,
                     b.bottom - insetBottom);
  }
}
bool InsetDrawable::onStateChange(const std::vector<int>& s) { return child && child->setState(s); }

}  // namespace droid
