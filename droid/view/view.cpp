// View identity, side records, posting, the host seam, measure, layout,
// damage and the view's transform.

#include "droid/view/view.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <string>
#include <unordered_map>

#include "droid/lang/exceptions.h"
#include "droid/lang/pooled_copy.h"
#include "droid/lang/system.h"
#include "droid/view/animator.h"
#include "droid/view/view_group.h"

namespace droid {

// ---------------------------------------------------------------------------
// The host seam.

namespace {
// Held by raw pointer and not owned here. The wrappers below that use it test it first, so view
// code also runs with no host installed: density is then 1, the surface is 0 by 0 and the window
// counts as visible.
ViewHost* gHost = nullptr;
}  // namespace

namespace t2 {

void setViewHost(ViewHost* host) { gHost = host; }
ViewHost* viewHost() { return gHost; }
float density() { return gHost ? gHost->density() : 1.0f; }
int surfaceW() { return gHost ? gHost->surfaceWidth() : 0; }
int surfaceH() { return gHost ? gHost->surfaceHeight() : 0; }
ViewHost::Window* windowOf(const View* view) { return view ? view->hostWindow : nullptr; }
void damage(ViewHost::Window* window, const Rect& rect) {
  if (window && gHost) gHost->damage(window, rect);
}
void scheduleLayout(ViewHost::Window* window) {
  if (window && gHost) gHost->scheduleLayout(window);
}
// True only for an attached view whose own window is in a layout pass; markLayout relies on it to
// decide whether the host must be told about a request made mid-pass.
bool inLayout(const View* view) {
  return view && view->attached && view->hostWindow && gHost && gHost->inLayout(view->hostWindow);
}
void layoutDuringLayout(View* view) {
  if (view && gHost) gHost->layoutDuringLayout(view);
}
// An empty runnable is dropped, and so is one posted while no host is set; nothing is kept for a
// host installed later.
void postAnimation(View* view, const Runnable& runnable) {
  if (runnable.empty() || !gHost) return;
  gHost->postAnimation(view, runnable);
}
bool removeAnimation(const Runnable& runnable) {
  return gHost && !runnable.empty() && gHost->removeAnimation(runnable);
}
bool windowVisible() { return gHost ? gHost->windowVisible() : true; }

namespace {
// Parent first: the view's own callback runs while its children still hold the old value. The walk
// goes over a PooledCopy instead of the live list because a callback may add or remove children.
void applyWindowVisibilityTree(View* view, int value) {
  view->windowVisibility = value;
  view->onWindowVisibilityChanged(value);
  viewDrawableVisibility(view);
  if (auto* group = dynamic_cast<ViewGroup*>(view)) {
    PooledCopy copy(group->children);
    for (auto& child : copy) applyWindowVisibilityTree(child.get(), value);
  }
}
}  // namespace

void applyWindowVisibility(View* root, bool visible) {
  if (!root) return;
  // Holds a strong reference for the whole walk, since a visibility callback could release the
  // last outside owner of the root.
  auto keep = root->weak_from_this().lock();
  applyWindowVisibilityTree(root, visible ? View::VISIBLE : View::INVISIBLE);
}

// ---------------------------------------------------------------------------
// Side records.

namespace {
struct Entry {
  std::type_index type;
  std::unique_ptr<ViewState> record;
};
// The map is allocated once and never deleted, so a view destroyed during static destruction can
// still reach it.
std::unordered_map<const View*, std::vector<Entry>>& registry() {
  static auto* map = new std::unordered_map<const View*, std::vector<Entry>>();
  return *map;
}
}  // namespace

ViewState* findState(const View* view, const std::type_info& type) {
  auto& map = registry();
  auto it = map.find(view);
  if (it == map.end()) return nullptr;
  for (auto& entry : it->second)
    if (entry.type == std::type_index(type)) return entry.record.get();
  return nullptr;
}

// Appends without looking for a record of the same type. findState returns the first match, so a
// second one would stay hidden; callers look first, as the state template does.
void putState(const View* view, const std::type_info& type, std::unique_ptr<ViewState> record) {
  registry()[view].push_back(Entry{std::type_index(type), std::move(record)});
}

void dropStates(const View* view) {
  auto& map = registry();
  auto it = map.find(view);
  if (it == map.end()) return;
  // The records leave the map before any of them is destroyed. A record's destructor may itself
  // use the registry, which would otherwise disturb the vector or iterator in use here.
  std::vector<Entry> records = std::move(it->second);
  map.erase(it);
  for (auto& entry : records) entry.record.reset();
}

// ---------------------------------------------------------------------------
// Small helpers.

float zOf(const View* view) { return view->elevation + view->translationZ; }
bool isGroup(const View* view) { return dynamic_cast<const ViewGroup*>(view) != nullptr; }
long long now() { return SystemClock::uptimeMillis(); }

float densityOf(const Context* context) {
  if (context && gHost)
    if (const DisplayMetrics* metrics = gHost->metricsOf(context)) return metrics->density;
  return density();
}

float spPx(const Context* context, float sp) {
  if (context && gHost)
    if (const DisplayMetrics* metrics = gHost->metricsOf(context))
      return sp * metrics->scaledDensity;
  return sp * density();
}

float shadowExtent(const View* view) {
  float z = view->elevation + view->translationZ;
  // Written as a negated comparison so that a NaN depth also gives no shadow. For z = 4 the result
  // is ceil(6) + 1 = 7 pixels.
  if (!(z > 0)) return 0;
  return std::ceil(1.5f * z) + 1;
}

namespace {
// Maps a rectangle through one level (the view's transform into its parent).
RectF mapUp(const View* view, const RectF& r) {
  // Transforms the four corners one by one and returns their bounding box, which is what a rotated
  // rectangle needs. A 100 by 50 view at the origin, turned 90 degrees about its centre (50, 25),
  // covers about x 25 to 75 and y -25 to 75.
  float pts[8] = {r.left, r.top, r.right, r.top, r.left, r.bottom, r.right, r.bottom};
  float l = 0, t = 0, rr = 0, b = 0;
  for (int i = 0; i < 4; ++i) {
    view->transformToParent(pts[2 * i], pts[2 * i + 1]);
    // The first corner seeds the bounds; starting from the zeros above would stretch every box to
    // include the origin.
    if (i == 0) {
      l = rr = pts[0];
      t = b = pts[1];
    } else {
      l = std::min(l, pts[2 * i]);
      rr = std::max(rr, pts[2 * i]);
      t = std::min(t, pts[2 * i + 1]);
      b = std::max(b, pts[2 * i + 1]);
    }
  }
  return RectF(l, t, rr, b);
}
}  // namespace

// Climbs one level at a time and stops once the rectangle is in the ancestor's coordinates, with
// the ancestor's scroll already subtracted. With a null ancestor, or one that is not on the parent
// chain, the climb goes through the root as well.
RectF mapRectToAncestor(const View* view, RectF rect, const View* ancestor) {
  if (!view || view == ancestor) return rect;
  const View* current = view;
  while (current) {
    rect = mapUp(current, rect);
    const View* up = current->parent;
    if (!up || up == ancestor) break;
    current = up;
  }
  return rect;
}

void markLayout(View* view) {
  if (!view) return;
  // Told before the flags change: a request made while the window is being laid out goes to the
  // host separately, because layout() clears the flag when it finishes.
  if (view->attached && inLayout(view)) layoutDuringLayout(view);
  view->layoutRequested = true;
  View* current = view;
  while (current->parent) {
    View* up = current->parent;
    // A marked parent ends the climb, and no new pass is scheduled from here; repeated requests
    // below the same parent therefore stay cheap.
    if (up->layoutRequested) return;
    up->layoutRequested = true;
    current = up;
  }
  // Reached only when the climb got to the root. A detached tree just keeps its flags.
  if (current->attached) scheduleLayout(current->hostWindow);
}

bool isSelfOrDescendant(const View* view, const View* ancestor) {
  for (const View* v = view; v; v = v->parent)
    if (v == ancestor) return true;
  return false;
}

WidgetHooks& widgetHooks() {
  static WidgetHooks hooks;
  return hooks;
}
int scrollKind(const View* view) {
  auto fn = widgetHooks().scrollKind;
  return fn && view ? fn(view) : 0;
}
// With no hook installed the position is accepted unchanged. A hook may rewrite x and y in place,
// so callers must go on with the changed values.
bool scrollClamp(View* view, int& x, int& y) {
  auto fn = widgetHooks().scrollClamp;
  return fn ? fn(view, x, y) : true;
}
void scrollChanged(View* view) {
  if (auto fn = widgetHooks().scrollChanged) fn(view);
}
void scrollIntoView(View* view) {
  if (auto fn = widgetHooks().scrollIntoView) fn(view);
}

}  // namespace t2

// ---------------------------------------------------------------------------
// Identity and listeners.

View::View(Context* ctx) : context(ctx), outlineProvider(ViewOutlineProvider::BACKGROUND) {}

View* View::findViewWithTag(const Obj& value) {
  if (value.index() == 0) return nullptr;
  return value.equals(tag) ? this : nullptr;
}

// NO_ID is refused explicitly; otherwise a search for -1 would match the first view that was never
// given an id.
View* View::findViewById(int value) { return value != NO_ID && value == id ? this : nullptr; }

namespace {
std::atomic<int> gNextViewId{1};
}  // namespace

namespace t2 {
// Test seam: the next id generateViewId hands out.
void setNextViewIdForTesting(int value) { gNextViewId.store(value); }
}  // namespace t2

// Returns the current counter value and stores its successor, wrapping from 0xFFFFFF to 1, so 0
// and NO_ID are not produced by counting. After a wrap, ids repeat.
int View::generateViewId() {
  int current = gNextViewId.load();
  for (;;) {
    int next = current + 1;
    if (next > 0xFFFFFF) next = 1;
    // A failed exchange reloads current with the stored value, so the next round computes a fresh
    // successor and two threads cannot claim the same step of the counter.
    if (gNextViewId.compare_exchange_weak(current, next)) return current;
  }
}

View* View::getRootView() {
  View* v = this;
  while (v->parent) v = v->parent;
  return v;
}
const View* View::getRootView() const {
  const View* v = this;
  while (v->parent) v = v->parent;
  return v;
}

void View::bringToFront() {
  if (parent) parent->bringChildToFront(this);
}

void View::setOnClickListener(OnClickListener listener) {
  // Clickable is set even for an empty listener, so clearing the listener does not make the view
  // unclickable; use setClickable for that.
  clickable = true;
  onClickListener = std::move(listener);
}

void View::setOnLongClickListener(OnLongClickListener listener) {
  longClickable = true;
  onLongClickListener = std::move(listener);
}

std::shared_ptr<View::LayoutChange> View::addOnLayoutChangeListener(
    std::function<void(View*, int, int, int, int, int, int, int, int)> fn) {
  // The caller shares the record with the view. Clearing its fn silences the listener without
  // touching the list, because layout() skips records with an empty fn.
  auto record = std::make_shared<LayoutChange>();
  record->fn = std::move(fn);
  layoutChangeListeners.push_back(record);
  return record;
}

void View::setMinimumWidth(int w) {
  if (w == minimumWidth) return;
  minimumWidth = w;
  requestLayout();
}
void View::setMinimumHeight(int h) {
  if (h == minimumHeight) return;
  minimumHeight = h;
  requestLayout();
}

namespace {
// NaN on either side counts as a change, so a setter given NaN twice stores it and reports damage
// both times.
bool changedFloat(float current, float value) {
  return std::isnan(value) || std::isnan(current) || current != value;
}
}  // namespace

void View::setElevation(float value) {
  if (!changedFloat(elevation, value)) return;
  elevation = value;
  invalidateParentArea();
}
void View::setPivotX(float value) {
  // Until a pivot is set explicitly, the stored value is not the one in use, so even an equal
  // value must go through. The flag covers both axes: after setPivotX(10) alone, getPivotY returns
  // the stored pivotY instead of half the height.
  if (pivotExplicit && !changedFloat(pivotX, value)) return;
  pivotX = value;
  pivotExplicit = true;
  invalidateParentArea();
}
void View::setPivotY(float value) {
  if (pivotExplicit && !changedFloat(pivotY, value)) return;
  pivotY = value;
  pivotExplicit = true;
  invalidateParentArea();
}
void View::setClipToOutline(bool value) {
  if (value == clipToOutline) return;
  clipToOutline = value;
  invalidate();
}
void View::setOutlineProvider(std::shared_ptr<ViewOutlineProvider> provider) {
  if (provider == outlineProvider) return;
  outlineProvider = std::move(provider);
  invalidate();
}

void View::setLayoutParams(std::shared_ptr<LayoutParams> params) {
  if (!params) throw NullPointerException("Layout parameters cannot be null");
  layoutParams = std::move(params);
  requestLayout();
}

// ---------------------------------------------------------------------------
// Posting.

bool View::post(const Runnable& runnable) {
  // Goes straight to the main looper, so posting works for a detached view too, and the result is
  // true in every case.
  Looper::getMainLooper()->enqueue(runnable, t2::now(), nullptr);
  return true;
}

bool View::postDelayed(const Runnable& runnable, long long delayMillis) {
  long long at = t2::now();
  // A zero or negative delay means now; the due time is never put in the past.
  if (delayMillis > 0) at += delayMillis;
  Looper::getMainLooper()->enqueue(runnable, at, nullptr);
  return true;
}

void View::postOnAnimation(const Runnable& runnable) { t2::postAnimation(this, runnable); }

bool View::removeCallbacks(const Runnable& runnable) {
  if (runnable.empty()) return true;
  // The same runnable may be waiting in the looper queue, through post or postDelayed, or with the
  // host, through postOnAnimation, so both are cleared.
  Looper::getMainLooper()->remove(runnable, nullptr);
  t2::removeAnimation(runnable);
  return true;
}

Handler* View::getHandler() const {
  // One handler serves all views and is never deleted. Only the attached flag decides whether a
  // caller gets it or null.
  static Handler* handler = new Handler(Looper::getMainLooper());
  return attached ? handler : nullptr;
}

void View::postInvalidate() {
  // The weak pointer keeps a pending post from prolonging the view's life. If the view is gone by
  // then, or was never owned by a shared pointer, the runnable does nothing.
  std::weak_ptr<View> weak = weak_from_this();
  post(Runnable([weak] {
    if (auto v = weak.lock()) v->invalidate();
  }));
}

ViewPropertyAnimator& View::animate() {
  if (!propertyAnimator) propertyAnimator = std::make_unique<ViewPropertyAnimator>(this);
  return *propertyAnimator;
}

// ---------------------------------------------------------------------------
// Measure and layout.

int View::resolveSizeAndState(int size, int measureSpec, int childMeasuredState) {
  // AT_MOST 100 with a wanted size of 150 gives 100 plus the TOO_SMALL flag, while a wanted 80
  // stays 80. EXACTLY takes the spec size and sets no flag of its own. The child's state bits are
  // then merged in, so a child that was cut short is reported upwards.
  int mode = MeasureSpec::getMode(measureSpec);
  int specSize = MeasureSpec::getSize(measureSpec);
  int result;
  if (mode == MeasureSpec::AT_MOST)
    result = size > specSize ? (specSize | MEASURED_STATE_TOO_SMALL) : size;
  else if (mode == MeasureSpec::EXACTLY)
    result = specSize;
  else
    result = size;
  return result | (childMeasuredState & MEASURED_STATE_MASK);
}

int View::resolveSize(int size, int measureSpec) {
  return resolveSizeAndState(size, measureSpec, 0) & MEASURED_SIZE_MASK;
}

// AT_MOST is treated like EXACTLY: a plain view fills the offered space and uses its own size only
// when the spec is UNSPECIFIED.
int View::getDefaultSize(int size, int measureSpec) {
  return MeasureSpec::getMode(measureSpec) == MeasureSpec::UNSPECIFIED
             ? size
             : MeasureSpec::getSize(measureSpec);
}

int View::getSuggestedMinimumWidth() const {
  if (!background) return minimumWidth;
  // A drawable may report a negative minimum when it has none, so that is raised to 0 before the
  // comparison.
  return std::max(minimumWidth, std::max(0, background->getMinimumWidth()));
}

int View::getSuggestedMinimumHeight() const {
  if (!background) return minimumHeight;
  return std::max(minimumHeight, std::max(0, background->getMinimumHeight()));
}

int View::getBaseline() const { return -1; }

void View::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  setMeasuredDimension(getDefaultSize(getSuggestedMinimumWidth(), widthMeasureSpec),
                       getDefaultSize(getSuggestedMinimumHeight(), heightMeasureSpec));
}

