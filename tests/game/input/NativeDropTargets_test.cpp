// What lies under a drop point (a view, the world tile, a HUD control) and
// the amount dialog of a partial stack.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/edit_text.h"
#include "droid/view/popup.h"
#include "droid/view/text_view.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/i18n/I18n.h"
#include "game/input/NativeDrag.h"
#include "game/input/drag_fixture.h"
#include "game/world/WorldView.h"

namespace orvek {
namespace {

using droid::MotionEvent;
using Tile = std::optional<std::pair<int32_t, int32_t>>;
constexpr int MATCH = droid::LayoutParams::MATCH_PARENT;

// Two of the tests build a NativeHud, which needs this art. A world view or HUD is added to the
// screen and also set on the activity, because the lookups start from the activity; each test
// takes it out of both again.
class DropTargetTest : public test::DragFixture {
 protected:
  void extraContent(test::ContentStore& content) override { content.putWorldHudArt(); }
};

// The cell's rectangle is half-open: 100 is inside, 179.9 too, 180 is not. Two cells side by side
// therefore never both claim a point on their common edge.
TEST_F(DropTargetTest, InsideTakesTheLeftAndTopEdgesOnly) {
  struct Case {
    float x, y;
    bool inside;
  };
  const Case cases[] = {{100, 100, true},  {179.9f, 179.9f, true}, {180, 120, false},
                        {120, 180, false}, {99.9f, 120, false},    {120, 99.9f, false},
                        {140, 140, true}};
  for (const Case& c : cases) {
    EXPECT_EQ(NativeDrag::inside(cell.get(), c.x, c.y), c.inside) << c.x << ", " << c.y;
  }
  EXPECT_FALSE(NativeDrag::inside(nullptr, 140, 140));
  screen->setVisibility(8);
  EXPECT_FALSE(NativeDrag::inside(cell.get(), 140, 140)) << "hidden with its parent";
  // Shown again first, so that the last check depends on the cell's own visibility and not on its
  // parent's.
  screen->setVisibility(0);
  cell->setVisibility(8);
  EXPECT_FALSE(NativeDrag::inside(cell.get(), 140, 140));
}

TEST_F(DropTargetTest, TileFloorsFromTheDrawingOrigin) {
  EXPECT_EQ(NativeDrag::tile(activity.get(), 300, 300), Tile()) << "no world view";
  auto world = std::make_shared<WorldView>(activity.get(), activity->updater, test::catalog(),
                                           droid::JSONObject(), activity.get());
  // With the margins below, the view covers x from 40 up to 1040 and y from 20 up to 620, which
  // sets the limits used in the table.
  auto params = std::make_shared<droid::FrameLayout::LayoutParams>(1000, 600, -1);
  params->leftMargin = 40;
  params->topMargin = 20;
  screen->addView(world, params);
  MainActivityProbe::worldView(*activity) = world;
  frame();
  // The point lies in the view, but without a tile size there is nothing to divide by, so the
  // answer is no tile.
  EXPECT_EQ(NativeDrag::tile(activity.get(), 300, 300), Tile()) << "tile size still 0";
  world->tileSize = 48;
  world->cameraX = 100.5f;
  world->cameraY = -30;
  struct Case {
    float x, y;
    Tile tile;
  };
  // The tile is the floor of (point - view's corner - camera) / 48. For (41, 21), x gives (41 - 40
  // - 100.5) / 48, about -2.07, so -3, and y gives (21 - 20 + 30) / 48, about 0.65, so 0. The
  // third row is half a pixel left of the origin: truncation would give 0 there, the floor gives
  // -1. The last two rows lie just outside the view.
  const Case cases[] = {
      {40 + 100.5f, 20 - 30 + 30, Tile({0, 0})},
      {40 + 100.5f + 47.9f, 20 - 30 + 48 * 3 + 1, Tile({0, 3})},
      {40 + 100, 30, Tile({-1, 0})},
      {41, 21, Tile({-3, 0})},
      {1039, 619, Tile({18, 13})},
      {1040, 300, Tile()},
      {39, 300, Tile()},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NativeDrag::tile(activity.get(), c.x, c.y), c.tile) << c.x << ", " << c.y;
  }
  world->setVisibility(8);
  EXPECT_EQ(NativeDrag::tile(activity.get(), 300, 300), Tile());
  screen->removeView(world.get());
  MainActivityProbe::worldView(*activity).reset();
}

// A point counts only inside the rectangle of a control, although the HUD view itself fills the
// screen.
TEST_F(DropTargetTest, HudControlOnlyOverAControlRectangle) {
  EXPECT_FALSE(NativeDrag::hudControl(activity.get(), 100, 40)) << "no HUD";
  activity->snapshot = droid::JSONObject(R"({"player": {}})");
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  MainActivityProbe::hud(*activity) = hud;
  screen->addView(hud, MATCH, MATCH);
  frame();
  const float unit = hud->geometry.unit;
  // Bounds are in HUD units, the offsets du and dv in pixels. An offset of (0, 0) is thus the
  // control's top left corner, which still belongs to it.
  const auto at = [unit](const NativeHudGeometry::Bounds& b, float du, float dv) {
    return std::make_pair(b.x * unit + du, b.y * unit + dv);
  };
  const auto& profile = hud->geometry.profile;
  const std::pair<float, float> on[] = {at(profile, 0, 0), at(profile, 5, 5),
                                        at(hud->geometry.attack, 10, 10)};
  for (const auto& [x, y] : on) EXPECT_TRUE(NativeDrag::hudControl(activity.get(), x, y)) << x;
  // The middle of the screen and the edges just past a rectangle belong to no control.
  const std::pair<float, float> off[] = {
      {640, 360}, at(profile, profile.width * unit + 0.5f, 5), {5, 5}};
  for (const auto& [x, y] : off) EXPECT_FALSE(NativeDrag::hudControl(activity.get(), x, y)) << x;
  // The point checked next matched while the HUD was shown, so only its visibility can change the
  // answer.
  hud->setVisibility(8);
  EXPECT_FALSE(NativeDrag::hudControl(activity.get(), on[0].first, on[0].second));
  screen->removeView(hud.get());
  MainActivityProbe::hud(*activity).reset();
}

// The slot number returned is the index in the HUD's slot list. Hotbar slots come before the
// floating hotkeys there: index 7 is the first floating one, index 8 the second.
TEST_F(DropTargetTest, HotbarSlotTakesTheFirstShownSlotInBindingOrder) {
  EXPECT_EQ(NativeDrag::hotbarSlot(activity.get(), 640, 690), -1) << "no HUD";
  activity->snapshot = droid::JSONObject(R"({"player": {}})");
  auto hud = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  MainActivityProbe::hud(*activity) = hud;
  screen->addView(hud, MATCH, MATCH);
  frame();
  // Taken from the position on screen and therefore in the same pixels as a drop point, wherever
  // the view sits in the HUD.
  const auto centre = [](const droid::View& view) {
    int at[2];
    view.getLocationOnScreen(at);
    return std::make_pair(at[0] + view.getWidth() / 2.0f, at[1] + view.getHeight() / 2.0f);
  };
  for (int i = 0; i < 11; ++i) {
    const auto [x, y] = centre(*NativeHudProbe::slots(*hud)[static_cast<size_t>(i)]->frame);
    EXPECT_EQ(NativeDrag::hotbarSlot(activity.get(), x, y), i);
  }
  EXPECT_EQ(NativeDrag::hotbarSlot(activity.get(), 640, 360), -1);

  // The first floating hotkey dragged over the third hotbar slot loses to it.
  const auto [x2, y2] = centre(*NativeHudProbe::slots(*hud)[2]->frame);
  const auto [x7, y7] = centre(*NativeHudProbe::slots(*hud)[7]->frame);
  auto& floating = *NativeHudProbe::floatingFrames(*hud)[0];
  // Shifting by the difference of the two centres puts both frames around the same point. Both
  // slots now contain it, and the answer 2 instead of 7 shows that the lower index wins.
  floating.setTranslationX(floating.getTranslationX() + (x2 - x7));
  floating.setTranslationY(floating.getTranslationY() + (y2 - y7));
  EXPECT_EQ(NativeDrag::hotbarSlot(activity.get(), x2, y2), 2);
  // A hidden floating hotkey never matches.
  const auto [x8, y8] = centre(*NativeHudProbe::slots(*hud)[8]->frame);
  NativeHudProbe::floatingFrames(*hud)[1]->setVisibility(8);
  EXPECT_EQ(NativeDrag::hotbarSlot(activity.get(), x8, y8), -1);
  screen->removeView(hud.get());
  MainActivityProbe::hud(*activity).reset();
}

// The dialog opens in a window of its own, so the tests reach its views by tag through the host's
// windows. What it answers is collected in answers; an empty list means that it closed, or stayed
// open, without an answer.
class AmountTest : public test::DragFixture {
 protected:
  // The dialog's view with the tag, in the newest window that has one.
  template <class T>
  std::shared_ptr<T> find(const std::string& tag) {
    const auto& windows = host->windows();
    // Walks backwards because the newest window is last in the list.
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      if (droid::View* view = (*w)->decor->findViewWithTag(droid::Obj(tag))) {
        // The lookup yields a plain pointer; locking the view's weak pointer turns it into a
        // shared one, so the view outlives a dialog that closes meanwhile. A view of another type
        // than T gives null.
        return std::dynamic_pointer_cast<T>(view->weak_from_this().lock());
      }
    }
    return nullptr;
  }
  bool dialogOpen() { return find<droid::View>("drag.amount") != nullptr; }
  // The default point leaves room for the dialog on all sides. The frame at the end lays it out,
  // so that callers can read sizes and focus at once.
  void open(const droid::JSONObject& item, float x = 640, float y = 400) {
    NativeDrag::amount(activity.get(), cell.get(), x, y, item, activity->t("item.drop"),
                       [this](int64_t n) { answers.push_back(n); });
    frame();
  }
  // ASSERT_NE needs a function that returns void, and a failure leaves this helper only.
  void type(const std::string& text) {
    auto field = find<droid::EditText>("drag.quantity");
    ASSERT_NE(field, nullptr);
    field->setText(text);
  }
  // Lets posted work and one frame run after the click, so the caller sees the dialog's state
  // after its handler.
  void press(const std::string& tag) {
    auto button = find<droid::View>(tag);
    ASSERT_NE(button, nullptr);
    button->performClick();
    advance(0);
    frame();
  }
  std::vector<int64_t> answers;
};

