/*
 * Lays out a tree of views, built for one design size, in whatever room the window gives it. The
 * first measure fixes the design width, measures the content there and records its views; each
 * measure then derives a scale from the room and, if it changed, writes the recorded values times
 * that scale into the views. Records are right only when taken at scale 1, so refit() restores
 * that scale before it drops them and takes new ones. The static helpers work out a similar ratio
 * from the activity's free space, to size the window itself.
 */
#include "game/ui/NativeFit.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "droid/app/dialog.h"
#include "droid/app/window.h"
#include "droid/lang/exceptions.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/session/GameContext.h"
#include "game/session/WindowShell.h"

namespace orvek {

namespace {

using droid::MeasureSpec;

// round(v × s): halves round up, computed in float.
int scaled(float v, float s) { return static_cast<int>(std::floor(v * s + 0.5f)); }
int scaled(int v, float s) { return scaled(static_cast<float>(v), s); }

// Gives the address of the drawable's slot, in the side order that drawableBounds uses, so
// recording and applying must both go through it.
std::shared_ptr<droid::Drawable>* compound(droid::TextView* text, size_t side) {
  switch (side) {
    case 0:
      return &text->drawableLeft;
    case 1:
      return &text->drawableTop;
    case 2:
      return &text->drawableRight;
    default:
      return &text->drawableBottom;
  }
}

// The free space of the content frame: its size less 16 HUD units. Without
// a content frame yet, the screen's.
std::pair<float, float> freeSpace(GameContext* activity) {
  const auto [width, height] = activity->contentSize();
  const int margin = activity->hu(16);
  return {static_cast<float>(width - margin), static_cast<float>(height - margin)};
}

// The scale at which w x h fits the free space (not capped at 1).
float fitting(GameContext* activity, int w, int h) {
  // With 1200 by 600 free, a design of 800 by 800 gives min(0.75, 1.5) = 0.75. The floor of 1
  // avoids division by zero, and passing 1 for a side in practice leaves the decision to the other
  // side.
  const auto [freeWidth, freeHeight] = freeSpace(activity);
  return std::min(freeHeight / static_cast<float>(std::max(h, 1)),
                  freeWidth / static_cast<float>(std::max(w, 1)));
}

}  // namespace

// Values are read as they stand, so the view must be at design scale; recording a shrunk view
// would make the shrunk size its new design.
NativeFit::Metrics::Metrics(droid::View* view) {
  if (const auto& params = view->getLayoutParams()) {
    layoutWidth = params->width;
    layoutHeight = params->height;
    if (auto* margin = dynamic_cast<droid::MarginLayoutParams*>(params.get()))
      margins = std::array<int, 4>{margin->leftMargin, margin->topMargin, margin->rightMargin,
                                   margin->bottomMargin};
  }
  minimumWidth = view->getMinimumWidth();
  minimumHeight = view->getMinimumHeight();
  padding = {view->getPaddingLeft(), view->getPaddingTop(), view->getPaddingRight(),
             view->getPaddingBottom()};
  if (auto* text = dynamic_cast<droid::TextView*>(view)) {
    textMinWidth = text->minWidth;
    textMinHeight = text->minHeight;
    textSize = text->effectiveTextSize();
    lineHeight = text->getLineHeight();
    drawablePadding = text->drawablePadding;
    for (size_t side = 0; side < 4; ++side)
      if (const auto& drawable = *compound(text, side))
        drawableBounds[side] = drawable->getBounds();
  }
}

void NativeFit::Metrics::apply(droid::View* view, float s) const {
  if (const auto& params = view->getLayoutParams()) {
    // Negative sizes are the MATCH_PARENT and WRAP_CONTENT markers and must pass unscaled: at 0.5,
    // WRAP_CONTENT (-2) would round to -1, which is MATCH_PARENT.
    params->width = layoutWidth >= 0 ? scaled(layoutWidth, s) : layoutWidth;
    params->height = layoutHeight >= 0 ? scaled(layoutHeight, s) : layoutHeight;
    auto* margin = dynamic_cast<droid::MarginLayoutParams*>(params.get());
    if (margins && margin)
      margin->setMargins(scaled((*margins)[0], s), scaled((*margins)[1], s),
                         scaled((*margins)[2], s), scaled((*margins)[3], s));
  }
  view->setMinimumWidth(scaled(minimumWidth, s));
  view->requestLayout();
  view->setMinimumHeight(scaled(minimumHeight, s));
  view->requestLayout();
  view->setPadding(scaled(padding[0], s), scaled(padding[1], s), scaled(padding[2], s),
                   scaled(padding[3], s));
  if (auto* text = dynamic_cast<droid::TextView*>(view)) {
    if (textMinWidth >= 0) text->setMinWidth(scaled(textMinWidth, s));
    if (textMinHeight >= 0) text->setMinHeight(scaled(textMinHeight, s));
    if (textSize > 0) {
      // The size is given in pixels, as recorded, and at least 1 so that a tiny scale cannot bring
      // it to zero.
      text->setTextSize(0, static_cast<float>(std::max(1, scaled(textSize, s))));
      // setLineHeight keeps the extra spacing of an earlier height when the
      // new one equals the font's own: start from none, or heights drift.
      text->setLineSpacing(0.0f, 1.0f);
      text->setLineHeight(std::max(1, scaled(lineHeight, s)));
      text->setCompoundDrawablePadding(scaled(drawablePadding, s));
      for (size_t side = 0; side < 4; ++side) {
        const auto& drawable = *compound(text, side);
        // A side is skipped if it had no drawable when recorded or has none now.
        if (!drawableBounds[side] || !drawable) continue;
        const droid::Rect& r = *drawableBounds[side];
        drawable->setBounds(scaled(r.left, s), scaled(r.top, s), scaled(r.right, s),
                            scaled(r.bottom, s));
      }
    }
  }
  // Makes the next measure do its work even if the view gets the same specs as before; a cached
  // result would ignore the new values.
  view->forceLayout();
}

NativeFit::NativeFit(GameContext* activity, std::shared_ptr<droid::View> content, int width,
                     int height)
    : droid::ViewGroup(activity),
      activity(activity),
      fitted(std::move(content)),
      requestedWidth(width),
      requestedHeight(height) {
  setClipChildren(false);
  if (fitted) addView(fitted);
}

NativeFit::NativeFit(GameContext* activity, std::shared_ptr<droid::View> content)
    : NativeFit(activity, std::move(content), 0, 0) {}

float NativeFit::ratio(GameContext* activity, int width, int height) {
  return std::min(fitting(activity, width, height), 1.0f);
}

void NativeFit::size(GameContext* activity, droid::Window* window, int width, int height) {
  // For a design of 800 by 800 with 1200 by 600 free, the scale 0.75 gives a window of 600 by 600.
  const float s = fitting(activity, width, height);
  float w = static_cast<float>(width);
  float h = static_cast<float>(height);
  if (s < 1.0f) {
    w *= s;
    h *= s;
  }
  window->setLayout(static_cast<int>(std::floor(w + 0.5f)), static_cast<int>(std::floor(h + 0.5f)));
}

std::shared_ptr<droid::View> NativeFit::content(std::shared_ptr<droid::View> view) {
  while (auto* scrollView = dynamic_cast<droid::ScrollView*>(view.get())) {
    droid::View* first = scrollView->getChildAt(0);
    if (first == nullptr) return nullptr;
    // Taken before the removal, since the scroll view may hold the last other reference to its
    // child.
    std::shared_ptr<droid::View> child = first->shared_from_this();
    scrollView->removeView(first);
    view = std::move(child);
  }
  return view;
}

void NativeFit::remember(droid::View* view) {
  metrics.insert_or_assign(view, Metrics(view));
  // The record is keyed by a raw pointer, so this reference keeps the key valid even if the view
  // leaves the tree before the records are cleared.
  retained.insert_or_assign(view, view->shared_from_this());
  if (auto* group = dynamic_cast<droid::ViewGroup*>(view)) {
    for (int i = 0; i < group->getChildCount(); ++i) remember(group->getChildAt(i));
  }
}

void NativeFit::measureDesign() {
  if (!fitted) return;
  const int heightSpec = requestedHeight > 0
                             ? MeasureSpec::makeMeasureSpec(requestedHeight, MeasureSpec::EXACTLY)
                             : MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED);
  fitted->measure(MeasureSpec::makeMeasureSpec(designWidth, MeasureSpec::EXACTLY), heightSpec);
  designHeight = fitted->getMeasuredHeight();
  // Recorded after the measure, while the views still hold their design values. Views added later
  // have no record and are not rescaled until the next recording.
  remember(fitted.get());
}

