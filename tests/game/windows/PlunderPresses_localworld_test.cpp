// What the nodes of a server-laid-out window send, read from the local
// world's log over a real connection (tests/server/local_world.py): double
// presses on the frozen uptime clock, price and custom prompts, confirmations,
// the client's own action types, the close-on-success node, check boxes and
// press and hold; and the world's market as a golden image.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/app/window.h"
#include "droid/data/io.h"
#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "game/core/main_activity_probe.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/itemcard/UpgradePress.h"
#include "game/support/notices.h"
#include "game/windows/PlunderWindow.h"
#include "game/windows/plunder_fixture.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek {
namespace {

using droid::JSONObject;

class PlunderWorld : public test::PlunderTest, public testing_support::ViewTree {
 protected:
  // The item card's art, for the node that shows a worn item.
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt(
        {"item-tooltip-v2/types", "item-tooltip-v2/stats", "item-tooltip-v2/currency", "items"});
    PlunderTest::configure(setup);
  }
  void SetUp() override {
    PlunderTest::SetUp();
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
    activity->api = world->api;
    activity->snapshot = world->first;
  }
  void TearDown() override {
    activity->socket.reset();
    world.reset();
    PlunderTest::TearDown();
  }
  // The world's logged actions, in order, up to and including a marker
  // sent now: whatever was sent before it is there.
  std::vector<JSONObject> sentSoFar() {
    const std::string marker = "m" + std::to_string(++markers);
    activity->actions().action("marketPick", Json::obj("offerId", marker));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
      std::vector<JSONObject> out;
      for (const auto& entry : world->world.log()) {
        if (entry.optString("kind") != "action") continue;
        if (entry.optString("type") == "marketPick" &&
            Json::object(entry, "action").optString("offerId").rfind('m', 0) == 0) {
          if (Json::object(entry, "action").optString("offerId") == marker) return out;
          continue;
        }
        out.push_back(entry);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ADD_FAILURE() << "the marker never reached the world";
    return {};
  }
  // The types of the actions sent so far, excluding what the world saw
  // before the test's layout opened.
  std::vector<std::string> types() {
    std::vector<std::string> out;
    const std::vector<JSONObject> all = sentSoFar();
    for (size_t i = before; i < all.size(); ++i) out.push_back(all[i].optString("type"));
    return out;
  }
  void start(const std::string& nodes) {
    before = sentSoFar().size();
    open(R"({"width": 400, "height": 200, "nodes": )" + nodes + "}");
  }
  void press(int index) {
    node(index)->performClick();
    advance(0);
  }
  // The text views and fields of the window on top of the host.
  droid::TextView* topText(const std::string& text) { return textView(topWindow(*host), text); }
  droid::EditText* field() { return firstOf<droid::EditText>(topWindow(*host)); }
  // Types the text into the open prompt and presses its continue button.
  void enter(const std::string& text) {
    droid::EditText* entry = field();
    ASSERT_NE(entry, nullptr) << text;
    entry->setText(text);
    droid::TextView* next = topText(activity->t("plunder.continue"));
    ASSERT_NE(next, nullptr);
    next->performClick();
    advance(0);
  }
  int waiting() {
    const auto& callbacks = activity->commands().replySuccess;
    return callbacks.empty() ? 0 : callbacks.rbegin()->first;
  }
  void answer(int id) {
    activity->message(world->first, world->reply(id));
    settle();
  }

  std::unique_ptr<test::WorldSession> world;
  size_t before = 0;
  int markers = 0;
};

const char* const kDouble =
    R"([{"x": 0, "y": 0, "w": 100, "h": 50, "action": {"type": "marketPick", "offerId": "o1"},
         "double": {"type": "marketBuy", "offerId": "o1"}}])";

TEST_F(PlunderWorld, DoublePresses) {
  start(kDouble);
  press(0);
  advance(300);
  press(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"marketBuy"}));
  // A press right after the double is a new pending press.
  press(0);
  advance(310);
  EXPECT_EQ(types(), (std::vector<std::string>{"marketBuy", "marketPick"}));

  // 301 ms apart: one single press, 310 ms after the second.
  press(0);
  advance(301);
  press(0);
  advance(309);
  EXPECT_EQ(types().size(), 2u);
  advance(1);
  EXPECT_EQ(types(), (std::vector<std::string>{"marketBuy", "marketPick", "marketPick"}));
  advance(400);
  EXPECT_EQ(types().size(), 3u);

  // A window closed before the check sends nothing.
  press(0);
  activity->closeDialog();
  advance(310);
  EXPECT_EQ(types().size(), 3u);
}