void View::setMeasuredDimension(int w, int h) {
  // The values may carry state bits above the 24 size bits. The flag set below tells measure()
  // that onMeasure did its duty and tells layout() that a new measurement awaits.
  measuredWidth = w;
  measuredHeight = h;
  measuredDimensionSet = true;
}

void View::measure(int widthSpec, int heightSpec) {
  // Decides whether the stored result can stand. A view measured at 100 by 50 under AT_MOST and
  // then offered EXACTLY 100 by 50 already has the right size, so onMeasure is skipped even though
  // the specs differ.
  bool specChanged = widthSpec != oldWidthMeasureSpec || heightSpec != oldHeightMeasureSpec;
  bool exactly = MeasureSpec::getMode(widthSpec) == MeasureSpec::EXACTLY &&
                 MeasureSpec::getMode(heightSpec) == MeasureSpec::EXACTLY;
  bool sizeMatches = (measuredWidth & MEASURED_SIZE_MASK) == MeasureSpec::getSize(widthSpec) &&
                     (measuredHeight & MEASURED_SIZE_MASK) == MeasureSpec::getSize(heightSpec);
  // A pending layout request forces onMeasure on every call, because measure() does not clear
  // layoutRequested; only layout() does.
  if (layoutRequested || (specChanged && !(exactly && sizeMatches))) {
    measuredDimensionSet = false;
    onMeasure(widthSpec, heightSpec);
    // Catches an onMeasure override that neither calls the base body nor sets a size; without
    // this, stale dimensions would be used silently.
    if (!measuredDimensionSet)
      throw IllegalStateException(
          "View with id " + std::to_string(id) +
          ": onMeasure() did not set the measured dimension by calling setMeasuredDimension()");
  }
  oldWidthMeasureSpec = widthSpec;
  oldHeightMeasureSpec = heightSpec;
}

