/*
 * Builds a list window in one pass: rows go into a column, the column is measured, and a scroll
 * view with the resulting size becomes the content of the popup. The width must be settled before
 * the height, because rows can wrap. Scrolling to the selected row is posted, as row positions
 * exist only after layout.
 */
#include "droid/view/drop_down.h"

#include <algorithm>

#include "droid/view/linear_layout.h"
#include "droid/view/popup.h"
#include "droid/view/scroll_view.h"
#include "droid/view/view_group.h"

namespace droid::t2 {

namespace {

int dpPx(float n) { return static_cast<int>(n * density() + 0.5f); }

}  // namespace

std::shared_ptr<PopupWindow> showList(Context* context, View* anchor, std::vector<Row> rows,
                                      int minWidth, bool overlap, int xoff, int yoff, int gravity,
                                      std::shared_ptr<Drawable> background, int width,
                                      int selected) {
  auto list = std::make_shared<LinearLayout>(context);
  list->setOrientation(LinearLayout::VERTICAL);
  for (Row& row : rows) {
    if (row.action) {
      auto action = row.action;
      // The action is copied to a local before it runs, since it may destroy the row and with it
      // the listener that is being executed.
      row.view->setOnClickListener([action](View*) {
        auto run = action;
        run();
      });
    }
    list->addView(row.view, std::make_shared<LinearLayout::LayoutParams>(
                                LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  }

  int sw = surfaceW(), sh = surfaceH();
  Rect pad;
  if (background) background->getPadding(pad);

  int unspecified = MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED);
  // With density 2 and a surface 1000 wide the cap is 640: rows of 150 and 210 with a minWidth of
  // 180 give 210, and a row of 900 gives 640.
  if (width < 0) {
    int widest = 0;
    for (const Row& row : rows) {
      row.view->measure(unspecified, unspecified);
      widest = std::max(widest, row.view->getMeasuredWidth());
    }
    width = std::min(std::max(widest, minWidth), std::max(dpPx(320), sw / 2));
  }
  list->measure(MeasureSpec::makeMeasureSpec(width, MeasureSpec::EXACTLY), unspecified);

  int loc[2];
  anchor->getLocationOnScreen(loc);
  int anchorTop = loc[1], anchorBottom = loc[1] + anchor->getHeight();
  // On a surface 1000 high, an anchor from 700 to 760 has 240 below and 700 above, so room is 700.
  // With overlap the anchor's own height counts on both sides.
  int below = overlap ? sh - anchorTop : sh - anchorBottom;
  int above = overlap ? anchorBottom : anchorTop;
  int room = above > below ? above : below;
  int available = room - yoff - pad.top - pad.bottom;
  // Tight room still leaves 48 dp to scroll in, but a shorter list keeps its own height.
  int height = std::min(std::max(dpPx(48), available), list->getMeasuredHeight());

  auto scroll = std::make_shared<ScrollView>(context);
  scroll->addView(list, std::make_shared<FrameLayout::LayoutParams>(LayoutParams::MATCH_PARENT,
                                                                    LayoutParams::WRAP_CONTENT));

  auto popup = std::make_shared<PopupWindow>(scroll, width + pad.left + pad.right,
                                             height + pad.top + pad.bottom, true);
  popup->background = std::move(background);
  popup->elevation = 8 * density();
  popup->overlapAnchor = overlap;
  popup->outsideTouchable = true;
  popup->showAsDropDown(anchor, xoff, yoff, gravity);

  if (selected >= 0 && selected < static_cast<int>(rows.size())) {
    // Weak references keep the posted task from prolonging the life of a dismissed window.
    std::weak_ptr<View> weakScroll = scroll;
    std::weak_ptr<View> weakRow = rows[static_cast<size_t>(selected)].view;
    scroll->post(Runnable([weakScroll, weakRow] {
      auto s = weakScroll.lock();
      if (!s) return;
      auto scrollToRow = [weakRow](View* view) {
        if (auto r = weakRow.lock()) view->scrollTo(0, r->getTop());
      };
      const auto* laidOut = findState<LaidOut>(s.get());
      if (laidOut && laidOut->laidOut && !s->isLayoutRequested()) {
        scrollToRow(s.get());
        return;
      }
      // The host has not laid the new window out yet: scroll after its first
      // layout.
      auto done = std::make_shared<bool>(false);
      s->addOnLayoutChangeListener(
          [done, scrollToRow](View* view, int, int, int, int, int, int, int, int) {
            if (*done) return;
            *done = true;
            scrollToRow(view);
          });
    }));
  }
  return popup;
}

}  // namespace droid::t2
