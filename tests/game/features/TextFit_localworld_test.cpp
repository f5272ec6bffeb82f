// Every window of the game read in each language at each screen size, over
// the local world's catalogue and first state: no text is cut, ended with
// an ellipsis, shrunk past legibility, pressed onto its box's border or
// drawn over another.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/features/shop_fixture.h"
#include "game/i18n/I18n.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/support/text_fit.h"
#include "game/trade/NativeTrade.h"
#include "game/trade/RealmShop.h"
#include "game/trade/TradeModel.h"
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

  // A window: how it opens and how it closes again.
  struct Window {
    std::string name;
    std::function<void()> open;
    std::function<void()> close;
  };

  // Each window opened, read and closed in every language at every size.
  void sweep(const std::vector<Window>& windows, std::vector<std::string>& found) {
    for (const auto& [width, height] : {std::pair{1280, 720}, {1920, 1080}, {720, 1280}}) {
      host->setSurfaceSize(width, height, 1.0f);
      frame();
      activity->buildHud(width, height);
      frame();
      for (const char* code : I18n::CODES) {
        activity->changeLanguage(code);
        settle();
        for (const Window& window : windows) {
          window.open();
          settle();
          const std::string where = std::string(code) + " " + std::to_string(width) + "x" +
                                    std::to_string(height) + " " + window.name;
          const std::vector<std::string> here = check(where);
          // ORVEK_FIT_SHOTS=1 keeps a picture of each for a look.
          if (std::getenv("ORVEK_FIT_SHOTS") && host->layer()) {
            std::vector<uint8_t> png;
            if (host->layer()->compressToBytes(droid::Bitmap::PNG, 100, png)) {
              testing_support::writeBytes(testing_support::goldenOutPath("fit/" + where), png);
            }
          }
          found.insert(found.end(), here.begin(), here.end());
          window.close();
          settle();
        }
      }
    }
  }
  // Runs the looper until `done` holds, for replies that come from a worker.
  void until(const std::function<bool()>& done) {
    for (int i = 0; i < 250 && !done(); ++i) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
};

TEST_F(TextFit, EveryWindowInEveryLanguageAtEverySize) {
  test::WorldSession world;
  activity->socket = world.socket;
  activity->api = world.api;
  activity->setCatalog(generatedJson("catalog.json"));
  activity->worldDocument = generatedJson("world-document.json");
  activity->snapshot = world.first;
  // The game's screen in place of the lobby, as the entry into the world
  // makes it.
  ASSERT_TRUE(activity->buildGame());

  // Sends the action and hands its answer out with the newest state, as the
  // connection does.
  const auto ask = [&](const std::string& type, const JSONObject& body) {
    const int id = activity->commands().actionAfter(type, body, droid::Runnable());
    const JSONObject reply = world.reply(id);
    activity->snapshot = world.until([](const JSONObject&) { return true; });
    activity->handOut(activity->snapshot, reply, 0, 0);
  };
  const auto shut = [this] { activity->closeDialog(); };
  const auto talk = [&](const std::string& name, const std::string& npc) {
    return Window{name, [&ask, npc] { ask("interact", Json::obj("entityId", npc)); }, shut};
  };
  std::vector<std::string> found;

  // The meadow's windows.
  sweep(
      {
          {"hud", [] {}, [] {}},
          {"inventory", [this] { activity->windows().inventory(); }, shut},
          {"skills", [this] { activity->windows().skills(); }, shut},
          {"settings", [this] { activity->windows().settings(); }, shut},
          {"attributes", [this] { activity->windows().attributes(); }, shut},
          {"events", [this] { activity->windows().events(); }, shut},
          {"team", [this] { activity->windows().team(); }, shut},
          {"menu", [this] { activity->windows().menu(); }, [this] { activity->windows().menu(); }},
          {"chat", [this] { NativeChatPopover::toggle(activity.get()); },
           [this] { NativeChatPopover::toggle(activity.get()); }},
          {"real-money shop",
           [this] {
             RealmShop::open(activity->realmShop.get());
             until([this] { return activity->openDialog != nullptr; });
           },
           shut},
          talk("dealer", "npc-mercador"),
          talk("guide", "npc-guia"),
          talk("boxes", "npc-caixas"),
          talk("war", "npc-guerra"),
          {"hunts", [&] { ask("socialView", Json::obj("view", "hunts")); }, shut},
          {"ranking", [&] { ask("socialView", Json::obj("view", "ranking")); }, shut},
          {"mail", [&] { ask("socialView", Json::obj("view", "mail")); }, shut},
      },
      found);

  // A trade with Bruna, open on both sides.
  activity->commands().actionAfter("tradeRequest", Json::obj("targetId", "p-bruna"),
                                   droid::Runnable());
  const auto [traded, tradeMessage] =
      world.untilMessage([](const JSONObject& s, const JSONObject&) {
        return TradeModel::phase(Json::object(s, "trade")) == "open";
      });
  activity->snapshot = traded;
  activity->handOut(traded, tradeMessage, 0, 0);
  settle();
  ASSERT_TRUE(NativeTrade::window);
  sweep({{"trade", [] {}, [] {}}}, found);
  activity->commands().actionAfter("tradeCancel", Json::obj(), droid::Runnable());
  activity->closeDialog();
  settle();

  // Down the hatch to the cellar, within reach of its service characters.
  activity->commands().actionAfter("move", Json::obj("x", 9, "y", 8), droid::Runnable());
  activity->snapshot = world.until(
      [](const JSONObject& s) { return Json::object(s, "player").optInt("floor", 0) == 8; });
  ASSERT_EQ(Json::object(activity->snapshot, "player").optInt("floor", 0), 8);
  sweep(
      {
          talk("bank", "npc-banco"),
          {"depot",
           [&] {
             ask("interact", Json::obj("entityId", "npc-banco"));
             settle();
             click("bank.depot");
           },
           shut},
          talk("blessings", "npc-monge"),
          talk("arena", "npc-arena"),
      },
      found);

  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << found.size() << " texts that do not fit:\n" << report;
  activity->gameBuilt = false;
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
