#pragma once
// The real activity in the world with its HUD at a chosen screen size, a
// catalogue of a bag, a sword and a potion, and a player who wears the bag
// and carries the sword; the inventory opens through the activity's own
// command. The activity also keeps the sound cues it was asked to play.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/window.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/core/intake_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/inventory/NativeInventory.h"
#include "support/view_tree.h"
#include "support/window_golden.h"

namespace orvek::test {

class SoundLog : public MainActivity {
 public:
  using MainActivity::MainActivity;
  void sound(const std::string& name) override {
    sounds.push_back(name);
    MainActivity::sound(name);
  }
  std::vector<std::string> sounds;
};

class InventoryTest : public InWorldTest, public testing_support::ViewTree {
 protected:
  std::shared_ptr<MainActivity> make(MainActivity::Setup setup) override {
    return std::make_shared<SoundLog>(std::move(setup));
  }
  std::vector<std::string>& sounds() { return static_cast<SoundLog&>(*activity).sounds; }

  // The coin pictures and the item icons as the local world serves them,
  // beside the HUD's art.
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"item-tooltip-v2/currency", "items", "reference-ui-cartoon"});
    InWorldTest::configure(setup);
  }

  void SetUp() override {
    InWorldTest::SetUp();
    activity->i18n->setLanguage("pt-BR");
    catalogue();
    player();
    screen(1280, 720);
  }
  void TearDown() override {
    activity->closeDialog();
    advance(0);
    InWorldTest::TearDown();
  }

  // The screen, the content frame laid out over it and a HUD for it.
  void screen(int width, int height) {
    host->setSurfaceSize(width, height, 1.0f);
    frame();
    MainActivityProbe::buildHud(*activity, width, height);
    frame();
  }
  void settle() {
    advance(0);
    testing_support::settleFrames(*host);
  }

  // The catalogue: the bag (20 cells), the sword, the potion, and the extra
  // entries given. Owned rows' names are translated as the server's texts
  // are, so every name is one the local world's texts know.
  void catalogue(const std::string& extra = "") {
    activity->catalog = droid::JSONObject(R"({"items": [
        {"id": "mochila", "name": "Mochila", "slot": "bag", "containerSize": 20, "weight": 1,
         "icon": "/game-assets/items/mochila.webp"},
        {"id": "bolsa", "name": "Mochila", "slot": "bag", "containerSize": 4, "weight": 1},
        {"id": "espada_curta", "name": "Espada Curta", "slot": "weapon", "rarity": "Comum",
         "requiredLevel": 1, "classes": ["guerreiro"], "attack": 5, "weight": 3.5,
         "icon": "/game-assets/items/espada_curta.webp"},
        {"id": "pocao_vida", "name": "Poção de Vida", "kind": "consumable", "weight": 0.5,
         "icon": "/game-assets/items/pocao_vida.webp"},
        {"id": "runa", "name": "Luz Sagrada", "kind": "rune"},
        {"id": "pedra", "name": "Núcleo Prismático", "kind": "upgrade"})" +
                                          extra + "]}");
  }
  // The player: the main bag "mochila-1" worn, the sword in its cell 0, and
  // the members given (merged over these).
  void player(const std::string& patch = "{}") {
    droid::JSONObject p(R"({"id": "c1", "name": "Ayla", "level": 3, "gold": 1234,
        "attack": 7, "defense": 4, "maxHp": 120,
        "capacity": {"used": 450, "max": 40000, "unlimited": false},
        "equipment": {"bag": "mochila-1"},
        "inventory": [
          {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
          {"id": "espada-1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
           "index": 0}]})");
    Json::merge(p, droid::JSONObject(patch));
    // Owned rows carry their catalogue entry's members, as the server sends
    // them.
    const droid::JSONArray rows = Json::array(p, "inventory");
    const droid::JSONArray entries = Json::array(activity->catalog, "items");
    for (int i = 0; i < rows.length(); ++i) {
      droid::JSONObject row = rows.optJSONObject(i);
      const droid::JSONObject entry = Json::find(entries, row.optString("baseId"));
      if (!entry) continue;
      for (const std::string& key : entry.keys()) {
        if (!row.has(key)) row.put(key, entry.opt(key));
      }
    }
    droid::JSONObject s = activity->snapshot ? activity->snapshot : droid::JSONObject();
    s.put("player", droid::Obj(p));
    activity->snapshot = s;
  }
  // A snapshot whose player is a shallow copy of the current one with the
  // members given replaced: the other members keep their very values.
  droid::JSONObject changed(const std::string& patch) {
    droid::JSONObject p = activity->state().player();
    droid::JSONObject copy;
    for (const std::string& key : p.keys()) copy.put(key, p.opt(key));
    const droid::JSONObject changes(patch);
    for (const std::string& key : changes.keys()) copy.put(key, changes.opt(key));
    droid::JSONObject s;
    s.put("player", droid::Obj(copy));
    return s;
  }
  // Hands the snapshot in as a state message.
  void handOut(const droid::JSONObject& snapshot) {
    MainActivityProbe::handOut(*activity, snapshot, droid::JSONObject(), 0, 0);
  }

  std::shared_ptr<NativeInventory> open() {
    activity->inventory();
    settle();
    return activity->inventoryWindow;
  }

  // --- Views ------------------------------------------------------------------------

  static droid::View* tagged(NativeInventory& inventory, const std::string& tag) {
    return inventory.holder->findViewWithTag(droid::Obj(tag));
  }
  static std::string text(droid::View* view) {
    auto* t = dynamic_cast<droid::TextView*>(view);
    return t ? t->text.toString() : std::string("<none>");
  }
  static const droid::LinearLayout::LayoutParams& params(const droid::View* view) {
    return *std::static_pointer_cast<droid::LinearLayout::LayoutParams>(view->getLayoutParams());
  }
};

}  // namespace orvek::test
