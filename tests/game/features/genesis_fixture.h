#pragma once
// The real activity with the conversation and journal windows: the hunts
// fixture's content store and view helpers, the guide's sprite sheet as the
// local world serves it and a catalogue that knows the guide. Helpers make
// sections and read the open window's column.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/core/main_activity_probe.h"
#include "game/features/NativeGenesis.h"
#include "game/features/hunts_fixture.h"
#include "game/ui/CartoonSkin.h"

namespace orvek::test {

class GenesisTest : public HuntsTest {
 protected:
  static constexpr const char* kGuard = "/game-assets/npcs/guard.webp";

  void configure(MainActivity::Setup& setup) override {
    store.put(kGuard, generated(kGuard));
    HuntsTest::configure(setup);
  }
  void SetUp() override {
    HuntsTest::SetUp();
    activity->catalog = droid::JSONObject(R"({"npcs": [
        {"id": "npc-guia", "name": "Guia", "sprites": {"idle": {"url": ")" +
                                          std::string(kGuard) + R"(",
         "frameWidth": 32, "frameHeight": 48, "columns": 2, "frames": 2,
         "directions": ["N", "NE", "L", "SE", "S", "SO", "O", "NO"]}}},
        {"id": "npc-broken", "sprites": {"idle": {"url": "/game-assets/npcs/missing.webp"}}}]})");
  }

  NativeGenesis& genesis() { return *MainActivityProbe::genesis(*activity); }
  void show(const std::string& section) {
    genesis().genesisWindow(droid::JSONObject(section));
    settle();
  }
  void journal(const std::string& section, const std::string& filter = "",
               const std::string& selected = "", int page = 0) {
    genesis().genesisJournal(droid::JSONObject(section), filter, selected, page);
    settle();
  }

  // The conversation's column: the parent of its journal button; null
  // without that button.
  droid::LinearLayout* column() {
    const std::string caption = activity->t("genesis.journal");
    droid::View* journal = find(root(), [&](droid::View* v) {
      auto* b = dynamic_cast<droid::Button*>(v);
      return b && b->text.toString() == caption;
    });
    return journal ? dynamic_cast<droid::LinearLayout*>(journal->getParent()) : nullptr;
  }
  // The window's title on its ribbon.
  std::string title() {
    auto* ribbon = dynamic_cast<droid::TextView*>(find(
        root(), [](droid::View* v) { return dynamic_cast<CartoonSkin::Outlined*>(v) != nullptr; }));
    return ribbon ? ribbon->text.toString() : "<no ribbon>";
  }
  // The views whose tag begins with the prefix, in tree order.
  std::vector<droid::View*> tagged(const std::string& prefix) {
    return all(root(),
               [&](droid::View* v) { return v->getTag().toString().rfind(prefix, 0) == 0; });
  }
  int u(float length) { return activity->cartoon()->u(length); }
};

}  // namespace orvek::test
