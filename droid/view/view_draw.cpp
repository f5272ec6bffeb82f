// View drawing: transform, shadow, clips and opacity; background and
// foreground drawables with their state, tint and visibility; position
// queries.

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_set>
#include <utility>

#include "droid/graphics/shader.h"
#include "droid/lang/system.h"
#include "droid/view/animator.h"
#include "droid/view/draw_guard.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {

namespace {

// The list's last colour is the fallback for a state that matches no entry; an empty list falls
// back to 0, which is fully transparent.
int tintColor(const ColorStateList& list, const std::vector<int>& state) {
  int fallback = list.colors.empty() ? 0 : list.colors.back();
  return list.getColorForState(state, fallback);
}

// SRC_IN keeps the drawable's own alpha and replaces its colour, so the shape survives the tint.
// The filter holds one colour already resolved for the given state, so it has to be built again
// when the state changes; drawableStateChanged does that.
void applyTint(Drawable& drawable, const ColorStateList& list, const std::vector<int>& state) {
  drawable.setColorFilter(
      std::make_shared<PorterDuffColorFilter>(tintColor(list, state), PorterDuff::SRC_IN));
}

DrawFailureHandler& drawFailureHandler() {
  // A function-local static is built on first use, so it doesn't depend on the order in which
  // other files' statics are set up.
  static DrawFailureHandler handler;
  return handler;
}

// The classes of view whose drawing failed already: one report each, and
// the set stays as small as the program's own classes.
std::unordered_set<std::type_index>& failedClasses() {
  static std::unordered_set<std::type_index> classes;
  return classes;
}

void drawFailed(const View& view, const std::exception& failure) {
  // typeid on the reference gives the object's real class, so a subclass is counted apart from its
  // base. insert reports false for a class already in the set, which keeps a view that fails in
  // every frame from being reported every time.
  if (!failedClasses().insert(std::type_index(typeid(view))).second) return;
  if (const DrawFailureHandler& handler = drawFailureHandler()) {
    handler(view, failure);
  } else {
    Log::w("View", std::string("A view left out of the frame: ") + failure.what());
  }
}

// The open frame's end of drawing on the steady clock; none outside a frame.
std::optional<std::chrono::steady_clock::time_point>& frameDeadline() {
  static std::optional<std::chrono::steady_clock::time_point> deadline;
  return deadline;
}
// Unlike frameCut, this isn't cleared when a frame begins or ends, so the overrun warning is
// logged once per run of the program.
bool frameCutLogged = false;
// Whether the open frame left a view out.
bool frameCut = false;

// Cuts a drawable loose before the view lets go of it. It is hidden while its callback is still in
// place, then loses the callback, and last its queued runnables go. They are found by the
// drawable's address, the same token scheduleDrawable enqueues them with.
void releaseDrawable(View* view, const std::shared_ptr<Drawable>& drawable) {
  if (!drawable) return;
  if (view->attached) drawable->setVisible(false, false);
  drawable->setCallback(nullptr);
  Looper::getMainLooper()->removeToken(drawable.get());
}

}  // namespace

// ---------------------------------------------------------------------------
// Drawing.

