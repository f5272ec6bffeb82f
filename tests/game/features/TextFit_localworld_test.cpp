// Every window of the game read in each language at each screen size, over
// the local world's catalogue and first state: no text is cut, ended with
// an ellipsis, shrunk past legibility, pressed onto its box's border or
// drawn over another.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "game/common/Json.h"
#include "game/features/shop_fixture.h"
#include "game/i18n/I18n.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/support/text_fit.h"
#include "support/golden_image.h"

namespace orvek {
namespace {

using droid::JSONObject;

class TextFit : public test::ShopTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"items", "npcs", "equipment", "skills", "menu", "progression",
                       "status-icons", "characters", "item-stats", "loot-ui-v1",
                       "reference-ui-cartoon", "hud-sky"});
    ShopTest::configure(setup);
  }
  static JSONObject generatedJson(const std::string& name) {
    return JSONObject(droid::Files::readString(
        droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + name)));
  }

  // The misfits of every window on screen now.
  std::vector<std::string> check(const std::string& where) {
    std::vector<std::string> out;
    for (const auto& window : host->windows()) {
      droid::View* decor = host->decorOf(window.get());
      if (!decor) continue;
      for (const test::Misfit& m : test::misfits(decor, 9.0f, 2.0f)) {
        out.push_back(where + ": \"" + m.text + "\" " + m.what);
      }
    }
    return out;
  }
};

TEST_F(TextFit, EveryWindowInEveryLanguageAtEverySize) {
  test::WorldSession world;
  activity->socket = world.socket;
  activity->setCatalog(generatedJson("catalog.json"));
  activity->worldDocument = generatedJson("world-document.json");
  activity->snapshot = world.first;
  // The game's screen in place of the lobby, as the entry into the world
  // makes it.
  ASSERT_TRUE(activity->buildGame());

  // Sends the action and hands its answer out, as the connection does.
  const auto ask = [&](const std::string& type, const JSONObject& body) {
    const int id = activity->commands().actionAfter(type, body, droid::Runnable());
    activity->handOut(activity->snapshot, world.reply(id), 0, 0);
  };
  const std::vector<std::pair<std::string, std::function<void()>>> windows = {
      {"hud", [] {}},
      {"inventory", [this] { activity->windows().inventory(); }},
      {"skills", [this] { activity->windows().skills(); }},
      {"settings", [this] { activity->windows().settings(); }},
      {"attributes", [this] { activity->windows().attributes(); }},
      {"events", [this] { activity->windows().events(); }},
      {"team", [this] { activity->windows().team(); }},
      {"menu", [this] { activity->windows().menu(); }},
      {"dealer", [&] { ask("interact", Json::obj("entityId", "npc-mercador")); }},
      {"guide", [&] { ask("interact", Json::obj("entityId", "npc-guia")); }},
      {"boxes", [&] { ask("interact", Json::obj("entityId", "npc-caixas")); }},
      {"war", [&] { ask("interact", Json::obj("entityId", "npc-guerra")); }},
      {"hunts", [&] { ask("socialView", Json::obj("view", "hunts")); }},
      {"ranking", [&] { ask("socialView", Json::obj("view", "ranking")); }},
      {"mail", [&] { ask("socialView", Json::obj("view", "mail")); }},
  };
  const std::vector<std::pair<int, int>> sizes = {{1280, 720}, {1920, 1080}, {720, 1280}};
  std::vector<std::string> found;
  for (const auto& [width, height] : sizes) {
    host->setSurfaceSize(width, height, 1.0f);
    frame();
    activity->buildHud(width, height);
    frame();
    for (const char* code : I18n::CODES) {
      activity->changeLanguage(code);
      settle();
      for (const auto& [name, open] : windows) {
        open();
        settle();
        const std::string where = std::string(code) + " " + std::to_string(width) + "x" +
                                  std::to_string(height) + " " + name;
        const std::vector<std::string> here = check(where);
        // ORVEK_FIT_SHOTS=1 keeps a picture of each for a look.
        if (std::getenv("ORVEK_FIT_SHOTS") && host->layer()) {
          std::vector<uint8_t> png;
          if (host->layer()->compressToBytes(droid::Bitmap::PNG, 100, png)) {
            testing_support::writeBytes(testing_support::goldenOutPath("fit/" + where), png);
          }
        }
        found.insert(found.end(), here.begin(), here.end());
        if (name == "menu") {
          activity->windows().menu();
        } else if (name != "hud") {
          activity->closeDialog();
        }
        settle();
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " texts that do not fit:\n" << report;
  activity->gameBuilt = false;
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
