// Screen fitting on the real UI host: window sizes against the content
// frame, the group's measure and layout, and the scaling of design values.
#include "game/ui/NativeFit.h"

#include <gtest/gtest.h>

#include <memory>

#include "activity_fixture.h"
#include "droid/lang/exceptions.h"
#include "droid/view/linear_layout.h"
#include "droid/view/scroll_view.h"
#include "droid/view/text_view.h"
#include "game/social/HudNotice.h"

namespace orvek::test {
namespace {

using droid::MeasureSpec;

// Checks how content designed at a fixed size is fitted to the space available. A scale is chosen
// from the free space, capped at 1 for windows, and applied to design values recorded for each
// view, so that repeated fitting starts from the same numbers. Measuring computes and applies the
// scale, layout centres the result, and refit restores the design values around a change before
// fitting again. The window tests need a laid-out content frame first, because the free space is
// taken from it.
int exactly(int size) { return MeasureSpec::makeMeasureSpec(size, MeasureSpec::EXACTLY); }
int atMost(int size) { return MeasureSpec::makeMeasureSpec(size, MeasureSpec::AT_MOST); }

class NativeFitTest : public ActivityTest {
 protected:
  // The content frame of a 1280 x 720 screen, laid out.
  void layOutContentFrame(int width, int height) {
    // Measured and then laid out by hand, since no window does it for this frame; until then it
    // would have no size to fit against.
    activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
    activity->contentFrame->measure(exactly(width), exactly(height));
    activity->contentFrame->layout(0, 0, width, height);
  }
};

TEST_F(NativeFitTest, WindowsShrinkToTheContentFrameAndNeverGrow) {
  layOutContentFrame(1280, 720);
  ASSERT_EQ(activity->hu(16), 16);
  auto dialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  // The free space is 1280 - 16 = 1264 by 720 - 16 = 704. Height is the tighter side, 704 / 900 =
  // 0.782, and both sides use that ratio: 800 x 0.782 rounds to 626, which keeps the proportions.
  NativeFit::size(activity.get(), dialog->getWindow(), 800, 900);
  EXPECT_EQ(dialog->getWindow()->getAttributes().width, 626);
  EXPECT_EQ(dialog->getWindow()->getAttributes().height, 704);
  // Both sides would allow more than 1 here, but the ratio is capped, so the window keeps its
  // design size.
  NativeFit::size(activity.get(), dialog->getWindow(), 400, 300);
  EXPECT_EQ(dialog->getWindow()->getAttributes().width, 400);
  EXPECT_EQ(dialog->getWindow()->getAttributes().height, 300);
  EXPECT_FLOAT_EQ(NativeFit::ratio(activity.get(), 800, 900), 704.0f / 900.0f);
  EXPECT_FLOAT_EQ(NativeFit::ratio(activity.get(), 400, 300), 1.0f);
  // The free space is 16 HUD units less than the frame.
  activity->hudScale = 2.0f;
  // At HUD scale 2 the 16 units are 32 pixels, which leaves 720 - 32 = 688.
  EXPECT_FLOAT_EQ(NativeFit::ratio(activity.get(), 800, 900), 688.0f / 900.0f);
}

TEST_F(NativeFitTest, TheGroupScalesItsContentAndCentresIt) {
  auto content = std::make_shared<droid::View>(activity.get());
  auto fit = std::make_shared<NativeFit>(activity.get(), content, 1000, 500);
  EXPECT_FALSE(fit->getClipChildren());
  fit->measure(exactly(800), exactly(600));
  // The smaller of 800 / 1000 = 0.8 and 600 / 500 = 1.2. The content becomes 800 x 400 while the
  // group keeps the exact 600 height.
  EXPECT_FLOAT_EQ(fit->scale, 0.8f);
  EXPECT_EQ(fit->designWidth, 1000);
  EXPECT_EQ(fit->designHeight, 500);
  EXPECT_EQ(content->getMeasuredWidth(), 800);
  EXPECT_EQ(content->getMeasuredHeight(), 400);
  EXPECT_EQ(fit->getMeasuredWidth(), 800);
  EXPECT_EQ(fit->getMeasuredHeight(), 600);
  fit->layout(0, 0, 800, 600);
  EXPECT_EQ(content->getLeft(), 0);
  // Half of the 200 pixels left over in height.
  EXPECT_EQ(content->getTop(), 100);
  EXPECT_EQ(content->getHeight(), 400);

  // At most 800 x 600: the group takes the content's size.
  auto loose = std::make_shared<NativeFit>(
      activity.get(), std::make_shared<droid::View>(activity.get()), 1000, 500);
  loose->measure(atMost(800), atMost(600));
  EXPECT_EQ(loose->getMeasuredWidth(), 800);
  EXPECT_EQ(loose->getMeasuredHeight(), 400);
}

TEST_F(NativeFitTest, WithoutADesignSizeTheFirstMeasureGivesIt) {
  auto text = std::make_shared<droid::TextView>(activity.get());
  text->setText("fitted");
  // Unit 0 means raw pixels, so the size does not depend on the screen density.
  text->setTextSize(0, 20);
  auto fit = std::make_shared<NativeFit>(activity.get(), text);
  // Exact width with open height: the width becomes the design width, and the height the text
  // needs becomes the design height, which gives a scale of 1.
  fit->measure(exactly(300), MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED));
  EXPECT_EQ(fit->designWidth, 300);
  EXPECT_GT(fit->designHeight, 0);
  EXPECT_FLOAT_EQ(fit->scale, 1.0f);
  EXPECT_EQ(fit->getMeasuredHeight(), fit->designHeight);
  EXPECT_EQ(fit->metrics.size(), 1u);
  EXPECT_EQ(fit->retained.count(text.get()), 1u);
}

TEST_F(NativeFitTest, DesignValuesScaleWithoutDrift) {
  auto text = std::make_shared<droid::TextView>(activity.get());
  text->setText("Ouro");
  text->setTextSize(0, 20);
  text->setLineHeight(24);
  text->setPadding(8, 8, 8, 8);
  auto params = std::make_shared<droid::MarginLayoutParams>(droid::LayoutParams::MATCH_PARENT,
                                                            droid::LayoutParams::WRAP_CONTENT);
  params->setMargins(10, 11, 12, 13);
  text->setLayoutParams(params);
  text->setMinimumWidth(50);
  ASSERT_EQ(text->getLineHeight(), 24);
  // Must be taken after every setter above, because it records the values that all later scales
  // are computed from.
  const NativeFit::Metrics design(text.get());
  ASSERT_TRUE(design.margins);

  struct Case {
    float scale;
    float textSize;
    int lineHeight, padding, leftMargin, minimumWidth;
  };
  // Each scale from the design values: 0.5, then a tiny one, then back.
  const Case cases[] = {
      {0.5f, 10, 12, 4, 5, 25}, {0.01f, 1, 1, 0, 0, 1}, {1.0f, 20, 24, 8, 10, 50}};
  // At 0.01 the padding of 8 falls to 0 while the text size and line height stop at 1. A return to
  // 1.0 gives 8 again only because apply() multiplies the recorded values and not those now on the
  // view.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    design.apply(text.get(), c.scale);
    EXPECT_FLOAT_EQ(text->effectiveTextSize(), c.textSize);
    EXPECT_EQ(text->getLineHeight(), c.lineHeight);
    EXPECT_EQ(text->getPaddingLeft(), c.padding);
    EXPECT_EQ(text->getPaddingBottom(), c.padding);
    EXPECT_EQ(params->leftMargin, c.leftMargin);
    EXPECT_EQ(text->getMinimumWidth(), c.minimumWidth);
    // Match-parent and wrap-content stay as they are at every scale.
    EXPECT_EQ(params->width, droid::LayoutParams::MATCH_PARENT);
    // Scaled like a number, wrap-content (-2) would become -1 at 0.5, which means match-parent.
    EXPECT_EQ(params->height, droid::LayoutParams::WRAP_CONTENT);
  }
}

