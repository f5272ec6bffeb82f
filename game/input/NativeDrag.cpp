/*
 * Carries an item from a press to a drop point, and asks for a stack's amount in a small popup.
 * `source` ties a Gesture to a view's touch listener; `onTouch` then decides between leaving the
 * press to the view, calling `lift` to float the icon, and calling `finish` followed by the drop
 * callback. The icon and the amount dialog are placed alike: shown invisible at a first guess,
 * then corrected and revealed by `settle` once the popup has been laid out. Both go through a
 * shared origin, the screen position that popup coordinates count from. Popups are kept alive by
 * their own dismiss listeners, so delayed callbacks hold gestures, popups and views weakly.
 */
#include "game/input/NativeDrag.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>
#include <vector>

#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/image_view.h"
#include "droid/view/linear_layout.h"
#include "droid/view/popup.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/ui/Immersive.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {

namespace {

using droid::Gravity;

// Used twice: as the delay of the posted `longPress` and as the least age of a touch that may
// lift.
constexpr int HOLD_MS = 250;
// Past this age a long-clickable view keeps its press for the long click. On such a view a first
// real move at 300 ms lifts the item, but one at 450 ms cancels the drag, for a mouse as well.
constexpr int LONG_CLICK_MS = 400;
constexpr int MOUSE_SLOP = 3;

// The first pointer's screen position; the raw offset alone without pointers.
std::pair<float, float> screen(const droid::MotionEvent& event) {
  if (event.pointers.empty()) return {event.rawOffsetX, event.rawOffsetY};
  return {event.pointers[0].x + event.rawOffsetX, event.pointers[0].y + event.rawOffsetY};
}

std::pair<int32_t, int32_t> screenOf(const droid::View* view) {
  int at[2] = {0, 0};
  view->getLocationOnScreen(at);
  return {at[0], at[1]};
}

// A failed drag is recorded and told to the player; the world goes on.
void report(CommandContext* activity, const std::exception& e) {
  FailureLog::record(activity, "game", e);
  activity->notices().toast(e.what(), true);
}

// Keeps a shown popup alive until it is dismissed: its dismiss listener holds
// it, and is released on a later looper turn, after the dismissal is over.
void keepWhileShown(const std::shared_ptr<droid::PopupWindow>& popup) {
  // The popup owns a listener that owns the popup, a deliberate cycle. Setting another dismiss
  // listener on the popup would end this keep-alive early.
  popup->setOnDismissListener([popup] {
    droid::Looper::getMainLooper()->enqueue(droid::Runnable([keep = popup] {
                                              // The listener is moved out before it is destroyed,
                                              // so the popup's field is already empty when the
                                              // reference inside goes, while `keep` still holds
                                              // the popup.
                                              auto listener = std::move(keep->dismissListener);
                                              keep->dismissListener = nullptr;
                                            }),
                                            droid::SystemClock::uptimeMillis(), nullptr);
  });
}

}  // namespace

// --- Gesture --------------------------------------------------------------------------

NativeDrag::Gesture::Gesture(CommandContext* activity, droid::View* view, droid::JSONObject item,
                             CanStart canStart, Drop drop)
    : activity(activity),
      view(view),
      item(std::move(item)),
      canStart(std::move(canStart)),
      drop(std::move(drop)),
      touchSlop(droid::ViewConfiguration::get(activity).touchSlop),
      iconSize(activity->hu(36)) {}

NativeDrag::Gesture::~Gesture() {
  // A gesture that goes while lifted takes its icon with it.
  if (popup) popup->dismiss();
}

// The order of the tests matters: `lifted` wins over the rest, and `cancelled` counts only while
// the pointer is down.
NativeDrag::Gesture::State NativeDrag::Gesture::state() const {
  if (lifted) return State::Lifted;
  if (!pressed) return State::Idle;
  return cancelled ? State::Cancelled : State::Armed;
}

float NativeDrag::Gesture::lift() const { return mouse ? 0.0f : 0.75f; }

