// Presses on the HUD stay on the HUD: a view under it, as the world view is
// under the real HUD, gets only the presses outside the HUD's views.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/view_misc.h"
#include "game/hud/NativeHud.h"
#include "game/hud/hud_fixture.h"
#include "game/hud/native_hud_probe.h"

namespace orvek {
namespace {

constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

class HudPressTest : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    hud = build(R"({"name": "Ana", "level": 3, "hp": 40, "maxHp": 50})");
    host = std::make_shared<droid::FrameLayout>(activity.get());
    activity->setContentView(host);
    under = std::make_shared<droid::View>(activity.get());
    // Like the world view, it takes every press that reaches it.
    under->setOnTouchListener([this](droid::View*, droid::MotionEvent& event) {
      if (event.getActionMasked() == droid::MotionEvent::ACTION_DOWN) ++pressesUnder;
      return true;
    });
    host->addView(under, MATCH, MATCH);
    host->addView(hud, MATCH, MATCH);
    // The shortcut row open.
    NativeHudProbe::shortcutsToggle(*hud)->performClick();
    ASSERT_FALSE(NativeHudProbe::shortcutsHidden(*hud));
    frame();
  }
  // A press at (x, y) of the window, taken back at once so that no click runs.
  void press(float x, float y) {
    auto down = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_DOWN, x, y, 0);
    host->dispatchTouchEvent(*down);
    auto cancel = droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_CANCEL, x, y, 0);
    host->dispatchTouchEvent(*cancel);
  }
  // Every shown view of the HUD with a size, but its full-size frames.
  void collect(droid::View* view, std::vector<droid::View*>& out) {
    if (view->getVisibility() != droid::View::VISIBLE) return;
    if (view->getWidth() > 0 && view->getHeight() > 0 &&
        (view->getWidth() < host->getWidth() || view->getHeight() < host->getHeight())) {
      out.push_back(view);
    }
    if (auto* group = dynamic_cast<droid::ViewGroup*>(view)) {
      for (int i = 0; i < group->getChildCount(); ++i) collect(group->getChildAt(i), out);
    }
  }

  std::shared_ptr<NativeHud> hud;
  std::shared_ptr<droid::FrameLayout> host;
  std::shared_ptr<droid::View> under;
  int pressesUnder = 0;
};

TEST_F(HudPressTest, APressOnAnyHudViewNeverReachesTheViewUnderIt) {
  std::vector<droid::View*> views;
  collect(hud.get(), views);
  ASSERT_GT(views.size(), 20u);
  // The "soon" marker of the shortcut row, the profile's labels and the
  // meters are among them: none of these listens for clicks.
  for (droid::View* view : {static_cast<droid::View*>(NativeHudProbe::mountSoon(*hud).get()),
                            static_cast<droid::View*>(NativeHudProbe::nameLabel(*hud).get())}) {
    EXPECT_NE(std::find(views.begin(), views.end(), view), views.end());
  }
  for (droid::View* view : views) {
    const droid::RectF r =
        droid::t2::mapRectToAncestor(view,
                                     droid::RectF(0, 0, static_cast<float>(view->getWidth()),
                                                  static_cast<float>(view->getHeight())),
                                     host.get());
    const int before = pressesUnder;
    const float x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    press(x, y);
    EXPECT_EQ(pressesUnder, before)
        << "a press on " << typeid(*view).name() << " \"" << view->contentDescription << "\" at "
        << x << "," << y << " fell through";
  }
  // Outside the HUD's views the press still reaches the view under it.
  press(host->getWidth() * 0.5f, host->getHeight() * 0.45f);
  EXPECT_EQ(pressesUnder, 1);
}

}  // namespace
}  // namespace orvek
