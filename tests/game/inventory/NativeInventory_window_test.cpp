// The inventory window on the real UI host: its measures per screen and
// mode, fitting, sync with the states, closing, and the frame-time trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/Diagnostics.h"
#include "game/hud/native_hud_probe.h"
#include "game/inventory/inventory_fixture.h"
#include "game/trade/MoneyView.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {
namespace {

using test::InventoryTest;

// Opens the inventory in a test activity, stand-alone or beside another window, and checks its
// sizes, its rebuilds and how it closes. The fixture's `screen` and `player` calls come before the
// window is made, since the tests expect it to take its measures and texts from them. After that,
// `handOut` delivers changed states and the `builds` counter tells a full rebuild from a cheap
// update, so the tests set it to 0 just before the step they measure. The activity holds the
// shared state: the open dialog, the window key, the tab, page and bag, and the current window.
class InventoryWindow : public InventoryTest {};

// Both rows keep one relation: maxHeight is the screen height less the band and twice the margin,
// where the margin is y less the band. In landscape 720 - 0 - 2 * 11 = 698, in portrait 1280 - 93
// - 2 * 12 = 1163. The stand-alone window's own size must match its dialog's attributes, or the
// content would be clipped or leave a gap.
TEST_F(InventoryWindow, MeasuresPerScreen) {
  struct Case {
    int width, height;
    int baseWidth, maxHeight, band, gravity, x, y;
    bool capacityOnHeading;
  };
  for (const Case& c : {Case{1280, 720, 444, 698, 0, 53, 11, 11, true},
                        Case{720, 1280, 230, 1163, 93, 85, 12, 105, false}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    screen(c.width, c.height);
    const auto inventory = open();
    ASSERT_NE(inventory, nullptr);
    EXPECT_EQ(inventory->baseWidth, c.baseWidth);
    EXPECT_EQ(inventory->maxHeight, c.maxHeight);
    EXPECT_EQ(inventory->hotbarBand, c.band);
    const auto& attributes = inventory->dialog->getWindow()->getAttributes();
    EXPECT_EQ(attributes.gravity, c.gravity);
    EXPECT_EQ(attributes.x, c.x);
    EXPECT_EQ(attributes.y, c.y);
    EXPECT_EQ(attributes.width, inventory->width);
    EXPECT_EQ(attributes.height, inventory->height);
    EXPECT_LE(inventory->height, inventory->maxHeight);
    // The load sits on the equipment heading only in landscape.
    droid::View* load = tagged(*inventory, "inventory.capacity");
    ASSERT_NE(load, nullptr);
    // The search starts at the title's parent, so it finds the load only when both share the
    // heading. In portrait the load still exists, as checked above, but elsewhere in the window.
    EXPECT_EQ(find(inventory->equipmentTitle->getParent(),
                   [&](droid::View* v) { return v == load; }) != nullptr,
              c.capacityOnHeading);
    // Closed here so that the next row opens its window on the new screen with none left over.
    activity->closeDialog();
    advance(0);
  }
}

// The name has 1,048,576 letters, and the text view must hold just 64 of them plus one ellipsis
// character. Cutting it before it is set spares the layout from measuring a megabyte of text. The
// load is looked up as well to show that the rest of the heading was still built.
TEST_F(InventoryWindow, AHugeNameIsCutBeforeTheHeadingShowsIt) {
  player(Json::obj("name", std::string(1 << 20, 'A')).toString());
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  auto* name = dynamic_cast<droid::TextView*>(tagged(*inventory, "inventory.name"));
  ASSERT_NE(name, nullptr);
  EXPECT_EQ(name->text.toString(), std::string(64, 'A') + "\u2026");
  EXPECT_NE(tagged(*inventory, "inventory.capacity"), nullptr);
}

TEST_F(InventoryWindow, BesideWindowsAndTheDepot) {
  screen(720, 1280);
  auto beside = NativeInventory::besideWindow(activity.get());
  EXPECT_EQ(beside->baseWidth, 696);
  EXPECT_EQ(beside->maxHeight, 742);
  EXPECT_EQ(beside->hotbarBand, 0);
  EXPECT_EQ(tagged(*beside, "inventory.slot.bag"), nullptr);  // no equipment beside

  screen(1280, 720);
  beside = NativeInventory::besideWindow(activity.get());
  // `room()` is worked out on call from the current `width`, so setting that field to 444 moves
  // the result at once: 1280 - 444 - 22 = 814. The third number is the free width and the fourth
  // the height, which is how the kit window below reads them.
  const auto room = beside->room();
  ASSERT_EQ(room.size(), 1u);
  EXPECT_EQ(room[0], (std::array<int, 4>{0, 0, 1280 - beside->width - 22, 720}));
  beside->width = 444;
  EXPECT_EQ(beside->room()[0], (std::array<int, 4>{0, 0, 814, 720}));

  screen(1000, 600);
  const auto depot = NativeInventory::besideDepot(activity.get());
  EXPECT_EQ(depot->baseWidth, 347);
  // The base scale brings the 347 wide layout down to the width beside the depot: 347 * 300 / 347
  // = 300.
  EXPECT_FLOAT_EQ(depot->baseScale, 300.0f / 347.0f);
  EXPECT_EQ(depot->width, 300);
}

TEST_F(InventoryWindow, FittingShrinksInProportion) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  // Content that fits is built once.
  EXPECT_EQ(inventory->builds, 1);
  const int natural = inventory->height;

  // 10 % too tall: one more build at (maxHeight - 1) / height of the scale.
  inventory->builds = 0;
  // With a natural height of 700, for example, the limit becomes 636 and the expected scale 635 /
  // 700, about 0.907. The target lies one pixel under the limit. The formula has no factor for the
  // scale before the fit, so it holds where that scale is 1.
  inventory->maxHeight = static_cast<int>(natural / 1.1);
  const float expected = static_cast<float>(inventory->maxHeight - 1) / natural;
  inventory->fit();
  // The count is 2 because `fit()` first builds to measure the content and then builds again at
  // the smaller scale.
  EXPECT_EQ(inventory->builds, 2);
  EXPECT_FLOAT_EQ(inventory->scale, expected);
  EXPECT_LE(inventory->height, inventory->maxHeight);

  // No room at all (a tiny screen) fails at once, naming both heights,
  // instead of building at a scale of 0 or less.
  inventory->builds = 0;
  // With a limit of 0 the same formula would give -1 / height, a negative scale. The single build
  // counted below is the measuring one, and its height is the one named in the message.
  inventory->maxHeight = 0;
  try {
    inventory->fit();
    ADD_FAILURE() << "fit() did not throw";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()),
              "A mochila não coube na tela: " + std::to_string(inventory->height) + " > 0");
  }
  EXPECT_EQ(inventory->builds, 1);
  EXPECT_GT(inventory->scale, 0.0f);
}

