// The error popup of text views over the real UI host: shown with focus,
// placed under the error icon, limited in width, replaced and dismissed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/view/edit_text.h"
#include "droid/view/popup.h"
#include "droid/view/ui_host_fixture.h"

namespace droid {
namespace {

class ErrorPopupTest : public test::UiHostTest {
 protected:
  // The height is fixed at 48 so that the popup's expected top can be worked out from the field's
  // place.
  std::shared_ptr<EditText> field(int left, int top, int width) {
    return place(std::make_shared<EditText>(nullptr), left, top, width, 48);
  }
  // Null means either that the view has no text state or that the state holds no popup.
  static PopupWindow* popupOf(TextView* view) {
    auto* ts = t2::findState<t2::TextState>(view);
    return ts ? ts->errorPopup.get() : nullptr;
  }
  static TextView* contentOf(PopupWindow* popup) {
    return static_cast<TextView*>(popup->getContentView().get());
  }
};

TEST_F(ErrorPopupTest, ShowsWhileFocusedUnderTheIcon) {
  auto edit = field(100, 100, 300);
  size_t windows = windowCount();
  // Without focus the error is only stored; requestFocus() below is what opens the popup.
  edit->setError("Wrong password");
  EXPECT_EQ(popupOf(edit.get()), nullptr);
  EXPECT_EQ(windowCount(), windows);

  edit->requestFocus();
  PopupWindow* popup = popupOf(edit.get());
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->isShowing());
  EXPECT_EQ(windowCount(), windows + 1);
  TextView* content = contentOf(popup);
  EXPECT_EQ(content->text.text, "Wrong password");
  EXPECT_EQ(content->getCurrentTextColor(), static_cast<int>(0xDE000000u));
  EXPECT_EQ(content->getPaddingLeft(), 8);
  EXPECT_EQ(content->getPaddingTop(), 6);
  auto params = popup->getHostWindow()->params;
  EXPECT_NE(params.flags & 0x10, 0);  // touches pass through
  EXPECT_NE(params.flags & 0x8, 0);   // never takes the keys
  frame();
  Rect f = popup->getHostWindow()->frame;
  // For a field at 100 with width 300 the right edge starts from 400, less the field's right
  // padding, plus 8. The top starts from the field's bottom, 148, plus 2, less its bottom padding.
  EXPECT_EQ(f.right, 100 + 300 - edit->getPaddingRight() + 8);
  EXPECT_EQ(f.top, 100 + 48 + 2 - edit->getPaddingBottom());

  // Focus loss hides it; focus shows a new one.
  edit->clearFocus();
  // The popup is read through a raw pointer after it was hidden, so focus loss must leave the
  // object alive. Clearing the error is what releases it.
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(windowCount(), windows);
  edit->requestFocus();
  ASSERT_NE(popupOf(edit.get()), nullptr);
  EXPECT_TRUE(popupOf(edit.get())->isShowing());

  // Clearing the error dismisses and releases the popup; typing clears it too.
  edit->setError("");
  EXPECT_EQ(popupOf(edit.get()), nullptr);
  EXPECT_EQ(windowCount(), windows);
  // The field still has the focus, so this error opens its popup at once.
  edit->setError("Again");
  EXPECT_EQ(windowCount(), windows + 1);
  edit->onCharTyped(U'x');
  EXPECT_EQ(edit->error, "");
  EXPECT_EQ(windowCount(), windows);
}

TEST_F(ErrorPopupTest, ShowingAgainReplacesThePopup) {
  auto edit = field(100, 100, 300);
  edit->requestFocus();
  edit->setError("first");
  // A shared reference keeps the first popup alive, so it can still be asked whether it shows
  // after the view has replaced it.
  std::shared_ptr<PopupWindow> first = t2::textState(edit.get()).errorPopup;
  // This count already includes the first popup, so an equal count later means one window was
  // swapped for another.
  size_t windows = windowCount();
  edit->setError("second");
  EXPECT_FALSE(first->isShowing());
  EXPECT_EQ(windowCount(), windows);
  EXPECT_EQ(contentOf(popupOf(edit.get()))->text.text, "second");
}

TEST_F(ErrorPopupTest, WidthIsLimitedByTheAnchorOr160Dp) {
  // Long enough to exceed both limits, so the limit decides the width and not the text.
  std::string longText(200, 'w');
  auto narrow = field(10, 10, 100);
  narrow->requestFocus();
  narrow->setError(longText);
  int w = contentOf(popupOf(narrow.get()))->getMeasuredWidth();
  // The 100 wide field still allows up to 160, while the 400 wide one below allows up to its own
  // width.
  EXPECT_LE(w, 160);
  EXPECT_GT(w, 100);

  auto wide = field(10, 200, 400);
  wide->requestFocus();
  wide->setError(longText);
  w = contentOf(popupOf(wide.get()))->getMeasuredWidth();
  EXPECT_LE(w, 400);
  EXPECT_GT(w, 160);
  // Focus moved to the other field, which hides this popup although its error is still set.
  EXPECT_FALSE(popupOf(narrow.get())->isShowing());
}

TEST_F(ErrorPopupTest, DetachedViewShowsNoPopup) {
  // Never placed in the window, so even with focus and an error there is nowhere to show a popup.
  auto loose = std::make_shared<EditText>(nullptr);
  loose->requestFocus();  // pending focus of its own tree
  loose->setError("nowhere");
  EXPECT_EQ(popupOf(loose.get()), nullptr);
}

}  // namespace
}  // namespace droid
