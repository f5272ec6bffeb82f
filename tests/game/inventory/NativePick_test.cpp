// The pick bar in a reference window's pager gaps: its rectangles and
// caption size, the buttons of each state with their art and tags, and the
// failure of a pager that lacks a box.
#include "game/inventory/NativePick.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/inventory/inventory_fixture.h"
#include "game/ui/ReferenceWindow.h"
#include "support/error_of.h"

namespace orvek {
namespace {

// Lays the pick bar into the two gaps of a pager and checks its places, art, captions and clicks.
// `build` makes a new window and resets the counters, then the helpers find a button by its tag
// and reach its caption and art by their position among the root's children. The boxes are left,
// top, right, bottom in design pixels. A test must call `build` before it uses the helpers, which
// read the window it made.
const char* const kPager = R"({"prev": [10, 500, 60, 540], "next": [660, 500, 710, 540],
                               "label": {"rect": [300, 505, 420, 535]}})";

class PickBar : public test::InventoryTest {
 protected:
  // Builds the bar on a new window; the runnables count into `runs`.
  void build(bool picking, int count, const droid::JSONObject& pager = droid::JSONObject(kPager)) {
    // A fresh window each time keeps the buttons of an earlier state out of the lookups. The three
    // counters stand for start, cancel and confirm, in that order.
    window = std::make_shared<ReferenceWindow>(activity.get(), "window");
    runs = {0, 0, 0};
    NativePick::bar(activity.get(), *window, pager, picking, count, "Guardar vários", "Guardar 2",
                    "depot", droid::Runnable([this] { ++runs[0]; }),
                    droid::Runnable([this] { ++runs[1]; }), droid::Runnable([this] { ++runs[2]; }));
  }
  droid::View* button(const std::string& role) {
    return window->root->findViewWithTag(droid::Obj("depot.pick." + role));
  }
  // The art under a button: the three-slice view two children before it.
  std::shared_ptr<droid::Bitmap> art(droid::View* button) {
    // Relies on the order in which the bar adds its views: art, caption, button. Any view added
    // between them shifts the offsets here and in `caption`. The result is null when the button is
    // not found or the view has no three-slice background.
    droid::ViewGroup* root = window->root.get();
    for (int i = 2; i < root->getChildCount(); ++i) {
      if (root->getChildAt(i) != button) continue;
      auto* slice =
          dynamic_cast<ReferenceWindow::HSlice*>(root->getChildAt(i - 2)->getBackground().get());
      return slice ? slice->bitmap : nullptr;
    }
    return nullptr;
  }
  // The caption's text size over the button, in design pixels.
  float caption(droid::View* button) {
    droid::ViewGroup* root = window->root.get();
    for (int i = 1; i < root->getChildCount(); ++i) {
      if (root->getChildAt(i) != button) continue;
      auto* label = dynamic_cast<droid::TextView*>(root->getChildAt(i - 1));
      // Dividing by the window's scale turns screen pixels back into design pixels, so the
      // expected size does not depend on the screen. A missing label gives 0, which fails the
      // comparison with 17.
      return label ? label->effectiveTextSize() / window->scale : 0;
    }
    return 0;
  }

  std::shared_ptr<ReferenceWindow> window;
  std::vector<int> runs;
};

TEST_F(PickBar, TheGapsBesideThePagerAndTheCaptionSize) {
  const auto rects = NativePick::rects(droid::JSONObject(kPager));
  ASSERT_EQ(rects.size(), 2u);
  // The left gap runs from 60, the right edge of "prev", to 300, the left edge of the label.
  // Keeping 20 free on both sides gives x = 80 and a width of 240 - 40 = 200. The right gap, 420
  // to 660, gives 440 and 200 in the same way. Top and height come from the arrows' 500 to 540,
  // not from the lower label box.
  EXPECT_EQ(rects[0], (std::vector<float>{80, 500, 200, 40}));
  EXPECT_EQ(rects[1], (std::vector<float>{440, 500, 200, 40}));
  build(false, 0);
  EXPECT_NEAR(caption(button("start")), 17.0f, 0.5f);
}

TEST_F(PickBar, TheButtonsOfEachState) {
  struct Case {
    bool picking;
    int count;
    bool start, cancel, confirm;
    const char* confirmArt;
    bool enabled;
  };
  // The second row shows that a count left over from before has no effect while not picking. The
  // last two differ only in the count: nothing picked leaves confirm purple and disabled, one item
  // turns it gold and enabled.
  for (const Case& c : {Case{false, 0, true, false, false, "", false},
                        Case{false, 3, true, false, false, "", false},
                        Case{true, 0, false, true, true, "tab-purple", false},
                        Case{true, 1, false, true, true, "tab-gold", true}}) {
    SCOPED_TRACE(std::to_string(c.picking) + " " + std::to_string(c.count));
    build(c.picking, c.count);
    const int children = window->root->getChildCount();
    EXPECT_EQ(button("start") != nullptr, c.start);
    EXPECT_EQ(button("cancel") != nullptr, c.cancel);
    EXPECT_EQ(button("confirm") != nullptr, c.confirm);
    if (c.start) {
      // This compares pointers, so it holds only because the window hands out the same bitmap
      // object for the same name.
      EXPECT_EQ(art(button("start")), window->bitmap("tab-purple"));
      button("start")->performClick();
      EXPECT_EQ(runs, (std::vector<int>{1, 0, 0}));
    }
    if (!c.picking) continue;
    EXPECT_EQ(art(button("cancel")), window->bitmap("tab-purple"));
    EXPECT_TRUE(hasText(window->root.get(), activity->t("main.pick.cancel")));
    droid::View* confirm = button("confirm");
    EXPECT_EQ(art(confirm), window->bitmap(c.confirmArt));
    EXPECT_EQ(confirm->isEnabled(), c.enabled);
    // Covered when disabled: the cover is the last view, over the gap.
    droid::View* last = window->root->getChildAt(children - 1);
    // An enabled confirm is itself the last child. A disabled one is followed by its cover, which
    // must come later to be drawn on top and must match its left margin and width.
    EXPECT_EQ(last != confirm, !c.enabled);
    if (!c.enabled) {
      const auto& cover =
          *static_cast<droid::FrameLayout::LayoutParams*>(last->getLayoutParams().get());
      const auto& under =
          *static_cast<droid::FrameLayout::LayoutParams*>(confirm->getLayoutParams().get());
      EXPECT_EQ(cover.leftMargin, under.leftMargin);
      EXPECT_EQ(cover.width, under.width);
    }
    button("cancel")->performClick();
    if (c.enabled) confirm->performClick();
    EXPECT_EQ(runs, (std::vector<int>{0, 1, c.enabled ? 1 : 0}));
  }
}

TEST_F(PickBar, APagerWithoutTheLabelFails) {
  droid::JSONObject pager(kPager);
  pager.remove("label");
  // The leading `::` is needed because plain `test` would find `orvek::test` here.
  EXPECT_EQ(::test::errorOf([&] { build(true, 1, pager); }),
            "Reference UI layout is missing: label");
  droid::JSONObject noRect(kPager);
  noRect.put("label", droid::JSONObject());
  EXPECT_EQ(::test::errorOf([&] { build(true, 1, noRect); }),
            "Reference UI layout is missing: rect");
  // The window is the one from the second failed build. No cancel button on it means the boxes are
  // read before any button is added, so a bad layout leaves no partial bar.
  EXPECT_EQ(button("cancel"), nullptr);
}

}  // namespace
}  // namespace orvek