TEST_F(InventoryWindow, SyncBuildsOnlyForWhatItShows) {
  player(R"({"capacity": {"used": 1234, "max": 5000, "unlimited": false}})");
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  // Load values are in hundredths with a decimal comma: 1234 reads as 12,34, and 5000 as 50
  // without its zero decimals.
  EXPECT_EQ(text(tagged(*inventory, "inventory.capacity")), "Carga 12,34/50");
  EXPECT_EQ(text(inventory->countText.get()), "1 item");
  EXPECT_EQ(inventory->shownGold, 1234);

  // Gold alone: the money and the count, no build.
  inventory->builds = 0;
  handOut(changed(R"({"gold": 99})"));
  EXPECT_EQ(inventory->builds, 0);
  EXPECT_EQ(inventory->shownGold, 99);
  // Nothing changed: nothing happens.
  handOut(changed("{}"));
  EXPECT_EQ(inventory->builds, 0);

  // A new capacity object with the same values builds once.
  handOut(changed(R"({"capacity": {"used": 1234, "max": 5000, "unlimited": false}})"));
  // Equal values do not spare the build, so a state that carries a freshly made capacity object
  // costs one rebuild.
  EXPECT_EQ(inventory->builds, 1);

  // What the details and the level check read build too.
  struct Case {
    const char* patch;
  };
  // Each patch names a single field, so a missing build points to that field. A field newly read
  // by the details needs a row here, or the window could go on showing its old value.
  for (const Case& c :
       {Case{R"({"level": 4})"}, Case{R"({"name": "Bia"})"}, Case{R"({"attack": 9})"},
        Case{R"({"maxHp": 150})"}, Case{R"({"prismaticSet": {"threeStarPieces": 1}})"},
        Case{R"({"collectionAttributes": {}})"}}) {
    SCOPED_TRACE(c.patch);
    inventory->builds = 0;
    handOut(changed(c.patch));
    EXPECT_EQ(inventory->builds, 1);
  }
}