// Adding 0.5 before the floor rounds to the nearest pixel, also for negative positions. With x
// 200, origin 20 and a 72 pixel icon: 200 - 20 - 36 = 144, which puts the icon's middle at the
// pointer.
int NativeDrag::Gesture::left(float x) const {
  return static_cast<int>(std::floor(x - static_cast<float>(origin->first) -
                                     static_cast<float>(iconSize) * 0.5f + 0.5f));
}

// As `left`, but raised by `lift()`, so that a finger does not cover the icon. With y 300, origin
// 0 and a 72 pixel icon: 300 - 54 - 36 = 210, so the icon's centre is at 246.
int NativeDrag::Gesture::top(float y) const {
  return static_cast<int>(std::floor(y - static_cast<float>(origin->second) -
                                     lift() * static_cast<float>(iconSize) -
                                     static_cast<float>(iconSize) * 0.5f + 0.5f));
}

// Gives up on this press without ending it: later moves are ignored until a release or a new press
// clears the flag.
void NativeDrag::Gesture::cancel(droid::View* delivering) {
  cancelled = true;
  delivering->removeCallbacks(longPress);
}

// Returning false leaves the event to the view, so presses, clicks and scrolling work as usual
// until the lift. From then on moves and the release are consumed.
bool NativeDrag::Gesture::onTouch(droid::View* delivering, droid::MotionEvent& event) {
  // Built at the first event because `weak_from_this` yields nothing inside the constructor; the
  // gesture must be owned by a shared_ptr by now. The capture is weak since the gesture stores
  // this runnable itself.
  if (longPress.empty()) {
    const std::weak_ptr<Gesture> weak = weak_from_this();
    longPress = droid::Runnable([weak] {
      const auto gesture = weak.lock();
      if (!gesture) return;
      try {
        // After the hold the parent may no longer intercept, or a scrolling parent could take the
        // stream before the move that lifts. Nothing is lifted here; that still needs a move
        // beyond the slop.
        if (gesture->canStart && gesture->canStart()) {
          if (droid::ViewGroup* parent = gesture->view->getParent()) {
            parent->requestDisallowInterceptTouchEvent(true);
          }
        }
      } catch (const std::exception& e) {
        // This runs from the looper, outside the try block that `source` puts around `onTouch`, so
        // it has to catch for itself.
        report(gesture->activity, e);
      }
    });
  }
  const auto [x, y] = screen(event);
  switch (event.getActionMasked()) {
    case droid::MotionEvent::ACTION_DOWN:
      // A press whose release was lost ends the old drag first, without a drop.
      if (lifted) finish();
      downX = x;
      downY = y;
      downTime = event.getEventTime();
      pressed = true;
      cancelled = false;
      lifted = false;
      mouse = !event.pointers.empty() &&
              event.pointers[0].toolType == droid::MotionEvent::TOOL_TYPE_MOUSE;
      // Removing first leaves one pending hold timer at most, even when the previous press never
      // got its release.
      delivering->removeCallbacks(longPress);
      delivering->postDelayed(longPress, HOLD_MS);
      return false;
    case droid::MotionEvent::ACTION_MOVE: {
      if (lifted) {
        // Stored as well as used, because the placement callback in `lift` runs later and needs
        // the newest pointer position.
        lastX = x;
        lastY = y;
        if (popup) popup->update(left(lastX), top(lastY), -1, -1);
        return true;
      }
      if (!pressed || cancelled) return false;
      const float slop = static_cast<float>(mouse ? MOUSE_SLOP : touchSlop);
      // A distance equal to the slop still counts as holding still. For a mouse with slop 3, a
      // move by (2, 2) is about 2.8 and waits, while (3, 1) is about 3.2 and goes on.
      if (std::hypot(x - downX, y - downY) <= slop) return false;
      const int64_t elapsed = event.getEventTime() - downTime;
      // A finger that moves this early is probably scrolling, so the whole press is given up, not
      // just this move. A mouse skips the wait.
      if (!mouse && elapsed < HOLD_MS) {
        cancel(delivering);
        return false;
      }
      // `canStart` is asked again at the moment of the lift, since the answer given when the hold
      // ended may be out of date. A gesture without one never lifts.
      if (!canStart || !canStart() || (delivering->isLongClickable() && elapsed >= LONG_CLICK_MS)) {
        cancel(delivering);
        return false;
      }
      try {
        lift(delivering, event);
      } catch (const std::exception& e) {
        // Nothing was lifted: the press stays with the view and its parent.
        cancel(delivering);
        // The hold timer may already have barred the parent from intercepting; this hands the
        // stream back to it.
        if (droid::ViewGroup* parent = view->getParent()) {
          parent->requestDisallowInterceptTouchEvent(false);
        }
        report(activity, e);
        return false;
      }
      return true;
    }
    case droid::MotionEvent::ACTION_UP:
    case droid::MotionEvent::ACTION_CANCEL: {
      // The view that delivers events need not be the source view, so the timer is removed from
      // both.
      delivering->removeCallbacks(longPress);
      view->removeCallbacks(longPress);
      pressed = false;
      cancelled = false;
      if (!lifted) return false;
      // The icon is gone and the state reset before the drop callback runs, so the callback can
      // open a window or start something new without a drag still active.
      finish();
      if (event.getActionMasked() == droid::MotionEvent::ACTION_UP && drop) {
        // The drop point is the icon's centre, not the finger: with a 72 pixel icon, a release at
        // y 300 drops at 246. For a mouse it is the pointer itself. A cancelled stream ends the
        // drag without a drop.
        drop(x, y - lift() * static_cast<float>(iconSize));
      }
      return true;
    }
    default:
      return lifted;
  }
}

