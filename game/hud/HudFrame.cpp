#include "game/hud/HudFrame.h"

#include <cmath>

#include "droid/graphics/canvas.h"

namespace orvek {

HudFrame::HudFrame(droid::Context* context, float reach)
    : droid::FrameLayout(context), reach(reach) {
  setClipChildren(false);
  setClipToPadding(false);
}

HudFrame::~HudFrame() = default;

float HudFrame::reachAt(float unit) { return 2 * std::floor(unit + 0.5f) + 1; }

void HudFrame::dispatchDraw(droid::Canvas& canvas) {
  if (clipChildren || clipToPadding) {
    droid::FrameLayout::dispatchDraw(canvas);
    return;
  }
  for (droid::View* child : drawingOrder()) {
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

}  // namespace orvek
