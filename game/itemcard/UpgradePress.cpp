/*
 * Turns a held pointer into a click or a long click and draws the growing bar. touch starts and
 * ends a press, schedule posts a frame, and frame updates the progress and posts the next one
 * until the hold is complete. activePointer is -1 while no press runs. Each posted frame carries
 * the generation of its press, and end raises that number, so frames left over from an ended press
 * do nothing. A long click comes either from frame or from a late release, and each path ends the
 * press so that the other cannot repeat it.
 */
#include "game/itemcard/UpgradePress.h"

#include <algorithm>

#include "droid/lang/system.h"
#include "droid/view/view.h"
#include "droid/view/view_misc.h"

namespace orvek {

namespace {

// The release of a pointer other than the first.
constexpr int kPointerUp = 6;

bool inside(const droid::View* view, float x, float y) {
  return x >= 0 && x < static_cast<float>(view->getWidth()) && y >= 0 &&
         y < static_cast<float>(view->getHeight());
}

}  // namespace

void UpgradePress::bind(droid::View* view, const droid::Runnable& onLongClick) {
  auto press = std::make_shared<UpgradePress>();
  view->setForeground(press);
  view->setOnTouchListener(
      [press](droid::View* v, droid::MotionEvent& event) { return press->touch(v, event); });
  // Returns true even with an empty callback, so the long click counts as handled.
  view->setOnLongClickListener([onLongClick](droid::View*) {
    if (onLongClick) onLongClick();
    return true;
  });
}

void UpgradePress::end() {
  generation += 1;
  activePointer = -1;
  progress = 0;
  invalidateSelf();
}

bool UpgradePress::touch(droid::View* view, droid::MotionEvent& event) {
  const int action = event.getAction() & 0xff;
  switch (action) {
    case droid::MotionEvent::ACTION_DOWN:
      if ((event.getButtonState() & 1) == 0 || event.getPointerCount() == 0) break;
      // A DOWN while a press runs means its UP was lost: that press ends
      // first, so that only one frame chain ever runs.
      if (activePointer != -1) end();
      activePointer = event.getPointerId(0);
      pressedAt = droid::SystemClock::uptimeMillis();
      schedule(view);
      break;
    case droid::MotionEvent::ACTION_CANCEL:
      end();
      break;
    case droid::MotionEvent::ACTION_MOVE: {
      if (activePointer == -1) break;
      bool held = false;
      for (int i = 0; i < event.getPointerCount(); ++i) {
        if (event.getPointerId(i) == activePointer) {
          held = inside(view, event.getX(i), event.getY(i));
          break;
        }
      }
      // Leaving the view, or the pointer missing from the event, cancels the press; moving back in
      // does not resume it.
      if (!held) end();
      break;
    }
    case droid::MotionEvent::ACTION_UP:
    case kPointerUp: {
      const int index = (event.getAction() >> 8) & 0xff;
      if (index >= event.getPointerCount() || event.getPointerId(index) != activePointer) break;
      const long long now = droid::SystemClock::uptimeMillis();
      const long long held = now - pressedAt;
      // Ended before the handlers run, so a frame still queued cannot add a second long click. A
      // release after 999 ms is a click, one at 1000 ms a long click.
      end();
      if (inside(view, event.getX(index), event.getY(index))) {
        if (held < HOLD_MS) {
          view->performClick();
        } else {
          view->performLongClick();
        }
      }
      break;
    }
    default:
      break;
  }
  return true;
}

void UpgradePress::schedule(droid::View* view) {
  std::weak_ptr<UpgradePress> press = std::static_pointer_cast<UpgradePress>(shared_from_this());
  std::weak_ptr<droid::View> target = view->weak_from_this();
  const int32_t posted = generation;
  view->postOnAnimation([press, target, posted] {
    auto self = press.lock();
    auto v = target.lock();
    if (!self || !v) return;
    self->frame(v.get(), posted);
  });
}

void UpgradePress::frame(droid::View* view, int32_t posted) {
  if (generation != posted) return;
  if (activePointer == -1 || !view->isAttachedToWindow() || !view->hasWindowFocus() ||
      !view->isShown() || !view->isEnabled()) {
    end();
    return;
  }
  progress =
      std::min(static_cast<float>(droid::SystemClock::uptimeMillis() - pressedAt) / 1000.0f, 1.0f);
  invalidateSelf();
  if (progress < 1) {
    schedule(view);
    return;
  }
  // Cleared first so that a release arriving later no longer matches the press; end then removes
  // the bar.
  activePointer = -1;
  view->performLongClick();
  end();
}

void UpgradePress::draw(droid::Canvas& canvas) {
  if (progress == 0) return;
  const droid::Rect& b = getBounds();
  // The inset is 9% of the height. On a 200 by 100 button it is 9: at half progress the bar runs
  // from x 9 to 100 and y 82 to 91, with the highlight on its top 3.06 pixels.
  const float f = 0.09f * static_cast<float>(b.bottom - b.top);
  const float w = static_cast<float>(b.right - b.left);
  const float left = static_cast<float>(b.left) + f;
  const float right = left + (w - 2 * f) * progress;
  const float bottom = static_cast<float>(b.bottom);
  droid::Paint paint;
  paint.setColor(static_cast<int>(BAR));
  canvas.drawRect(left, bottom - 2 * f, right, bottom - f, paint);
  paint.setColor(static_cast<int>(HIGHLIGHT));
  canvas.drawRect(left, bottom - 2 * f, right, bottom - f - 0.66f * f, paint);
}

}  // namespace orvek
