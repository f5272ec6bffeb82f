#pragma once
// The drop-down list window shared by the popup menu and the spinner: a
// column of rows in a scroll view, in a focusable popup window hanging from
// an anchor, sized to its rows within the surface's room, and the deferred
// release of such a window after it was dismissed.

#include <functional>
#include <memory>
#include <vector>

#include "droid/content/looper.h"
#include "droid/lang/system.h"

namespace droid {

class Context;
class Drawable;
class PopupWindow;
class View;

namespace t2 {

// One row of a list: its view and what a click on it does (none: inert).
struct Row {
  std::shared_ptr<View> view;
  std::function<void()> action;
};

// Builds and shows a list window below (or, without room, above) the anchor.
// A negative width is computed from the rows, between minWidth and the
// larger of 320 dp and half the surface; a selected index in range is
// scrolled to the top once the list is laid out. Throws IllegalStateException
// when the anchor has no window.
std::shared_ptr<PopupWindow> showList(Context* context, View* anchor, std::vector<Row> rows,
                                      int minWidth, bool overlap, int xoff, int yoff, int gravity,
                                      std::shared_ptr<Drawable> background, int width,
                                      int selected);

// Empties the holder's window on the next looper turn, so that a dismissed
// list window is never destroyed from inside its own dismissal.
template <class Holder>
void releaseLater(const std::shared_ptr<Holder>& holder) {
  Looper::getMainLooper()->enqueue(Runnable([holder] { holder->window.reset(); }),
                                   SystemClock::uptimeMillis(), nullptr);
}

}  // namespace t2

}  // namespace droid
