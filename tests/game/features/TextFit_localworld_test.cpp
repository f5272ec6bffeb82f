// Every window of the game read in each language at each screen size, over
// the local world's catalogue and first state: no text is cut, ended with
// an ellipsis where its window does not end texts so, shrunk past
// legibility or drawn under 11 pixels, pressed onto its box's border or drawn
// over another. And whole frames read as drawn: every text the scene, the
// HUD, the notices and the open window draw is legible and whole.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/text_watch.h"
#include "droid/lang/casemap.h"
#include "droid/view/popup.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/features/shop_fixture.h"
#include "game/hud/NativeHud.h"
#include "game/i18n/I18n.h"
#include "game/input/PlayerCommands.h"
#include "game/input/local_world_session.h"
#include "game/inventory/NativeLoot.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/net/GameTerrain.h"
#include "game/social/HudNotice.h"
#include "game/support/text_fit.h"
#include "game/trade/NativeTrade.h"
#include "game/trade/RealmShop.h"
#include "game/trade/TradeModel.h"
#include "game/ui/ReferenceWindow.h"
#include "game/world/Terrain.h"
#include "game/world/WorldView.h"
#include "support/golden_image.h"
#include "support/null_backend.h"

namespace orvek {
namespace {

using droid::JSONObject;

class TextFit : public test::ShopTest {
 protected:
  // No text is drawn smaller, at any size: capitals of 8 pixels.
  static constexpr float kSmallest = 11.0f;
  static constexpr float kSmallestCapitals = 8.0f;

  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"items",
                       "npcs",
                       "equipment",
                       "skills",
                       "menu",
                       "progression",
                       "status-icons",
                       "characters",
                       "item-stats",
                       "loot-ui-v1",
                       "reference-ui-cartoon",
                       "hud-sky",
                       "item-tooltip-v2/types",
                       "world/tilesets",
                       "monsters",
                       "overhead",
                       "topdown-fx",
                       "classic/effects",
                       "plunder/combat",
                       "plunder/pets"});
    store.put("/game-assets/classic/font.webp",
              droid::Files::readAllBytes(droid::File(
                  ORVEK_SOURCE_DIR "/tests/server/world/generated/game-assets/classic/font.webp")));
    ShopTest::configure(setup);
  }
  static JSONObject generatedJson(const std::string& name) {
    return JSONObject(droid::Files::readString(
        droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated/" + name)));
  }

  // Every window is read by every rule at every size.
  struct Size {
    int width, height;
  };
  static constexpr Size kSizes[] = {
      {1280, 720}, {1920, 1080}, {720, 1280}, {1024, 640}, {800, 600}};

  // The misfits of every window on screen now; `ellipsizes` tells the texts
  // that end with an ellipsis when they run long.
  std::vector<std::string> check(const std::string& where, const test::Ellipsizes& ellipsizes) {
    std::vector<std::string> out;
    for (const auto& window : host->windows()) {
      droid::View* decor = host->decorOf(window.get());
      if (!decor) continue;
      for (const test::Misfit& m : test::misfits(
               decor, 9.0f, 2.0f, ellipsizes,
               {host->surfaceWidth(), host->surfaceHeight(), kSmallest}, designed, onBoard)) {
        out.push_back(where + ": \"" + m.text + "\" " + m.what);
      }
    }
    return out;
  }

  // The texts whose boxes a fixed design gives them and which shrink to
  // fill those boxes when they run long: the design boards' labels and
  // buttons (the shops' and the ranking's), the item card's coin counts and
  // the HUD's mount marker, padded by the design inside its round badge.
  static bool designed(const droid::TextView* text) {
    if (text->getTag().toString().rfind("item.coin.", 0) == 0) return true;
    if (text->getTag().toString() == "hud.mount") return true;
    for (const droid::View* v = text; v; v = v->getParent()) {
      if (dynamic_cast<const ReferenceWindow::Root*>(v)) return true;
    }
    return false;
  }

  // The texts of the design boards, whose buttons and cards draw a border
  // of their own inside their edges: a caption keeps its room from that.
  static bool onBoard(const droid::TextView* text) {
    for (const droid::View* v = text; v; v = v->getParent()) {
      if (dynamic_cast<const ReferenceWindow::Root*>(v)) return true;
    }
    return false;
  }

  // A window: how it opens, how it closes again, and which of its texts
  // end with an ellipsis when they run long (none unless told).
  struct Window {
    std::string name;
    std::function<void()> open;
    std::function<void()> close;
    test::Ellipsizes ellipsizes = nullptr;
    // The scene's labels show beside it: some text of the scene is drawn.
    bool scene = false;
  };

  // The sizes whole frames are read at.
  static constexpr Size kFrameSizes[] = {
      {1280, 720}, {1024, 640}, {800, 600}, {1280, 900}, {720, 1280}};

  // Every text a frame draws, as the canvas and the scene tell it.
  struct Drawn : droid::TextWatch {
    std::vector<droid::TextSeen> texts;
    void seen(const droid::TextSeen& text) override { texts.push_back(text); }
  };
  // No lower-case letter: capitals, digits and signs, legible smaller.
  static bool capitals(const std::string& text) { return droid::jstr::toUpperCase(text) == text; }
  // A whole frame drawn, the scene and every window: the texts drawn
  // smaller than legible or cut by their own clip.
  std::vector<std::string> readFrame(const std::string& where, bool scene) {
    const int width = host->surfaceWidth(), height = host->surfaceHeight();
    Drawn drawn;
    {
      droid::WatchingText watching(drawn);
      host->addDirty({0, 0, width, height});
      frame();
      // The world's own frame, as the host asks it of its frame source
      // under the windows: the actors, their labels and bubbles.
      const std::shared_ptr<WorldView>& world = MainActivityProbe::worldView(*activity);
      EXPECT_TRUE(world) << where << ": no world";
      if (world) {
        world->paused = false;
        quads.clear();
        world->frame(presenter, quads, width, height, droid::SystemClock::uptimeMillis());
      }
    }
    EXPECT_FALSE(drawn.texts.empty()) << where << ": no text drawn";
    std::vector<std::string> out;
    const droid::Bitmap* screen = host->layer().get();
    bool sceneDrew = false;
    for (const droid::TextSeen& t : drawn.texts) {
      if ((t.target != nullptr && t.target != screen) || t.alpha == 0 || t.hidden()) continue;
      sceneDrew = sceneDrew || t.target == nullptr;
      const float smallest = capitals(t.text) ? kSmallestCapitals : kSmallest;
      if (t.size < smallest - 0.01f) {
        out.push_back(where + ": \"" + t.text + "\" drawn at " + std::to_string(t.size) + " px");
      }
      if (t.clipped()) {
        const auto n = [](double v) { return std::to_string(static_cast<int>(std::lround(v))); };
        out.push_back(where + ": \"" + t.text + "\" cut: drawn over " + n(t.ink.x0) + "," +
                      n(t.ink.y0) + "-" + n(t.ink.x1) + "," + n(t.ink.y1) + ", clipped to " +
                      n(t.clip.x0) + "," + n(t.clip.y0) + "-" + n(t.clip.x1) + "," + n(t.clip.y1));
      }
    }
    if (scene && !sceneDrew) out.push_back(where + ": the scene drew no text");
    return out;
  }
  // A notice over the frame: a long line, or a receipt card.
  void notice(bool receipt) {
    if (receipt) {
      activity->showToast("Saque coletado", false, JSONObject(R"({"title": "Saque",
          "items": [{"iconIndex": 0, "count": 2}], "more": 3, "detail": "+15"})"));
    } else {
      activity->showToast("Bruna recusou a troca.", true, JSONObject(nullptr));
    }
    settle();
  }
  // Where the notice shows clear of the hotbar, which it would hide.
  std::vector<std::string> offTheHotbar(const std::string& where) {
    const std::shared_ptr<HudNotice> shown = MainActivityProbe::notifier(*activity).notice;
    const NativeHud* hud = activity->hud().get();
    if (!shown || !hud || shown->getVisibility() != droid::View::VISIBLE) {
      return {where + ": no notice shown"};
    }
    int at[2] = {0, 0};
    shown->getLocationOnScreen(at);
    const NativeHudGeometry& g = hud->geometry;
    const auto px = [&](float units) {
      return static_cast<int>(std::floor(units * g.unit + 0.5f));
    };
    const droid::Rect bar{px(g.hotbar.x), px(g.hotbar.y), px(g.hotbar.x + g.hotbar.width),
                          px(g.hotbar.y + g.hotbar.height)};
    const droid::Rect strip{at[0], at[1], at[0] + shown->getWidth(), at[1] + shown->getHeight()};
    if (droid::Rect meets = bar; !meets.intersect(strip)) return {};
    return {where + ": the notice lies over the hotbar"};
  }
  // The frame read with each kind of notice over it.
  std::vector<std::string> readFrames(const std::string& where, bool scene) {
    std::vector<std::string> out;
    for (const bool receipt : {false, true}) {
      notice(receipt);
      const std::string here = where + (receipt ? " (receipt)" : " (notice)");
      for (const auto& found : {readFrame(here, scene), offTheHotbar(here)}) {
        out.insert(out.end(), found.begin(), found.end());
      }
    }
    return out;
  }

  // Each window opened, read and closed in every language at every size;
  // with `frames`, read whole as drawn too, at the frames' sizes.
  void sweep(const std::vector<Window>& windows, bool frames = false) {
    const auto& sizes = frames ? kFrameSizes : kSizes;
    for (const Size& size : sizes) {
      const auto [width, height] = size;
      host->setSurfaceSize(width, height, 1.0f);
      frame();
      MainActivityProbe::buildHud(*activity, width, height);
      frame();
      for (const char* code : I18n::CODES) {
        activity->changeLanguage(code);
        settle();
        for (const Window& window : windows) {
          window.open();
          settle();
          const std::string where = std::string(code) + " " + std::to_string(width) + "x" +
                                    std::to_string(height) + " " + window.name;
          std::vector<std::string> here = check(where, window.ellipsizes);
          if (frames) {
            const std::vector<std::string> drawn = readFrames(where, window.scene);
            here.insert(here.end(), drawn.begin(), drawn.end());
          }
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      settle();
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(done()) << "no reply within a minute";
  }

  // Into the local world on the game's own screen, as the entry into the
  // world makes it. The world lives long enough for a whole sweep on a
  // loaded machine.
  void enter() {
    // The connection completes each state's map with the world's terrain,
    // as the world entry has it do: the scene walks and draws on it.
    Terrain::files = [](const std::string& path) {
      return droid::File(std::string(ORVEK_SOURCE_DIR) + "/tests/server/world/generated" + path);
    };
    GameTerrain::install(Terrain::loader());
    world = std::make_unique<test::WorldSession>(std::vector<std::string>{"--lifetime", "900"});
    activity->socket = world->socket;
    activity->api = world->api;
    // The scene's names and levels in the player's language, as the game's
    // own updater translates them.
    activity->updater = store.install(activity->i18n);
    activity->setCatalog(generatedJson("catalog.json"));
    activity->worldDocument = generatedJson("world-document.json");
    activity->snapshot = world->first;
    ASSERT_TRUE(MainActivityProbe::buildGame(*activity));
  }
  void TearDown() override {
    leaveWorld();
    activity->socket.reset();
    ShopTest::TearDown();
    world.reset();
    GameTerrain::install(nullptr);
    Terrain::files = nullptr;
    Terrain::release();
  }
  // Sends the action and hands its answer out with the newest state, as the
  // connection does.
  void ask(const std::string& type, const JSONObject& body) {
    const int id = activity->commands().actionAfter(type, body, droid::Runnable());
    const JSONObject reply = world->reply(id);
    activity->snapshot = world->until([](const JSONObject&) { return true; });
    MainActivityProbe::handOut(*activity, activity->snapshot, reply, 0, 0);
  }
  void shut() { activity->closeDialog(); }
  // A character's window (a service or a conversation), opened by talking
  // to it.
  Window talk(const std::string& name, const std::string& npc) {
    return Window{name,
                  [this, name, npc] {
                    ask("interact", Json::obj("entityId", npc));
                    settle();
                    EXPECT_NE(activity->openDialog, nullptr) << name << ": no window";
                  },
                  [this] { shut(); }};
  }
  // Down the hatch to the cellar, within reach of its service characters.
  void downTheHatch() {
    activity->commands().actionAfter("move", Json::obj("x", 9, "y", 8), droid::Runnable());
    activity->snapshot = world->until(
        [](const JSONObject& s) { return Json::object(s, "player").optInt("floor", 0) == 8; });
    ASSERT_EQ(Json::object(activity->snapshot, "player").optInt("floor", 0), 8);
  }
  // Clicks the first view of the open window whose tag begins with `prefix`.
  void clickFirst(const std::string& prefix) {
    droid::View* first = nullptr;
    walk(root(), [&](droid::View* v) {
      if (!first && v->getTag().toString().rfind(prefix, 0) == 0) first = v;
    });
    ASSERT_TRUE(first) << prefix;
    first->performClick();
    settle();
  }
  // The item card of a bag cell, opened as a player opens it: the inventory,
  // then a tap on the cell. Closed as it opened: the card, then the window.
  Window card(const std::string& name, const std::string& cell) {
    return Window{name,
                  [this, name, cell] {
                    activity->windows().inventory();
                    settle();
                    click(cell);
                    const auto shown = NativeItemCard::shown;
                    EXPECT_TRUE(shown && shown->popup && shown->popup->isShowing())
                        << name << ": no card opened";
                  },
                  [this] {
                    if (const auto shown = NativeItemCard::shown) shown->dismiss();
                    settle();
                    shut();
                  }};
  }
  // The HUD's row of shortcuts by the minimap, shown or hidden by its toggle.
  void toggleShortcuts() {
    ASSERT_TRUE(activity->hud());
    const auto toggle = activity->hud()->padControl("shortcutsToggle");
    ASSERT_TRUE(toggle);
    toggle->performClick();
    settle();
  }
  // Bruna, whom the world plays, asked into the player's party: she accepts
  // a second later, and the HUD lists the two.
  void formParty() {
    ask("partyInvite", Json::obj("targetId", "p-bruna"));
    const auto [state, message] = world->untilMessage([](const JSONObject& s, const JSONObject&) {
      return Json::array(Json::object(s, "party"), "members").length() == 2;
    });
    activity->snapshot = state;
    MainActivityProbe::handOut(*activity, state, message, 0, 0);
    settle();
  }
  // A line said nearby, handed out as received now, so that its bubble
  // stands over the player's head once faded in, for as long as the clock
  // stands.
  void say(const std::string& line) {
    const int id = activity->commands().actionAfter(
        "chat", Json::obj("channel", "local", "text", line), droid::Runnable());
    const JSONObject reply = world->reply(id);
    activity->snapshot = world->until([](const JSONObject&) { return true; });
    MainActivityProbe::handOut(*activity, activity->snapshot, reply, 0,
                               droid::SystemClock::uptimeMillis());
    advance(300);
    settle();
  }
  // The rat east of the spawn fought until it leaves its bag; the bag's id.
  std::string killTheRat() {
    activity->commands().actionAfter("move", Json::obj("x", 12, "y", 10), droid::Runnable());
    activity->snapshot = world->until(
        [](const JSONObject& s) { return Json::object(s, "player").optInt("x", 0) == 12; });
    activity->commands().actionAfter("attack", Json::obj("targetId", "m1"), droid::Runnable());
    std::string bag;
    const auto [state, message] =
        world->untilMessage([&bag](const JSONObject& s, const JSONObject&) {
          for (const JSONObject& e : Json::list(Json::array(s, "entities"))) {
            if (e.optString("kind") == "loot") bag = e.optString("id");
          }
          return !bag.empty();
        });
    EXPECT_FALSE(bag.empty()) << "the rat left no bag";
    activity->snapshot = state;
    MainActivityProbe::handOut(*activity, state, message, 0, 0);
    settle();
    return bag;
  }
  // Nothing found, or every finding in one list.
  void expectNothingFound() {
    std::string report;
    for (const std::string& line : found) report += line + "\n";
    EXPECT_TRUE(found.empty()) << found.size() << " texts that do not fit:\n" << report;
  }

  std::unique_ptr<test::WorldSession> world;
  std::vector<std::string> found;
  // What the world's frames are presented to, and their quads.
  testing_support::NullBackend presenter;
  std::vector<float> quads;
};

TEST_F(TextFit, TheMeadowsWindowsInEveryLanguageAtEverySize) {
  enter();
  const auto close = [this] { shut(); };
  sweep({
      {"hud", [] {}, [] {}},
      {"hud shortcuts", [this] { toggleShortcuts(); }, [this] { toggleShortcuts(); }},
      {"target card",
       [this] {
         activity->targetId = "p-bruna";
         ask("selectTarget", Json::obj("targetId", "p-bruna"));
         activity->updateHud();
       },
       [this] {
         activity->commands().cancelTarget();
         activity->updateHud();
       }},
      {"inventory", [this] { activity->windows().inventory(); }, close},
      {"skills", [this] { activity->windows().skills(); }, close},
      {"settings", [this] { activity->windows().settings(); }, close},
      {"attributes", [this] { activity->windows().attributes(); }, close},
      {"events", [this] { activity->windows().events(); }, close},
      {"team", [this] { activity->windows().team(); }, close},
      {"menu", [this] { activity->windows().menu(); }, [this] { activity->windows().menu(); }},
      {"chat", [this] { NativeChatPopover::toggle(activity.get()); },
       [this] { NativeChatPopover::toggle(activity.get()); }},
      {"real-money shop",
       [this] {
         RealmShop::open(MainActivityProbe::realmShop(*activity).get());
         until([this] { return activity->openDialog != nullptr; });
       },
       close},
      talk("dealer", "npc-mercador"),
      // The buy side, with the load the quantity adds and the room left.
      {"dealer detail",
       [this] {
         ask("interact", Json::obj("entityId", "npc-mercador"));
         settle();
         click("shop.tab.buy");
         clickFirst("shop.item.");
       },
       close},
      {"dealer sale",
       [this] {
         ask("interact", Json::obj("entityId", "npc-mercador"));
         settle();
         click("shop.tab.sell");
       },
       close},
      {"spells",
       [this] {
         activity->windows().skillsTab = "spells";
         activity->windows().skills();
       },
       [this] {
         shut();
         activity->windows().skillsTab = "training";
       }},
      {"community",
       [this] {
         activity->windows().communityCards(true);
         until([this] { return activity->openDialog != nullptr; });
       },
       close},
      talk("guide", "npc-guia"),
      talk("war herald", "npc-guerra"),
      {"hunts", [this] { ask("socialView", Json::obj("view", "hunts")); }, close},
      {"ranking", [this] { ask("socialView", Json::obj("view", "ranking")); }, close},
      {"mail", [this] { ask("socialView", Json::obj("view", "mail")); }, close},
  });
  expectNothingFound();
}

// Whole frames over the meadows, as drawn: the scene with its actors, their
// labels, a bubble and the HUD's key badges, a party of two formed, a notice
// or a receipt over it, and the window open; then the loot window over the
// rat's bag.
TEST_F(TextFit, WholeFramesInEveryLanguageAtEverySize) {
  enter();
  formParty();
  say("Quem vem caçar ratos comigo no porão?");
  const auto close = [this] { shut(); };
  sweep(
      {
          {"hud", [] {}, [] {}, nullptr, true},
          {"inventory", [this] { activity->windows().inventory(); }, close},
          {"menu", [this] { activity->windows().menu(); }, [this] { activity->windows().menu(); }},
          talk("dealer", "npc-mercador"),
          {"ranking", [this] { ask("socialView", Json::obj("view", "ranking")); }, close},
      },
      true);
  const std::string bag = killTheRat();
  sweep({{"loot", [this, bag] { NativeLoot::open(activity.get(), bag); }, close}}, true);
  downTheHatch();
  sweep({talk("ferry", "npc-viagem")}, true);
  expectNothingFound();
}

// The item cards of what a new character carries: the short sword in the
// bag's first cell and the upgrade rune in its last.
TEST_F(TextFit, TheItemCardsInEveryLanguageAtEverySize) {
  enter();
  sweep({card("sword card", "inventory.cell.0"), card("rune card", "inventory.cell.19")});
  expectNothingFound();
}

// The box seller, who stands out of reach of the spawn: a few steps west.
TEST_F(TextFit, TheBoxSellerInEveryLanguageAtEverySize) {
  enter();
  activity->commands().actionAfter("move", Json::obj("x", 7, "y", 10), droid::Runnable());
  activity->snapshot = world->until(
      [](const JSONObject& s) { return Json::object(s, "player").optInt("x", 0) == 7; });
  ASSERT_EQ(Json::object(activity->snapshot, "player").optInt("x", 0), 7);
  sweep({{"boxes",
          [this] {
            ask("interact", Json::obj("entityId", "npc-caixas"));
            settle();
            EXPECT_NE(activity->openDialog, nullptr) << "the box seller opened nothing";
          },
          [this] { shut(); }}});
  expectNothingFound();
}

// The journal's list and an entry's detail: the local world's titles and
// places read whole on their cards.
TEST_F(TextFit, TheJournalInEveryLanguageAtEverySize) {
  enter();
  const auto journal = [this] {
    ask("genesisJournal",
        Json::obj("source", "", "language", activity->i18n->code(), "choice", "", "keyword", ""));
    settle();
    EXPECT_EQ(activity->windowKey, "genesis") << "the journal did not open";
  };
  sweep({
      {"journal", journal, [this] { shut(); }},
      {"journal entry",
       [this, journal] {
         journal();
         settle();
         click("genesis.card.cellar");
       },
       [this] { shut(); }},
  });
  expectNothingFound();
}

// A trade with Bruna, open on both sides.
TEST_F(TextFit, AnOpenTradeInEveryLanguageAtEverySize) {
  enter();
  activity->commands().actionAfter("tradeRequest", Json::obj("targetId", "p-bruna"),
                                   droid::Runnable());
  const auto [traded, tradeMessage] =
      world->untilMessage([](const JSONObject& s, const JSONObject&) {
        return TradeModel::phase(Json::object(s, "trade")) == "open";
      });
  activity->snapshot = traded;
  MainActivityProbe::handOut(*activity, traded, tradeMessage, 0, 0);
  settle();
  ASSERT_TRUE(NativeTrade::window);
  // The next state builds the window again for a new size or language.
  sweep({{"trade",
          [this] {
            const auto [state, message] =
                world->untilMessage([](const JSONObject&, const JSONObject&) { return true; });
            activity->snapshot = state;
            MainActivityProbe::handOut(*activity, state, message, 0, 0);
          },
          [] {}}});
  activity->commands().actionAfter("tradeCancel", Json::obj(), droid::Runnable());
  expectNothingFound();
}

// The cellar's service characters.
TEST_F(TextFit, TheCellarsServicesInEveryLanguageAtEverySize) {
  enter();
  downTheHatch();
  sweep({
      talk("bank", "npc-banco"),
      {"depot",
       [this] {
         ask("interact", Json::obj("entityId", "npc-banco"));
         settle();
         click("bank.depot");
       },
       [this] { shut(); }},
      // The panel of the first stored entry, picked.
      {"depot detail",
       [this] {
         ask("interact", Json::obj("entityId", "npc-banco"));
         settle();
         click("bank.depot");
         clickFirst("depot.item.");
         EXPECT_TRUE(view("depot.name")) << "no entry's panel opened";
       },
       [this] { shut(); }},
      talk("blessings", "npc-monge"),
      talk("travel", "npc-viagem"),
      talk("arena", "npc-arena"),
  });
  expectNothingFound();
}

}  // namespace
}  // namespace orvek