void NativeDrag::Gesture::lift(droid::View* delivering, droid::MotionEvent& event) {
  // The icon first: an item without art lifts nothing.
  std::shared_ptr<droid::Drawable> drawable;
  const std::string message = activity->t("item.drag_art_missing", Json::text(item, "id"));
  try {
    // Loaded before any state changes, so a failure here leaves the press as it was. A thrown
    // error is kept as the cause; a null drawable gets the same message without one.
    drawable = activity->itemDrawable(item, false);
  } catch (const std::exception&) {
    throw droid::IllegalStateException(message, std::current_exception());
  }
  if (!drawable) throw droid::IllegalStateException(message);

  lifted = true;
  delivering->removeCallbacks(longPress);
  view->removeCallbacks(longPress);
  if (droid::ViewGroup* parent = view->getParent()) {
    parent->requestDisallowInterceptTouchEvent(true);
  }
  // The cell lets go of its press: no click, no long click.
  const std::shared_ptr<droid::MotionEvent> cancelEvent = droid::MotionEvent::obtain(event);
  // The cancel goes straight to `onTouchEvent`, past the view's touch listener. Through the
  // listener it would come back to `onTouch` and, with `lifted` already set, end the drag that is
  // just starting.
  cancelEvent->setAction(droid::MotionEvent::ACTION_CANCEL);
  view->onTouchEvent(*cancelEvent);
  view->cancelLongPress();

  auto icon = std::make_shared<droid::ImageView>(activity);
  icon->setScaleType(droid::ImageView::FIT_CENTER);
  icon->setImageDrawable(drawable);
  if (popup) popup->dismiss();
  popup = std::make_shared<droid::PopupWindow>(icon, iconSize, iconSize, false);
  // The icon must not take touches, as the source view has to go on receiving the stream. Clipping
  // is off so that the icon can follow the pointer over the screen's edge.
  popup->setTouchable(false);
  popup->setClippingEnabled(false);
  popup->setBackgroundDrawable(std::make_shared<droid::ColorDrawable>(0));
  keepWhileShown(popup);

  // The first guess takes the popup's coordinates to count from the source window's corner;
  // `settle` replaces it with the measured origin.
  droid::View* root = view->getRootView();
  *origin = screenOf(root);
  // If the source view leaves its window during a drag, its release may never arrive, so detaching
  // ends the drag. The listener is made once, reused for later lifts and taken off again by
  // `finish`; it is weak because the gesture owns it.
  if (!detachListener) {
    const std::weak_ptr<Gesture> weak = weak_from_this();
    detachListener =
        std::make_shared<droid::View::LambdaAttachListener>(nullptr, [weak](droid::View*) {
          if (const auto gesture = weak.lock()) gesture->finish();
        });
  }
  view->addOnAttachStateChangeListener(detachListener);

  const auto [x, y] = screen(event);
  lastX = x;
  lastY = y;
  const int px = left(lastX), py = top(lastY);
  // Kept invisible until the corrected position is known, or the icon could be seen to jump.
  icon->setAlpha(0);
  Immersive::show(popup, root, Gravity::TOP | Gravity::LEFT, px, py);

  const std::weak_ptr<Gesture> weak = weak_from_this();
  const std::weak_ptr<droid::PopupWindow> shown = popup;
  const std::weak_ptr<droid::ImageView> floating = icon;
  settle(popup, icon.get(), {px, py}, origin, droid::Runnable([weak, shown, floating] {
           const auto gesture = weak.lock();
           const auto window = shown.lock();
           // A late layout of an earlier icon must not touch a newer one, so the popup has to be
           // the one the gesture holds now.
           if (!gesture || !window || gesture->popup != window) return;
           // Uses the latest pointer position and not `px` and `py`, since the pointer may have
           // moved between the show and the layout.
           window->update(gesture->left(gesture->lastX), gesture->top(gesture->lastY), -1, -1);
           if (const auto icon = floating.lock()) icon->setAlpha(1);
         }));
}

