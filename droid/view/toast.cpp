/*
 * Shows toasts one at a time from a process-wide queue. Showing a toast copies its settings into
 * an entry and queues it. When nothing is on screen, the front entry becomes the current one, gets
 * a window and has a timeout posted to the main looper. The timeout, or a cancel, removes that
 * window, clears the current entry and moves on to the next, and the clearing has to come first
 * because the queue only advances while there is no current entry.
 */
#include "droid/view/toast.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <exception>
#include <string>

#include "droid/content/looper.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/linear_layout.h"
#include "droid/view/material.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"
#include "droid/view/view_misc.h"
#include "droid/view/window_manager.h"

namespace droid {

namespace {

// One show() of a toast: what it copied from the toast and, while on
// screen, its window and timeout.
struct ToastEntry {
  // The toast's serial number rather than a pointer, so a queued entry neither keeps the Toast
  // alive nor dangles after it.
  unsigned long long toast = 0;
  std::shared_ptr<View> view;
  int duration = 0;
  int gravity = 0;
  int xOffset = 0;
  int yOffset = 0;
  WindowManager::Window* window = nullptr;
  Runnable timeout;
};

using EntryPtr = std::shared_ptr<ToastEntry>;

// Process-wide, UI thread only.
std::deque<EntryPtr>& toastQueue() {
  // Allocated once and never freed, so no view is destroyed by static destructors at process exit.
  static auto* queue = new std::deque<EntryPtr>();
  return *queue;
}
EntryPtr& currentToast() {
  static auto* current = new EntryPtr();
  return *current;
}

int dpPx(float n) { return static_cast<int>(n * t2::density() + 0.5f); }

std::shared_ptr<View> builtInLook(Context* context, const CharSequence& text) {
  auto panel = std::make_shared<LinearLayout>(context);
  panel->setOrientation(LinearLayout::VERTICAL);
  panel->setBackground(t2::material::toastBackground());
  auto label = std::make_shared<TextView>(context);
  label->setText(text);
  label->setTextSize(TypedValue::COMPLEX_UNIT_SP, 14);
  label->setTextColor(static_cast<int>(0xFFFFFFFFu));
  label->setShadowLayer(2.75f, 0, 0, static_cast<int>(0xBB000000u));
  // At most 80% of the surface's width, but no less than 200 dp on a small surface.
  label->maxWidth = std::max(static_cast<int>(0.8 * t2::surfaceW()), dpPx(200));
  label->requestLayout();
  auto lp = std::make_shared<LinearLayout::LayoutParams>(LayoutParams::WRAP_CONTENT,
                                                         LayoutParams::WRAP_CONTENT, 1.0f);
  lp->gravity = Gravity::CENTER_HORIZONTAL;
  panel->addView(label, lp);
  return panel;
}

// Forgets the window before removing it, and removes it only if liveWindowOf() still finds it for
// this view.
void removeEntryWindow(ToastEntry& entry) {
  WindowManager::Window* window = entry.window;
  entry.window = nullptr;
  if (t2::liveWindowOf(window, entry.view.get())) t2::windowManager()->removeWindow(window);
}

void showNext();

void timeoutOf(const std::weak_ptr<ToastEntry>& weak) {
  EntryPtr entry = weak.lock();
  // A timeout whose entry is gone or no longer on screen must not take down the toast that
  // followed it.
  if (!entry || entry != currentToast()) return;
  entry->timeout.reset();
  removeEntryWindow(*entry);
  currentToast().reset();
  showNext();
}

void showNext() {
  // A toast whose window the host refuses is dropped and the next one tried,
  // so one bad toast never holds up the queue.
  while (!currentToast() && !toastQueue().empty()) {
    EntryPtr entry = toastQueue().front();
    toastQueue().pop_front();
    currentToast() = entry;
    // A custom view may still hang in an earlier parent, for instance when the same toast is shown
    // twice.
    if (ViewGroup* parent = entry->view->getParent()) parent->removeView(entry->view.get());

    WindowManager::LayoutParams lp(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
    lp.x = entry->xOffset;
    lp.y = entry->yOffset;
    lp.gravity = entry->gravity;
    lp.flags = WindowManager::LayoutParams::FLAG_NOT_FOCUSABLE |
               WindowManager::LayoutParams::FLAG_NOT_TOUCHABLE;
    lp.type = WindowManager::LayoutParams::TYPE_TOAST;
    try {
      WindowManager* manager = t2::windowManager();
      if (!manager) throw IllegalStateException("No window manager");
      entry->window = manager->addWindow(entry->view, lp, WindowManager::LAYER_TOAST);
    } catch (const std::exception& e) {
      const auto* t = dynamic_cast<const Throwable*>(&e);
      Log::w("Toast", std::string("Toast not shown: ") + (t ? t->javaName() : "std::exception") +
                          ": " + e.what());
      // The loop runs only without a current entry, so the failed one is cleared before the next
      // try.
      currentToast().reset();
      continue;
    }
    std::weak_ptr<ToastEntry> weak = entry;
    // The entry owns this Runnable, so capturing the entry itself would make a cycle that keeps
    // both alive. Hence the weak pointer.
    entry->timeout = Runnable([weak] { timeoutOf(weak); });
    Looper::getMainLooper()->enqueue(
        entry->timeout, SystemClock::uptimeMillis() + Toast::millisOf(entry->duration), nullptr);
  }
}

}  // namespace

Toast::Toast(Context* context, CharSequence text, int duration)
    : context(context), text(std::move(text)), duration(duration), yOffset(dpPx(24)) {
  // Counts up from 1 and is never reused within the process, so cancel() can't hit another toast's
  // entries.
  static std::atomic<unsigned long long> counter{0};
  serial_ = ++counter;
}

std::shared_ptr<Toast> Toast::makeText(Context* context, const CharSequence& text, int duration) {
  return std::make_shared<Toast>(context, text, duration);
}

std::shared_ptr<Toast> Toast::makeText(Context* context, int resId, int duration) {
  return std::make_shared<Toast>(context, CharSequence(t2::resourceString(context, resId)),
                                 duration);
}

// Later changes to the toast's fields don't reach an entry already queued. A custom view is
// shared, not copied, and without one the built-in look is made now, from the current text.
void Toast::show() {
  auto entry = std::make_shared<ToastEntry>();
  entry->toast = serial_;
  entry->duration = duration;
  entry->gravity = gravity;
  entry->xOffset = xOffset;
  entry->yOffset = yOffset;
  entry->view = view ? view : builtInLook(context, text);
  toastQueue().push_back(std::move(entry));
  showNext();
}

// Drops every waiting entry of this toast, then its window if it is the one on screen. When
// another toast is showing, that one is left to run out its time.
void Toast::cancel() {
  std::erase_if(toastQueue(), [this](const EntryPtr& e) { return e->toast == serial_; });
  EntryPtr entry = currentToast();
  if (!entry || entry->toast != serial_) return;
  // The looper finds the timeout by this Runnable, so it is removed there before it is reset.
  Looper::getMainLooper()->remove(entry->timeout, nullptr);
  entry->timeout.reset();
  removeEntryWindow(*entry);
  currentToast().reset();
  showNext();
}

namespace t2 {

// The toast on screen isn't counted, since it has already left the queue.
int toastsWaiting() { return static_cast<int>(toastQueue().size()); }
bool toastShowing() { return currentToast() != nullptr; }
View* currentToastView() { return currentToast() ? currentToast()->view.get() : nullptr; }

}  // namespace t2

}  // namespace droid
