// The kit's parts, groups and stage: frames, scales, measuring and layout,
// drawing in logical units with the focus ring, touch and wheel.
#include "game/pad/PadPart.h"

#include <algorithm>
#include <cmath>

#include "droid/lang/exceptions.h"

namespace orvek {

namespace {

// Maps each part's logical frame to pixels for measuring, layout and drawing, and maps touches
// back to logical positions. All of these use one scale, found by walking up the parents: a part
// asks its group, a group multiplies by its zoom, and the stage derives its own from its measured
// size. The stage therefore sets its size before it measures children, and layout relies on the
// sizes found then. Touches drive the hooks of a part and move the focus held in the shared style,
// which drawing reads to decide on the ring.
const char* const kNoFrame = "Controller part without a logical frame";
const char* const kNoGroup = "Controller part outside a controller group";

constexpr float kDragDistance = 4;  // logical units before a press becomes a drag
constexpr int kRingColor = static_cast<int>(0xfff3deb2u);

// Null when the view has no layout params or has params of another type; the callers turn that
// into an exception. The pointer is borrowed from the view.
PadFrame* frameOf(const droid::View& view) {
  return dynamic_cast<PadFrame*>(view.getLayoutParams().get());
}

// Halves away from zero.
int rounded(double value) { return static_cast<int>(std::lround(value)); }

}  // namespace

droid::Paint PadStyle::text(float size, int weight, int color, droid::Paint::Align align) const {
  droid::Paint p;
  p.setAntiAlias(true);
  p.setTypeface(weight >= 700 ? bold : weight >= 500 ? medium : regular);
  p.setColor(color);
  p.setTextSize(size);
  p.setTextAlign(align);
  return p;
}

// --- Parts ---

droid::RectF PadPart::frame() const {
  const PadFrame* params = frameOf(*this);
  if (!params) throw droid::IllegalStateException(kNoFrame);
  return params->frame;
}

// Worked out on each call, so a changed zoom or stage size needs no cached value refreshed here.
float PadPart::k() const {
  const auto* group = dynamic_cast<const PadGroup*>(getParent());
  if (!group) throw droid::IllegalStateException(kNoGroup);
  return group->padScale();
}

void PadPart::onDraw(droid::Canvas& canvas) {
  const droid::RectF f = frame();
  const float scale = k();
  const int saved = canvas.save();
  // The scale must come before the translation, so that the frame's offset is scaled too: at scale
  // 2 with left 10, logical x 15 lands on pixel (15 - 10) * 2 = 10 of the part.
  canvas.scale(scale, scale);
  canvas.translate(-f.left, -f.top);
  paint(canvas);
  if (style->focused == this && style->focusShown) {
    droid::RectF ring = focusRect();
    // The stroke is centred on its path and reaches 0.75 outward; the inset of 1.2 keeps it 0.45
    // inside the focus rectangle.
    ring.inset(1.2f, 1.2f);
    droid::Paint p;
    p.setAntiAlias(true);
    p.setStyle(droid::Paint::STROKE);
    p.setStrokeWidth(1.5f);
    p.setColor(kRingColor);
    canvas.drawRoundRect(ring, 6, 6, p);
  }
  canvas.restoreToCount(saved);
}

bool PadPart::onTouchEvent(droid::MotionEvent& event) {
  if (!touchable()) return false;
  if (!isEnabled()) return true;  // a disabled part swallows the touch
  const droid::RectF f = frame();
  const float scale = k();
  // The inverse of the mapping in onDraw: at scale 2 with left 10, pixel 10 gives 10 / 2 + 10 =
  // 15.
  const float x = event.getX() / scale + f.left;
  const float y = event.getY() / scale + f.top;
  switch (event.getActionMasked()) {
    case droid::MotionEvent::ACTION_DOWN: {
      dragging = false;
      pressed = true;
      downX = x;
      downY = y;
      // Both old values are kept because the next lines overwrite them, and the redraw test
      // compares old with new.
      PadPart* before = style->focused;
      const bool ringShown = style->focusShown;
      if (focusStop() && before != this) style->focused = this;
      style->focusShown = false;
      // The part that loses the focus redraws, and so does one that keeps it
      // while its ring goes.
      if (before && before != this && (style->focused != before || ringShown)) before->invalidate();
      down(x, y);
      invalidate();
      break;
    }
    case droid::MotionEvent::ACTION_MOVE:
      if (!pressed) break;
      if (!dragging) {
        // Exactly 4 units is still a press; an offset of (3, 4) is 5 and starts the drag. Once
        // dragging, the distance is no longer tested, so coming back near the start still calls
        // move.
        if (!draggable() || std::hypot(x - downX, y - downY) <= kDragDistance) break;
        dragging = true;
      }
      move(x, y);
      break;
    case droid::MotionEvent::ACTION_UP: {
      const bool wasPressed = pressed;
      pressed = false;
      invalidate();
      // Right and bottom edges are excluded, so a release on the shared edge of two adjoining
      // frames lies in only one. dragging is cleared after this test, which reads it.
      if (wasPressed && !dragging && f.left <= x && x < f.right && f.top <= y && y < f.bottom)
        tap(x, y);
      dragging = false;
      break;
    }
    case droid::MotionEvent::ACTION_CANCEL:
      pressed = false;
      dragging = false;
      invalidate();
      break;
    default:
      break;
  }
  return true;
}

bool PadPart::onGenericMotionEvent(droid::MotionEvent& event) {
  if (event.getActionMasked() != droid::MotionEvent::ACTION_SCROLL) return false;
  return scroll(-event.getAxisValue(droid::MotionEvent::AXIS_VSCROLL));
}

// --- Groups ---

float PadGroup::padScale() const {
  const auto* group = dynamic_cast<const PadGroup*>(getParent());
  return group ? group->padScale() * zoom : zoom;
}

void PadGroup::place(const std::shared_ptr<droid::View>& child, const droid::RectF& frame) {
  if (child->getParent() == this) {
    PadFrame* params = frameOf(*child);
    if (!params) throw droid::IllegalStateException(kNoFrame);
    // Writing the frame moves nothing by itself; the layout request makes the new position and
    // size take effect.
    params->frame = frame;
    child->requestLayout();
    return;
  }
  addView(child, std::make_shared<PadFrame>(frame));
}

void PadGroup::measureParts(float s) {
  for (const auto& child : children) {
    const PadFrame* params = frameOf(*child);
    if (!params) throw droid::IllegalStateException(kNoFrame);
    const droid::RectF& f = params->frame;
    // An inverted frame counts as size 0, since a negative size would disturb the mode bits of the
    // measure spec. A width of 10.5 at scale 1.5 is 15.75, hence 16 pixels.
    const int w = std::max(0, rounded(static_cast<double>(f.right - f.left) * s));
    const int h = std::max(0, rounded(static_cast<double>(f.bottom - f.top) * s));
    child->measure(droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::EXACTLY),
                   droid::MeasureSpec::makeMeasureSpec(h, droid::MeasureSpec::EXACTLY));
  }
}