TEST_F(PlunderWorld, APricePromptThenItsConfirmation) {
  start(R"([{"x": 0, "y": 0, "w": 100, "h": 50, "action": {"type": "marketSell",
              "itemId": "i-sword", "input": "price", "confirm": "Vender?"}}])");
  press(0);
  for (const char* wrong : {"0", "-5", "+5", "1000000001", "1,000", "4.5", ""}) {
    enter(wrong);
    EXPECT_EQ(test::takeNotice(*activity), "error:" + activity->t("plunder.invalid_price"))
        << wrong;
    ASSERT_NE(field(), nullptr) << wrong;
    EXPECT_EQ(field()->text.toString(), wrong);
  }
  EXPECT_TRUE(types().empty());
  enter(" 42 ");
  EXPECT_EQ(field(), nullptr);
  ASSERT_NE(topText("Vender?"), nullptr);
  EXPECT_TRUE(types().empty());
  topText(activity->t("trade.confirm"))->performClick();
  advance(0);
  for (const char* entry : {"7", "007"}) {
    press(0);
    enter(entry);
    topText(activity->t("trade.confirm"))->performClick();
    advance(0);
  }
  // Backing out of the confirmation sends nothing.
  press(0);
  enter("9");
  topText(activity->t("item.collection.back"))->performClick();
  advance(0);

  std::vector<long long> prices;
  for (const JSONObject& entry : sentSoFar()) {
    if (entry.optString("type") != "marketSell") continue;
    const JSONObject body = Json::object(entry, "action");
    prices.push_back(body.optLong("price", -1));
    EXPECT_EQ(body.optString("itemId"), "i-sword");
    for (const char* gone : {"input", "prompt", "confirm"}) EXPECT_FALSE(body.has(gone)) << gone;
    EXPECT_EQ(entry.optString("result"), "ok");
  }
  EXPECT_EQ(prices, (std::vector<long long>{42, 7, 7}));
}

TEST_F(PlunderWorld, ACustomPromptSendsItsText) {
  start(R"([{"x": 0, "y": 0, "w": 100, "h": 50, "action": {"type": "marketPick",
              "offerId": "o9", "input": "note", "prompt": "Qual?"}}])");
  press(0);
  enter("  ");
  EXPECT_EQ(test::takeNotice(*activity), "info:Qual?");
  ASSERT_NE(field(), nullptr);
  EXPECT_NE(topText("Qual?"), nullptr);
  enter(" perto ");
  EXPECT_EQ(field(), nullptr);
  const std::vector<JSONObject> all = sentSoFar();
  ASSERT_EQ(all.size(), before + 1);
  const JSONObject body = Json::object(all.back(), "action");
  EXPECT_EQ(body.optString("offerId"), "o9");
  EXPECT_EQ(body.optString("note"), "perto");
  EXPECT_FALSE(body.has("input"));
  EXPECT_FALSE(body.has("prompt"));
}

TEST_F(PlunderWorld, TheClientsOwnTypesAndTheCloseNode) {
  start(R"([{"x": 0, "y": 0, "w": 90, "h": 40, "action": {"type": "info", "message": "Aviso"}},
            {"x": 100, "y": 0, "w": 90, "h": 40, "action": {"type": "shop"}},
            {"x": 200, "y": 0, "w": 90, "h": 40, "action": {"type": "marketPick", "offerId": "s"},
             "inspectEquipment": "weapon"},
            {"x": 0, "y": 50, "w": 90, "h": 40, "action": {"type": "close"}}])");
  press(0);
  ASSERT_NE(topText("Aviso"), nullptr);
  topText(activity->t("item.close"))->performClick();
  advance(0);
  press(2);
  EXPECT_EQ(activity->windowKey, PlunderWindow::KEY);
  press(3);
  EXPECT_EQ(activity->openDialog, nullptr);
  EXPECT_TRUE(types().empty());

  // On a close node the same type reaches the world, and its answer closes.
  start(R"([{"x": 0, "y": 0, "w": 90, "h": 40, "close": true, "action": {"type": "close"}},
            {"x": 100, "y": 0, "w": 90, "h": 40, "close": true,
             "action": {"type": "marketSell", "itemId": "x", "price": 0}}])");
  press(1);
  answer(waiting());
  EXPECT_EQ(activity->windowKey, PlunderWindow::KEY);
  press(0);
  EXPECT_EQ(activity->windowKey, PlunderWindow::KEY);
  answer(waiting());
  EXPECT_EQ(activity->openDialog, nullptr);
  const std::vector<JSONObject> all = sentSoFar();
  ASSERT_EQ(all.size(), before + 2);
  EXPECT_EQ(all[before].optString("type"), "marketSell");
  EXPECT_NE(all[before].optString("result"), "ok");
  EXPECT_EQ(all[before + 1].optString("type"), "close");
}

