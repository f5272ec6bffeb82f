// A translucent panel's texts stand on its ground whole: nothing under the
// panel shows through a text, what lies under the panel in the window layer
// does not show through it at all, and the panel keeps its alpha over the
// world.
#include "game/ui/TextGround.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"

namespace orvek {
namespace {

constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;
constexpr int WRAP = droid::LayoutParams::WRAP_CONTENT;

class TextGroundTest : public test::ActivityTest {
 protected:
  // A red button under a panel of half-transparent black holding a white
  // text; the panel's ground is `grounded` or plain.
  std::shared_ptr<droid::TextView> stage(bool grounded) {
    auto root = std::make_shared<droid::FrameLayout>(activity.get());
    auto under = std::make_shared<droid::View>(activity.get());
    under->setBackgroundColor(static_cast<int>(0xFFFF0000u));
    root->addView(under, std::make_shared<droid::FrameLayout::LayoutParams>(MATCH, MATCH));
    panel = std::make_shared<droid::LinearLayout>(activity.get());
    panel->setOrientation(droid::LinearLayout::VERTICAL);
    panel->setPadding(20, 20, 20, 20);
    const auto shown = std::make_shared<droid::ColorDrawable>(static_cast<int>(0x80000000u));
    if (grounded) {
      TextGround::under(*panel, shown,
                        std::make_shared<droid::ColorDrawable>(static_cast<int>(0xFF000000u)));
    } else {
      panel->setBackground(shown);
    }
    auto text = std::make_shared<droid::TextView>(activity.get());
    text->setText("Atk. Físico  Defesa  Vida");
    text->setTextSize(0, 24);
    text->setTextColor(static_cast<int>(0xFFFFFFFFu));
    panel->addView(text, std::make_shared<droid::LinearLayout::LayoutParams>(WRAP, WRAP));
    root->addView(panel, std::make_shared<droid::FrameLayout::LayoutParams>(600, 200));
    activity->setContentView(root);
    frame();
    advance(0);
    frame();
    return text;
  }
  // The layer's pixels on the text's lines that a red tint reaches.
  int tinted() {
    std::vector<droid::RectF> lines;
    TextGround::lines(*panel, 0, lines);
    int at[2] = {0, 0};
    panel->getLocationOnScreen(at);
    const std::shared_ptr<droid::Bitmap> layer = host->layer();
    int n = 0;
    for (const droid::RectF& line : lines) {
      for (int y = at[1] + static_cast<int>(line.top); y < at[1] + line.bottom; ++y) {
        for (int x = at[0] + static_cast<int>(line.left); x < at[0] + line.right; ++x) {
          const auto p = static_cast<uint32_t>(layer->getPixel(x, y));
          if ((p >> 16 & 0xFF) > (p >> 8 & 0xFF) + 2) ++n;
        }
      }
    }
    return n;
  }

  std::shared_ptr<droid::LinearLayout> panel;
};

TEST_F(TextGroundTest, NothingUnderThePanelShowsThroughItsText) {
  stage(false);
  EXPECT_GT(tinted(), 100) << "a plain translucent ground lets the button through";
  stage(true);
  EXPECT_EQ(tinted(), 0);
  // Away from the text the panel keeps its alpha over the world, and the
  // button under it in the window layer is gone; beside the panel it shows.
  const auto p = static_cast<uint32_t>(host->layer()->getPixel(10, 150));
  EXPECT_NEAR(static_cast<int>(p >> 24), 0x80, 1);
  EXPECT_EQ(p >> 16 & 0xFF, 0u);
  EXPECT_EQ(static_cast<uint32_t>(host->layer()->getPixel(700, 150)), 0xFFFF0000u);
}

// The lines are those shown: a hidden text and a text cut away by the view
// that holds it lay no ground, a text cut in part lays it on its shown part.
TEST_F(TextGroundTest, OnlyTheShownPartsOfTheTextsLayTheirGround) {
  const std::shared_ptr<droid::TextView> text = stage(true);
  std::vector<droid::RectF> lines;
  TextGround::lines(*panel, 2, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_GE(lines[0].left, 18);
  EXPECT_GE(lines[0].top, 18);
  EXPECT_LE(lines[0].right, 20 + text->getWidth() + 2);

  text->setVisibility(droid::View::INVISIBLE);
  lines.clear();
  TextGround::lines(*panel, 2, lines);
  EXPECT_TRUE(lines.empty());

  text->setVisibility(droid::View::VISIBLE);
  text->setTranslationY(150);  // half below the panel's edge
  lines.clear();
  TextGround::lines(*panel, 2, lines);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_FLOAT_EQ(lines[0].bottom, 200);
  text->setTranslationY(400);  // wholly past it
  lines.clear();
  TextGround::lines(*panel, 2, lines);
  EXPECT_TRUE(lines.empty());
}

}  // namespace
}  // namespace orvek
