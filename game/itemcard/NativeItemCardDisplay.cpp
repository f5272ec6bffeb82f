// The item card on screen: opening it beside the touched view, its size and
// place, the tap-again toggle and the measured popup origin.

#include <algorithm>
#include <cmath>

#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/popup.h"
#include "droid/view/view_misc.h"
#include "game/itemcard/ItemCardHost.h"
#include "game/itemcard/ItemCardPlacement.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/itemcard/TooltipType.h"
#include "game/session/GameContext.h"
#include "game/session/Notices.h"
#include "game/ui/Immersive.h"

namespace orvek {

// Uptime in milliseconds of the last outside touch that landed on a card's own anchor. It means
// something only while touched still locks, so show reads it under that lock.
long long NativeItemCard::touchedAt = 0;
// Origin measured by the last card that settled. It belongs to the root view in lastParent, and
// show reuses it only when the next anchor has that same root.
std::optional<std::pair<int, int>> NativeItemCard::lastOrigin;

void NativeItemCard::open(GameContext* activity, const droid::JSONObject& item, bool equipped,
                          const std::string& slot, bool listing, droid::View* anchor,
                          droid::Runnable onClose) {
  auto card = std::make_shared<NativeItemCard>(activity, item, equipped, slot, listing, listing,
                                               anchor, std::move(onClose));
  // show stores the card in shown, whose strong reference outlasts this local one; the callbacks
  // set up there hold the card only weakly.
  card->show();
}

void NativeItemCard::openLoot(GameContext* activity, const droid::JSONObject& item,
                              droid::View* anchor) {
  auto card = std::make_shared<NativeItemCard>(activity, item, false, "", false, true, anchor,
                                               droid::Runnable());
  card->show();
}

void NativeItemCard::show() {
  bool suppressed = false;
  if (const std::shared_ptr<droid::View> last = touched.lock()) {
    // Tapping the anchor of an open card first reports an outside touch and then asks for a new
    // card, which must close the old one instead of reopening it. Noted at 5000 ms, a show at 5120
    // for the same anchor is suppressed; one at 6000 is not, as 1000 < 1000 fails.
    suppressed = last == anchor && droid::SystemClock::uptimeMillis() - touchedAt < 1000;
  }
  // Cleared on every call, so one outside touch suppresses at most one opening. The earlier popup
  // is dismissed before the suppressed return, so it closes in both cases.
  touched.reset();
  if (shown && shown->popup && shown->popup->isShowing()) shown->popup->dismiss();
  if (suppressed) return;
  if (!anchor->isAttachedToWindow())
    throw droid::IllegalStateException("Cartão do item sem a célula tocada");
  activity->stopMoving();
  // Must come before the popup is made and placed: it fills the holder and sets the width and
  // height used below.
  fit();

  popup = std::make_shared<droid::PopupWindow>(holder, width, height, true);
  popup->setOutsideTouchable(true);
  popup->setTouchModal(false);
  popup->setClippingEnabled(false);
  popup->setBackgroundDrawable(std::make_shared<droid::ColorDrawable>(0));
  // The card owns the popup and the popup owns its callbacks, so capturing the card strongly would
  // form a cycle that keeps it alive.
  std::weak_ptr<NativeItemCard> weak = weak_from_this();
  popup->setTouchInterceptor([weak](droid::View* view, droid::MotionEvent& event) {
    if (event.getActionMasked() == 4) {
      if (const auto self = weak.lock()) self->outside(view, event);
    }
    // False leaves the event to the popup's own handling; the interceptor merely takes note of the
    // touch.
    return false;
  });
  popup->setOnDismissListener([weak] {
    if (const auto self = weak.lock()) self->dismissed();
  });
  // Made once per card, so showing the card again does not register a second listener. It closes
  // the popup when the anchor leaves its window.
  if (!detachListener) {
    detachListener =
        std::make_shared<droid::View::LambdaAttachListener>(nullptr, [weak](droid::View*) {
          const auto self = weak.lock();
          if (self && self->popup && self->popup->isShowing()) self->popup->dismiss();
        });
    anchor->addOnAttachStateChangeListener(detachListener);
  }
  shown = shared_from_this();

  droid::View* root = anchor->getRootView();
  const std::shared_ptr<droid::View> last = lastParent.lock();
  // Popup offsets count from the origin. The measured one is reused for the same root; otherwise
  // the root's place on screen is a first estimate, which settle corrects after layout.
  if (last && last.get() == root && lastOrigin) {
    origin = *lastOrigin;
  } else {
    int at[2] = {0, 0};
    root->getLocationOnScreen(at);
    origin = {at[0], at[1]};
  }
  // Invisible until settle has corrected the place, so that the card is not seen jumping.
  holder->setAlpha(0);
  const std::pair<int, int> pos = position(height);
  Immersive::show(popup, anchor.get(), droid::Gravity::TOP | droid::Gravity::LEFT, pos.first,
                  pos.second);
  settle(pos);
}

void NativeItemCard::outside(droid::View* view, droid::MotionEvent& event) {
  int at[2] = {0, 0};
  view->getLocationOnScreen(at);
  float x = static_cast<float>(at[0]);
  float y = static_cast<float>(at[1]);
  // The event's coordinates are relative to the view, so they are added to its screen corner.
  // Without a pointer, the corner itself is the point tested.
  if (event.getPointerCount() > 0) {
    x += event.getX(0);
    y += event.getY(0);
  }
  int a[2] = {0, 0};
  anchor->getLocationOnScreen(a);
  // Right and bottom edges are excluded: an anchor at x 100 with width 50 takes 100 up to, but not
  // including, 150.
  if (x >= a[0] && x < a[0] + anchor->getWidth() && y >= a[1] && y < a[1] + anchor->getHeight()) {
    touched = anchor;
    touchedAt = droid::SystemClock::uptimeMillis();
  }
}

// Builds the content at the card unit, measures it with a fixed width and free height, and retries
// with another unit until the height is within the limit. It leaves unit, width and height set for
// position and the popup, so it has to run before them.
void NativeItemCard::fit() {
  droid::View* root = host ? reinterpret_cast<droid::View*>(host->cardRoot()) : nullptr;
  const std::pair<int, int> size =
      root ? std::pair<int, int>{root->getWidth(), root->getHeight()} : activity->contentSize();
  const double d = TooltipType::hud(activity);
  const double limit = std::floor(ItemCardPlacement::maxHeight(d, size.first, size.second));
  double u = TooltipType::cardUnit(activity);
  // A root narrower than 16 HUD units leaves no room for a card at all.
  if (!(u > 0)) {
    throw droid::IllegalStateException("Cartão do item não coube na tela: 0 > " +
                                       droid::jstr::valueOf(limit));
  }
  // A rebuild makes a new quantity field, so text already typed is read from the old one here and
  // put into the new one at the end.
  std::optional<std::string> typed;
  if (holder->getChildCount() > 0) {
    if (auto* field = dynamic_cast<droid::EditText*>(
            holder->getChildAt(0)->findViewWithTag(droid::Obj(std::string("item.dropQuantity")))))
      typed = field->text.toString();
  }
  std::shared_ptr<droid::View> content;
  for (int attempt = 0;; ++attempt) {
    unit = static_cast<float>(u);
    // Rounded to the nearest pixel: a unit of 1.5 gives 604.5, hence 605.
    width = static_cast<int32_t>(std::floor(403 * u + 0.5));
    content = build();
    content->measure(droid::MeasureSpec::makeMeasureSpec(width, droid::MeasureSpec::EXACTLY),
                     droid::MeasureSpec::makeMeasureSpec(0, droid::MeasureSpec::UNSPECIFIED));
    height = content->getMeasuredHeight();
    if (limit >= height) break;
    // Attempts count from 0, so the ninth build that is still too high ends in the exception.
    if (attempt == 8) {
      throw droid::IllegalStateException(
          "Cartão do item não coube na tela: " + std::to_string(height) + " > " +
          droid::jstr::valueOf(limit));
    }
    u = ItemCardPlacement::fit(unit, height, limit, attempt);
  }
  // The old content leaves the holder only after a new build has fitted.
  holder->removeAllViews();
  holder->addView(content, std::make_shared<droid::FrameLayout::LayoutParams>(width, height));
  if (typed) {
    if (auto* field = dynamic_cast<droid::EditText*>(
            content->findViewWithTag(droid::Obj(std::string("item.dropQuantity")))))
      field->setText(*typed);
  }
}

// Works out the place relative to the root, then turns it into an offset from the popup origin.
// With the root at x 80, a placed x of 200 and an origin of 50, the offset is 230. It also updates
// side and relies on the width set by fit.
std::pair<int, int> NativeItemCard::position(int cardHeight) {
  droid::View* root = host ? reinterpret_cast<droid::View*>(host->cardRoot()) : nullptr;
  int c[2] = {0, 0};
  int rootWidth = activity->contentSize().first;
  int rootHeight = activity->contentSize().second;
  if (root) {
    root->getLocationOnScreen(c);
    rootWidth = root->getWidth();
    rootHeight = root->getHeight();
  }
  int a[2] = {0, 0};
  anchor->getLocationOnScreen(a);
  const std::vector<int> placed = ItemCardPlacement::place(
      a[0] - c[0], a[1] - c[1], anchor->getWidth(), anchor->getHeight(), width, cardHeight,
      rootWidth, rootHeight, TooltipType::hud(activity));
  side = placed[2];
  return {c[0] + placed[0] - origin.first, c[1] + placed[1] - origin.second};
}

void NativeItemCard::settle(std::pair<int, int> pos) {
  // The listener holds the card weakly; the card keeps the listener's handle
  // so that it can take it off the observer.
  std::weak_ptr<NativeItemCard> weak = weak_from_this();
  // Runs once, at the first layout after the popup is shown, because only then can the window's
  // real place be read.
  settleListener = droid::Runnable([weak, pos] {
    const auto card = weak.lock();
    if (!card || !card->settleListener) return;
    // The copy keeps the handle needed for removal after the member is cleared. The listener comes
    // off even if the popup has closed meanwhile.
    const droid::Runnable self = card->settleListener;
    card->settleListener = droid::Runnable();
    card->holder->getViewTreeObserver().removeOnGlobalLayoutListener(self);
    if (!card->popup || !card->popup->isShowing()) return;
    int at[2] = {0, 0};
    card->holder->getRootView()->getLocationOnScreen(at);
    // The window's corner is the origin plus the requested offset. Asked for 230 but found at 290,
    // the true origin is 60, and the wanted screen x of 280 now gives an offset of 220.
    card->origin = {at[0] - pos.first, at[1] - pos.second};
    // Stored together with lastOrigin, since show trusts that origin only for this root.
    lastParent = card->anchor->getRootView()->shared_from_this();
    lastOrigin = card->origin;
    const std::pair<int, int> again = card->position(card->height);
    card->popup->update(again.first, again.second, card->width, card->height);
    card->holder->setAlpha(1);
    card->activity->notices().reflowNotice();
  });
  holder->getViewTreeObserver().addOnGlobalLayoutListener(settleListener);
}

// Takes the detach listener off the current anchor but keeps the object, so follow can register
// the same one on the next view.
void NativeItemCard::unhook() {
  if (!anchor || !detachListener) return;
  auto& list = anchor->attachStateListeners;
  list.erase(std::remove(list.begin(), list.end(), detachListener), list.end());
}

void NativeItemCard::follow(droid::View* next) {
  if (!next) return;
  // Has to precede the change of anchor; otherwise the old view would keep the listener and close
  // the card when detached.
  unhook();
  anchor = next->shared_from_this();
  if (detachListener) anchor->addOnAttachStateChangeListener(detachListener);
  // Fitted and placed again once the new view has its place; the window it
  // lies in keeps the one-shot listener.
  if (followListener) return;
  std::weak_ptr<NativeItemCard> weak = weak_from_this();
  // Removal goes through the root captured here, because anchor may be another view by the time
  // the layout comes. The pending run reads the anchor of that moment, so repeated follows need
  // just one listener.
  std::weak_ptr<droid::View> window = anchor->getRootView()->shared_from_this();
  followListener = droid::Runnable([weak, window] {
    const auto card = weak.lock();
    if (!card || !card->followListener) return;
    const droid::Runnable self = card->followListener;
    card->followListener = droid::Runnable();
    if (const auto root = window.lock())
      root->getViewTreeObserver().removeOnGlobalLayoutListener(self);
    card->holder->refit(droid::Runnable());
  });
  anchor->getViewTreeObserver().addOnGlobalLayoutListener(followListener);
}

void NativeItemCard::Holder::refit(droid::Runnable change) {
  // The change is applied even when the card is not showing; only the fitting and moving are
  // skipped then.
  if (change) change();
  // A card that is not on screen takes its size when it is shown.
  if (!card->popup || !card->popup->isShowing()) return;
  card->fit();
  const std::pair<int, int> pos = card->position(card->height);
  card->popup->update(pos.first, pos.second, card->width, card->height);
}

}  // namespace orvek
