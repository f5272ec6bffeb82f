/*
 * Lets a button carry its container around the parent: after a three-second hold the container
 * follows the finger, and lifting it saves the place. onTouch() drives the gesture and end()
 * closes it, snapping back if it was abandoned. Places are reckoned in the parent's coordinates
 * and applied as translations from the container's layout position. They are stored as fractions
 * of the free space, which restore() turns back into pixels.
 */
#include "game/input/FloatingHotkeyPosition.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "droid/content/context.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/diag/FailureLog.h"

namespace orvek {

namespace {

constexpr int64_t kUnlockMs = 3000;
// A release before this is a click; from here up to kUnlockMs it is a long click.
constexpr int64_t kLongClickMs = 400;
// A further finger came down.
constexpr int kPointerDown = 5;

// The place over the free space, 0 when there is none.
float fraction(float place, int free) { return free > 0 ? place / static_cast<float>(free) : 0; }

// A stored fraction inside 0..1; NaN becomes 0.
float bounded(float value) {
  if (value > 1) return 1;
  return value > 0 ? value : 0;
}

}  // namespace

// Use this and not the constructor alone, which installs no listener and leaves the unlock action
// unset.
std::shared_ptr<FloatingHotkeyPosition> FloatingHotkeyPosition::create(
    droid::View* container, droid::View* button, droid::SharedPreferences preferences,
    std::string key) {
  auto keeper = std::make_shared<FloatingHotkeyPosition>(container, button, std::move(preferences),
                                                         std::move(key));
  // The posted action must not keep the keeper alive, nor reach a gone one.
  std::weak_ptr<FloatingHotkeyPosition> weak = keeper;
  // Kept in a field because end() must hand the same action to removeCallbacks.
  keeper->unlockAction = droid::Runnable([weak] {
    if (auto alive = weak.lock()) alive->unlock();
  });
  // The listener holds the keeper strongly, so the keeper lives as long as the listener does. Its
  // plain pointers to both views must stay valid for that time.
  button->setOnTouchListener([keeper](droid::View* view, droid::MotionEvent& event) {
    return keeper->onTouch(view, event);
  });
  button->addOnAttachStateChangeListener(keeper);
  return keeper;
}

FloatingHotkeyPosition::FloatingHotkeyPosition(droid::View* container, droid::View* button,
                                               droid::SharedPreferences preferences,
                                               std::string key)
    : container(container),
      button(button),
      preferences(std::move(preferences)),
      key(std::move(key)),
      touchSlop(droid::ViewConfiguration::get(button->getContext()).getScaledTouchSlop()) {}

FloatingHotkeyPosition::~FloatingHotkeyPosition() = default;

void FloatingHotkeyPosition::onViewAttachedToWindow(droid::View*) {}

// A button taken away in mid-gesture must leave neither a pending unlock nor a half-dragged
// container.
void FloatingHotkeyPosition::onViewDetachedFromWindow(droid::View*) { end(true); }

float FloatingHotkeyPosition::clamp(float value, float max) {
  const float smaller = std::min(value, max);
  return smaller > 0 ? smaller : 0;
}

// The flag only tells end() that there may be a move to undo; onTouch() decides on dragging by the
// event times.
void FloatingHotkeyPosition::unlock() {
  if (activePointer >= 0 && !unlocked) unlocked = true;
}

void FloatingHotkeyPosition::end(bool snapBack) {
  button->removeCallbacks(unlockAction);
  // Must come before the reset below, which clears the flag tested here.
  if (snapBack && unlocked) {
    container->setTranslationX(startX - static_cast<float>(container->getLeft()));
    container->setTranslationY(startY - static_cast<float>(container->getTop()));
  }
  activePointer = -1;
  unlocked = false;
  button->setPressed(false);
}

// Works from the start place and the whole distance, not step by step, so clamping loses nothing
// when the finger comes back. With a parent 1000 wide and a container 100 wide, a start of 850
// moved by 120 stops at 900.
void FloatingHotkeyPosition::drag(float dx, float dy) {
  // A move event can arrive before the posted unlock has run.
  unlocked = true;
  const droid::ViewGroup* parent = container->getParent();
  if (parent == nullptr) return;
  const int maxX = std::max(0, parent->getWidth() - container->getWidth());
  const int maxY = std::max(0, parent->getHeight() - container->getHeight());
  container->setTranslationX(clamp(startX + dx, static_cast<float>(maxX)) -
                             static_cast<float>(container->getLeft()));
  container->setTranslationY(clamp(startY + dy, static_cast<float>(maxY)) -
                             static_cast<float>(container->getTop()));
}

// A place of 450 in a free width of 900 is stored as 0.5, so it keeps its proportion in a parent
// of another size. Without a parent or free space 0 is stored.
void FloatingHotkeyPosition::save() {
  const droid::ViewGroup* parent = container->getParent();
  const int freeX = parent ? parent->getWidth() - container->getWidth() : 0;
  const int freeY = parent ? parent->getHeight() - container->getHeight() : 0;
  const float x = static_cast<float>(container->getLeft()) + container->getTranslationX();
  const float y = static_cast<float>(container->getTop()) + container->getTranslationY();
  preferences.edit()
      .putFloat(key + ".x", fraction(x, freeX))
      .putFloat(key + ".y", fraction(y, freeY))
      .apply();
}

// The defaults are fractions too. The sizes come from the caller instead of the views: a width of
// 1080, a size of 80 and a fraction of 0.5 put the left edge at 500.
void FloatingHotkeyPosition::restore(float defaultX, float defaultY, int width, int height,
                                     int size) {
  float x = defaultX, y = defaultY;
  try {
    x = preferences.getFloat(key + ".x", defaultX);
    y = preferences.getFloat(key + ".y", defaultY);
  } catch (const droid::RuntimeException&) {
    // A stored value of another kind must not fail the HUD: it is recorded
    // and forgotten, and the button takes its default place.
    FailureLog::record(button->getContext(), "game",
                       droid::IllegalStateException("unreadable floating hotkey position " + key,
                                                    std::current_exception()));
    preferences.edit().remove(key + ".x").remove(key + ".y").apply();
    // Both are reset, since x may have been read before y failed.
    x = defaultX;
    y = defaultY;
  }
  container->setTranslationX(static_cast<float>(std::max(0, width - size)) * bounded(x) -
                             static_cast<float>(container->getLeft()));
  container->setTranslationY(static_cast<float>(std::max(0, height - size)) * bounded(y) -
                             static_cast<float>(container->getTop()));
}

bool FloatingHotkeyPosition::onTouch(droid::View*, droid::MotionEvent& event) {
  const int action = event.getActionMasked();
  if (event.getPointerCount() == 0) return true;
  // Screen coordinates, because the button moves with its container and positions relative to it
  // would shift during the drag.
  const float rawX = event.getRawX(), rawY = event.getRawY();
  if (action == droid::MotionEvent::ACTION_DOWN) {
    // Closes any unfinished gesture first, while its start place is still known.
    end(true);
    activePointer = event.getPointerId(0);
    downX = rawX;
    downY = rawY;
    downTime = event.getEventTime();
    startX = static_cast<float>(container->getLeft()) + container->getTranslationX();
    startY = static_cast<float>(container->getTop()) + container->getTranslationY();
    button->setPressed(true);
    button->postDelayed(unlockAction, kUnlockMs);
    return true;
  }
  // A second finger abandons the gesture; with activePointer at -1, later events are ignored until
  // the next ACTION_DOWN.
  if (action == droid::MotionEvent::ACTION_CANCEL || action == kPointerDown) {
    end(true);
    return true;
  }
  const bool up = action == droid::MotionEvent::ACTION_UP;
  if (activePointer < 0 || event.getPointerId(0) != activePointer ||
      (!up && action != droid::MotionEvent::ACTION_MOVE)) {
    return true;
  }
  const int64_t elapsed = event.getEventTime() - downTime;
  const float dx = rawX - downX, dy = rawY - downY;
  if (elapsed >= kUnlockMs) {
    drag(dx, dy);
    // The last position is applied before it is saved, and end(false) leaves the container there.
    if (up) {
      save();
      end(false);
    }
  } else if (dx * dx + dy * dy > static_cast<float>(touchSlop) * static_cast<float>(touchSlop)) {
    // Moving too early gives neither a click nor a drag. Squares are compared, so with a slop of 8
    // a shift of (6, 6) gives 72 against 64 and ends the touch.
    end(true);
  } else if (up) {
    // The gesture is closed before the click handler runs, so the handler finds no touch in
    // progress.
    end(false);
    if (elapsed < kLongClickMs) {
      button->performClick();
    } else {
      button->performLongClick();
    }
  }
  return true;
}

}  // namespace orvek