// A stack of one leaves nothing to choose, so no dialog opens. A missing, zero or negative
// quantity is treated the same way and answers 1.
TEST_F(AmountTest, ASingleItemAnswersOneAtOnce) {
  const char* items[] = {R"({"id": "a"})", R"({"id": "a", "quantity": 1})",
                         R"({"id": "a", "quantity": 0})", R"({"id": "a", "quantity": -5})"};
  for (const char* item : items) {
    answers.clear();
    open(droid::JSONObject(item));
    EXPECT_EQ(answers, std::vector<int64_t>{1}) << item;
    EXPECT_EQ(popups(), 0u) << item;
  }
}

TEST_F(AmountTest, TheWholeStackIsOfferedAndATypedAmountConfirmed) {
  open(withArt());
  ASSERT_EQ(popups(), 1u);
  auto field = find<droid::EditText>("drag.quantity");
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(field->text.toString(), "25");
  EXPECT_TRUE(field->isFocused());
  // The selection from 0 to 2 spans the whole text "25". A typed 7 therefore gives "7" and not
  // "725" or "257".
  EXPECT_EQ(field->getSelectionStart(), 0);
  EXPECT_EQ(field->getSelectionEnd(), 2);
  EXPECT_EQ(field->contentDescription, activity->t("main.shop.quantity"));
  EXPECT_EQ(find<droid::TextView>("drag.confirm")->text.toString(), activity->t("item.drop"));
  EXPECT_EQ(find<droid::View>("drag.cancel")->contentDescription, activity->t("main.window.close"));
  EXPECT_EQ(find<droid::View>("drag.amount")->getAlpha(), 1.0f) << "settled after its layout";
  // Typing replaces the selected text.
  EXPECT_TRUE(host->dispatchChar(U'7'));
  EXPECT_EQ(field->text.toString(), "7");
  press("drag.confirm");
  EXPECT_EQ(answers, std::vector<int64_t>{7});
  EXPECT_EQ(popups(), 0u);
}

