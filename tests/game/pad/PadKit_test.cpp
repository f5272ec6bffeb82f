// The kit's stage, groups and frames, and its touch model on the UI host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "game/centre/PadCenter.h"
#include "game/pad/PadList.h"
#include "game/pad/PadPart.h"
#include "game/pad/PadWidgets.h"
#include "kit_host.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using droid::MeasureSpec;

// A touchable part that is no focus stop and counts its taps.
class Plain : public PadPart {
 public:
  using PadPart::PadPart;
  void paint(droid::Canvas&) override {}
  void tap(float, float) override { ++taps; }
  int taps = 0;
};

// Runs both passes by hand, without a host. The order matters, since a stage works out its
// children's sizes while measuring and layout() then places them.
void layOut(droid::View& view, int w, int h) {
  view.measure(MeasureSpec::makeMeasureSpec(w, MeasureSpec::EXACTLY),
               MeasureSpec::makeMeasureSpec(h, MeasureSpec::EXACTLY));
  view.layout(0, 0, w, h);
}

TEST(PadStage, FitsItsCanvasScaledAndCentred) {
  PadStyle style;
  // The scale is the smaller of the two ratios after the margins are taken off. For 1600 x 890
  // these are 2.1 and 2, so the canvas covers 1520 pixels and the spare 80 are split into 40 on
  // each side. In the last row the origin is (10 - 760) / 2 = -375.
  const struct {
    int w, h;
    float margin;
    float scale, x, y;
  } cases[] = {
      {1520, 890, 0, 2, 0, 0},
      {1600, 890, 0, 2, 40, 0},
      {780, 465, 10, 1, 10, 10},
      // No room inside the margins: scale 1, centred, overflowing.
      {10, 10, 10, 1, -375, -217.5f},
  };
  for (const auto& c : cases) {
    PadStage stage(nullptr, 760, 445, c.margin);
    std::vector<std::pair<int, int>> resized;
    stage.onResize = [&](int w, int h) { resized.emplace_back(w, h); };
    layOut(stage, c.w, c.h);
    // A second layout at the same size must not report a resize again.
    layOut(stage, c.w, c.h);
    EXPECT_FLOAT_EQ(stage.padScale(), c.scale) << c.w;
    EXPECT_FLOAT_EQ(stage.pixelOrigin().x, c.x) << c.w;
    EXPECT_FLOAT_EQ(stage.pixelOrigin().y, c.y) << c.w;
    EXPECT_EQ(resized, (std::vector<std::pair<int, int>>{{c.w, c.h}}));
  }
}

TEST(PadStage, PlacesPartsAtTheirScaledFrames) {
  PadStyle style;
  auto stage = std::make_shared<PadStage>(nullptr, 760, 445);
  auto part = std::make_shared<Plain>(nullptr, &style);
  // The frame holds left, top, right and bottom, not a width and height: {10, 20, 30, 40} is 20
  // units wide, or 40 pixels at scale 2.
  stage->place(part, {10, 20, 30, 40});
  auto group = std::make_shared<PadGroup>(nullptr);
  // The group's zoom multiplies the scale of its children, giving 2 x 4 = 8. originX is taken off
  // in the children's units before zooming, while shiftX is added in the parent's units and isn't
  // zoomed.
  group->zoom = 4;
  group->originX = 10;
  group->shiftX = 5.25f;
  stage->place(group, {100, 100, 300, 200});
  auto inner = std::make_shared<Plain>(nullptr, &style);
  group->place(inner, {20, 0, 30, 10});
  layOut(*stage, 1600, 890);
  EXPECT_EQ(part->getLeft(), 60);  // 10 x 2 + 40
  EXPECT_EQ(part->getTop(), 40);
  EXPECT_EQ(part->getWidth(), 40);
  EXPECT_EQ(part->getHeight(), 40);
  EXPECT_FLOAT_EQ(part->k(), 2);
  // Inside the group at 8 px a unit: (20 - 10) x 8 + 5.25 x 2 = 90.5 → 91.
  EXPECT_FLOAT_EQ(inner->k(), 8);
  EXPECT_EQ(inner->getLeft(), 91);
  EXPECT_EQ(inner->getWidth(), 80);

  // Placing again moves the child; it stays the same child.
  stage->place(part, {0, 0, 10.5f, 5});
  EXPECT_EQ(stage->getChildCount(), 2);
  EXPECT_TRUE(part->isLayoutRequested());
  EXPECT_FLOAT_EQ(part->frame().right, 10.5f);
}

TEST(PadStage, ZoomMultipliesTheParentsScale) {
  PadStyle style;
  auto stage = std::make_shared<PadStage>(nullptr, 760, 445);
  auto group = std::make_shared<PadGroup>(nullptr);
  group->zoom = 2;
  stage->place(group, {0, 0, 100, 100});
  auto part = std::make_shared<Plain>(nullptr, &style);
  group->place(part, {0, 0, 10, 10});
  // The height would allow slightly more than 0.5 (223 / 445), so the width decides.
  layOut(*stage, 380, 223);  // scale 0.5
  EXPECT_FLOAT_EQ(stage->padScale(), 0.5f);
  EXPECT_FLOAT_EQ(group->padScale(), 1);
  EXPECT_FLOAT_EQ(part->k(), 1);
}

