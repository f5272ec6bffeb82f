// Popup windows: finding the host window, the decor, window attributes,
// drop-down placement and flipping, updates, dismissal by key, press and
// host removal, and the drop-down list built on them.

#include "droid/view/popup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/drop_down.h"
#include "droid/view/edit_text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/material.h"
#include "droid/view/scroll_view.h"
#include "droid/view/ui_host_fixture.h"

namespace droid {
namespace {

// Compared word for word with the exception's text below.
constexpr const char* kNoToken =
    "Unable to add window -- token null is not valid; is your activity running?";

// A view of a fixed measured size.
class Box : public View {
 public:
  Box(int w, int h) : View(nullptr), w(w), h(h) {}
  void onMeasure(int ws, int hs) override {
    setMeasuredDimension(resolveSizeAndState(w, ws, 0), resolveSizeAndState(h, hs, 0));
  }
  int w, h;
};

// Shared setup: an anchor from (100, 100) to (220, 140) in the activity window, and one 200 × 150
// content view that the popups made by make() share. A view has one parent at a time, so a popup
// has to be dismissed before another shows the same content.
class PopupTest : public test::UiHostTest {
 protected:
  void SetUp() override {
    UiHostTest::SetUp();
    anchor = place(std::make_shared<View>(nullptr), 100, 100, 120, 40);
    content = std::make_shared<Box>(200, 150);
  }
  std::shared_ptr<PopupWindow> make(int w, int h, bool focusable = true) {
    auto popup = std::make_shared<PopupWindow>(content, w, h, focusable);
    // The listener captures the fixture, so the count runs over all popups of a test.
    popup->dismissListener = [this] { ++dismissed; };
    return popup;
  }