// A node that inspects a worn item shows that item's card first; its own
// action goes to the world once an action of the card has closed it (a card
// closed by a touch outside it sends nothing).
TEST_F(PlunderWorld, AWornItemsNodeSendsOnceItsCardCloses) {
  activity->actions().action("equip", Json::obj("itemId", std::string("espada-1")));
  activity->snapshot = world->until([](const JSONObject& state) {
    return !Json::object(Json::object(state, "player"), "equipment").isNull("weapon");
  });
  start(R"([{"x": 0, "y": 0, "w": 90, "h": 40, "inspectEquipment": "weapon",
             "action": {"type": "marketPick", "offerId": "worn"}}])");
  press(0);
  ASSERT_NE(NativeItemCard::shown, nullptr);
  EXPECT_EQ(NativeItemCard::shown->item.optString("id"), "espada-1");
  NativeItemCard::shown->dismiss();
  advance(0);
  EXPECT_TRUE(types().empty());

  press(0);
  ASSERT_NE(NativeItemCard::shown, nullptr);
  droid::TextView* remove = topText(activity->t("item.remove"));
  ASSERT_NE(remove, nullptr);
  remove->performClick();
  advance(0);
  EXPECT_EQ(types(), (std::vector<std::string>{"equip"}));
  answer(waiting());
  EXPECT_EQ(NativeItemCard::shown, nullptr);
  EXPECT_EQ(types(), (std::vector<std::string>{"equip", "marketPick"}));
}

// The shop press opens the merchants' real-money shop from the world's list;
// no action goes to the world.
TEST_F(PlunderWorld, TheShopPressOpensTheMerchants) {
  start(R"([{"x": 0, "y": 0, "w": 90, "h": 40, "action": {"type": "shop"}}])");
  press(0);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (activity->windowKey != "merchants" && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    advance(0);
  }
  EXPECT_EQ(activity->windowKey, "merchants");
  bool listed = false;
  for (const auto& entry : world->world.log()) {
    listed = listed || entry.optString("path") == "/api/game/shop";
  }
  EXPECT_TRUE(listed);
  EXPECT_TRUE(types().empty());
}

TEST_F(PlunderWorld, CheckBoxesAndHolds) {
  start(R"([{"x": 0, "y": 0, "w": 200, "h": 40, "checkbox": false, "text": "Auto",
             "action": {"type": "marketPick", "offerId": "c"}},
            {"x": 0, "y": 50, "w": 200, "h": 40, "checkbox": true, "text": "Sem"},
            {"x": 0, "y": 100, "w": 90, "h": 40, "art": "back",
             "action": {"type": "marketPick", "offerId": "h"},
             "hold": {"type": "marketBuy", "offerId": "h"}},
            {"x": 100, "y": 100, "w": 90, "h": 40, "art": "back"}])");
  auto* check = dynamic_cast<droid::CheckBox*>(view("plunder.check.0"));
  ASSERT_NE(check, nullptr);
  check->performClick();
  advance(0);
  EXPECT_FALSE(check->checked);
  auto* bare = dynamic_cast<droid::CheckBox*>(view("plunder.check.1"));
  ASSERT_NE(bare, nullptr);
  bare->performClick();
  advance(0);
  EXPECT_TRUE(bare->checked);
  EXPECT_EQ(types(), (std::vector<std::string>{"marketPick"}));

  EXPECT_NE(std::dynamic_pointer_cast<UpgradePress>(node(2)->getForeground()), nullptr);
  EXPECT_NE(std::dynamic_pointer_cast<CartoonSkin::Chevron>(node(3)->getForeground()), nullptr);
  // A short press of a hold node is an ordinary press.
  press(2);
  EXPECT_EQ(types(), (std::vector<std::string>{"marketPick", "marketPick"}));
}

TEST_F(PlunderWorld, TheWorldsMarket) {
  // A plain backdrop in place of the HUD, whatever the HUD draws.
  testing_support::grassInPlace(*activity, *content);
  settle();
  activity->actions().action("socialView", Json::obj("view", "market"));
  std::vector<JSONObject> asks;
  for (const JSONObject& entry : sentSoFar()) {
    if (entry.optString("type") == "socialView") asks.push_back(entry);
  }
  ASSERT_EQ(asks.size(), 1u);
  const JSONObject reply = world->reply(asks[0].optInt("id", 0));
  MainActivityProbe::feature(*activity, Json::object(reply, "feature"));
  settle();
  ASSERT_EQ(activity->windowKey, PlunderWindow::KEY);
  EXPECT_EQ(text("plunder.title"), droid::jstr::toUpperCase(activity->t("menu.market")));
  EXPECT_TRUE(
      testing_support::layerMatchesGolden(*host, "tests/game/windows/golden", "plunder_market"));

  // The sell node asks for a price, then for the confirmation.
  for (int i = 0;; ++i) {
    droid::View* v = node(i);
    ASSERT_NE(v, nullptr);
    if (v->contentDescription != "Vender") continue;
    v->performClick();
    advance(0);
    break;
  }
  enter("1500");
  topText(activity->t("trade.confirm"))->performClick();
  advance(0);
  const std::vector<JSONObject> all = sentSoFar();
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all.back().optString("type"), "marketSell");
  EXPECT_EQ(all.back().optString("result"), "ok");
  EXPECT_EQ(Json::object(all.back(), "action").optLong("price", 0), 1500);
}

}  // namespace
}  // namespace orvek