void View::drawWithTransform(Canvas& canvas) {
  // Written as a negated comparison so that a NaN alpha is skipped too; alpha <= 0 would let it
  // through.
  if (visibility != VISIBLE || !(alpha > 0)) return;
  // The budget is tested before the canvas is touched, so a view that is left out has no save to
  // undo. frameCut records the omission for frameDrawCut.
  if (frameDrawSpent()) {
    frameCut = true;
    return;
  }
  // Both exits return to this level. Restoring to it also closes the alpha layer and any saves
  // that drawing left open, which matters most when draw throws halfway.
  int save = canvas.save();
  // The offset comes before the matrix, so the matrix works in the view's own coordinates with the
  // origin at its top left corner. getHitRect relies on the same order: it maps the points first
  // and then adds left and top.
  canvas.translate(static_cast<float>(left), static_cast<float>(top));
  if (hasTransform()) canvas.concat(viewMatrix());
  int w = getWidth(), h = getHeight();
  // The background gets its current size before the outline provider is asked, since a provider is
  // free to read the view's background. draw makes the same check for callers that come to it
  // directly.
  if (background) {
    const Rect& b = background->getBounds();
    if (b.left != 0 || b.top != 0 || b.right != w || b.bottom != h)
      background->setBounds(0, 0, w, h);
  }

  Outline outline;
  bool haveOutline = false;
  if (outlineProvider) {
    outlineProvider->getOutline(*this, outline);
    haveOutline = true;
  }

  float z = elevation + translationZ;
  // The shadow goes down before the clips below, as it spreads beyond the view's box and would be
  // cut off at the edges.
  if (z > 0 && haveOutline && outline.kind != Outline::EMPTY && outline.alpha > 0) {
    // The shadow lies outside the alpha layer opened further down, so the view's alpha has to be
    // multiplied in here. For an opaque shadow colour, an outline alpha of 1 and a view alpha of
    // 0.5, the sum is 0.5 * 61.2 + 0.5 = 31.1, giving 31.
    float effective = outline.alpha < 1 ? outline.alpha * alpha : alpha;
    int colorAlpha = Color::alpha(outlineShadowColor);
    int shadowAlpha =
        static_cast<int>(static_cast<float>(colorAlpha) / 255.0f * effective * 61.2f + 0.5f);
    if (shadowAlpha >= 1) {
      Paint paint;
      paint.flags |= Paint::ANTI_ALIAS_FLAG;
      // Keeps the shadow colour's RGB and puts the computed alpha in the top byte; the unsigned
      // arithmetic lets the shift reach the highest bit without overflowing a signed int.
      paint.setColor(static_cast<int>((static_cast<unsigned>(outlineShadowColor) & 0x00FFFFFFu) |
                                      (static_cast<unsigned>(shadowAlpha & 0xFF) << 24)));
      // Blur and drop both grow with depth: z = 8 gives a radius of 6 and a downward shift of 2.8.
      // The radius never goes under 1.
      paint.setMaskFilter(
          std::make_shared<BlurMaskFilter>(std::max(0.75f * z, 1.0f), BlurMaskFilter::NORMAL));
      int s = canvas.save();
      canvas.translate(0, 0.35f * z);
      RectF r(outline.rect);
      switch (outline.kind) {
        case Outline::RECTANGLE:
          canvas.drawRect(r, paint);
          break;
        case Outline::ROUND_RECT:
          canvas.drawRoundRect(r, outline.radius, outline.radius, paint);
          break;
        case Outline::OVAL:
          canvas.drawOval(r, paint);
          break;
        case Outline::PATH:
          canvas.drawPath(outline.path, paint);
          break;
        default:
          break;
      }
      canvas.restoreToCount(s);
    }
  }

  // The parent's flag decides here, not the view's own: a parent with clipChildren off lets this
  // view paint outside its box.
  if (parent && parent->clipChildren)
    canvas.clipRect(0, 0, static_cast<float>(w), static_cast<float>(h));
  // Rectangles, round rectangles and ovals clip; an outline of kind PATH adds no clip here, though
  // it does shape the shadow.
  if (clipToOutline && haveOutline && outline.kind != Outline::EMPTY) {
    RectF r(outline.rect);
    if (outline.kind == Outline::RECTANGLE) {
      canvas.clipRect(r);
    } else if (outline.kind == Outline::ROUND_RECT || outline.kind == Outline::OVAL) {
      Path path;
      if (outline.kind == Outline::ROUND_RECT)
        path.addRoundRect(r, outline.radius, outline.radius, Path::CW);
      else
        path.addOval(r, Path::CW);
      canvas.clipPath(path);
    }
  }
  // The layer gathers the view with its children and blends them once, so overlapping parts don't
  // show through each other. An alpha of 0.5 becomes 128.
  if (alpha < 1) {
    int layerAlpha = static_cast<int>(alpha * 255.0f + 0.5f);
    auto* group = dynamic_cast<ViewGroup*>(this);
    // Children of a group that doesn't clip may paint outside its box, and bounds on the layer
    // could cut them off, so none are passed.
    if (group && !group->clipChildren) {
      canvas.saveLayerAlpha(nullptr, layerAlpha);
    } else {
      RectF bounds(0, 0, static_cast<float>(w), static_cast<float>(h));
      canvas.saveLayerAlpha(&bounds, layerAlpha);
    }
  }
  // Scrolling comes after the clips, so these stay on the view's box while the content slides
  // beneath them. draw and onDrawForeground add the scroll back for the drawables that must stay
  // put.
  if (scrollX != 0 || scrollY != 0)
    canvas.translate(static_cast<float>(-scrollX), static_cast<float>(-scrollY));
  // Caught per view: an exception ends the drawing of this view only, and the caller carries on
  // with the next. When a nested view drawn through this method throws, its own call catches it
  // first.
  try {
    draw(canvas);
  } catch (const std::exception& e) {
    // The canvas is put back before the report, so it is balanced whatever the handler does.
    canvas.restoreToCount(save);
    drawFailed(*this, e);
    return;
  }
  canvas.restoreToCount(save);
}

