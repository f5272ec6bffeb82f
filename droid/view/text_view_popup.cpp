// The popup that shows a text view's error under it.

#include <algorithm>
#include <memory>

#include "droid/graphics/drawable.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"
#include "droid/view/view_host.h"

namespace droid::t2 {

namespace {

constexpr int ERROR_TEXT_COLOR = static_cast<int>(0xDE000000u);
constexpr int ERROR_BACKGROUND = static_cast<int>(0xFFFF7043u);
constexpr int TOP_START = 0x800033;

}  // namespace

// Each call that shows an error builds a new popup, so a changed message or view size is picked
// up. An empty error or a detached view is treated as a request to hide.
void textShowError(TextView* view, bool show) {
  auto& ts = textState(view);
  if (!show || view->error.empty() || !view->isAttachedToWindow()) {
    if (ts.errorPopup && ts.errorPopup->isShowing()) ts.errorPopup->dismiss();
    return;
  }
  float d = density();
  auto px = [d](float dp) { return static_cast<int>(dp * d + 0.5f); };

  auto content = std::make_shared<TextView>(view->getContext());
  content->setText(CharSequence(view->error));
  content->setTextColor(ERROR_TEXT_COLOR);
  content->setTextSize(TypedValue::COMPLEX_UNIT_SP, 14);
  content->setPadding(px(8), px(6), px(8), px(6));
  auto background = std::make_shared<GradientDrawable>();
  background->setColor(ERROR_BACKGROUND);
  background->setCornerRadius(2 * d);
  content->setBackground(background);
  // Lets the message use the view's width, but no less than 160 dp, so that under a narrow view it
  // doesn't wrap after every word or so.
  content->maxWidth = std::max(px(160), view->getWidth());
  content->requestLayout();

  if (ts.errorPopup && ts.errorPopup->isShowing()) ts.errorPopup->dismiss();
  auto popup = std::make_shared<PopupWindow>(content, LayoutParams::WRAP_CONTENT,
                                             LayoutParams::WRAP_CONTENT, false);
  popup->setTouchable(false);
  popup->setClippingEnabled(true);
  // Measured by hand before showing, because xoff needs the content's width.
  content->measure(MeasureSpec::makeMeasureSpec(surfaceW(), MeasureSpec::AT_MOST),
                   MeasureSpec::makeMeasureSpec(surfaceH(), MeasureSpec::AT_MOST));
  // With density 1, a view 300 wide, content 120 wide and right padding 10, this is 178. The popup
  // then ends at 298, 8 past the padding's edge.
  int xoff = view->getWidth() - content->getMeasuredWidth() - view->getPaddingRight() + px(8);
  // The bottom padding is subtracted to lift the popup towards the text.
  int yoff = px(2) - view->getPaddingBottom();
  popup->showAsDropDown(view, xoff, yoff, TOP_START);
  textState(view).errorPopup = std::move(popup);
}

}  // namespace droid::t2
