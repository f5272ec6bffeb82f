// What the feature windows share in laying out their columns, on the real
// activity's window skin.
#include "game/features/NpcWindow.h"

#include <gtest/gtest.h>

#include <memory>

#include "droid/view/linear_layout.h"
#include "game/core/activity_fixture.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

// Adds two plain views to a column through NpcWindow::add, then reads their layout parameters back
// to check order, width, height and top gap.
class NpcWindowTest : public test::ActivityTest {};

TEST_F(NpcWindowTest, AddAppendsAtFullWidthBelowAGapOfSkinUnits) {
  auto column = activity->col();
  auto first = std::make_shared<droid::View>(activity.get());
  auto second = std::make_shared<droid::View>(activity.get());
  NpcWindow::add(activity.get(), column.get(), first, 0);
  NpcWindow::add(activity.get(), column.get(), second, 12.5f);
  ASSERT_EQ(column->getChildCount(), 2);
  EXPECT_EQ(column->getChildAt(1), second.get());
  for (const auto& [view, gap] : {std::pair{first, 0.0f}, std::pair{second, 12.5f}}) {
    const auto params =
        std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(view->getLayoutParams());
    // The cast gives null for parameters of another type, so this must hold before the lines below
    // dereference them.
    ASSERT_TRUE(params);
    EXPECT_EQ(params->width, droid::LayoutParams::MATCH_PARENT);
    EXPECT_EQ(params->height, droid::LayoutParams::WRAP_CONTENT);
    EXPECT_EQ(params->topMargin, activity->cartoon()->u(gap));
  }
  // Were u() to give 0 for 12.5, the margin check above would pass with no gap at all.
  EXPECT_GT(activity->cartoon()->u(12.5f), 0);
}

}  // namespace
}  // namespace orvek
