/*
 * Narrows both drawing and touch to what the group's shown children cover. A redraw walks the
 * children in draw order and passes each one the canvas only if its grown bounds touch the clip. A
 * press goes to the base class first; only when nobody takes it is it tested against the frame's
 * own background and then against each shown child. Both paths skip children that are not visible.
 */
#include "game/hud/HudFrame.h"

#include <cmath>

#include "droid/graphics/canvas.h"
#include "droid/view/view_misc.h"

namespace orvek {

HudFrame::HudFrame(droid::Context* context, float reach)
    : droid::FrameLayout(context), reach(reach) {
  setClipChildren(false);
  setClipToPadding(false);
}

HudFrame::~HudFrame() = default;

// Radius plus offset is twice the rounded unit, and the rim adds one: at unit 1.5, floor(2.0) = 2,
// so the reach is 2 * 2 + 1 = 5 pixels.
float HudFrame::reachAt(float unit) { return 2 * std::floor(unit + 0.5f) + 1; }

void HudFrame::dispatchDraw(droid::Canvas& canvas) {
  if (clipChildren || clipToPadding) {
    droid::FrameLayout::dispatchDraw(canvas);
    return;
  }
  for (droid::View* child : DrawOrder(*this)) {
    if (child->getVisibility() != VISIBLE) continue;
    const float e = reach + droid::t2::shadowExtent(child);
    droid::RectF r =
        droid::t2::mapRectToAncestor(child,
                                     droid::RectF(-e, -e, static_cast<float>(child->getWidth()) + e,
                                                  static_cast<float>(child->getHeight()) + e),
                                     this);
    r.offset(static_cast<float>(getScrollX()), static_cast<float>(getScrollY()));
    if (canvas.quickReject(r.left, r.top, r.right, r.bottom)) continue;
    child->drawWithTransform(canvas);
  }
}

bool HudFrame::dispatchTouchEvent(droid::MotionEvent& event) {
  if (droid::FrameLayout::dispatchTouchEvent(event)) return true;
  // Moves and lifts that the base class declined stay declined; the fallback below decides about
  // presses alone.
  if (event.getActionMasked() != droid::MotionEvent::ACTION_DOWN) return false;
  const float x = event.getX(), y = event.getY();
  auto inside = [](const droid::View& view, float vx, float vy) {
    return vx >= 0 && vy >= 0 && vx < static_cast<float>(view.getWidth()) &&
           vy < static_cast<float>(view.getHeight());
  };
  // A frame of the HUD with a face of its own is a surface.
  if (getBackground() && inside(*this, x, y)) return true;
  // Any other shown view is one too; an inner frame, and a view that answers
  // for itself, answered above.
  for (droid::View* child : drawingOrder()) {
    if (child->getVisibility() != VISIBLE || dynamic_cast<HudFrame*>(child) ||
        dynamic_cast<SeeThrough*>(child)) {
      continue;
    }
    // The transform rewrites its arguments in place, so every child starts from a fresh copy of
    // the press point.
    float cx = x, cy = y;
    if (child->transformFromParent(cx, cy) && inside(*child, cx, cy)) return true;
  }
  return false;
}

}  // namespace orvek