  std::shared_ptr<View> anchor;
  std::shared_ptr<Box> content;
  int dismissed = 0;
};

// A window needs a host window to belong to. Both show calls throw for a view outside any window,
// and the popup must then still count as hidden.
TEST_F(PopupTest, AnAnchorWithoutAWindowFails) {
  auto popup = make(100, 100);
  auto loose = std::make_shared<View>(nullptr);
  for (int form = 0; form < 3; ++form) {
    try {
      if (form == 0) popup->showAsDropDown(loose.get(), 0, 0, 0);
      if (form == 1) popup->showAtLocation(loose.get(), 0, 0, 0);
      if (form == 2) popup->showAtLocation(nullptr, 0, 0, 0);
      // Reached only if the call above did not throw.
      ADD_FAILURE() << "no exception, form " << form;
    } catch (const IllegalStateException& e) {
      EXPECT_STREQ(e.what(), kNoToken);
    }
    EXPECT_FALSE(popup->isShowing());
  }
  size_t before = windowCount();
  // Unlike showAtLocation(), which throws for null, showAsDropDown() ignores a null anchor and
  // opens nothing.
  popup->showAsDropDown(nullptr, 0, 0, 0);  // a null anchor is no error
  EXPECT_EQ(windowCount(), before);
  EXPECT_FALSE(popup->isShowing());
}

TEST_F(PopupTest, DefaultsOfTheTwoConstructors) {
  // The cast picks the constructor that takes a context. It brings a background and an elevation,
  // while the one taking a content view has neither.
  PopupWindow plain(static_cast<Context*>(nullptr));
  EXPECT_EQ(plain.width, 0);
  EXPECT_FLOAT_EQ(plain.elevation, 8);
  EXPECT_NE(plain.background, nullptr);
  EXPECT_FALSE(plain.focusable);
  EXPECT_TRUE(plain.touchModal && plain.touchable && plain.clippingEnabled);

  auto popup = make(-2, 30, true);
  // A size given to this constructor is kept as it is, including the negative WRAP_CONTENT value.
  EXPECT_EQ(popup->background, nullptr);
  EXPECT_EQ(popup->elevation, 0);
  EXPECT_EQ(popup->width, -2);
  EXPECT_TRUE(popup->focusable);
}

// windowParams() works the flags out from the current fields, so it can be read without showing
// the popup. Making it focusable drops 0x8, and the four other settings add one bit each.
TEST_F(PopupTest, WindowFlagsFollowTheSettings) {
  auto popup = make(10, 10, false);
  EXPECT_EQ(popup->windowParams().flags, 0x8);
  EXPECT_EQ(popup->windowParams().gravity, 0x800033);
  EXPECT_EQ(popup->windowParams().type, 1000);
  popup->focusable = true;
  popup->touchable = false;
  popup->touchModal = false;
  popup->outsideTouchable = true;
  popup->clippingEnabled = false;
  EXPECT_EQ(popup->windowParams().flags, 0x10 | 0x20 | 0x40000 | 0x200);
  EXPECT_FLOAT_EQ(popup->windowParams().dimAmount, 0.6f);
  EXPECT_FLOAT_EQ(popup->windowParams().alpha, 1.0f);
}

// With RIGHT and BOTTOM the offsets count inwards from those edges of the 1280 × 720 surface: left
// is 1280 − 10 − 200 = 1070 and top is 720 − 20 − 150 = 550.
TEST_F(PopupTest, ShowAtLocationPlacesBySurfaceGravityInTheHostWindow) {
  auto popup = make(200, 150);
  popup->showAtLocation(anchor.get(), Gravity::RIGHT | Gravity::BOTTOM, 10, 20);
  ASSERT_TRUE(popup->isShowing());
  UiHost::Window* w = popup->getHostWindow();
  EXPECT_EQ(w->parent, activity);
  EXPECT_EQ(w->params.gravity, Gravity::RIGHT | Gravity::BOTTOM);
  // The params are set by the show call, but the window's frame is only known once the host has
  // laid it out.
  frame();
  EXPECT_EQ(w->frame, Rect(1280 - 10 - 200, 720 - 20 - 150, 1280 - 10, 720 - 20));

  // The decor holds the content; a second show changes nothing.
  EXPECT_EQ(content->getParent(), popup->getDecorView());
  View* decor = popup->getDecorView();
  popup->showAtLocation(anchor.get(), 0, 0, 0);
  EXPECT_EQ(popup->getDecorView(), decor);
  EXPECT_EQ(popup->getHostWindow(), w);
}

TEST_F(PopupTest, BackgroundFrameCarriesTheElevationAndTheDecorDoesNotClip) {
  // This constructor supplies a background, so a frame view sits between decor and content and
  // carries it.
  auto popup = std::make_shared<PopupWindow>(static_cast<Context*>(nullptr));
  // The frame takes over the content's WRAP_CONTENT height; otherwise it would fill the popup
  // whatever the content needs.
  content->setLayoutParams(
      std::make_shared<LayoutParams>(LayoutParams::MATCH_PARENT, LayoutParams::WRAP_CONTENT));
  popup->setContentView(content);
  popup->width = 200;
  popup->height = LayoutParams::WRAP_CONTENT;
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  auto* decor = static_cast<ViewGroup*>(popup->getDecorView());
  ASSERT_EQ(decor->getChildCount(), 1);
  auto* frameView = static_cast<ViewGroup*>(decor->getChildAt(0));
  EXPECT_EQ(frameView->getBackground(), popup->background);
  EXPECT_EQ(frameView->getChildAt(0), content.get());
  EXPECT_FLOAT_EQ(frameView->getElevation(), 8);
  EXPECT_EQ(frameView->getLayoutParams()->height, LayoutParams::WRAP_CONTENT);
  // An elevation shadow falls outside the view's own bounds, so a clipping decor would cut it off.
  EXPECT_FALSE(decor->getClipChildren());
  EXPECT_FALSE(decor->clipToPadding);

  popup->dismiss();
  EXPECT_EQ(content->getParent(), nullptr);  // free to show elsewhere
  EXPECT_EQ(popup->getDecorView(), nullptr);
}

TEST_F(PopupTest, DropDownHangsBelowTheAnchorAndAlignsItsRightEdgeForEnd) {
  auto popup = make(LayoutParams::WRAP_CONTENT, LayoutParams::WRAP_CONTENT);
  popup->showAsDropDown(anchor.get(), 5, 7, 0);
  // The drop-down is placed by absolute coordinates: x = 100 + 5 and y = 140 + 7, from the
  // anchor's left and bottom edges.
  auto lp = popup->getHostWindow()->params;
  EXPECT_EQ(lp.gravity, 0x33);
  EXPECT_EQ(lp.x, 105);
  EXPECT_EQ(lp.y, 147);
  EXPECT_EQ(lp.width, LayoutParams::WRAP_CONTENT);  // the host sizes the window
  EXPECT_EQ(lp.height, LayoutParams::WRAP_CONTENT);
  frame();
  EXPECT_EQ(popup->getHostWindow()->frame, Rect(105, 147, 305, 297));
  popup->dismiss();

  // END with TOP: right edges line up (by the measured decor width).
  popup->showAsDropDown(anchor.get(), 0, 0, Gravity::END | Gravity::TOP);
  // The width is WRAP_CONTENT here, which is no usable number, so the content is measured first:
  // 220 − 200 = 20.
  EXPECT_EQ(popup->getHostWindow()->params.x, 100 + 120 - 200);
  popup->dismiss();

  // A fixed width places by that width.
  auto fixed = make(300, LayoutParams::WRAP_CONTENT);
  fixed->showAsDropDown(anchor.get(), 0, 0, Gravity::RIGHT);
  // This gives −80: the params may lie off the surface, as the anchor's right edge decides.
  EXPECT_EQ(fixed->getHostWindow()->params.x, 220 - 300);
  EXPECT_EQ(fixed->getHostWindow()->params.width, 300);
}

TEST_F(PopupTest, DropDownFlipsAboveWithoutRoomBelow) {
  auto low = place(std::make_shared<View>(nullptr), 100, 600, 120, 40);  // bottom at 640
  auto popup = make(200, 150);
  // Below, the popup would end at 640 + 10 + 150 = 800, past 720. Flipped, the offset of 10 is
  // mirrored and becomes a gap above the anchor, giving y = 440.
  popup->showAsDropDown(low.get(), 0, 10, 0);
  EXPECT_EQ(popup->getHostWindow()->params.y, 600 - 150 - 10);  // bottom on the anchor's top
  popup->dismiss();

  popup->overlapAnchor = true;
  popup->showAsDropDown(low.get(), 0, 0, 0);  // covers the anchor: 600 + 150 > 720
  // An overlapping popup flips by putting its bottom on the anchor's bottom edge, not on its top:
  // 640 − 150 = 490.
  EXPECT_EQ(popup->getHostWindow()->params.y, 640 - 150);
  popup->dismiss();

  // Taller than the room above: bottom on the surface bottom, never above the top.
  popup->overlapAnchor = false;
  // 650 fits neither in the 80 px below nor in the 600 px above, so the popup is pushed up from
  // the surface's bottom edge to y = 70 and covers the anchor.
  popup->height = 650;
  popup->showAsDropDown(low.get(), 0, 0, 0);
  EXPECT_EQ(popup->getHostWindow()->params.y, 720 - 650);
  popup->dismiss();
  popup->height = 900;
  popup->showAsDropDown(low.get(), 0, 0, 0);
  // 720 − 900 would be −180; y stops at 0 and the excess runs off the bottom.
  EXPECT_EQ(popup->getHostWindow()->params.y, 0);
  popup->dismiss();

  // Without clipping there is no flip and the host leaves it off the surface.
  popup->height = 150;
  popup->clippingEnabled = false;
  popup->showAsDropDown(low.get(), 0, 0, 0);
  // 640 + 150 = 790 reaches past the surface, and neither the popup nor the host corrects it.
  EXPECT_EQ(popup->getHostWindow()->params.y, 640);
  EXPECT_EQ(popup->getHostWindow()->params.flags & 0x200, 0x200);
  frame();
  EXPECT_EQ(popup->getHostWindow()->frame.bottom, 640 + 150);
}

TEST_F(PopupTest, BackDownIsSwallowedBackUpDismissesOnce) {
  auto popup = make(200, 150);
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  frame();
  KeyEvent down(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_BACK);
  KeyEvent up(KeyEvent::ACTION_UP, KeyEvent::KEYCODE_BACK);
  // The down is reported as handled so that it goes no further, but closing waits for the release.
  EXPECT_TRUE(host->dispatchKey(down));
  EXPECT_TRUE(popup->isShowing());
  EXPECT_EQ(dismissed, 0);
  EXPECT_TRUE(host->dispatchKey(up));
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(dismissed, 1);
  // A second dismiss() finds nothing showing and must not call the listener again.
  popup->dismiss();
  EXPECT_EQ(dismissed, 1);

  // Other keys go through the group.
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  KeyEvent other(KeyEvent::ACTION_UP, KeyEvent::KEYCODE_ENTER);
  popup->getDecorView()->dispatchKeyEvent(other);
  EXPECT_TRUE(popup->isShowing());
}

TEST_F(PopupTest, UpdateKeepsANegativeSize) {
  auto popup = make(200, 150);
  // A size of −1 means "leave as it is". While hidden, the position is dropped too, because the
  // next show call sets its own.
  popup->update(10, 20, -1, 300);  // hidden: only the height is stored
  EXPECT_EQ(popup->height, 300);
  EXPECT_EQ(popup->x, 0);
  EXPECT_EQ(popup->y, 0);
  // Restored so that the change to 300 below can only come from the second update().
  popup->height = 150;

  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  // On a showing popup the position replaces the one found from the anchor, and the width of 200
  // stays.
  popup->update(10, 20, -1, 300);
  auto lp = popup->getHostWindow()->params;
  EXPECT_EQ(lp.x, 10);
  EXPECT_EQ(lp.y, 20);
  EXPECT_EQ(lp.width, 200);
  EXPECT_EQ(lp.height, 300);
  frame();
  EXPECT_EQ(popup->getHostWindow()->frame, Rect(10, 20, 210, 320));

  // Fields are plain settings: the open window keeps its old flags until update() writes them
  // again.
  popup->touchable = false;  // takes effect at the next update()
  EXPECT_EQ(popup->getHostWindow()->params.flags & 0x10, 0);
  popup->update();
  EXPECT_EQ(popup->getHostWindow()->params.flags & 0x10, 0x10);
}

TEST_F(PopupTest, PressesOutsideDismissAFocusableModalPopupOnly) {
  // Counts presses that reach the anchor in the activity window, which shows whether the popup let
  // them through.
  int below = 0;
  anchor->setOnTouchListener([&](View*, MotionEvent& ev) {
    if (ev.getActionMasked() == MotionEvent::ACTION_DOWN) ++below;
    return true;
  });
  auto popup = make(200, 150);
  popup->showAsDropDown(anchor.get(), 0, 0, 0);  // at (100, 140)
  frame();
  click(150, 200);  // inside: stays
  EXPECT_TRUE(popup->isShowing());
  // The anchor ends at y = 140, where the popup begins, so this point is over the anchor only.
  click(110, 110);  // on the anchor, outside the popup
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(below, 0);  // the press did not reach the window below

  // Not focusable: presses outside pass through; an outside watcher hears of them.
  popup->focusable = false;
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  frame();
  click(110, 110);
  EXPECT_TRUE(popup->isShowing());
  EXPECT_EQ(below, 1);
  popup->dismiss();
  // Watching does not consume the press: the popup closes on it and the anchor gets it as well, so
  // the count goes up to 2.
  popup->outsideTouchable = true;
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  frame();
  click(110, 110);
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(below, 2);
}

TEST_F(PopupTest, TouchInterceptorSeesEventsFirst) {
  auto popup = make(200, 150);
  std::vector<int> seen;
  // The interceptor runs before the popup's own handling, and returning true ends the event there.
  popup->touchInterceptor = [&](View* decor, MotionEvent& ev) {
    EXPECT_EQ(decor, popup->getDecorView());
    seen.push_back(ev.getActionMasked());
    return true;  // consumed: the outside press does not dismiss
  };
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  frame();
  click(1000, 600);
  // Down and up both arrive although the press is outside, since a focusable modal popup receives
  // those as well.
  EXPECT_EQ(seen, (std::vector<int>{0, 1}));
  EXPECT_TRUE(popup->isShowing());

  // An interceptor that dismisses does not pull the decor from under the dispatch.
  popup->touchInterceptor = [&](View*, MotionEvent&) {
    // The decor is still on the call stack here, so it has to stay alive until the dispatch
    // returns, even though the popup is closed at once.
    popup->dismiss();
    return false;
  };
  click(150, 200);
  EXPECT_FALSE(popup->isShowing());
}

TEST_F(PopupTest, HostRemovalDismissesDestructionDoesNot) {
  auto popup = make(200, 150);
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  // Removing the parent window takes the popup with it, and this counts as a dismissal.
  host->removeWindow(activity);
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(dismissed, 1);

  // The old root went with its window, so both fixture members are replaced before place() can put
  // a new anchor into the tree.
  activity = host->addWindow(root = std::make_shared<FrameLayout>(nullptr),
                             WindowManager::LayoutParams(), UiHost::LAYER_ACTIVITY);
  frame();
  anchor = place(std::make_shared<View>(nullptr), 0, 0, 50, 50);
  popup->showAsDropDown(anchor.get(), 0, 0, 0);  // shows again with a fresh decor
  ASSERT_TRUE(popup->isShowing());
  size_t before = windowCount();
  // Destroying a showing popup must take its window off the host, or a window without an owner
  // would remain.
  popup.reset();
  EXPECT_EQ(windowCount(), before - 1);
  EXPECT_EQ(dismissed, 1);  // no listener call on destruction
}

TEST_F(PopupTest, AWindowRemovedBehindThePopupsBackIsNotTouchedAgain) {
  auto popup = make(200, 150);
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  // The host removes the window without going through the popup, which held a plain pointer to it.
  host->removeWindow(popup->getHostWindow());
  frame();  // the removed record is freed here
  // The record is gone by now, so this must not read it. The count of one covers the removal and
  // this call together.
  popup->dismiss();
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(dismissed, 1);
  // The popup must have forgotten the lost window, or it would take itself for showing and ignore
  // this call.
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  EXPECT_TRUE(popup->isShowing());
}

TEST_F(PopupTest, ADismissListenerMayDropThePopup) {
  auto popup = make(200, 150);
  std::shared_ptr<PopupWindow>* holder = &popup;
  // The listener resets the last owner while dismiss() is still running on the object, so
  // dismiss() may not use the popup's members after the call unless it keeps it alive. Capturing a
  // pointer to the owner avoids a reference cycle that would keep the popup alive.
  popup->dismissListener = [holder] { holder->reset(); };
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  popup->dismiss();
  EXPECT_EQ(popup, nullptr);
}

TEST_F(PopupTest, ContentChangesAreIgnoredWhileShowing) {
  auto popup = make(200, 150);
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  auto other = std::make_shared<Box>(10, 10);
  popup->setContentView(other);
  // The open decor still holds the first view; swapping it here would leave the window and the
  // popup with different contents.
  EXPECT_EQ(popup->getContentView(), content);
  popup->dismiss();
  popup->setContentView(other);
  EXPECT_EQ(popup->getContentView(), other);
}

TEST_F(PopupTest, AFieldInAFocusablePopupTypesAndBackClosesItWithItsErrorBubble) {
  auto field = std::make_shared<EditText>(nullptr);
  auto box = std::make_shared<FrameLayout>(nullptr);
  box->addView(field, std::make_shared<FrameLayout::LayoutParams>(300, 60));
  auto popup = std::make_shared<PopupWindow>(box, 320, 80, true);
  popup->dismissListener = [this] { ++dismissed; };
  popup->showAsDropDown(anchor.get(), 0, 0, 0);
  frame();
  field->requestFocus();
  EXPECT_TRUE(host->dispatchChar(U'x'));
  EXPECT_EQ(field->text.text, "x");

  // The error bubble hangs from the popup's own window.
  size_t before = windowCount();
  field->setError("bad");
  frame();
  ASSERT_EQ(windowCount(), before + 1);
  EXPECT_EQ(topWindow()->parent, popup->getHostWindow());

  KeyEvent down(KeyEvent::ACTION_DOWN, KeyEvent::KEYCODE_BACK);
  KeyEvent up(KeyEvent::ACTION_UP, KeyEvent::KEYCODE_BACK);
  // The bubble is now the topmost window, yet the key must still reach the popup that holds the
  // field.
  EXPECT_TRUE(host->dispatchKey(down));
  EXPECT_TRUE(host->dispatchKey(up));
  frame();
  drain();
  EXPECT_FALSE(popup->isShowing());
  EXPECT_EQ(dismissed, 1);
  EXPECT_EQ(windowCount(), before - 1);  // the popup and its bubble are gone
  // Destroys the popup and then runs a frame and the queued work, so that anything still posted
  // meets its absence.
  popup.reset();
  frame();
  drain();
}

// ---------------------------------------------------------------------------
// Drop-down lists.

class DropDownTest : public test::UiHostTest {
 protected:
  // Builds one inert row per width, all of the same height; a test sets the action itself where it
  // needs one.
  std::vector<t2::Row> rows(const std::vector<int>& widths, int height = 30) {
    std::vector<t2::Row> out;
    for (int w : widths) out.push_back({std::make_shared<Box>(w, height), nullptr});
    return out;
  }
  // Read from a fresh drawable, so the expected sizes follow the background's real padding instead
  // of repeating its numbers.
  Rect padding() const {
    Rect pad;
    t2::material::popupBackground()->getPadding(pad);
    return pad;
  }
};

TEST_F(DropDownTest, WidthIsRaisedToTheMinimumAndCappedBySurface) {
  auto anchor = place(std::make_shared<View>(nullptr), 100, 100, 120, 40);
  Rect pad = padding();
  // The widest row is 80, below the minimum of 196, so the minimum counts. The padding comes on
  // top of it, and two rows of 30 give the height of 60.
  auto popup = t2::showList(nullptr, anchor.get(), rows({50, 80}), 196, false, 0, 0, 0x800033,
                            t2::material::popupBackground(), -1, -1);
  EXPECT_EQ(popup->width, 196 + pad.left + pad.right);
  EXPECT_EQ(popup->height, 60 + pad.top + pad.bottom);
  EXPECT_TRUE(popup->focusable);
  EXPECT_TRUE(popup->outsideTouchable);
  EXPECT_FLOAT_EQ(popup->elevation, 8);
  popup->dismiss();

  popup = t2::showList(nullptr, anchor.get(), rows({2000}), 0, false, 0, 0, 0x800033,
                       t2::material::popupBackground(), -1, -1);
  EXPECT_EQ(popup->width, 640 + pad.left + pad.right);  // half of 1280 beats 320 dp
  popup->dismiss();

  popup =
      t2::showList(nullptr, anchor.get(), rows({2000}), 0, false, 0, 0, 0x800033, nullptr, 77, -1);
  // No minimum, cap or padding is applied to it, even though the row wants 2000.
  EXPECT_EQ(popup->width, 77);  // a given width is used as it is
}

TEST_F(DropDownTest, ListOpensUpwardsInTheLowerHalfWithinTheRoom) {
  auto anchor = place(std::make_shared<View>(nullptr), 100, 500, 120, 40);  // 500..540
  // Forty rows of 30 px want 1200. Only 180 px lie below the anchor, so the list opens upwards and
  // is cut to the 500 px there, the rest being reached by scrolling.
  auto popup = t2::showList(nullptr, anchor.get(), rows(std::vector<int>(40, 100)), 0, false, 0, 0,
                            0x800033, nullptr, -1, -1);
  EXPECT_EQ(popup->height, 500);  // the room above the anchor
  EXPECT_EQ(popup->getHostWindow()->params.y, 0);
  popup->dismiss();

  popup = t2::showList(nullptr, anchor.get(), rows(std::vector<int>(40, 100)), 0, true, 0, 0,
                       0x800033, nullptr, -1, -1);
  // Overlapping adds the anchor's own 40 px to the room.
  EXPECT_EQ(popup->height, 540);  // above the anchor's bottom
}

TEST_F(DropDownTest, LittleRoomStillGives48DpOrTheRowsHeight) {
  auto anchor = place(std::make_shared<View>(nullptr), 100, 0, 120, 700);  // 20 px below
  auto popup = t2::showList(nullptr, anchor.get(), rows({100, 100}), 0, false, 0, 0, 0x800033,
                            nullptr, -1, -1);
  // Two rows need 60 px but just 20 are free below and none above, so the list is given 48 even
  // though it covers part of the anchor.
  EXPECT_EQ(popup->height, 48);
  popup->dismiss();
  popup = t2::showList(nullptr, anchor.get(), rows({100}, 20), 0, false, 0, 0, 0x800033, nullptr,
                       -1, -1);
  // The 48 px are no minimum: a single row of 20 px is not stretched to it.
  EXPECT_EQ(popup->height, 20);
  popup->dismiss();
  popup = t2::showList(nullptr, anchor.get(), {}, 0, false, 0, 0, 0x800033,
                       t2::material::popupBackground(), -1, -1);
  EXPECT_EQ(popup->height, padding().top + padding().bottom);
}

// Forty rows make 1200 px and the surface shows at most 720, so at least 480 px can be scrolled;
// the targets of 300 and 360 are not cut short at the end.
TEST_F(DropDownTest, SelectedRowIsScrolledToTheTop) {
  auto anchor = place(std::make_shared<View>(nullptr), 100, 100, 120, 40);
  auto popup = t2::showList(nullptr, anchor.get(), rows(std::vector<int>(40, 100)), 0, false, 0, 0,
                            0x800033, nullptr, -1, 10);
  frame();
  drain();
  auto* scroll = static_cast<ScrollView*>(popup->getContentView().get());
  EXPECT_EQ(scroll->getScrollY(), 10 * 30);
  popup->dismiss();

  // The looper turn may come before the host lays the new list out.
  popup = t2::showList(nullptr, anchor.get(), rows(std::vector<int>(40, 100)), 0, false, 0, 0,
                       0x800033, nullptr, -1, 12);
  drain();
  frame();
  scroll = static_cast<ScrollView*>(popup->getContentView().get());
  EXPECT_EQ(scroll->getScrollY(), 12 * 30);
  // Stands for the user scrolling away: a later layout must not throw the list back to the
  // selected row.
  scroll->scrollTo(0, 0);
  scroll->requestLayout();
  frame();
  EXPECT_EQ(scroll->getScrollY(), 0);  // only the first layout scrolls
}

TEST_F(DropDownTest, RowActionsRunOnClickAndInertRowsDoNothing) {
  auto anchor = place(std::make_shared<View>(nullptr), 100, 100, 120, 40);
  int runs = 0;
  std::vector<t2::Row> list = rows({100, 100});
  list[0].action = [&] { ++runs; };
  // The views are copied out first, because the list is moved into showList() below.
  auto inert = list[1].view;
  auto active = list[0].view;
  auto popup = t2::showList(nullptr, anchor.get(), std::move(list), 0, false, 0, 0, 0x800033,
                            nullptr, -1, -1);
  frame();
  // Without an action the row gets no click handling, so performClick() reports false.
  EXPECT_FALSE(inert->performClick());
  EXPECT_TRUE(active->performClick());
  EXPECT_EQ(runs, 1);
  // Running an action does not close the list; an action that wants this has to dismiss the popup
  // itself.
  EXPECT_TRUE(popup->isShowing());
}

TEST_F(DropDownTest, ReleaseLaterEmptiesTheHolderOnTheNextTurn) {
  // A local type will do: what releaseLater() empties here is the holder's window member.
  struct Holder {
    std::shared_ptr<PopupWindow> window;
  };
  auto holder = std::make_shared<Holder>();
  holder->window = std::make_shared<PopupWindow>(static_cast<Context*>(nullptr));
  // The weak pointer shows that the window is really destroyed and not just dropped by the holder
  // while something else still owns it.
  std::weak_ptr<PopupWindow> weak = holder->window;
  t2::releaseLater(holder);
  // Nothing may happen in the calling turn, since the caller may still be running inside one of
  // the window's views.
  EXPECT_NE(holder->window, nullptr);
  drain();
  EXPECT_EQ(holder->window, nullptr);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace droid