// The new capacity has "used" but no "max", which makes the sync fail. The failure must not escape
// from the hand-out: it is recorded once, and the activity forgets the dialog, the key and the
// window together, so that no half-updated window stays open.
TEST_F(InventoryWindow, AFailedSyncIsRecordedAndCloses) {
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  handOut(changed(R"({"capacity": {"used": 1}})"));
  EXPECT_EQ(failuresWith("game", "Estado do jogador sem capacity"), 1);
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(activity->inventoryWindow, nullptr);
}

TEST_F(InventoryWindow, OpeningResetsAndClosingSounds) {
  // Stale choices from an earlier visit. Opening must clear all three, as page 40 of one tab or a
  // bag opened before may not exist in the list now shown.
  activity->inventoryTab = "rune";
  activity->inventoryPage = 40;
  activity->openBag = "bolsa-1";
  auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  EXPECT_EQ(activity->windowKey, "inventory");
  EXPECT_EQ(activity->inventoryTab, "all");
  EXPECT_EQ(activity->inventoryPage, 0);
  EXPECT_EQ(activity->openBag, "");
  EXPECT_EQ(sounds(), (std::vector<std::string>{"open_backpack"}));

  struct Case {
    const char* how;
    std::function<void()> close;
    bool sound;
  };
  // The lambdas look up the activity's window when they run, not when the table is made, because
  // each case opens a new one. The close button is the holder's second child, so a change in the
  // order of the children breaks that case.
  const std::vector<Case> cases = {
      {"back", [&] { activity->onBackPressed(); }, true},
      {"close button", [&] { activity->inventoryWindow->holder->getChildAt(1)->performClick(); },
       true},
      {"another window", [&] { activity->closeDialog(); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    sounds().clear();
    inventory = open();
    ASSERT_NE(inventory, nullptr);
    // Drops the sound of opening, so that the comparison below sees only what closing plays.
    sounds().clear();
    c.close();
    advance(0);
    EXPECT_EQ(activity->openDialog, nullptr);
    EXPECT_EQ(activity->inventoryWindow, nullptr);
    // Read through the local handle, since the activity has already let go of its window here.
    EXPECT_FALSE(inventory->dialog->isShowing());
    EXPECT_EQ(sounds(),
              c.sound ? std::vector<std::string>{"close_chest"} : std::vector<std::string>{});
  }
}

TEST_F(InventoryWindow, TheHudAndTheKeyOpenIt) {
  struct Case {
    const char* how;
    std::function<void()> press;
  };
  const std::vector<Case> cases = {
      {"bag button", [&] { NativeHudProbe::bagButton(*activity->hud())->performClick(); }},
      {"profile", [&] { NativeHudProbe::profileFrame(*activity->hud())->performClick(); }},
      {"I key",
       [&] {
         droid::KeyEvent down(droid::KeyEvent::ACTION_DOWN, 37);
         activity->onKeyDown(37, down);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    c.press();
    settle();
    EXPECT_EQ(activity->windowKey, "inventory");
    ASSERT_NE(activity->inventoryWindow, nullptr);
    EXPECT_TRUE(activity->inventoryWindow->dialog->isShowing());
    activity->closeDialog();
    advance(0);
  }
  // With the window open, I closes it without the chest's sound.
  open();
  sounds().clear();
  droid::KeyEvent down(droid::KeyEvent::ACTION_DOWN, 37);
  activity->onKeyDown(37, down);
  advance(0);
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_TRUE(sounds().empty());
}

TEST_F(InventoryWindow, TapsOutsideTheWindows) {
  // A tap beside the stand-alone window reaches the windows behind it.
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  EXPECT_FALSE(inventory->dialog->canceledOnTouchOutside);
  // 0x20 is Android's FLAG_NOT_TOUCH_MODAL, which passes touches outside the window on to what
  // lies behind. Without it the window would swallow them, even though they do not cancel it.
  EXPECT_TRUE(inventory->dialog->getWindow()->getAttributes().flags & 0x20);
  activity->closeDialog();
  advance(0);

  // Beside a window: a tap on the host's free part closes, one on either
  // window does not.
  const auto beside = NativeInventory::besideWindow(activity.get());
  auto view = std::make_shared<droid::View>(activity.get());
  const auto frame = beside->host(view, 200, 100);
  activity->show("", frame, "loot");
  settle();
  // The two clicks that must leave the window open come first, because the click on the frame
  // closes it.
  view->performClick();
  beside->holder->performClick();
  EXPECT_EQ(activity->windowKey, "loot");
  frame->performClick();
  EXPECT_EQ(activity->windowKey, "");
}

TEST_F(InventoryWindow, AKitWindowBesideTheInventory) {
  const auto beside = NativeInventory::besideWindow(activity.get());
  auto window = std::make_shared<ReferenceWindow>(activity.get(), "loot", beside);
  // Scaled to the room the inventory leaves.
  const auto room = beside->room()[0];
  const int m = activity->dp(8);
  // The smaller of the two ratios wins, so the window fits both the height and the width left
  // over, less a gap of 8 dp.
  EXPECT_FLOAT_EQ(window->scale, std::min(static_cast<float>(room[3] - m) / window->designHeight,
                                          static_cast<float>(room[2] - m) / window->designWidth));
  window->show("loot", "Saque");
  settle();
  EXPECT_EQ(activity->windowKey, "loot");
  EXPECT_EQ(activity->windowInventory.lock(), beside);
  EXPECT_TRUE(beside->holder->isAttachedToWindow());
  // The dialog spans the whole screen because it hosts the kit window and the inventory side by
  // side.
  EXPECT_EQ(activity->openDialog->getWindow()->getAttributes().width, 1280);
  // The hand-out keeps it current.
  beside->builds = 0;
  handOut(changed(R"({"level": 9})"));
  EXPECT_EQ(beside->builds, 1);
  // Gone with its window.
  window.reset();
  activity->closeDialog();
  advance(0);
  advance(0);
  EXPECT_FALSE(beside->holder->isAttachedToWindow());
}

TEST_F(InventoryWindow, TraceOfTheSampledFrames) {
  // One instance serves the process: its folder is that of the first
  // activity that installed it.
  const auto diagnostics = Diagnostics::install(activity.get());
  const droid::File trace(diagnostics->filesFolder(), Diagnostics::TRACE);
  // The folder can outlive a single test, so an old trace is removed first. Otherwise the
  // `exists()` checks could pass or fail on another run's file.
  std::filesystem::remove(trace.getPath());
  const auto inventory = open();
  ASSERT_NE(inventory, nullptr);
  auto* window = inventory->dialog->getWindow();
  ASSERT_TRUE(window->frameListener);
  // Frames count only while the list moves.
  window->frameListener(window, 5.0f, 0);
  EXPECT_EQ(inventory->sampleCount, 0);
  // Sampling stays on until this time. 100 seconds ahead keeps it from running out during the
  // test.
  inventory->sampleUntil = droid::SystemClock::uptimeMillis() + 100000;
  for (int i = 0; i < 9; ++i) window->frameListener(window, static_cast<float>(i + 1), 0);
  EXPECT_EQ(inventory->sampleCount, 9);
  // Nine samples are too few: the call writes nothing and keeps them, which is why the saved
  // record later counts 9 + 1 = 10 frames.
  inventory->report();
  EXPECT_FALSE(trace.exists());
  // The tenth sample makes a report; it is saved on the loader.
  window->frameListener(window, 40.0f, 0);
  activity->closeDialog();
  // The save runs on another thread, so the test polls for the file for up to 5 seconds, also
  // after the window has closed.
  ASSERT_TRUE(waitFor([&] { return trace.exists(); }, 5000));
  const droid::JSONObject record = Diagnostics::instance()->load(Diagnostics::TRACE);
  EXPECT_EQ(record.optString("area"), "inventory");
  EXPECT_EQ(record.optInt("frames", 0), 10);
  EXPECT_EQ(inventory->sampleCount, 0);
}

}  // namespace
}  // namespace orvek
