#pragma once
// The real activity in the world against the local world's socket, with
// loot bags put into the snapshot beside the player: the loot window opens
// through its control and the actions it sends are read back from the
// world's log.

#include <memory>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/view/edit_text.h"
#include "game/core/main_activity_probe.h"
#include "game/input/local_world_session.h"
#include "game/inventory/NativeLoot.h"
#include "game/inventory/ReferenceLoot.h"
#include "game/inventory/inventory_fixture.h"
#include "game/support/notices.h"

namespace orvek::test {

class LootTest : public InventoryTest {
 protected:
  void SetUp() override {
    InventoryTest::SetUp();
    world = std::make_unique<WorldSession>();
    activity->socket = world->socket;
    activity->setCatalog(droid::JSONObject(droid::Files::readString(droid::File(
        std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/catalog.json"))));
    // The world's day runs on its own clock from its start (0.35 of the
    // day): the first state keeps a day time of the start's minute (the
    // minimap's 08:24 of the goldens), however long a loaded machine took
    // to send it.
    droid::JSONObject first = Json::copy(world->first);
    droid::JSONObject daylight = Json::copy(Json::object(first, "daylight"));
    daylight.put("dayTime", 0.3503);
    first.put("daylight", droid::Obj(daylight));
    // The party invitation the world holds at entry is no loot's notice.
    first.remove("partyInvites");
    activity->snapshot = first;
    me = activity->state().player();
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    activity->socket.reset();
    world.reset();
    InventoryTest::TearDown();
  }

  // An entry of a bag: an owned row of a catalogue item.
  static std::string entry(const std::string& id, const std::string& base, int quantity,
                           bool stackable, const std::string& rarity = "Comum") {
    return R"({"id": ")" + id + R"(", "baseId": ")" + base + R"(", "quantity": )" +
           std::to_string(quantity) + R"(, "stackable": )" + (stackable ? "true" : "false") +
           R"(, "rarity": ")" + rarity + R"(", "icon": "/game-assets/items/)" + base +
           R"(.webp", "name": "Poção de Vida"})";
  }
  // A bag at (dx, dy) from the player on its floor (+ floorShift), with the
  // members given.
  droid::JSONObject bag(const std::string& id, const std::vector<std::string>& items,
                        long long gold, int dx = 0, int dy = 0, int floorShift = 0,
                        const std::string& extra = R"("reach": 4)") {
    std::string list;
    for (const std::string& item : items) list += (list.empty() ? "" : ",") + item;
    return droid::JSONObject(R"({"id": ")" + id + R"(", "kind": "loot", "x": )" +
                             std::to_string(me.optInt("x", 0) + dx) + R"(, "y": )" +
                             std::to_string(me.optInt("y", 0) + dy) + R"(, "floor": )" +
                             std::to_string(me.optInt("floor", 0) + floorShift) + R"(, "gold": )" +
                             std::to_string(gold) + R"(, "expiresIn": 90, )" + extra +
                             R"(, "items": [)" + list + "]}");
  }
  // The snapshot's entities become these bags.
  void lay(const std::vector<droid::JSONObject>& bags) {
    droid::JSONArray entities;
    for (const droid::JSONObject& b : bags) entities.put(droid::Obj(b));
    droid::JSONObject s = Json::copy(activity->snapshot);
    s.put("entities", droid::Obj(entities));
    activity->snapshot = s;
  }
  static std::vector<std::string> potions(int n, bool stackable = false) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) {
      out.push_back(entry("e" + std::to_string(i), "pocao_vida", 20, stackable));
    }
    return out;
  }

  // The number of the last action sent: each takes the next one.
  int sent() {
    return activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  }
  // The body of action n without the keys every action carries.
  std::string body(int n) {
    const droid::JSONObject entryLine = world->action(n);
    const droid::JSONObject action = Json::object(entryLine, "action");
    droid::JSONObject out;
    for (const std::string& key : action.keys()) {
      if (key != "type" && key != "language" && key != "terrainKey") out.put(key, action.opt(key));
    }
    return entryLine.optString("type") + " " + out.toString();
  }
  // What the action between the two numbers sent ("" for nothing).
  std::string sentSince(int before) {
    const int after = sent();
    return after == before + 1 ? "" : body(before + 2);
  }
  // A success reply to action n.
  void succeed(int n) {
    MainActivityProbe::handOut(*activity, activity->snapshot, Json::obj("reply", n), 0, 0);
  }

  // The shown window's view with the tag; null when none.
  droid::View* view(const std::string& tag) {
    const auto& windows = host->windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      if (droid::View* v = (*w)->decor->findViewWithTag(droid::Obj(tag))) return v;
    }
    return nullptr;
  }
  droid::View* named(const std::string& name) {
    const auto& windows = host->windows();
    for (auto w = windows.rbegin(); w != windows.rend(); ++w) {
      if (droid::View* v = find((*w)->decor.get(),
                                [&](droid::View* x) { return x->contentDescription == name; })) {
        return v;
      }
    }
    return nullptr;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    const auto& windows = host->windows();
    if (windows.empty()) return out;
    for (droid::View* v : all(windows.back()->decor.get(), [](droid::View* x) {
           return dynamic_cast<droid::TextView*>(x) != nullptr &&
                  dynamic_cast<droid::EditText*>(x) == nullptr;
         })) {
      out.push_back(text(v));
    }
    return out;
  }
  bool shows(const std::string& wanted) {
    const std::vector<std::string> all = texts();
    return std::find(all.begin(), all.end(), wanted) != all.end();
  }
  droid::EditText* field(const std::string& id) {
    return dynamic_cast<droid::EditText*>(view("loot.quantity." + id));
  }
  // The inventory beside the open loot window.
  NativeInventory* beside() {
    droid::View* cell = view("inventory.cell.0");
    for (droid::View* v = cell; v; v = v->getParent()) {
      if (auto* holder = dynamic_cast<NativeInventory::Holder*>(v)) return holder->inventory;
    }
    return nullptr;
  }
  void open(const std::string& id) {
    NativeLoot::open(activity.get(), id);
    settle();
  }

  std::unique_ptr<WorldSession> world;
  droid::JSONObject me{nullptr};
};

}  // namespace orvek::test