TEST_F(AmountTest, AnAmountOutOfRangeKeepsTheDialogOpen) {
  open(withArt());
  const std::string range =
      activity->t("item.dropRange", activity->i18n->integer(1), activity->i18n->integer(25));
  // The stack allows 1 to 25, and 0 and 26 are its nearest misses. An empty text and letters are
  // no number. The last text has twenty digits, more than an int64_t can hold, and must be refused
  // like the others and not wrap into some valid amount.
  for (const char* text : {"0", "26", "-3", "", "abc", "99999999999999999999"}) {
    type(text);
    press("drag.confirm");
    ASSERT_TRUE(dialogOpen()) << text;
    EXPECT_EQ(find<droid::EditText>("drag.quantity")->getError(), range) << text;
  }
  EXPECT_TRUE(answers.empty());
  // Enter in the field answers as the button does, with the same check.
  const auto enter = [this] {
    droid::KeyEvent down(droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::KEYCODE_ENTER),
        up(droid::KeyEvent::ACTION_UP, droid::KeyEvent::KEYCODE_ENTER);
    host->dispatchKey(down);
    host->dispatchKey(up);
  };
  type("26");
  enter();
  ASSERT_TRUE(dialogOpen());
  EXPECT_EQ(find<droid::EditText>("drag.quantity")->getError(), range);
  // Spaces around the number are ignored, so this is 12 and within the range.
  type(" 12 ");
  enter();
  EXPECT_EQ(answers, std::vector<int64_t>{12});
  EXPECT_FALSE(dialogOpen());
}