// Also runs when the view detaches and when a new press finds an old drag. It does not call the
// drop callback; `onTouch` does that after it on a real release.
void NativeDrag::Gesture::finish() {
  lifted = false;
  if (detachListener) {
    std::erase(view->attachStateListeners, detachListener);
  }
  if (popup) {
    // The member is emptied before the dismissal, so code that runs during it finds no popup and
    // cannot dismiss it twice. The local reference keeps the window alive until the call returns.
    const std::shared_ptr<droid::PopupWindow> window = std::move(popup);
    popup.reset();
    window->dismiss();
  }
}

// --- Sources and placement --------------------------------------------------------------

std::shared_ptr<NativeDrag::Gesture> NativeDrag::source(CommandContext* activity, droid::View* view,
                                                        droid::JSONObject item, CanStart canStart,
                                                        Drop drop) {
  auto gesture = std::make_shared<Gesture>(activity, view, std::move(item), std::move(canStart),
                                           std::move(drop));
  // The listener owns the gesture, so a caller may ignore the returned pointer; the gesture lives
  // as long as the listener is set. After a failure the event counts as not consumed and passes on
  // to the view.
  view->setOnTouchListener([gesture](droid::View* delivering, droid::MotionEvent& event) {
    try {
      return gesture->onTouch(delivering, event);
    } catch (const std::exception& e) {
      report(gesture->activity, e);
      return false;
    }
  });
  return gesture;
}

// Finds out where popup coordinates really start by comparing the requested position with the
// resulting one. Shown at (10, 20) and found on screen at (30, 50), the origin is (20, 30), so a
// target at screen x 100 needs popup x 80.
void NativeDrag::settle(const std::shared_ptr<droid::PopupWindow>& popup, droid::View* view,
                        std::pair<int32_t, int32_t> shown, Origin origin,
                        droid::Runnable completion) {
  droid::ViewTreeObserver& observer = view->getViewTreeObserver();
  const std::weak_ptr<droid::PopupWindow> weak = popup;
  // Weakly: a listener left in the view's own observer must not keep it.
  const std::weak_ptr<droid::View> content = view->weak_from_this();
  // The listener knows itself by the identity of its callable.
  auto identity = std::make_shared<const void*>(nullptr);
  droid::Runnable listener([weak, content, shown, origin, completion, identity] {
    const auto keep = content.lock();
    if (!keep) return;
    // Once: every copy of this listener leaves the observer first.
    std::erase_if(keep->getViewTreeObserver().globalLayoutListeners,
                  [&](const droid::Runnable& entry) { return entry.identity() == *identity; });
    const auto window = weak.lock();
    if (!window || !window->isShowing()) return;
    // Written through the shared pointer before `completion` runs, so that callbacks holding the
    // same origin compute with the measured value.
    const auto at = screenOf(keep->getRootView());
    *origin = {at.first - shown.first, at.second - shown.second};
    completion.run();
  });
  *identity = listener.identity();
  // Registered only after the identity has been filled in, since the listener looks itself up by
  // it in order to leave the observer.
  observer.addOnGlobalLayoutListener(listener);
}