TEST(PadStage, FrameSizesRoundAndNeverGoNegative) {
  PadStyle style;
  auto stage = std::make_shared<PadStage>(nullptr, 760, 445);
  auto half = std::make_shared<Plain>(nullptr, &style);
  auto backwards = std::make_shared<Plain>(nullptr, &style);
  // Both sizes end in a half and are rounded up, 10.5 to 11 and 2.5 to 3.
  stage->place(half, {0, 0, 10.5f, 2.5f});
  // The right and bottom edges lie before the left and top ones, so the differences of -5 and -6
  // are held at 0.
  stage->place(backwards, {10, 10, 5, 4});
  layOut(*stage, 760, 445);  // scale 1
  EXPECT_EQ(half->getMeasuredWidth(), 11);
  EXPECT_EQ(half->getMeasuredHeight(), 3);
  EXPECT_EQ(backwards->getMeasuredWidth(), 0);
  EXPECT_EQ(backwards->getMeasuredHeight(), 0);
  // A stage measured without width leaves its children as they were.
  stage->measure(MeasureSpec::makeMeasureSpec(0, MeasureSpec::EXACTLY),
                 MeasureSpec::makeMeasureSpec(445, MeasureSpec::EXACTLY));
  EXPECT_EQ(stage->getMeasuredWidth(), 0);
  EXPECT_EQ(half->getMeasuredWidth(), 11);
}

TEST(PadStage, PartsNeedAFrameAndAGroup) {
  PadStyle style;
  const std::string noFrame = "Controller part without a logical frame";
  const std::string noGroup = "Controller part outside a controller group";
  auto stage = std::make_shared<PadStage>(nullptr, 760, 445);
  auto loose = std::make_shared<Plain>(nullptr, &style);
  // Adding a part directly, with ordinary layout parameters, leaves it without the frame that
  // place() would give it.
  stage->addView(loose, std::make_shared<droid::LayoutParams>(10, 10));
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] { loose->frame(); }), noFrame);
  // The missing frame stops the layout of the whole stage.
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] { layOut(*stage, 760, 445); }),
            noFrame);
  // place() doesn't mend such a child: it is already in the stage, and its parameters are still
  // not a frame.
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] {
              stage->place(loose, {0, 0, 1, 1});
            }),
            noFrame);

  auto plainGroup = std::make_shared<droid::ViewGroup>(nullptr);
  auto stray = std::make_shared<Plain>(nullptr, &style);
  // A frame alone is enough for frame(), whoever the parent is, but k() takes its scale from the
  // parent and so needs a controller group there.
  plainGroup->addView(stray, std::make_shared<PadFrame>(droid::RectF(0, 0, 5, 5)));
  EXPECT_FLOAT_EQ(stray->frame().right, 5);
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] { stray->k(); }), noGroup);
  // No parent at all gives the same message as a parent of the wrong kind.
  Plain orphan(nullptr, &style);
  EXPECT_EQ(test::failure<droid::IllegalStateException>([&] { orphan.k(); }), noGroup);
}

using PadTouch = pad_test::KitHostTest;

TEST_F(PadTouch, AWanderingPressTapsAButtonAndDragsASliderOrList) {
  auto s = stage();
  int actions = 0;
  auto button = std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SMALL,
                                            droid::Runnable([&] { ++actions; }));
  s->place(button, {100, 100, 200, 130});
  auto slider = std::make_shared<PadSlider>(
      nullptr, &style, "", 0, 100, 1, [](int v) { return std::to_string(v); }, [](int) {});
  s->place(slider, {300, 100, 412, 130});
  pad_test::Rows rows(&style, 10, 20, 4);
  auto list = std::make_shared<PadList>(nullptr, &style, &rows);
  s->place(list, {500, 100, 700, 200});
  frame();
  // The button never starts to drag, so wandering off and back still taps it. The slider and the
  // list do drag, and the list then gives up its tap.
  const struct {
    PadPart* part;
    float x, y;
    bool drags;
  } cases[] = {{button.get(), 150, 115, false},
               {slider.get(), 350, 125, true},
               {list.get(), 600, 150, true}};
  for (const auto& c : cases) {
    press(c.x, c.y);
    drag(c.x + 6, c.y + 8);  // 10 units away
    EXPECT_EQ(c.part->dragging, c.drags);
    EXPECT_TRUE(c.part->pressed);
    // Returns to the starting point before letting go, so the release lies inside each part and it
    // is the earlier distance that decides between tap and drag.
    drag(c.x, c.y);
    release(c.x, c.y);
    EXPECT_FALSE(c.part->pressed);
    EXPECT_FALSE(c.part->dragging);
  }
  EXPECT_EQ(actions, 1);                               // the button tapped
  EXPECT_EQ(rows.take(), std::vector<std::string>{});  // the list did not
  // Within 4 units a press on the list stays a tap.
  press(600, 150);
  drag(603, 152);
  release(603, 152);
  // The release is at 103, 52 within the list. Rows repeat every 24 units (20 high and 4 apart),
  // so 52 - 2 x 24 = 4 units into row 2. The tap reports the point of release, and the row is
  // selected before it is tapped.
  EXPECT_EQ(rows.take(), (std::vector<std::string>{"selected 2", "tapped 2 103 4"}));
}