// Closing by the button and by the back key must both leave the callback uncalled.
TEST_F(AmountTest, CloseAndBackAnswerNothing) {
  open(withArt());
  press("drag.cancel");
  EXPECT_EQ(popups(), 0u);
  open(withArt());
  ASSERT_EQ(popups(), 1u);
  // Action 0 is the press and 1 the release; key code 4 is the back key.
  droid::KeyEvent down(0, 4), up(1, 4);
  host->dispatchKey(down);
  host->dispatchKey(up);
  advance(0);
  frame();
  EXPECT_EQ(popups(), 0u);
  EXPECT_TRUE(answers.empty());
}

// The dialog is centred on x and sits above y, then is pushed back into the 1280 pixel wide
// screen. If it were 200 wide, x = 1278 would put its left edge at 1178 and its right at 1378, so
// the left edge becomes 1280 - 200 = 1080. At y = 4 there is no room above, so the top becomes 0.
TEST_F(AmountTest, TheDialogStaysInsideTheGameScreen) {
  struct Case {
    float x, y;
    bool right, top;
  };
  const Case cases[] = {{1278, 400, true, false}, {640, 4, false, true}, {1279, 2, true, true}};
  for (const Case& c : cases) {
    open(withArt(), c.x, c.y);
    ASSERT_EQ(popups(), 1u);
    // The dialog was opened last, so its window is at the back of the list. It is read before the
    // press that closes it.
    const auto& window = *host->windows().back();
    const auto row = find<droid::View>("drag.amount");
    const int w = row->getWidth(), h = row->getHeight();
    EXPECT_EQ(window.frame.left,
              c.right ? 1280 - w : static_cast<int>(std::floor(c.x - w * 0.5f + 0.5f)))
        << c.x;
    EXPECT_EQ(window.frame.top,
              c.top ? 0 : static_cast<int>(std::floor(c.y - h - activity->hu(8) + 0.5f)))
        << c.y;
    // Closed within the row, because the next one again expects exactly one popup.
    press("drag.cancel");
  }
  // Centred above the point with its bottom 8 units over it.
  open(withArt(), 640, 400);
  const auto& window = *host->windows().back();
  EXPECT_EQ(window.frame.bottom, 400 - activity->hu(8));
  press("drag.cancel");
}

}  // namespace
}  // namespace orvek