TEST_F(NativeFitTest, ATinyScaleChangeRewritesNothing) {
  auto text = std::make_shared<droid::TextView>(activity.get());
  text->setTextSize(0, 20);
  auto fit = std::make_shared<NativeFit>(activity.get(), text, 1000, 500);
  fit->measure(exactly(800), exactly(600));
  ASSERT_FLOAT_EQ(fit->scale, 0.8f);
  ASSERT_FLOAT_EQ(text->effectiveTextSize(), 16);
  // Someone else changes the text size; a measure at nearly the same scale
  // leaves it alone.
  text->setTextSize(0, 30);
  // The scale comes out at 0.8 again, so the recorded 20 is not applied and the outside change to
  // 30 survives.
  fit->measure(exactly(800), exactly(600));
  EXPECT_FLOAT_EQ(text->effectiveTextSize(), 30);
  // An applied scale 0.00005 away from the new one: still nothing.
  fit->scale = 0.80005f;
  fit->measure(exactly(800), exactly(600));
  EXPECT_FLOAT_EQ(text->effectiveTextSize(), 30);
  // The stored scale stays at the one last applied, so small differences are measured against what
  // the views really show and cannot add up unnoticed.
  EXPECT_FLOAT_EQ(fit->scale, 0.80005f);
}

TEST_F(NativeFitTest, ContentUnwrapsNestedScrollViews) {
  auto outer = std::make_shared<droid::ScrollView>(activity.get());
  auto inner = std::make_shared<droid::ScrollView>(activity.get());
  auto body = std::make_shared<droid::View>(activity.get());
  inner->addView(body);
  outer->addView(inner);
  // The body is detached from its scroll view as well as returned, because a view can have only
  // one parent and the caller will place it elsewhere.
  EXPECT_EQ(NativeFit::content(outer), body);
  EXPECT_EQ(inner->getChildCount(), 0);
  EXPECT_EQ(outer->getChildCount(), 0);
  EXPECT_EQ(body->getParent(), nullptr);
  EXPECT_EQ(NativeFit::content(body), body);
  // An empty scroll view gives null, so callers must allow for that.
  EXPECT_EQ(NativeFit::content(std::make_shared<droid::ScrollView>(activity.get())), nullptr);
}