void beginFrameDraw(long long budgetMs) {
  // The steady clock doesn't jump when the wall clock is set. A budget of 0 is spent at once,
  // because reaching the deadline already counts as spent.
  frameDeadline() = std::chrono::steady_clock::now() + std::chrono::milliseconds(budgetMs);
  frameCut = false;
}

// Without a deadline drawing is unlimited again. This also clears the cut flag, so frameDrawCut
// has to be read before the frame is ended.
void endFrameDraw() {
  frameDeadline().reset();
  frameCut = false;
}

bool frameDrawCut() { return frameCut; }

bool frameDrawSpent() {
  const auto& deadline = frameDeadline();
  if (!deadline || std::chrono::steady_clock::now() < *deadline) return false;
  if (!frameCutLogged) {
    frameCutLogged = true;
    Log::w("View",
           "A frame's drawing ran past its budget: the views left wait for the next frame.");
  }
  return true;
}

void setDrawFailureHandler(DrawFailureHandler handler) {
  drawFailureHandler() = std::move(handler);
  // Forgetting the earlier failures lets each class report once more, now to the new handler.
  failedClasses().clear();
}

// Paints from back to front: background, own content, children, foreground. The canvas is expected
// to be shifted by the negative scroll already, as drawWithTransform leaves it.
void View::draw(Canvas& canvas) {
  if (background) {
    int w = getWidth(), h = getHeight();
    const Rect& b = background->getBounds();
    if (b.left != 0 || b.top != 0 || b.right != w || b.bottom != h)
      background->setBounds(0, 0, w, h);
    // The background stays fixed while the content scrolls. With scrollY = 40 the canvas stands at
    // -40, so adding 40 puts the background back at 0, and the second translate returns to the
    // scrolled position for the content.
    if (scrollX != 0 || scrollY != 0) {
      canvas.translate(static_cast<float>(scrollX), static_cast<float>(scrollY));
      background->draw(canvas);
      canvas.translate(static_cast<float>(-scrollX), static_cast<float>(-scrollY));
    } else {
      background->draw(canvas);
    }
  }
  onDraw(canvas);
  dispatchDraw(canvas);
  onDrawForeground(canvas);
}

void View::onDrawForeground(Canvas& canvas) {
  if (!foreground) return;
  int w = getWidth(), h = getHeight();
  // The foreground fills the view unless it belongs to a FrameLayout whose gravity is neither 0
  // nor FILL; then its intrinsic size is placed within the view's box.
  Rect target(0, 0, w, h);
  if (auto* frame = dynamic_cast<FrameLayout*>(this)) {
    int g = frame->foregroundGravity;
    if (g != 0 && g != Gravity::FILL)
      Gravity::apply(g, foreground->getIntrinsicWidth(), foreground->getIntrinsicHeight(),
                     Rect(0, 0, w, h), target);
  }
  if (!(foreground->getBounds() == target)) foreground->setBounds(target);
  int save = canvas.save();
  canvas.translate(static_cast<float>(scrollX), static_cast<float>(scrollY));
  foreground->draw(canvas);
  canvas.restoreToCount(save);
}

// ---------------------------------------------------------------------------
// Drawable callbacks.

bool View::verifyDrawable(const Drawable* drawable) const {
  // The null test is needed: without a background or foreground the stored pointer is null, and a
  // null drawable would match it.
  return drawable && (drawable == background.get() || drawable == foreground.get());
}

namespace {
// Also accepts a drawable that is neither background nor foreground but has this view as its
// callback, so widgets can animate drawables of their own. The cast turns the view into its
// Callback base, so that both sides compare the same kind of pointer.
bool belongs(const View* view, Drawable& drawable) {
  return view->verifyDrawable(&drawable) ||
         drawable.getCallback() == static_cast<const Drawable::Callback*>(view);
}
}  // namespace

void View::invalidateDrawable(Drawable& who) {
  if (belongs(this, who)) invalidate();
}