void View::onLayout(bool, int, int, int, int) {}

void View::layout(int l, int t, int r, int b) {
  int oldL = left, oldT = top, oldR = right, oldB = bottom;
  bool same = l == oldL && t == oldT && r == oldR && b == oldB;
  // Unchanged bounds and no new measurement mean nothing below can differ, so onLayout and the
  // listeners are skipped. After a fresh measurement onLayout runs even at the same bounds, since
  // children may have changed size.
  if (same && !measuredDimensionSet) {
    layoutRequested = false;
    t2::state<t2::LaidOut>(this).laidOut = true;
    return;
  }
  bool changed = false;
  if (!same) {
    // Damage is reported once with the old bounds and once with the new ones, so the vacated area
    // is repainted as well as the covered one.
    invalidateParentArea();
    int oldW = oldR - oldL, oldH = oldB - oldT;
    left = l;
    top = t;
    right = r;
    bottom = b;
    // Called after the four edges are stored, so getWidth and getHeight already give the new size.
    // A pure move does not trigger it.
    if (r - l != oldW || b - t != oldH) onSizeChanged(r - l, b - t, oldW, oldH);
    invalidateParentArea();
    changed = true;
  }
  // Keeps the view alive if onLayout or a listener drops its last outside owner; the fields are
  // still written afterwards.
  auto keep = self();
  onLayout(changed, l, t, r, b);
  measuredDimensionSet = false;
  if (!layoutChangeListeners.empty()) {
    // Listeners may add or remove listeners, so the loop runs over a PooledCopy and not the live
    // vector.
    PooledCopy copy(layoutChangeListeners);
    for (auto& record : copy)
      if (record && record->fn) record->fn(this, l, t, r, b, oldL, oldT, oldR, oldB);
  }
  // Cleared last, which also wipes a mark that onLayout or a listener put on this view.
  layoutRequested = false;
  t2::state<t2::LaidOut>(this).laidOut = true;
}

