/*
 * Checks the item card's building blocks by their numbers: how the button flow and the column
 * measure and place fixed-size children, how the card unit follows the HUD scale and the frame's
 * width, and how state kept per context is reset and dropped. The layout tests measure first, then
 * lay out and read the children's positions back. The last tests touch static state that outlives
 * a single test, so the keys they add are gone again by their end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/view/view_group.h"
#include "game/core/activity_fixture.h"
#include "game/inventory/ReferenceLoot.h"
#include "game/itemcard/ItemCardPlacement.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/itemcard/TooltipType.h"

namespace orvek {
namespace {

using droid::MeasureSpec;

// A whole measure spec, not just a mode: UNSPECIFIED with size 0 is plain zero, so the flow
// chooses its own height.
constexpr int kUnspecified = 0;
int exactly(int n) { return MeasureSpec::makeMeasureSpec(n, MeasureSpec::EXACTLY); }

// A view that measures to a fixed size.
class Block : public droid::View {
 public:
  Block(int w, int h) : droid::View(nullptr), w(w), h(h) {}
  // Both specs are ignored, so no container can shrink a Block and the expected positions follow
  // from the container's arithmetic alone.
  void onMeasure(int, int) override { setMeasuredDimension(w, h); }
  int w, h;
};

struct Placed {
  int left, top;
  bool operator==(const Placed&) const = default;
};

class ContainersTest : public test::ActivityTest {};

TEST_F(ContainersTest, ActionFlowCentresRowsAndButtons) {
  const struct {
    std::vector<std::pair<int, int>> sizes;
    int avail;
    std::vector<Placed> placed;
    int height;
  } cases[] = {
      // Two fit in 250 (210 wide, from 20), the third starts a row (from 75).
      {{{100, 40}, {100, 40}, {100, 40}}, 250, {{20, 0}, {130, 0}, {75, 50}}, 90},
      // Mixed heights: each button centred in its row's height.
      {{{60, 20}, {60, 40}, {200, 10}}, 250, {{60, 10}, {130, 0}, {25, 50}}, 60},
      // Wider than the row: alone, overhanging both sides equally.
      {{{300, 30}, {50, 30}}, 250, {{-25, 0}, {100, 40}}, 70},
      {{}, 250, {}, 0},
  };
  NativeItemCard card(activity.get());
  for (const auto& c : cases) {
    auto flow = std::make_shared<NativeItemCard::ActionFlow>(activity.get());
    flow->gap = 10;
    for (const auto& [w, h] : c.sizes) flow->addView(std::make_shared<Block>(w, h));
    flow->measure(exactly(c.avail), kUnspecified);
    EXPECT_EQ(flow->getMeasuredWidth(), c.avail);
    EXPECT_EQ(flow->getMeasuredHeight(), c.height) << c.sizes.size();
    flow->layout(0, 0, c.avail, c.height);
    std::vector<Placed> placed;
    for (int i = 0; i < flow->getChildCount(); ++i) {
      placed.push_back({flow->getChildAt(i)->getLeft(), flow->getChildAt(i)->getTop()});
    }
    EXPECT_EQ(placed, c.placed) << c.sizes.size();
  }
  // Paddings frame the rows.
  auto padded = std::make_shared<NativeItemCard::ActionFlow>(activity.get());
  padded->setPadding(5, 7, 5, 3);
  padded->measure(exactly(100), MeasureSpec::makeMeasureSpec(200, MeasureSpec::AT_MOST));
  // Without children only the padding of 7 + 3 is left; the 200 is a limit, not a size to fill.
  EXPECT_EQ(padded->getMeasuredHeight(), 10);
}

TEST_F(ContainersTest, ColumnSpacesAShownActionRowByTheCardUnit) {
  NativeItemCard card(activity.get());
  card.unit = 1.5f;  // floor(18 + 0.5) = 18
  const struct {
    bool row;
    int visibility;
    int height;
  } cases[] = {
      {true, droid::View::VISIBLE, 4 + 100 + 18 + 30 + 6},
      {true, droid::View::INVISIBLE, 4 + 100 + 18 + 30 + 6},
      {true, droid::View::GONE, 4 + 100 + 6},
      {false, droid::View::VISIBLE, 4 + 100 + 6},
  };
  for (const auto& c : cases) {
    auto body = std::make_shared<Block>(80, 100);
    std::shared_ptr<Block> actions = c.row ? std::make_shared<Block>(80, 30) : nullptr;
    if (actions) actions->setVisibility(c.visibility);
    auto column = std::make_shared<NativeItemCard::Column>(activity.get(), &card, body, actions);
    column->setPadding(3, 4, 5, 6);
    // The exact height of 10 does not bind the column: it reports 4 + 100 + 18 + 30 + 6 = 158 with
    // a row that takes space, and 110 without. An INVISIBLE row keeps its place and gap; a GONE or
    // null row loses both.
    column->measure(exactly(200), exactly(10));
    EXPECT_EQ(column->getMeasuredWidth(), 200);
    EXPECT_EQ(column->getMeasuredHeight(), c.height) << c.row << " " << c.visibility;
    column->layout(0, 0, 200, c.height);
    EXPECT_EQ(body->getLeft(), 3);
    EXPECT_EQ(body->getTop(), 4);
    if (actions && c.visibility != droid::View::GONE) {
      EXPECT_EQ(actions->getTop(), 4 + 100 + 18);
      EXPECT_EQ(actions->getLeft(), 3);
    }
  }
}

TEST_F(ContainersTest, HolderRunsTheChangeWhileNoPopupShows) {
  NativeItemCard card(activity.get());
  EXPECT_EQ(card.holder->card, &card);
  int runs = 0;
  static_cast<HudNotice::Refit&>(*card.holder).refit([&] { ++runs; });
  // An empty change is accepted and runs nothing, so the count stays at 1.
  card.holder->refit(droid::Runnable());
  EXPECT_EQ(runs, 1);
}

TEST_F(ContainersTest, CardUnitGrowsWithTheScreenUpToHalfTheHudUnit) {
  ASSERT_FLOAT_EQ(activity->getResources().getDisplayMetrics().density, 1);
  activity->hudScale = 2;
  EXPECT_FLOAT_EQ(TooltipType::hud(activity.get()), 2);
  activity->contentFrame = std::make_shared<droid::FrameLayout>(activity.get());
  const struct {
    int width;
    float unit;
  } cases[] = {{1000, 1}, {500, 1}, {300, 268.0f / 403}};
  // The smaller of half the HUD unit and (width - 32) / 403 wins: at 500 the latter is 468 / 403 =
  // 1.16, so 1 holds; at 300 it is 268 / 403.
  for (const auto& c : cases) {
    activity->contentFrame->layout(0, 0, c.width, 400);
    EXPECT_NEAR(TooltipType::cardUnit(activity.get()), c.unit, 1e-6) << c.width;
  }
  EXPECT_NEAR(TooltipType::cardUnit(activity.get()), 0.665, 0.001);
  EXPECT_DOUBLE_EQ(ItemCardPlacement::unit(2, 1000), 1);
  // The order is part of the contract: the third number place() returns is an index into this
  // list, 0 for right up to 4 for over.
  EXPECT_EQ(ItemCardPlacement::SIDES,
            (std::vector<std::string>{"right", "left", "above", "below", "over"}));
}

TEST(ReferenceLoot, ResetGivesPageZeroAndANewSet) {
  // Only a map key: no object lives at this address, so reset and forget must not dereference it.
  const auto* a = reinterpret_cast<const GameContext*>(0x10);
  ReferenceLoot::pages[a] = 4;
  auto old = std::make_shared<ReferenceLoot::Texts>(ReferenceLoot::Texts{"x"});
  ReferenceLoot::invalid[a] = old;
  ReferenceLoot::reset(a);
  EXPECT_EQ(ReferenceLoot::pages.at(a), 0);
  ASSERT_NE(ReferenceLoot::invalid.at(a), nullptr);
  // The set is replaced, not cleared: whoever still holds the old one keeps its "x".
  EXPECT_NE(ReferenceLoot::invalid.at(a), old);
  EXPECT_TRUE(ReferenceLoot::invalid.at(a)->empty());
  EXPECT_EQ(*old, ReferenceLoot::Texts{"x"});
  ReferenceLoot::forget(a);
  EXPECT_EQ(ReferenceLoot::pages.count(a), 0u);
  EXPECT_EQ(ReferenceLoot::invalid.count(a), 0u);
}

TEST_F(ContainersTest, TheActivityLetsGoOfTheCardStateWhenDestroyed) {
  const GameContext* other = reinterpret_cast<const GameContext*>(0x20);
  ReferenceLoot::reset(other);
  ReferenceLoot::reset(activity.get());
  ReferenceLoot::pages[activity.get()] = 3;
  auto parent = std::make_shared<droid::FrameLayout>(activity.get());
  NativeItemCard::shown = std::make_shared<NativeItemCard>(activity.get());
  NativeItemCard::touched = parent;
  NativeItemCard::lastParent = parent;
  const std::weak_ptr<NativeItemCard> card = NativeItemCard::shown;
  activity->performPause();
  activity->performDestroy();
  EXPECT_EQ(NativeItemCard::shown, nullptr);
  EXPECT_TRUE(card.expired());
  // The local parent still keeps the view alive, so these are empty only because destroying the
  // activity reset them, not because the view died.
  EXPECT_TRUE(NativeItemCard::touched.expired());
  EXPECT_EQ(NativeItemCard::touched.lock(), nullptr);
  EXPECT_EQ(NativeItemCard::lastParent.lock(), nullptr);
  EXPECT_EQ(ReferenceLoot::pages.count(activity.get()), 0u);
  EXPECT_EQ(ReferenceLoot::invalid.count(activity.get()), 0u);
  EXPECT_EQ(ReferenceLoot::pages.count(other), 1u);
  // The maps are static; without this the made-up key would stay for later tests in the process.
  ReferenceLoot::forget(other);
}

}  // namespace
}  // namespace orvek