void View::scheduleDrawable(Drawable& who, const Runnable& what, long long when) {
  if (!belongs(this, who) || what.empty()) return;
  // The drawable's address is the token, so unscheduleDrawable and releaseDrawable can remove its
  // runnables without touching those of other drawables.
  Looper::getMainLooper()->enqueue(what, when, &who);
}

void View::unscheduleDrawable(Drawable& who, const Runnable& what) {
  if (!belongs(this, who)) return;
  // An empty runnable stands for everything this drawable has queued.
  if (!what.empty())
    Looper::getMainLooper()->remove(what, &who);
  else
    Looper::getMainLooper()->removeToken(&who);
}

// ---------------------------------------------------------------------------
// Background and foreground.

void View::setBackground(std::shared_ptr<Drawable> drawable) {
  if (drawable == background) return;
  // Holds the former drawable past the assignment below, and lets its minimum size be compared
  // with the new one's.
  std::shared_ptr<Drawable> old = background;
  releaseDrawable(this, old);
  if (drawable) {
    Rect padding;
    // A drawable that reports padding overwrites the view's own; one that reports none leaves it
    // alone, and so does removing the background. Equal padding is filtered out to spare a layout.
    if (drawable->getPadding(padding) &&
        (padding.left != paddingLeft || padding.top != paddingTop ||
         padding.right != paddingRight || padding.bottom != paddingBottom)) {
      paddingLeft = padding.left;
      paddingTop = padding.top;
      paddingRight = padding.right;
      paddingBottom = padding.bottom;
      invalidate();
      t2::markLayout(this);
    }
    // Minimum sizes decide whether a layout is needed. A first background always counts as a
    // change.
    bool sizeChanged = !old || old->getMinimumHeight() != drawable->getMinimumHeight() ||
                       old->getMinimumWidth() != drawable->getMinimumWidth();
    background = drawable;
    if (drawable->isStateful()) drawable->setState(getDrawableState());
    if (attached) drawable->setVisible(isShown(), false);
    if (auto* tint = t2::findState<t2::BackgroundTint>(this); tint && tint->tint)
      applyTint(*drawable, *tint->tint, getDrawableState());
    // The view becomes the callback once state, visibility and tint are set, so that preparing a
    // new drawable doesn't call back into the view.
    drawable->setCallback(this);
    // With equal minimum sizes a repaint is enough; if the padding changed, the layout was already
    // marked above.
    if (!sizeChanged) {
      invalidateParentArea();
      return;
    }
  } else {
    background.reset();
  }
  invalidate();
  t2::markLayout(this);
  invalidateParentArea();
}

void View::setBackgroundResource(int resourceId) {
  std::shared_ptr<Drawable> drawable;
  // Id 0, a missing context or a missing host all leave the drawable null, which removes the
  // background.
  if (resourceId != 0 && context && t2::viewHost())
    drawable = t2::viewHost()->drawableResource(context, resourceId);
  setBackground(std::move(drawable));
}

void View::setBackgroundColor(int color) {
  // An existing ColorDrawable is recoloured in place, which spares an allocation and the layout
  // work of setBackground. Anyone else holding that drawable sees the new colour too.
  if (auto* colorDrawable = dynamic_cast<ColorDrawable*>(background.get())) {
    if (colorDrawable->color != color || colorDrawable->baseColor != color) {
      colorDrawable->color = color;
      colorDrawable->baseColor = color;
      colorDrawable->invalidateSelf();
    }
    invalidateParentArea();
    return;
  }
  setBackground(std::make_shared<ColorDrawable>(color));
}

void View::setForeground(std::shared_ptr<Drawable> drawable) {
  if (drawable == foreground) return;
  releaseDrawable(this, foreground);
  foreground = std::move(drawable);
  if (foreground) {
    if (foreground->isStateful()) foreground->setState(getDrawableState());
    if (attached) foreground->setVisible(isShown(), false);
    foreground->setCallback(this);
  }
  // A layout is needed as well as a repaint, since frameMeasure counts the foreground's padding
  // and minimum size.
  requestLayout();
  invalidate();
}