void View::requestLayout() {
  invalidate();
  t2::markLayout(this);
}

// Sets the flag on this view alone: no ancestor is marked, no pass is scheduled and no damage is
// reported. The next measure() will run onMeasure.
void View::forceLayout() { layoutRequested = true; }

bool View::isInLayout() const { return attached && t2::inLayout(this); }

namespace {
// Moves one edge and leaves the opposite one, so the size changes: with left 10 and right 110,
// setLeft(30) narrows the view from 100 to 80. No layout is requested.
void setEdge(View* view, int& edge, int v) {
  if (v == edge) return;
  view->invalidateParentArea();
  int oldW = view->getWidth(), oldH = view->getHeight();
  edge = v;
  if (view->getWidth() != oldW || view->getHeight() != oldH)
    view->onSizeChanged(view->getWidth(), view->getHeight(), oldW, oldH);
  view->invalidateParentArea();
}
}  // namespace

void View::setLeft(int v) { setEdge(this, left, v); }
void View::setTop(int v) { setEdge(this, top, v); }
void View::setRight(int v) { setEdge(this, right, v); }
void View::setBottom(int v) { setEdge(this, bottom, v); }

void View::setPadding(int l, int t, int r, int b) {
  if (l == paddingLeft && t == paddingTop && r == paddingRight && b == paddingBottom) return;
  paddingLeft = l;
  paddingTop = t;
  paddingRight = r;
  paddingBottom = b;
  requestLayout();
}

