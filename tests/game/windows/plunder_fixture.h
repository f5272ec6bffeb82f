#pragma once
// The real activity in the world with its HUD, for the server-laid-out
// window: a layout handed to the activity's feature routing, the window's
// nodes by index and the layout scale the window works out.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "droid/view/view_group.h"
#include "game/core/main_activity_probe.h"
#include "game/ui/CartoonSkin.h"
#include "game/windows/social_fixture.h"

namespace orvek::test {

class PlunderTest : public SocialTest {
 protected:
  // Routes a feature message with the layout and settles.
  void open(const std::string& layout, const std::string& view = "other") {
    MainActivityProbe::feature(
        *activity, droid::JSONObject(R"({"view": ")" + view + R"(", "layout": )" + layout + "}"));
    settle();
  }
  droid::ViewGroup* node(int index) {
    return dynamic_cast<droid::ViewGroup*>(view("plunder.node." + std::to_string(index)));
  }
  static const droid::FrameLayout::LayoutParams& params(const droid::View* v) {
    return *std::static_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams());
  }
  // The layout scale for a variant of lw x lh on the activity's screen.
  float scale(float lw, float lh = 200) {
    const std::shared_ptr<CartoonSkin> skin = activity->cartoon();
    const int pad = skin->u(22), title = skin->u(26), close = skin->u(44);
    const int closeTop = std::max(0, skin->u(26) - skin->u(8));
    const int topPad = std::max(skin->u(30), close + closeTop - title + skin->u(4));
    const auto [w, h] = activity->contentSize();
    return static_cast<float>(
        std::min((0.965 * h - title - topPad - pad) / lh, (0.985 * w - 2.0 * pad) / lw));
  }
};

}  // namespace orvek::test
