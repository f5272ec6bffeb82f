// Buttons and compound buttons: checked changes and their announcements,
// the mark's room and placement, and the button's raised look.

#include "droid/view/buttons.h"

#include <gtest/gtest.h>

#include <string>

#include "droid/content/assets.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/typeface.h"
#include "droid/view/fake_host.h"
#include "droid/view/material.h"
#include "support/project_fonts.h"

namespace droid {
namespace {

using test::FakeHost;

class ButtonsTest : public ::testing::Test {
 protected:
  // Runs before each test, so that text is measured and drawn with the project's fonts.
  void SetUp() override { testing_support::useProjectFonts(); }
  FakeHost host;
};

TEST_F(ButtonsTest, CheckedListenerRunsOnceAndBeforeTheClickListener) {
  auto box = std::make_shared<CheckBox>(nullptr);
  std::string calls;
  box->checkedChangeListener = [&](CompoundButton* b, bool value) {
    calls += value ? "checked(1)" : "checked(0)";
    b->setChecked(!value);  // nested change: stored, not announced
  };
  box->setOnClickListener([&](View*) { calls += " click"; });
  EXPECT_TRUE(box->performClick());
  EXPECT_EQ(calls, "checked(1) click");
  // The click checked the box and announced 1; the nested call then cleared it without a second
  // announcement.
  EXPECT_FALSE(box->checked);  // the listener flipped it back

  calls.clear();
  box->checkedChangeListener = [&](CompoundButton*, bool value) { calls += value ? "1" : "0"; };
  box->setChecked(true);
  box->setChecked(true);  // unchanged: no call
  EXPECT_EQ(calls, "1");
  box->performClick();
  // The click listener set earlier is still in place: setChecked wrote "1", then the click
  // unchecked the box, wrote "0" and called that listener.
  EXPECT_EQ(calls, "10 click");
  EXPECT_FALSE(box->checked);
}

TEST_F(ButtonsTest, CheckedStateReachesTheMark) {
  auto box = std::make_shared<CheckBox>(nullptr);
  box->setChecked(true);
  const auto& state = box->buttonDrawable->getState();
  EXPECT_NE(std::find(state.begin(), state.end(), t2::material::STATE_CHECKED), state.end());
  // The button must recognise the mark as its own drawable.
  EXPECT_TRUE(box->verifyDrawable(box->buttonDrawable.get()));
}

TEST_F(ButtonsTest, MarkSizeAndPlacement) {
  auto box = std::make_shared<CheckBox>(nullptr);
  // The mark takes its room from the text: 32 on the left for a check box, 52 on the right for a
  // switch, whose left side stays free.
  EXPECT_EQ(box->minHeight, 32);
  EXPECT_EQ(box->getCompoundPaddingLeft(), 32);
  auto toggle = std::make_shared<Switch>(nullptr);
  EXPECT_EQ(toggle->minHeight, 48);
  EXPECT_EQ(toggle->getCompoundPaddingRight(), 52);
  EXPECT_EQ(toggle->getCompoundPaddingLeft(), 0);

  auto bitmap = Bitmap::createBitmap(200, 100, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  toggle->setPadding(0, 0, 10, 0);
  toggle->measure(MeasureSpec::makeMeasureSpec(200, MeasureSpec::EXACTLY),
                  MeasureSpec::makeMeasureSpec(100, MeasureSpec::EXACTLY));
  // The qualified call runs View's own layout without virtual dispatch.
  toggle->View::layout(0, 0, 200, 100);
  toggle->onDraw(canvas);
  // Centre vertical: (100 − 48) / 2 = 26.
  EXPECT_EQ(toggle->buttonDrawable->getBounds(), Rect(138, 26, 190, 74));
}

TEST_F(ButtonsTest, ButtonLookAndElevation) {
  auto button = std::make_shared<Button>(nullptr);
  button->setText("Play");
  // Capitals exist just in the shown text; the stored text keeps its case.
  EXPECT_EQ(t2::transformedText(button.get()).text, "PLAY");
  EXPECT_EQ(button->text.text, "Play");
  EXPECT_EQ(button->minWidth, 88);
  EXPECT_EQ(button->minHeight, 48);
  EXPECT_EQ(button->getPaddingLeft(), 12);
  EXPECT_TRUE(button->clickable);
  EXPECT_FLOAT_EQ(button->getElevation(), 2);
  button->setPressed(true);
  // Pressing adds a translation of 4 and leaves the resting elevation of 2 apart; disabling takes
  // that elevation to 0.
  EXPECT_FLOAT_EQ(button->getTranslationZ(), 4);
  button->setPressed(false);
  button->setEnabled(false);
  EXPECT_FLOAT_EQ(button->getElevation(), 0);

  // The compound style drops the raised look and the background.
  auto box = std::make_shared<CheckBox>(nullptr);
  EXPECT_EQ(box->getBackground(), nullptr);
  EXPECT_FLOAT_EQ(box->getElevation(), 0);
  // A check box inherits the pressed state but must not rise with it.
  box->setPressed(true);
  EXPECT_FLOAT_EQ(box->getTranslationZ(), 0);
  EXPECT_EQ(t2::transformedText(box.get()).text, box->text.text);
}

}  // namespace
}  // namespace droid