void View::setBackgroundTintList(std::shared_ptr<ColorStateList> list) {
  // The tint is recorded apart from the drawable, so it may be set before there is a background
  // and outlives a change of one: setBackground applies it to the next. A null list takes the
  // filter off.
  auto& record = t2::state<t2::BackgroundTint>(this);
  record.tint = std::move(list);
  if (background) {
    if (record.tint)
      applyTint(*background, *record.tint, getDrawableState());
    else
      background->setColorFilter(nullptr);
  }
  invalidate();
}

void View::setStateListAnimator(std::shared_ptr<StateListAnimator> animator) {
  // The built-in raising and lowering in drawableStateChanged is switched off, or it would
  // overwrite the elevation and translationZ the animator sets. This and the reset to 0 happen for
  // a null or unchanged animator too.
  if (auto* record = t2::findState<t2::StateAnimator>(this)) record->enabled = false;
  elevation = 0;
  translationZ = 0;
  invalidateParentArea();
  auto& slot = t2::state<t2::ListAnimator>(this);
  if (slot.animator == animator) return;
  slot.animator = std::move(animator);
  if (slot.animator && attached) {
    // A second owner, in case code run by the animator replaces the slot's pointer during the
    // call.
    auto keep = slot.animator;
    keep->setState(this, getDrawableState());
  }
}

// ---------------------------------------------------------------------------
// Drawable state.

const std::vector<int>& View::getDrawableState() const {
  // Seven states make 128 sets: each list is made once and shared, so
  // that asking for the state while drawing makes nothing.
  static constexpr int kStates[] = {
      StateSet::ENABLED,   StateSet::PRESSED,        StateSet::FOCUSED, StateSet::SELECTED,
      StateSet::ACTIVATED, StateSet::WINDOW_FOCUSED, StateSet::CHECKED};
  static constexpr unsigned kSets = 1u << std::size(kStates);
  // Built once and never freed, so a returned reference stays valid to the end of the program. Its
  // contents don't change either: after a state change, callers get a different list, not an
  // altered one.
  static const auto* const lists = [] {
    auto* all = new std::array<std::vector<int>, kSets>();
    for (unsigned bits = 0; bits < kSets; bits++)
      for (unsigned i = 0; i < std::size(kStates); i++)
        if (bits & (1u << i)) (*all)[bits].push_back(kStates[i]);
    return all;
  }();
  // Bit numbers must follow the order of kStates. An enabled, pressed view with no other state has
  // bits 1 + 2 = 3, and list 3 holds ENABLED and PRESSED.
  unsigned bits = 0;
  if (enabled) bits |= 1u << 0;
  if (pressed) bits |= 1u << 1;
  if (isFocused()) bits |= 1u << 2;
  if (selected) bits |= 1u << 3;
  if (activated) bits |= 1u << 4;
  if (attached && hostWindow && hostWindow->hasInputFocus) bits |= 1u << 5;
  if (auto fn = t2::widgetHooks().isChecked; fn && fn(this)) bits |= 1u << 6;
  return (*lists)[bits];
}

void View::drawableStateChanged() {
  const std::vector<int>& state = getDrawableState();
  bool changed = false;
  if (background && background->isStateful()) changed |= background->setState(state);
  if (foreground && foreground->isStateful()) changed |= foreground->setState(state);
  // Reapplying a tint counts as a change without comparing colours, so a tinted background
  // repaints on each call.
  if (auto* tint = t2::findState<t2::BackgroundTint>(this); tint && tint->tint && background) {
    applyTint(*background, *tint->tint, state);
    changed = true;
  }
  if (auto* record = t2::findState<t2::StateAnimator>(this); record && record->enabled) {
    // At density 3 an enabled view rests at 6 and a pressed one adds 12, so drawWithTransform
    // casts its shadow for z = 18. A disabled view drops to 0 on both.
    float d = t2::density();
    float targetElevation = enabled ? 2 * d : 0;
    float targetZ = enabled && pressed ? 4 * d : 0;
    if (elevation != targetElevation) {
      elevation = targetElevation;
      // The shadow falls outside the view's own box, so the parent's area has to be repainted.
      invalidateParentArea();
    }
    if (translationZ != targetZ) {
      translationZ = targetZ;
      invalidateParentArea();
    }
  }
  if (auto* list = t2::findState<t2::ListAnimator>(this); list && list->animator) {
    auto keep = list->animator;
    keep->setState(this, state);
  }
  if (changed) invalidate();
}

void View::refreshDrawableState() { drawableStateChanged(); }