// --- Amount dialog ----------------------------------------------------------------------

void NativeDrag::amount(CommandContext* activity, droid::View* anchor, float x, float y,
                        const droid::JSONObject& item, const std::string& action,
                        std::function<void(int64_t)> callback) {
  // A missing item or a missing quantity counts as 1, and nothing above 1 means no dialog: the
  // callback, if there is one, runs before this method returns.
  const int64_t max = item ? item.optLong("quantity", 1) : 1;
  if (max <= 1) {
    if (callback) callback(1);
    return;
  }
  const auto hu = [activity](float v) { return activity->hu(v); };

  auto row = activity->row();
  row->setTag(droid::Obj(std::string("drag.amount")));
  row->setPadding(hu(8), hu(6), hu(6), hu(6));
  row->setBackground(NativeGameplayWindows::box(activity, static_cast<int>(0xF0241529u),
                                                static_cast<int>(0xFFB99258u), 8));

  auto field = std::make_shared<droid::EditText>(activity);
  field->setTag(droid::Obj(std::string("drag.quantity")));
  // The whole stack is the default, and selecting it on focus lets the first typed digit replace
  // it.
  field->setText(std::to_string(max));
  field->setSelectAllOnFocus(true);
  field->setInputType(2);
  field->setSingleLine(true);
  field->setGravity(Gravity::CENTER);
  field->setTextColor(static_cast<int>(0xFFFFEDBBu));
  field->setTypeface(NativeGameplayWindows::font(activity, 700));
  field->setTextSize(0, static_cast<float>(hu(13)));
  field->setIncludeFontPadding(false);
  field->setPadding(hu(4), 0, hu(4), 0);
  field->setMinimumWidth(0);
  field->setMinimumHeight(0);
  field->contentDescription = activity->t("main.shop.quantity");
  {
    auto background = std::make_shared<droid::GradientDrawable>();
    background->setColor(static_cast<int>(0xFF211629u));
    background->setCornerRadius(static_cast<float>(hu(5)));
    background->setStroke(std::max(hu(1), 1), static_cast<int>(0xFFA98249u));
    field->setBackground(background);
  }
  row->addView(field, std::make_shared<droid::LinearLayout::LayoutParams>(hu(56), hu(30)));

  // The buttons reach the popup weakly: it holds them through its content.
  auto popupHolder = std::make_shared<std::weak_ptr<droid::PopupWindow>>();
  const std::weak_ptr<droid::EditText> weakField = field;
  auto confirm = NativeGameplayWindows::button(
      activity, action, true, droid::Runnable([activity, popupHolder, weakField, max, callback] {
        const auto popup = popupHolder->lock();
        const auto quantity = weakField.lock();
        // Once: a dismissed dialog answers nothing more.
        if (!popup || !quantity || !popup->isShowing()) return;
        try {
          int64_t n = 0;
          bool valid = false;
          try {
            // Text that is no number, or too large for 64 bits, throws and counts as invalid, like
            // a value out of range. With a stack of 20, "20" passes while "0" and "21" do not. An
            // invalid entry shows the allowed range and leaves the dialog open for another try.
            n = droid::jstr::parseLong(droid::jstr::trim(quantity->text.toString()), 10);
            valid = n >= 1 && n <= max;
          } catch (const droid::NumberFormatException&) {
            valid = false;
          }
          if (!valid) {
            quantity->setError(activity->t("item.dropRange", activity->i18n->integer(1),
                                           activity->i18n->integer(max)));
            return;
          }
          // Dismissed before the callback, so a second press finds the popup no longer showing and
          // stops at the check above. An exception from the callback is reported by the outer
          // catch, with the dialog already closed.
          popup->dismiss();
          if (callback) callback(n);
        } catch (const std::exception& e) {
          report(activity, e);
        }
      }));
  confirm->setTag(droid::Obj(std::string("drag.confirm")));
  NativeGameplayWindows::pressOnEnter(*field, confirm);
  confirm->setMinimumHeight(0);
  confirm->setTextSize(0, static_cast<float>(hu(12)));
  confirm->setPadding(hu(10), 0, hu(10), 0);
  {
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(
        droid::LayoutParams::WRAP_CONTENT, hu(30));
    params->leftMargin = hu(6);
    row->addView(confirm, params);
  }

  auto close = NativeGameplayWindows::button(activity, "\u00D7", false,
                                             droid::Runnable([activity, popupHolder] {
                                               try {
                                                 if (const auto popup = popupHolder->lock()) {
                                                   popup->dismiss();
                                                 }
                                               } catch (const std::exception& e) {
                                                 report(activity, e);
                                               }
                                             }));
  close->setTag(droid::Obj(std::string("drag.cancel")));
  close->contentDescription = activity->t("main.window.close");
  close->setMinimumHeight(0);
  close->setPadding(0, 0, 0, 0);
  close->setTextSize(0, static_cast<float>(hu(15)));
  {
    auto params = std::make_shared<droid::LinearLayout::LayoutParams>(hu(30), hu(30));
    params->leftMargin = hu(4);
    row->addView(close, params);
  }

  // Measured before it is shown, because centring the dialog and putting its bottom edge above the
  // point both need its size.
  const int unbounded = droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED);
  row->measure(unbounded, unbounded);
  const int w = row->getMeasuredWidth(), h = row->getMeasuredHeight();

  // Focusable, unlike the drag icon, so that the field can receive typing.
  auto popup = std::make_shared<droid::PopupWindow>(row, 0, 0, true);
  popup->setWidth(w);
  popup->setHeight(h);
  popup->setOutsideTouchable(true);
  popup->setTouchModal(false);
  popup->setClippingEnabled(false);
  popup->setBackgroundDrawable(std::make_shared<droid::ColorDrawable>(0));
  keepWhileShown(popup);
  *popupHolder = popup;

  // Centred over the point, its bottom edge 8 units above it, pushed back
  // inside the game screen (its left or top edge winning on a small one).
  droid::View* screenView = activity->windows().contentFrame
                                ? activity->windows().contentFrame.get()
                                : anchor->getRootView();
  const auto [cx, cy] = screenOf(screenView);
  const int cw = screenView->getWidth(), ch = screenView->getHeight();
  // In a screen from 0 to 1000 with a 200 wide dialog, x 950 gives 850, which min pulls back to
  // 800. If the screen were only 150 wide, min would give at most -50 and max would return 0,
  // keeping the left edge visible.
  const int left = std::max(
      cx,
      std::min(cx + cw - w, static_cast<int>(std::floor(x - static_cast<float>(w) * 0.5f + 0.5f))));
  const int top = std::max(
      cy, std::min(cy + ch - h, static_cast<int>(std::floor(y - static_cast<float>(h) -
                                                            static_cast<float>(hu(8)) + 0.5f))));

  droid::View* root = anchor->getRootView();
  const Origin origin = std::make_shared<std::pair<int32_t, int32_t>>(screenOf(root));
  // Invisible until `settle` has corrected the position, as with the drag icon.
  row->setAlpha(0);
  // `left` and `top` are screen positions, while the popup is placed relative to its origin, at
  // first assumed to be the corner of the anchor's window.
  const int shownX = left - origin->first, shownY = top - origin->second;
  Immersive::show(popup, root, Gravity::TOP | Gravity::LEFT, shownX, shownY);
  field->requestFocus();

  const std::weak_ptr<droid::PopupWindow> weak = popup;
  const std::weak_ptr<droid::LinearLayout> weakRow = row;
  // The screen target stays fixed and only the origin changes: the callback shares the pointer
  // that `settle` has just updated, so subtracting it again gives the corrected offset.
  settle(popup, row.get(), {shownX, shownY}, origin,
         droid::Runnable([weak, weakRow, origin, left, top] {
           if (const auto window = weak.lock()) {
             window->update(left - origin->first, top - origin->second, -1, -1);
           }
           if (const auto view = weakRow.lock()) view->setAlpha(1);
         }));
}

}  // namespace orvek