void View::scrollTo(int x, int y) {
  // The clamp runs before the comparison because it may change x and y; a scroll past the end that
  // is clamped back to the present position then counts as no scroll.
  if (!t2::scrollClamp(this, x, y)) return;
  if (x == scrollX && y == scrollY) return;
  int oldX = scrollX, oldY = scrollY;
  scrollX = x;
  scrollY = y;
  onScrollChanged(x, y, oldX, oldY);
  t2::scrollChanged(this);
  invalidate();
}

void View::onScrollChanged(int x, int y, int oldX, int oldY) {
  if (onScrollChangeListener) {
    // Calls a copy, so a listener that replaces or clears itself does not destroy the function
    // while it runs.
    auto listener = onScrollChangeListener;
    listener(this, x, y, oldX, oldY);
  }
}

// ---------------------------------------------------------------------------
// Damage.

namespace {

// Carries a rectangle of `view` up to the host; see invalidate and
// invalidateParentArea.
void damageFrom(View* view, RectF r, bool fromParent) {
  if (!view->hostWindow || !view->attached) return;
  const View* c = view;
  // For the parent variant the rectangle is mapped out of the view first and the climb starts at
  // the parent. The view's own visibility and bounds are therefore not tested, which lets shadow
  // margins through and lets a hidden view report its area.
  if (fromParent) {
    r = t2::mapUp(view, r);
    c = view->parent;
  }
  while (c) {
    if (c->visibility != View::VISIBLE) return;
    // Clips to the view's own bounds only where its parent clips children; damage that ends up
    // empty stops the climb, as nothing would be visible.
    if (c->parent && c->parent->clipChildren) {
      RectF bounds(0, 0, static_cast<float>(c->getWidth()), static_cast<float>(c->getHeight()));
      if (!r.intersect(bounds)) return;
    }
    r = t2::mapUp(c, r);
    c = c->parent;
  }
  // Rounds outwards so that partly covered pixels are repainted: 10.3 to 20.2 becomes 10 to 21.
  Rect out(static_cast<int>(std::floor(r.left)), static_cast<int>(std::floor(r.top)),
           static_cast<int>(std::ceil(r.right)), static_cast<int>(std::ceil(r.bottom)));
  t2::damage(view->hostWindow, out);
}

}  // namespace

