#pragma once
// The real activity with the service characters of the local world: the
// bank, the monk, the travel master and the arena master in the catalogue
// (with the merchant's art), the coin art, and helpers that count what left
// for the world and read coin views.

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "droid/data/io.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/shop_fixture.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/support/notices.h"
#include "game/trade/MoneyView.h"

namespace orvek::test {

class NpcTest : public ShopTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"npcs", "characters"});
    ShopTest::configure(setup);
  }
  void SetUp() override {
    ShopTest::SetUp();
    droid::JSONObject catalog = activity->catalog;
    droid::JSONArray npcs;
    for (const char* id : {"npc-banco", "npc-monge", "npc-viagem", "npc-arena"}) {
      droid::JSONObject npc(kSprite);
      npc.put("id", id);
      npc.put("role", std::string(id) == "npc-banco"    ? "bank"
                      : std::string(id) == "npc-monge"  ? "blessings"
                      : std::string(id) == "npc-viagem" ? "travel"
                                                        : "arena");
      npcs.put(npc);
    }
    catalog.put("npcs", npcs);
    catalog.put("characters", droid::JSONObject(R"({"count": 12, "perRow": 11, "columns": 3,
        "sheet": "/game-assets/characters/bodies.webp", "frameWidth": 16, "frameHeight": 20})"));
    activity->catalog = catalog;
    activity->worldDocument = droid::JSONObject(R"({"genesisSources": {}})");
  }

  static constexpr const char* kSprite = R"({"sprites": {"idle": {
      "url": "/game-assets/npcs/guard.webp", "frameWidth": 32, "frameHeight": 48, "columns": 2,
      "frames": 2, "directions": ["N", "NE", "L", "SE", "S", "SO", "O", "NO"]}}})";

  // The texts of the views under `v`, joined by "|".
  static std::string texts(droid::View* v) {
    std::string out;
    walk(v, [&](droid::View* each) {
      if (auto* t = dynamic_cast<droid::TextView*>(each)) out += t->text.toString() + "|";
    });
    return out;
  }
  // What a coin view of the amount shows.
  std::string coins(long long amount) {
    return texts(MoneyView::window(activity.get(), amount, 15).get());
  }
  std::string notice() { return takeNotice(*activity); }

  // Actions reach the world in order: a probe before and after a press
  // tells what the press sent (an empty handle: nothing).
  int probe() { return activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()); }
  droid::JSONObject sentBy(WorldSession& world, const std::function<void()>& press) {
    const int before = probe();
    press();
    const int after = probe();
    if (after == before + 1) return droid::JSONObject(nullptr);
    return Json::object(world.action(after - 1), "action");
  }
  // A message for the hand-out while in the world.
  void handOut(const std::string& message) {
    enterWorld();
    if (!activity->snapshot) activity->snapshot = droid::JSONObject(R"({"player": {}})");
    MainActivityProbe::handOut(*activity, activity->snapshot, droid::JSONObject(message), 0, 0);
    settle();
  }
};

}  // namespace orvek::test