TEST_F(PadTouch, AReleaseOnTheRightOrBottomEdgeIsNoTap) {
  auto s = stage();
  int actions = 0;
  auto button = std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SMALL,
                                            droid::Runnable([&] { ++actions; }));
  s->place(button, {100, 100, 200, 130});
  frame();
  // A part covers its left and top edges but not its right and bottom ones. The press always
  // starts in the middle, so the place of the release alone decides.
  const struct {
    float x, y;
    int taps;
  } cases[] = {{200, 115, 0}, {150, 130, 0}, {100, 115, 1}, {150, 100, 1}, {199.5f, 129.5f, 1}};
  for (const auto& c : cases) {
    actions = 0;
    press(150, 115);
    release(c.x, c.y);
    EXPECT_EQ(actions, c.taps) << c.x << "," << c.y;
  }
}

TEST_F(PadTouch, ADisabledButtonSwallowsTheTouch) {
  auto s = stage();
  std::vector<bool> changes;
  auto below =
      std::make_shared<PadCheck>(nullptr, &style, "", [&](bool v) { changes.push_back(v); });
  s->place(below, {100, 100, 200, 130});
  int actions = 0;
  auto button = std::make_shared<PadButton>(nullptr, &style, "Ok", PadCenter::SMALL,
                                            droid::Runnable([&] { ++actions; }));
  // Covers the box exactly and was placed later, so it lies on top and is offered the touch first.
  s->place(button, {100, 100, 200, 130});
  button->setEnabled(false);
  frame();
  // The press counts as handled although nothing reacts; otherwise it would fall through and
  // toggle the box below.
  EXPECT_TRUE(press(150, 115));
  release(150, 115);
  EXPECT_FALSE(button->pressed);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(changes, std::vector<bool>{});
  // Enabled, it takes the tap itself; with nothing over it the box toggles.
  button->setEnabled(true);
  press(150, 115);
  release(150, 115);
  EXPECT_EQ(actions, 1);
  // With the button gone, the same point reaches the box.
  s->removeView(button.get());
  frame();
  press(150, 115);
  release(150, 115);
  EXPECT_EQ(changes, std::vector<bool>{true});
}

TEST_F(PadTouch, TouchingHidesTheFocusRing) {
  auto s = stage();
  auto check = std::make_shared<PadCheck>(nullptr, &style, "", [](bool) {});
  s->place(check, {100, 200, 300, 230});
  auto plain = std::make_shared<Plain>(nullptr, &style);
  s->place(plain, {400, 200, 500, 230});
  auto panel = std::make_shared<PadPanel>(nullptr, &style, 0, 0);
  s->place(panel, {600, 200, 700, 230});
  // Holds the focus at first, so that the focus moving to the check box can be told from its
  // having been there already.
  auto other = std::make_shared<Plain>(nullptr, &style);
  s->place(other, {0, 0, 10, 10});
  // Focus is kept in the style that all these parts share, not in the parts.
  style.focused = other.get();
  style.focusShown = true;
  frame();

  // A focus stop takes the focus.
  press(150, 215);
  release(150, 215);
  EXPECT_EQ(style.focused, check.get());
  EXPECT_FALSE(style.focusShown);

  // The ring on the check: the middle of its top side, 1.2 in (pixel row 402).
  style.focusShown = true;
  // Asks for the check box to be drawn again, so that the next frame shows the ring.
  check->invalidate();
  frame();
  // At two pixels a unit, the middle of the top side is at x = 200 x 2 = 400, and 1.2 units in is
  // y = 201.2 x 2 = 402.4.
  auto ring = [&] { return static_cast<uint32_t>(host->layer()->getPixel(400, 402)); };
  EXPECT_TRUE(droid::test::sameColor(static_cast<int>(ring()), 0xfff3deb2u));
  // A panel takes no touch; another part that is no focus stop hides the
  // ring and leaves the focus where it is.
  press(650, 215);
  release(650, 215);
  // The panel is no obstacle to the touch and no target either, so the ring stays.
  EXPECT_TRUE(style.focusShown);
  press(450, 215);
  release(450, 215);
  EXPECT_EQ(plain->taps, 1);
  EXPECT_EQ(style.focused, check.get());
  EXPECT_FALSE(style.focusShown);
  frame();
  // The check box isn't invalidated by the test this time: the touch on another part has to bring
  // about the redraw that clears the ring.
  EXPECT_EQ(ring() >> 24, 0u);
}

}  // namespace
}  // namespace orvek