void View::invalidate() {
  damageFrom(this, RectF(0, 0, static_cast<float>(getWidth()), static_cast<float>(getHeight())),
             false);
}

void View::invalidate(const Rect& dirty) {
  RectF r(dirty);
  // The dirty rectangle is in content coordinates. With scrollY = 40, content rows 50 to 60 appear
  // at 10 to 20 in the view.
  r.offset(static_cast<float>(-scrollX), static_cast<float>(-scrollY));
  damageFrom(this, r, false);
}

void View::invalidateParentArea() {
  // Widened by the shadow on every side, since a shadow is painted outside the view's bounds.
  float e = t2::shadowExtent(this);
  damageFrom(this,
             RectF(-e, -e, static_cast<float>(getWidth()) + e, static_cast<float>(getHeight()) + e),
             true);
}

namespace {
// Damage before and after the write covers both the old and the new place of the view; with only
// one call, a moved view would leave a trace or appear incomplete.
void setProperty(View* view, float& field, float value) {
  if (!changedFloat(field, value)) return;
  view->invalidateParentArea();
  field = value;
  view->invalidateParentArea();
}
}  // namespace

void View::setAlpha(float value) { setProperty(this, alpha, value); }
void View::setTranslationX(float value) { setProperty(this, translationX, value); }
void View::setTranslationY(float value) { setProperty(this, translationY, value); }
void View::setScaleX(float value) { setProperty(this, scaleX, value); }
void View::setScaleY(float value) { setProperty(this, scaleY, value); }
void View::setRotation(float value) { setProperty(this, rotation, value); }

// ---------------------------------------------------------------------------
// Transform.

