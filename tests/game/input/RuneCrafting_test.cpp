// Rune crafting on the real game activity and UI host: who may craft, the
// recipe dialog as drawn, and the chosen recipe reaching the local world.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "droid/app/ui_host.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/common/Json.h"
#include "game/input/command_fixture.h"
#include "game/input/local_world_session.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

using droid::JSONObject;

// The tests change the activity's catalogue and player state, then call its commands directly.
// Dialogs are checked through the text views of the top window, which also take the clicks.
class RuneCrafting : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    // The two recipes differ on purpose. The mana of 1500 needs a thousands separator when shown,
    // and no test names the rune "r-sumida" in the catalogue. The empty entry in classes lets a
    // player without a class craft.
    setup.catalog = JSONObject(R"({
      "runeCrafting": {"materialId": "pedra", "classes": ["mago", ""],
                       "recipes": [{"id": "r-fogo", "mana": 20, "blanks": 1},
                                   {"id": "r-sumida", "mana": 1500, "blanks": 3}]}})");
  }
  // The text views of the window on top, in drawing order.
  std::vector<droid::TextView*> topTexts() {
    std::vector<droid::TextView*> out;
    // Goes depth first, each view before its children. The pointers are not owned and hold only
    // while that window is open; without a window the list is empty.
    std::function<void(droid::View*)> walk = [&](droid::View* view) {
      if (auto* text = dynamic_cast<droid::TextView*>(view)) out.push_back(text);
      if (auto* group = dynamic_cast<droid::ViewGroup*>(view)) {
        for (int i = 0; i < group->getChildCount(); ++i) walk(group->getChildAt(i));
      }
    };
    const auto& windows = host->windows();
    if (!windows.empty()) walk(host->decorOf(windows.back().get()));
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (droid::TextView* view : topTexts()) out.push_back(view->text.toString());
    return out;
  }
};

TEST_F(RuneCrafting, WhoMayCraft) {
  struct Case {
    const char* name;
    const char* crafting;
    const char* item;
    const char* classId;
    bool craftable;
  };
  // A row with nullptr uses the fixture's own recipes. In the first row material and class both
  // fit, so the missing recipe list alone forbids crafting. The next two rows show that baseId,
  // where present, wins over id: "inst-7" passes by its base "pedra", while an id of "pedra" fails
  // with the base "areia".
  const Case cases[] = {
      {"no recipes", R"({"materialId": "pedra", "classes": ["mago"]})", R"({"id": "pedra"})",
       "mago", false},
      {"the base id decides", nullptr, R"({"id": "inst-7", "baseId": "pedra"})", "mago", true},
      {"another material", nullptr, R"({"id": "pedra", "baseId": "areia"})", "mago", false},
      {"another class", nullptr, R"({"id": "pedra"})", "guerreiro", false},
      {"an empty class matches an empty entry", nullptr, R"({"id": "pedra"})", "", true},
      {"empty classes allow nobody", R"({"materialId": "pedra", "classes": [], "recipes": []})",
       R"({"id": "pedra"})", "mago", false},
  };
  // Taken before the loop, because the rows overwrite this entry of the catalogue.
  const JSONObject own = activity->catalog.getJSONObject("runeCrafting");
  for (const Case& c : cases) {
    activity->catalog.put("runeCrafting", c.crafting ? JSONObject(c.crafting) : own);
    state(std::string(R"({"classId": ")") + c.classId + "\"}");
    EXPECT_EQ(activity->commands().canCraftRunes(JSONObject(c.item)), c.craftable) << c.name;
  }
  // Without any crafting entry the answer is also no, even for the right material.
  activity->catalog.remove("runeCrafting");
  EXPECT_FALSE(activity->commands().canCraftRunes(JSONObject(R"({"id": "pedra"})")));
}

// The dialog opens even with no recipe to offer. The last text view is then the cancel button, and
// clicking it must bring the number of windows back to where it was.
TEST_F(RuneCrafting, AnEmptyRecipeListShowsTheTitleAndCancelOnly) {
  activity->catalog.put("runeCrafting", JSONObject(R"({"recipes": []})"));
  const size_t before = host->windows().size();
  activity->commands().chooseRuneRecipe("pedra");
  ASSERT_EQ(host->windows().size(), before + 1);
  EXPECT_EQ(texts(), (std::vector<std::string>{activity->t("runeCraft.title"),
                                               activity->t("main.dialog.cancel")}));
  topTexts().back()->performClick();
  advance(0);
  EXPECT_EQ(host->windows().size(), before);
}

TEST_F(RuneCrafting, TheChosenRecipeReachesTheWorld) {
  test::WorldSession world;
  activity->socket = world.socket;
  // Only "r-fogo" gets a name here, which leaves the second recipe to show an empty one.
  activity->catalog.put("runes", droid::JSONArray(R"([{"id": "r-fogo", "name": "Runa de Fogo"}])"));
  activity->commands().chooseRuneRecipe("pedra");
  // Runs frames until the host has nothing more to draw, so that the golden image shows the dialog
  // at rest. The limit of six keeps a dialog that never settles from hanging the test.
  for (int i = 0; i < 6 && host->needsFrame(); ++i) frame();
  // The number after the key is the count that selects the plural form; the strings are the texts
  // filled in, here rune name, blanks and mana.
  const std::string first = activity->i18n->tp("runeCraft.recipe", 1, std::string("Runa de Fogo"),
                                               std::string("1"), std::string("20"));
  // A rune the catalogue does not hold has an empty name.
  const std::string second = activity->i18n->tp("runeCraft.recipe", 3, std::string(""),
                                                std::string("3"), std::string("1.500"));
  EXPECT_EQ(texts(), (std::vector<std::string>{activity->t("runeCraft.title"), first, second,
                                               activity->t("main.dialog.cancel")}));
  EXPECT_TRUE(testing_support::matchesGolden(
      *host->layer(), ORVEK_SOURCE_DIR "/tests/game/input/golden/rune_recipes.png",
      "rune_recipes"));
  // Index 0 is the title and 1 the first recipe, so 2 is the second one, "r-sumida".
  topTexts()[2]->performClick();
  // Actions are numbered in sequence. The extra "stop" takes the number after the crafting action,
  // so one less is the action to look up: if "stop" gets 2, the craft was 1.
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  ASSERT_GT(id, 0);
  const JSONObject logged = world.action(id);
  // The whole text is compared, so an added, missing or reordered field fails too. The itemId is
  // the argument given to chooseRuneRecipe, the runeId comes from the clicked recipe.
  EXPECT_EQ(
      Json::object(logged, "action").toString(),
      R"({"itemId":"pedra","runeId":"r-sumida","type":"craftRune","language":"pt-BR","terrainKey":""})");
  EXPECT_EQ(
      logged.optString("result"),
      activity->t(
          "transport.server.a173db4b2f788032da86c68ed4343ee5faffee3fe74c6928162271c2a6625fa7"));
  // The session is local to this test while the activity belongs to the fixture, so the activity
  // lets go of the socket before the session is destroyed.
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