TEST_F(NativeFitTest, RefitDetachedOnlyRunsTheChange) {
  auto content = std::make_shared<droid::View>(activity.get());
  auto fit = std::make_shared<NativeFit>(activity.get(), content, 1000, 500);
  fit->measure(exactly(800), exactly(600));
  int runs = 0;
  // Outside a window there is nothing to resize: the change runs once and the scale stays.
  fit->refit(droid::Runnable([&runs] { ++runs; }));
  EXPECT_EQ(runs, 1);
  EXPECT_FLOAT_EQ(fit->scale, 0.8f);
  fit->refit(droid::Runnable());  // an empty change is fine
}

TEST_F(NativeFitTest, RefitInTheOpenWindowRecordsTheNewContentAndResizesTheWindow) {
  layOutContentFrame(1280, 720);
  auto column = activity->col();
  auto first = std::make_shared<droid::View>(activity.get());
  first->setMinimumHeight(900);
  column->addView(first);
  // Height 0 leaves the design height to be measured; here the child's minimum of 900 decides it,
  // which exceeds the 704 available.
  auto fit = std::make_shared<NativeFit>(activity.get(), column, 800, 0);
  auto dialog = std::make_shared<droid::Dialog>(activity.get(), 0);
  dialog->setContentView(fit);
  dialog->show();
  activity->openDialog = dialog;
  frame();
  ASSERT_TRUE(fit->isAttachedToWindow());
  EXPECT_LT(fit->scale, 1.0f);
  auto added = std::make_shared<droid::View>(activity.get());
  // Asked as the notice's window content is asked.
  HudNotice::Refit& content = *fit;
  content.refit(droid::Runnable([&] {
    // The change sees the design values.
    EXPECT_EQ(first->getMinimumHeight(), 900);
    // The new child is unknown to the group until refit records it; without that record it would
    // not be scaled with the rest.
    column->addView(added);
  }));
  EXPECT_EQ(fit->metrics.count(added.get()), 1u);
  EXPECT_EQ(dialog->getWindow()->getAttributes().height, 704);

  // Not the open window: the change has run, then it fails.
  activity->openDialog.reset();
  bool ran = false;
  try {
    // The group is still attached to a showing dialog, yet that dialog is no longer the activity's
    // open one. The change is not undone when the exception is thrown, so a caller that catches it
    // must treat the change as made.
    fit->refit(droid::Runnable([&ran] { ran = true; }));
    ADD_FAILURE() << "no exception";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "NativeFit is not in the open window");
  }
  EXPECT_TRUE(ran);
  // The activity has let go of this dialog, so the test has to dismiss it itself.
  dialog->dismiss();
}

}  // namespace
}  // namespace orvek::test