bool View::hasTransform() const {
  // Negated equalities make NaN count as a transform. Alpha and elevation play no part, as they do
  // not move points.
  return !(translationX == 0) || !(translationY == 0) || !(scaleX == 1) || !(scaleY == 1) ||
         !(rotation == 0);
}

float View::getPivotX() const {
  return pivotExplicit ? pivotX : static_cast<float>(getWidth()) * 0.5f;
}
float View::getPivotY() const {
  return pivotExplicit ? pivotY : static_cast<float>(getHeight()) * 0.5f;
}

namespace {
void sinCos(float degrees, float& s, float& c) {
  double theta = static_cast<double>(degrees) * 3.14159265358979323846 / 180.0;
  s = static_cast<float>(std::sin(theta));
  c = static_cast<float>(std::cos(theta));
}
}  // namespace

// Scales about the pivot, rotates, translates, then adds the view's position and takes off the
// parent's scroll. With left 10, width 100 and scaleX 2, x = 0 becomes (0 - 50) * 2 + 50 + 10 =
// -40.
void View::transformToParent(float& x, float& y) const {
  if (hasTransform()) {
    float px = getPivotX(), py = getPivotY();
    float dx = (x - px) * scaleX;
    float dy = (y - py) * scaleY;
    if (rotation != 0) {
      float s, c;
      sinCos(rotation, s, c);
      float rx = dx * c - dy * s;
      float ry = dx * s + dy * c;
      dx = rx;
      dy = ry;
    }
    x = dx + px + translationX;
    y = dy + py + translationY;
  }
  x += static_cast<float>(left);
  y += static_cast<float>(top);
  if (parent) {
    x -= static_cast<float>(parent->scrollX);
    y -= static_cast<float>(parent->scrollY);
  }
}

// Undoes transformToParent in exactly the reverse order, so a change to one must be mirrored in
// the other. For the example there, -40 - 10 - 50 = -100, and -100 / 2 + 50 gives 0 again.
bool View::transformFromParent(float& x, float& y) const {
  if (parent) {
    x += static_cast<float>(parent->scrollX);
    y += static_cast<float>(parent->scrollY);
  }
  x -= static_cast<float>(left);
  y -= static_cast<float>(top);
  if (!hasTransform()) return true;
  // A view scaled to zero has no inverse. On false, x and y have already been shifted and must not
  // be used.
  if (scaleX == 0 || scaleY == 0) return false;
  float px = getPivotX(), py = getPivotY();
  float ux = x - px - translationX;
  float uy = y - py - translationY;
  if (rotation != 0) {
    float s, c;
    sinCos(rotation, s, c);
    // Rotation by the negative angle: the same sine and cosine with the sine terms swapped in
    // sign.
    float rx = ux * c + uy * s;
    float ry = uy * c - ux * s;
    ux = rx;
    uy = ry;
  }
  x = ux / scaleX + px;
  y = uy / scaleY + py;
  return true;
}

// Holds only the scale, rotation and translation about the pivot. Unlike transformToParent it
// leaves out left, top and the parent's scroll, which a user of the matrix must apply separately.
Matrix View::viewMatrix() const {
  float px = getPivotX(), py = getPivotY();
  Matrix m;
  m.setTranslate(-px, -py);
  m.postScale(scaleX, scaleY);
  if (rotation != 0) m.postRotate(rotation);
  m.postTranslate(px + translationX, py + translationY);
  return m;
}

// ---------------------------------------------------------------------------
// Base bodies that do nothing much.

void View::onInitializeAccessibilityNodeInfo(AccessibilityNodeInfo&) {}
bool View::canScrollVertically(int) const { return false; }
bool View::canScrollHorizontally(int) const { return false; }
void View::onDraw(Canvas&) {}
void View::dispatchDraw(Canvas&) {}
bool View::onGenericMotionEvent(MotionEvent&) { return false; }
bool View::onCharTyped(char32_t) { return false; }
bool View::onCheckIsTextEditor() const { return false; }
void View::onDetachedFromWindow() {}
void View::onVisibilityChanged(View*, int) {}
void View::onWindowVisibilityChanged(int) {}
void View::onWindowFocusChanged(bool) {}
void View::onFocusChanged(bool, int, const Rect*) {}
void View::onSizeChanged(int, int, int, int) {}
void View::onConfigurationChanged(Configuration&) {}

}  // namespace droid
