// The window: attributes held until the window is shown and forwarded after,
// the decor with its content frame, backgrounds, and the dialog decor's
// minimum width per screen class.

#include "droid/app/window.h"

#include <gtest/gtest.h>

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/material.h"
#include "droid/view/view_group.h"
#include "ui_fixture.h"

namespace droid {
namespace {

using testing_support::FixedView;
using testing_support::HostedTest;

// Each test runs against the host that the HostedTest fixture supplies. Some tests use a bare
// Window, whose decor is built on demand and measured by hand. Others go through a Dialog, whose
// show() gives the window a host record in hostWindow. Setters then reach that record's params at
// once, but its frame follows only at the next render(), so frames are read after rendering.
constexpr int AT_MOST = MeasureSpec::AT_MOST;
constexpr int EXACTLY = MeasureSpec::EXACTLY;

// Asking for the decor builds it if there is none, so this call changes a fresh window. The decor
// must be a ViewGroup, as the inner cast is used unchecked; a first child of another type gives
// null.
FrameLayout* contentOf(Window& w) {
  return dynamic_cast<FrameLayout*>(dynamic_cast<ViewGroup*>(w.getDecorView())->getChildAt(0));
}

using WindowTest = HostedTest;

TEST_F(WindowTest, DecorHoldsOneContentFrameAndContentReplacesItsChildren) {
  Window w;
  // These two checks must come before getDecorView(), which builds the decor. The second also
  // shows that asking for the focus does not build one.
  EXPECT_EQ(w.getCurrentFocus(), nullptr);  // no decor yet
  EXPECT_EQ(w.decor, nullptr);
  auto* decor = dynamic_cast<FrameLayout*>(w.getDecorView());
  ASSERT_NE(decor, nullptr);
  ASSERT_EQ(decor->getChildCount(), 1);
  FrameLayout* content = contentOf(w);
  ASSERT_NE(content, nullptr);
  EXPECT_EQ(content->getId(), 0x1020002);
  EXPECT_EQ(decor->findViewById(0x1020002), content);
  auto* lp = dynamic_cast<FrameLayout::LayoutParams*>(content->getLayoutParams().get());
  ASSERT_NE(lp, nullptr);
  EXPECT_EQ(lp->width, LayoutParams::MATCH_PARENT);
  EXPECT_EQ(lp->height, LayoutParams::MATCH_PARENT);
  EXPECT_EQ(lp->gravity, -1);

  auto first = std::make_shared<View>(nullptr);
  auto second = std::make_shared<View>(nullptr);
  // Neither view has layout params of its own, so the MATCH_PARENT size and unset gravity found
  // below were supplied by the window.
  w.setContentView(first);
  w.setContentView(second);
  ASSERT_EQ(content->getChildCount(), 1);
  EXPECT_EQ(content->getChildAt(0), second.get());
  EXPECT_EQ(first->getParent(), nullptr);
  auto* childLp = dynamic_cast<FrameLayout::LayoutParams*>(second->getLayoutParams().get());
  ASSERT_NE(childLp, nullptr);
  EXPECT_EQ(childLp->width, LayoutParams::MATCH_PARENT);
  EXPECT_EQ(childLp->gravity, -1);

  w.setContentView(nullptr);
  EXPECT_EQ(content->getChildCount(), 0);
  // initWindow keeps an existing decor.
  View* before = w.getDecorView();
  t2::initWindow(w, nullptr, true);
  EXPECT_EQ(w.getDecorView(), before);
}

TEST_F(WindowTest, FlagsChangeOnlyTheirBits) {
  Window w;
  w.attributes.flags = 0x400;
  w.setFlags(0x2, 0x2);
  EXPECT_EQ(w.attributes.flags, 0x402);
  w.addFlags(0x80 | 0x20);
  EXPECT_EQ(w.attributes.flags, 0x4A2);
  w.clearFlags(0x2);
  EXPECT_EQ(w.attributes.flags, 0x4A0);
  // Only bits in the mask change, and those absent from the value are cleared: 0x4A0 without 0x420
  // leaves 0x80.
  w.setFlags(0, 0x400 | 0x20);
  EXPECT_EQ(w.attributes.flags, 0x80);
}

TEST_F(WindowTest, AttributesWaitUntilShownThenReachTheHostWindow) {
  Dialog dialog(nullptr, 0);
  Window* w = dialog.getWindow();
  w->setGravity(51);  // not shown: stored only
  w->setLayout(300, 200);
  EXPECT_EQ(w->attributes.gravity, 51);
  EXPECT_EQ(w->hostWindow, nullptr);

  dialog.show();
  ASSERT_NE(w->hostWindow, nullptr);
  UiHost::Window* record = w->hostWindow;
  EXPECT_EQ(record->params.gravity, 51);
  render();
  EXPECT_EQ(record->frame, Rect(0, 0, 300, 200));

  // The setter updates the params and only marks the layout as pending; the frame moves in the
  // next render(). At 300 x 200 the bottom right corner puts the origin at 1280 - 300 = 980 and
  // 720 - 200 = 520.
  w->setGravity(85);  // bottom right, applied at once and laid out again
  EXPECT_EQ(record->params.gravity, 85);
  EXPECT_TRUE(record->layoutPending);
  render();
  EXPECT_EQ(record->frame, Rect(980, 520, 1280, 720));

  // This is a copy, so editing it affects neither the window nor the host until setAttributes()
  // hands it over.
  WindowManager::LayoutParams lp = w->attributes;
  lp.x = 10;
  lp.dimAmount = 0.25f;
  w->setAttributes(lp);
  EXPECT_EQ(record->params.x, 10);
  EXPECT_FLOAT_EQ(record->params.dimAmount, 0.25f);
  w->setDimAmount(0.5f);
  EXPECT_FLOAT_EQ(record->params.dimAmount, 0.5f);
  dialog.dismiss();
}

TEST_F(WindowTest, BackgroundsFromResourcesAndTheirPadding) {
  Dialog dialog(nullptr, 0);
  Window* w = dialog.getWindow();
  View* decor = w->getDecorView();
  // The dialog background reports 16 dp of padding.
  EXPECT_EQ(decor->getPaddingLeft(), 16);
  EXPECT_EQ(decor->getPaddingBottom(), 16);

  w->setBackgroundDrawableResource(0x106000d);
  auto* clear = dynamic_cast<ColorDrawable*>(decor->getBackground().get());
  ASSERT_NE(clear, nullptr);
  EXPECT_EQ(clear->getColor(), 0);
  EXPECT_EQ(decor->getPaddingLeft(), 0);
  EXPECT_EQ(decor->getPaddingTop(), 0);

  w->setBackgroundDrawableResource(0x106000c);
  EXPECT_EQ(dynamic_cast<ColorDrawable*>(decor->getBackground().get())->getColor(),
            static_cast<int>(0xFF000000u));
  w->setBackgroundDrawableResource(0x106000b);
  // getColor() is a signed int, so opaque white, 0xFFFFFFFF, reads as -1.
  EXPECT_EQ(dynamic_cast<ColorDrawable*>(decor->getBackground().get())->getColor(), -1);

  // The same drawable again changes nothing, padding included.
  auto panel = t2::material::dialogBackground();
  w->setBackgroundDrawable(panel);
  // The padding is set by hand after the first call, since applying a background replaces it. The
  // top of 2 survives only if the second call leaves the padding alone.
  decor->setPadding(1, 2, 3, 4);
  w->setBackgroundDrawable(panel);
  EXPECT_EQ(decor->getPaddingTop(), 2);

  // An unknown id without a context clears the background.
  w->setBackgroundDrawableResource(0x7f0fffff);
  EXPECT_EQ(decor->getBackground(), nullptr);
  EXPECT_EQ(decor->getPaddingLeft(), 0);
}

TEST_F(WindowTest, UnknownBackgroundResourceWithAContextThrows) {
  // Here the window belongs to an activity, so the failed lookup throws instead of clearing the
  // background as it does for the dialog made with a null context.
  Activity activity;
  EXPECT_THROW(activity.getWindow()->setBackgroundDrawableResource(-1), RuntimeException);
}

// The screen class and orientation come from the size in dp, but the fraction is applied to the
// width in pixels. At density 2, 1920 x 1080 is classed as 960 x 540 dp, and 0.55 x 1920 gives
// 1056. Fractions of a pixel are dropped: 0.72 x 720 = 518.4 gives 518.
TEST_F(WindowTest, DialogMinimumWidthPerScreenClass) {
  struct Case {
    int w, h;
    float density;
    int expected;
  };
  const Case cases[] = {
      {1280, 720, 1, 576},    // long 1280, short 720: 0.45
      {720, 1280, 1, 518},    // portrait: 0.72, truncated
      {1024, 600, 1, 563},    // short 600: 0.55
      {600, 1024, 1, 480},    // portrait: 0.8
      {1920, 1080, 2, 1056},  // 960 x 540 dp: 0.55
      {1280, 400, 1, 832},    // short 400 dp: 0.65
      {800, 600, 1, 440},     // 800 x 600 dp: 0.55
      {800, 400, 1, 520},     // otherwise: 0.65
      {400, 800, 1, 380},     // otherwise, portrait: 0.95
      {1280, 720, 2, 832},    // 640 x 360 dp: 0.65
      {0, 720, 1, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(t2::dialogMinimumWidth(c.w, c.h, c.density), c.expected)
        << c.w << "x" << c.h << " @" << c.density;
  }
}

TEST_F(WindowTest, DialogDecorWidensWrapContentOnlyUnderAtMost) {
  // Each call builds a new window, so no measured size or decor carries over between cases.
  auto measureWith = [](bool dialogDecor, int widthSpec) {
    Window w;
    w.dialogDecor = dialogDecor ? 1 : 0;
    w.setContentView(std::make_shared<FixedView>(300, 40));
    View* decor = w.getDecorView();
    decor->measure(widthSpec, MeasureSpec::makeMeasureSpec(720, AT_MOST));
    return decor->getMeasuredWidth();
  };
  const int wrap = MeasureSpec::makeMeasureSpec(1280, AT_MOST);
  EXPECT_EQ(measureWith(true, wrap), 576);
  EXPECT_EQ(measureWith(false, wrap), 300);  // the activity's decor is never widened
  // An exact width wins even though 400 is below the minimum of 576.
  EXPECT_EQ(measureWith(true, MeasureSpec::makeMeasureSpec(400, EXACTLY)), 400);

  // The minimum follows the host's surface, even for a window that was never shown. Turned to
  // portrait, the fraction is 0.72 rather than 0.45, so the 300 wide content grows to 518.
  host->setSurfaceSize(720, 1280, 1);
  EXPECT_EQ(measureWith(true, MeasureSpec::makeMeasureSpec(720, AT_MOST)), 518);
}

TEST_F(WindowTest, WrapDialogOnTheHostIsWidenedAndCentred) {
  Dialog dialog(nullptr, 0);
  dialog.setContentView(std::make_shared<FixedView>(300, 100));
  dialog.show();
  render();
  UiHost::Window* record = dialog.getWindow()->hostWindow;
  ASSERT_NE(record, nullptr);
  // 576 wide; 100 + 2 x 16 padding high; centred on the surface.
  EXPECT_EQ(record->frame, Rect(352, 294, 928, 426));
  dialog.dismiss();
}

}  // namespace
}  // namespace droid