void View::jumpDrawablesToCurrentState() {
  if (background) background->jumpToCurrentState();
  if (foreground) foreground->jumpToCurrentState();
  if (auto* list = t2::findState<t2::ListAnimator>(this); list && list->animator) {
    auto keep = list->animator;
    keep->jumpToCurrentState(this);
  }
}

namespace t2 {

void viewDrawableVisibility(View* view) {
  bool visible = view->attached && view->windowVisibility == View::VISIBLE;
  const View* v = view;
  // One hidden ancestor hides the drawables, and the topmost view must itself be attached. The
  // loop stops at the first failure.
  for (; visible && v; v = v->parent) {
    if (v->visibility != View::VISIBLE) visible = false;
    if (!v->parent && !v->attached) visible = false;
  }
  if (view->background && view->background->isVisible() != visible)
    view->background->setVisible(visible, false);
  if (view->foreground && view->foreground->isVisible() != visible)
    view->foreground->setVisible(visible, false);
  // The hook is called even if nothing changed above, since the widget may have further drawables
  // to update.
  if (auto fn = widgetHooks().drawableVisibility) fn(view, visible);
}

}  // namespace t2

// ---------------------------------------------------------------------------
// Position queries.

void View::getLocationInWindow(int out[2]) const {
  float x = 0, y = 0;
  // Carries the view's own origin upwards, one parent at a time, through each view's position and
  // transform.
  for (const View* v = this; v; v = v->parent) v->transformToParent(x, y);
  out[0] = static_cast<int>(x + 0.5f);
  out[1] = static_cast<int>(y + 0.5f);
}

void View::getLocationOnScreen(int out[2]) const {
  getLocationInWindow(out);
  // A detached view has no window offset to add, so its result stays in the coordinates of its
  // topmost parent.
  if (attached && hostWindow) {
    out[0] += hostWindow->frame.left;
    out[1] += hostWindow->frame.top;
  }
}

void View::getDrawingRect(Rect& rect) const {
  // Given in scrolled content coordinates: with scrollY = 40 and a height of 100, the rectangle
  // runs from 40 to 140.
  rect.set(scrollX, scrollY, scrollX + getWidth(), scrollY + getHeight());
}

void View::getHitRect(Rect& rect) const {
  if (!hasTransform() || !attached) {
    rect.set(left, top, right, bottom);
    return;
  }
  // The four corners are mapped and boxed, as a rotated rectangle is no longer upright. A 100 by
  // 50 view at 0, 0 turned 90 degrees about its centre covers x from 25 to 75 and y from -25 to
  // 75.
  float pts[8] = {0,
                  0,
                  static_cast<float>(getWidth()),
                  0,
                  0,
                  static_cast<float>(getHeight()),
                  static_cast<float>(getWidth()),
                  static_cast<float>(getHeight())};
  viewMatrix().mapPoints(pts, 4);
  // Starts inside out, so the first corner sets all four sides.
  RectF box(1e30f, 1e30f, -1e30f, -1e30f);
  for (int i = 0; i < 4; ++i) {
    float x = pts[2 * i] + static_cast<float>(left);
    float y = pts[2 * i + 1] + static_cast<float>(top);
    box.left = std::min(box.left, x);
    box.top = std::min(box.top, y);
    box.right = std::max(box.right, x);
    box.bottom = std::max(box.bottom, y);
  }
  box.round(rect);
}

bool View::getGlobalVisibleRect(Rect& rect) const {
  // For an empty view rect is left as the caller passed it.
  if (getWidth() <= 0 || getHeight() <= 0) return false;
  RectF r(0, 0, static_cast<float>(getWidth()), static_cast<float>(getHeight()));
  const View* v = this;
  while (v->parent) {
    const View* up = v->parent;
    r = t2::mapRectToAncestor(v, r, up);
    RectF bounds(0, 0, static_cast<float>(up->getWidth()), static_cast<float>(up->getHeight()));
    // Each ancestor's box cuts the area, whether or not that ancestor clips its children. Once
    // nothing is left the climb stops; rect is still written, but the result is false.
    if (!r.intersect(bounds)) {
      r.roundOut(rect);
      return false;
    }
    v = up;
  }
  r = t2::mapRectToAncestor(v, r, nullptr);
  r.round(rect);
  // Tested after rounding, so a sliver that rounds to no width or height counts as not visible.
  return rect.left < rect.right && rect.top < rect.bottom;
}

}  // namespace droid