void NativeFit::applyAll(float s) {
  for (const auto& [view, record] : metrics) record.apply(view, s);
}

void NativeFit::onMeasure(int widthSpec, int heightSpec) {
  // Runs until a width above 0 is known; a first pass that offers width 0 leaves the design to be
  // taken again.
  if (designWidth == 0) {
    designWidth = requestedWidth > 0 ? requestedWidth : MeasureSpec::getSize(widthSpec);
    measureDesign();
  }
  const int widthMode = MeasureSpec::getMode(widthSpec);
  const int heightMode = MeasureSpec::getMode(heightSpec);
  // An axis without a limit counts as exactly the design size, so it gives a ratio of 1 and only
  // the other axis can shrink the content.
  const float availableWidth = static_cast<float>(
      widthMode == MeasureSpec::UNSPECIFIED ? designWidth : MeasureSpec::getSize(widthSpec));
  const float availableHeight = static_cast<float>(
      heightMode == MeasureSpec::UNSPECIFIED ? designHeight : MeasureSpec::getSize(heightSpec));
  // A design of 800 by 600 in a room of 600 by 600 gives min(1, 0.75) = 0.75, so the content
  // becomes 600 by 450.
  float s = std::min(availableHeight / static_cast<float>(std::max(designHeight, 1)),
                     availableWidth / static_cast<float>(std::max(designWidth, 1)));
  s = std::min(s, 1.0f);
  // Rewriting the whole tree is skipped for a negligible change. The scale starts at 1, the state
  // the views were recorded in, so content that fits is left untouched.
  if (std::fabs(scale - s) > 0.0001f) {
    applyAll(s);
    scale = s;
  }
  contentWidth = scaled(designWidth, scale);
  contentHeight = scaled(designHeight, scale);
  if (fitted)
    fitted->measure(MeasureSpec::makeMeasureSpec(contentWidth, MeasureSpec::EXACTLY),
                    MeasureSpec::makeMeasureSpec(contentHeight, MeasureSpec::EXACTLY));
  // An exact spec is answered with its own size, and onLayout() centres the content in what is
  // left over; otherwise the group is as large as the scaled content.
  setMeasuredDimension(
      widthMode == MeasureSpec::EXACTLY ? MeasureSpec::getSize(widthSpec) : contentWidth,
      heightMode == MeasureSpec::EXACTLY ? MeasureSpec::getSize(heightSpec) : contentHeight);
}

