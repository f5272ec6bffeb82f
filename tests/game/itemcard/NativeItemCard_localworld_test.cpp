// The item card through the real activity against the local world: the
// disposal lock of the demo character's sword, its card opened by the
// activity's item lookup, the lock's action sent by the activity's own
// action road and its answer handed out as the world sent it; and the type
// line and requirements of the demo characters' first weapons.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/view/image_view.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/input/local_world_session.h"
#include "game/inventory/NativeInventory.h"
#include "game/itemcard/card_fixture.h"
#include "game/support/notices.h"

namespace orvek {
namespace {

using droid::JSONObject;

constexpr int kLocked = 0x7F020002;
constexpr int kUnlocked = 0x7F020003;

class CardInTheWorld : public test::CardTest {
 protected:
  // The activity's own action road, not the kept actions of the card tests.
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<test::SoundLog>(std::move(setup));
  }
  // The stat icons of what the world's weapons bring (the wand's magic),
  // and the card's type pictures, as the world serves them.
  void configure(MainActivity::Setup& setup) override {
    store.putItemStatArt();
    store.putWorldArt({"item-tooltip-v2/types"});
    CardTest::configure(setup);
  }
  void SetUp() override {
    CardTest::SetUp();
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
    activity->setCatalog(JSONObject(droid::Files::readString(droid::File(
        std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/catalog.json"))));
    activity->snapshot = world->first;
  }
  void TearDown() override {
    if (NativeItemCard::shown) NativeItemCard::shown->dismiss();
    activity->socket.reset();
    world.reset();
    CardTest::TearDown();
  }
  // The sword's card through the activity's own lookup, beside an anchor
  // that no state re-renders (a bag cell would go with the inventory's
  // re-render that the locked row brings, and its card with it).
  droid::View* swordsLock() {
    anchor = std::make_shared<droid::View>(activity.get());
    content->addView(anchor, std::make_shared<droid::FrameLayout::LayoutParams>(60, 60, 51));
    settle();
    activity->commands().inspect(Json::obj("id", "espada-1"), false, "", false, anchor.get(),
                                 droid::Runnable());
    const auto shown = card();
    if (!shown || shown->item.optString("id") != "espada-1") return nullptr;
    return inCard("item.disposalLock");
  }
  // Whether the lock button draws the lock image of that resource.
  bool draws(droid::View* view, int resource) {
    auto* image = dynamic_cast<droid::ImageView*>(view);
    const auto drawn =
        image ? std::dynamic_pointer_cast<droid::BitmapDrawable>(image->getDrawable()) : nullptr;
    return drawn && drawn->getBitmap() &&
           drawn->getBitmap()->sameAs(
               droid::BitmapFactory::decodeResource(activity->getResources(), resource));
  }
  // The world.log entries of that action type.
  std::vector<JSONObject> logged(const std::string& type) {
    std::vector<JSONObject> out;
    for (const JSONObject& entry : world->world.log()) {
      if (entry.optString("kind") == "action" && entry.optString("type") == type) {
        out.push_back(entry);
      }
    }
    return out;
  }
  std::string description(const std::string& key) { return activity->i18n->tv(key, {}); }

  std::unique_ptr<test::WorldSession> world;
  std::shared_ptr<droid::View> anchor;
};

TEST_F(CardInTheWorld, TheLockFlipsAfterTheWorldsAnswer) {
  droid::View* lock = swordsLock();
  ASSERT_NE(lock, nullptr);
  EXPECT_TRUE(draws(lock, kUnlocked));
  EXPECT_EQ(lock->contentDescription, description("item.disposalLock"));

  lock->performClick();
  EXPECT_FALSE(lock->isEnabled()) << "the button waits for the answer";
  JSONObject sent{nullptr};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!sent && std::chrono::steady_clock::now() < deadline) {
    const std::vector<JSONObject> entries = logged("setItemDisposalLock");
    if (!entries.empty()) sent = entries.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(sent);
  EXPECT_EQ(sent.optString("result"), "ok");
  const JSONObject body = Json::object(sent, "action");
  EXPECT_EQ(body.optString("itemId"), "espada-1");
  EXPECT_TRUE(body.optBoolean("locked", false));

  // The state that locks it and the reply, as the activity hands them out:
  // the card is fitted again and its lock shows the other state.
  const JSONObject locked = world->until([](const JSONObject& s) {
    return Json::find(Json::array(Json::object(s, "player"), "inventory"), "espada-1")
        .optBoolean("disposalLocked", false);
  });
  test::takeNotice(*activity);
  MainActivityProbe::handOut(*activity, locked, world->reply(sent.optInt("id", 0)), 0, 0);
  settle();
  ASSERT_NE(card(), nullptr);
  // The lock is told.
  EXPECT_EQ(test::takeNotice(*activity),
            "info:" + activity->t("item.locked", card()->presentation->title));
  droid::View* after = inCard("item.disposalLock");
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(draws(after, kLocked));
  EXPECT_EQ(after->contentDescription, description("item.disposalUnlock"));
  EXPECT_TRUE(after->isEnabled());
}

// The card's drop is told once the world takes it.
TEST_F(CardInTheWorld, TheCardsDropIsToldOnTheWorldsAnswer) {
  ASSERT_NE(swordsLock(), nullptr);
  const std::string name = card()->presentation->title;
  auto* row = dynamic_cast<droid::ViewGroup*>(inCard("item.drop"));
  ASSERT_NE(row, nullptr);
  ASSERT_EQ(row->getChildCount(), 1);
  test::takeNotice(*activity);
  row->getChildAt(0)->performClick();
  JSONObject sent{nullptr};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!sent && std::chrono::steady_clock::now() < deadline) {
    const std::vector<JSONObject> entries = logged("drop");
    if (!entries.empty()) sent = entries.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(sent);
  ASSERT_EQ(sent.optString("result"), "ok");
  EXPECT_EQ(test::takeNotice(*activity), "");
  MainActivityProbe::handOut(*activity, activity->snapshot, world->reply(sent.optInt("id", 0)), 0,
                             0);
  settle();
  EXPECT_EQ(test::takeNotice(*activity), "info:" + activity->t("item.dropped", name));
}

TEST_F(CardInTheWorld, OfflineTheLockIsEnabledAgainAtOnce) {
  droid::View* lock = swordsLock();
  ASSERT_NE(lock, nullptr);
  // The connection to the world is gone: the action cannot leave.
  world->socket->close();
  lock->performClick();
  EXPECT_TRUE(lock->isEnabled());
  EXPECT_TRUE(draws(lock, kUnlocked));
  EXPECT_EQ(lock->contentDescription, description("item.disposalLock"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_TRUE(logged("setItemDisposalLock").empty());
}

// Opened from the sword's own bag cell: the locked row builds the inventory
// anew, and the card stays open beside the new cell with the lock shut.
TEST_F(CardInTheWorld, TheCardOfABagCellStaysOpenThroughTheLock) {
  activity->inventory();
  settle();
  const std::shared_ptr<NativeInventory> inventory = activity->inventoryWindow;
  ASSERT_NE(inventory, nullptr);
  auto swordCell = [&]() -> droid::View* {
    for (const auto& cell : inventory->cells) {
      if (cell->item && cell->item.optString("id") == "espada-1") return cell->view.get();
    }
    return nullptr;
  };
  droid::View* cell = swordCell();
  ASSERT_NE(cell, nullptr);
  cell->performClick();
  ASSERT_NE(card(), nullptr);
  ASSERT_EQ(card()->item.optString("id"), "espada-1");
  droid::View* lock = inCard("item.disposalLock");
  ASSERT_NE(lock, nullptr);
  lock->performClick();
  JSONObject sent{nullptr};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!sent && std::chrono::steady_clock::now() < deadline) {
    const std::vector<JSONObject> entries = logged("setItemDisposalLock");
    if (!entries.empty()) sent = entries.front();
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(sent);
  const JSONObject locked = world->until([](const JSONObject& s) {
    return Json::find(Json::array(Json::object(s, "player"), "inventory"), "espada-1")
        .optBoolean("disposalLocked", false);
  });
  const int builds = inventory->builds;
  MainActivityProbe::handOut(*activity, locked, world->reply(sent.optInt("id", 0)), 0, 0);
  for (int i = 0; i < 4; ++i) frame();
  EXPECT_GT(inventory->builds, builds) << "the locked row builds the bag anew";
  ASSERT_NE(card(), nullptr) << "the card stays open";
  EXPECT_EQ(card()->anchor.get(), swordCell()) << "beside the sword's new cell";
  droid::View* after = inCard("item.disposalLock");
  ASSERT_NE(after, nullptr);
  EXPECT_TRUE(draws(after, kLocked));
  EXPECT_EQ(inCard("item.drop"), nullptr) << "a locked sword has no drop";
}

// The card of a character's first weapon, as the world sends the row: its
// type line names the item's kind with the kind's own picture, and the
// character can equip it.
TEST_F(CardInTheWorld, AStartingWeaponsCardNamesItsKindAndItsOwnerMayEquipIt) {
  const struct {
    const char* character;
    const char* row;
    const char* language;
    const char* type;
    const char* picture;
  } cases[] = {{"c1", "espada-1", "en", "Sword", "espada"},
               {"c1", "espada-1", "pt-BR", "Espada", "espada"},
               {"c2", "varinha-1", "es", "Varita", "varinha"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.character) + " " + c.language);
    if (Json::object(activity->snapshot, "player").optString("id") != c.character) {
      activity->socket.reset();
      world = std::make_unique<test::WorldSession>(std::vector<std::string>{}, c.character);
      activity->socket = world->socket;
      activity->snapshot = world->first;
    }
    activity->i18n->setLanguage(c.language);
    if (!anchor) {
      anchor = std::make_shared<droid::View>(activity.get());
      content->addView(anchor, std::make_shared<droid::FrameLayout::LayoutParams>(60, 60, 51));
      settle();
    }
    activity->commands().inspect(Json::obj("id", c.row), false, "", false, anchor.get(),
                                 droid::Runnable());
    ASSERT_NE(card(), nullptr);
    ASSERT_EQ(card()->item.optString("id"), c.row);
    ASSERT_TRUE(card()->presentation);
    EXPECT_EQ(card()->presentation->type, c.type);
    EXPECT_TRUE(card()->presentation->requirementsMet);
    EXPECT_EQ(inCard("item.type.icon")->contentDescription,
              std::string("/game-assets/item-tooltip-v2/types/") + c.picture + ".webp");
    NativeItemCard::shown->dismiss();
    settle();
  }
}

}  // namespace
}  // namespace orvek