void PadGroup::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  measureParts(padScale());
  setMeasuredDimension(droid::MeasureSpec::getSize(widthMeasureSpec),
                       droid::MeasureSpec::getSize(heightMeasureSpec));
}

void PadGroup::onLayout(bool, int, int, int, int) {
  const double s = padScale();
  const auto* group = dynamic_cast<const PadGroup*>(getParent());
  // The shift uses the parent's scale, so zoom does not change it: with parent scale 2 and zoom
  // 0.5, a shift of 10 is 20 pixels although s is 1.
  const double c = group ? group->padScale() : 1.0;
  const Origin o = pixelOrigin();
  for (const auto& child : children) {
    const PadFrame* params = frameOf(*child);
    if (!params) throw droid::IllegalStateException(kNoFrame);
    const droid::RectF& f = params->frame;
    const int left = rounded((f.left - originX) * s + o.x + shiftX * c);
    const int top = rounded((f.top - originY) * s + o.y + shiftY * c);
    child->layout(left, top, left + child->getMeasuredWidth(), top + child->getMeasuredHeight());
  }
}

// --- The stage ---

float PadStage::padScale() const {
  // Uses the measured size, which is known before layout. For 820 by 440 pixels, margin 10 and a
  // 400 by 200 canvas, the ratios are 800 / 400 = 2 and 420 / 200 = 2.1, so the scale is 2.
  const float aw = static_cast<float>(getMeasuredWidth()) - 2 * margin;
  const float ah = static_cast<float>(getMeasuredHeight()) - 2 * margin;
  if (aw <= 0 || ah <= 0) return 1;
  return std::min(aw / designWidth, ah / designHeight);
}

PadGroup::Origin PadStage::pixelOrigin() const {
  const float s = padScale();
  return {(static_cast<float>(getWidth()) - designWidth * s) / 2,
          (static_cast<float>(getHeight()) - designHeight * s) / 2};
}

void PadStage::onMeasure(int widthMeasureSpec, int heightMeasureSpec) {
  const int w = droid::MeasureSpec::getSize(widthMeasureSpec);
  const int h = droid::MeasureSpec::getSize(heightMeasureSpec);
  setMeasuredDimension(w, h);  // first: the scale depends on it
  // With no room padScale falls back to 1, which would measure the children at a meaningless size.
  if (w == 0 || h == 0) return;
  measureParts(padScale());
}

void PadStage::onSizeChanged(int w, int h, int, int) {
  if (onResize) onResize(w, h);
}

}  // namespace orvek