void NativeFit::onLayout(bool, int left, int top, int right, int bottom) {
  if (!fitted) return;
  // The bounds are in the parent's coordinates, the child's in this group's, so only their
  // differences count. Content 450 high in a group 600 high starts at y = 75.
  const int x = (right - left - contentWidth) / 2;
  const int y = (bottom - top - contentHeight) / 2;
  fitted->layout(x, y, x + contentWidth, y + contentHeight);
}

void NativeFit::refit(droid::Runnable change) {
  // While detached, the change runs alone: neither the records nor any window size are touched.
  if (!isAttachedToWindow()) {
    change.run();
    return;
  }
  // The order matters: the old records must restore the design values before they are cleared, and
  // the change must finish before its result is measured and recorded.
  applyAll(1.0f);
  scale = 1.0f;
  metrics.clear();
  retained.clear();
  change.run();
  measureDesign();
  const std::shared_ptr<droid::Dialog>& dialog = activity->windows().openDialog;
  if (dialog && dialog->getWindow()->decor.get() == getRootView()) {
    // The window is sized from the new design height; the layout requested next leads to
    // onMeasure(), which applies the scale again.
    size(activity, dialog->getWindow(), designWidth, designHeight);
    requestLayout();
    return;
  }
  throw droid::IllegalStateException("NativeFit is not in the open window");
}

}  // namespace orvek
