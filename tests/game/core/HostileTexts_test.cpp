// Every window that shows what a server sends, opened on the real activity
// in the world over the local world's own states and replies with every
// server text a megabyte long: no text the window lays out is longer than
// the longest a window shows. The texts reach the windows as the readers'
// input, not through the game connection (which cuts every text too), so
// that a reader that forgets to cut is found here.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/graphics/text_shape.h"
#include "game/chat/NativeChatPopover.h"
#include "game/common/Json.h"
#include "game/common/PlainText.h"
#include "game/core/content_world_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/features/FeatureWindows.h"
#include "game/features/NativeArena.h"
#include "game/features/NativeGenesis.h"
#include "game/features/Shops.h"
#include "game/inventory/NativeLoot.h"
#include "game/session/GameState.h"
#include "game/session/WindowShell.h"
#include "game/windows/NativeVip.h"

namespace droid::gfx {
void resetShapeCacheForTesting();
}

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;

// The names by which a window finds a row or a picture, or routes a
// message: left as sent, so that every row still reaches its window.
bool looksUp(const std::string& key) {
  static const char* const kNames[] = {
      "id",    "kind",   "role",  "type",     "view",  "epoch",     "terrain", "rarity",
      "icon",  "url",    "art",   "picture",  "sound", "direction", "element", "state",
      "phase", "status", "floor", "language", "sex",   "key",       "slot"};
  for (const char* name : kNames) {
    if (key == name) return true;
  }
  return key.size() > 2 && key.compare(key.size() - 2, 2, "Id") == 0;
}

// Every text of the value a megabyte long (its own text first), but the
// names of looksUp, the map's tiles and the equipment's ids.
void lengthen(const droid::Obj& value, const std::string& key);
droid::Obj lengthened(const droid::Obj& value, const std::string& key) {
  if (value.index() == 5 && !looksUp(key)) {
    static const std::string kMegabyte(1 << 20, 'W');
    return droid::Obj(std::get<5>(value) + kMegabyte);
  }
  lengthen(value, key);
  return value;
}
void lengthen(const droid::Obj& value, const std::string& key) {
  if (value.index() == 6) {
    JSONObject object = std::get<6>(value);
    for (const std::string& name : object.keys()) {
      // The tiles, and the equipment's item ids under their slots' names.
      if (name == "map" || name == "equipment") continue;
      object.put(name, lengthened(object.opt(name), name));
    }
  } else if (value.index() == 7) {
    JSONArray array = std::get<7>(value);
    for (int i = 0; i < array.length(); ++i) array.put(i, lengthened(array.opt(i), key));
  }
}

class HostileTexts : public test::ContentWorldTest {
 protected:
  // What the window lays out of the message: the shaping of the longest
  // text and of all of them, while it is handed out, opened and drawn.
  struct Shaped {
    long long longest = 0;
    long long units = 0;
    bool shown = false;
  };
  Shaped open(const JSONObject& message, const std::function<bool(MainActivity&)>& show) {
    activity->closeDialog();
    advance(0);
    droid::gfx::resetShapeCacheForTesting();
    const long long before = droid::gfx::shapeStats().units;
    MainActivityProbe::handOut(*activity, message, message, 0, 0);
    advance(0);
    Shaped out;
    out.shown = show(*activity);
    advance(0);
    frame();
    advance(50);
    frame();
    out.longest = droid::gfx::shapeStats().longest;
    out.units = droid::gfx::shapeStats().units - before;
    return out;
  }

  // The seed as the connection hands it over; the trade seed with the
  // trade its partner accepted, as the local world sends it.
  static JSONObject prepared(const std::string& name) {
    JSONObject state = resolved(seed(name));
    if (name == "state") {
      // Lines on two channels and a private one, and events, as the local
      // world sends them.
      JSONArray messages;
      messages.put(droid::Obj(Json::obj("id", "m1", "channel", "global", "senderId", "p-caio/caio",
                                        "senderName", "Caio", "text", "Bom dia!", "time", 1000.0)));
      messages.put(droid::Obj(Json::obj("id", "m2", "channel", "mundo", "senderId", "p-caio/caio",
                                        "senderName", "Caio", "text", "Alguém?", "time", 1001.0)));
      messages.put(droid::Obj(Json::obj("id", "m3", "channel", "private", "senderId", "p-caio/caio",
                                        "senderName", "Caio", "recipientName", "Ayla", "text", "Oi",
                                        "time", 1002.0)));
      state.getJSONObject("social").put("messages", messages);
      JSONArray events;
      events.put(droid::Obj(
          Json::obj("id", "e1", "type", "info", "text", "Bem-vindo!", "createdAt", 1000.5)));
      state.put("events", events);
      return state;
    }
    if (name != "trade-state") return state;
    const std::vector<JSONObject> inventory =
        Json::list(Json::array(state.getJSONObject("player"), "inventory"));
    JSONArray items;
    if (!inventory.empty()) {
      JSONObject row = Json::copy(inventory.front());
      row.put("quantity", 1);
      items.put(droid::Obj(row));
    }
    const auto side = [](const JSONArray& lines, int gold) {
      return Json::obj("items", lines, "gold", gold, "confirmed", false);
    };
    state.put("trade", Json::obj("id", "t1", "state", "open", "partner", Json::obj("name", "Bruna"),
                                 "mine", side(JSONArray(), 0), "theirs", side(items, 5)));
    return state;
  }
};

// A window of a dialog of its own is shown.
bool dialog(MainActivity& a) { return a.windows().openDialog != nullptr; }

TEST_F(HostileTexts, EveryWindowLaysOutItsServerTextsCut) {
  const auto feature = [](const char* view) {
    return [view](MainActivity& a, const JSONObject& m) {
      MainActivityProbe::feature(a, m.getJSONObject("feature"));
      return dialog(a) && a.windows().windowKey.find(view) != std::string::npos;
    };
  };
  const auto service = [](MainActivity& a, const JSONObject& m) {
    MainActivityProbe::shops(a)->shop(m.getJSONObject("interaction"));
    return dialog(a);
  };
  struct Case {
    const char* name;
    const char* seed;
    std::function<bool(MainActivity&, const JSONObject&)> open;
  } cases[] = {
      {"chat", "state",
       [](MainActivity& a, const JSONObject&) {
         if (NativeChatPopover::isOpen(&a)) {
           a.refreshChat();
         } else {
           a.chat();
         }
         return NativeChatPopover::isOpen(&a);
       }},
      {"party", "state",
       [](MainActivity& a, const JSONObject&) {
         a.team();
         return dialog(a);
       }},
      {"friends", "state",
       [](MainActivity& a, const JSONObject&) {
         NativeVip::open(&a);
         return dialog(a);
       }},
      {"events", "state",
       [](MainActivity& a, const JSONObject&) {
         a.events();
         return dialog(a);
       }},
      {"season pass", "state",
       [](MainActivity& a, const JSONObject&) {
         FeatureWindows::pass(&a);
         return dialog(a);
       }},
      {"HUD", "state",
       [](MainActivity& a, const JSONObject&) {
         a.updateHud();
         return a.hud() != nullptr;
       }},
      {"mail", "social-mail-0", feature("mail")},
      {"hunts", "social-hunts-0", feature("hunt")},
      {"ranking", "social-ranking-0", feature("ranking")},
      {"market", "social-market-0", feature("plunder")},
      {"wallet", "social-wallet-0", feature("plunder")},
      {"skin boxes", "interact-npc-caixas-0", feature("survival")},
      {"conversation", "interact-npc-guia-0",
       [](MainActivity& a, const JSONObject& m) {
         MainActivityProbe::genesis(a)->genesisWindow(m.getJSONObject("genesis"));
         return dialog(a);
       }},
      {"merchant", "interact-npc-mercador-0", service},
      {"bank", "interact-npc-banco-0", service},
      {"depot", "interact-npc-banco-0",
       [](MainActivity& a, const JSONObject& m) {
         a.state().depotChosen = true;
         MainActivityProbe::shops(a)->shop(m.getJSONObject("interaction"));
         return dialog(a);
       }},
      {"blessings", "interact-npc-monge-0", service},
      {"travel", "interact-npc-viagem-0", service},
      {"arena", "interact-npc-arena-0", service},
      {"loot", "loot-state",
       [](MainActivity& a, const JSONObject& m) {
         for (const JSONObject& row : Json::list(Json::array(m, "entities"))) {
           if (row.optString("kind") != "loot") continue;
           NativeLoot::open(&a, row.optString("id"));
           return dialog(a);
         }
         return false;
       }},
      {"trade", "trade-state",
       [](MainActivity& a, const JSONObject&) {
         return dialog(a) && a.windows().windowKey == "trade";
       }},
  };
  // The longest text a window lays out, with the client's own words
  // around a cut one.
  constexpr long long kLongest = plaintext::kTextUnits + plaintext::kLineUnits;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const JSONObject plain = prepared(c.seed);
    const Shaped sent = open(plain, [&](MainActivity& a) { return c.open(a, plain); });
    ASSERT_TRUE(sent.shown);
    JSONObject hostile = prepared(c.seed);
    lengthen(droid::Obj(hostile), "");
    const Shaped got = open(hostile, [&](MainActivity& a) { return c.open(a, hostile); });
    ASSERT_TRUE(got.shown);
    EXPECT_LE(got.longest, kLongest);
    // What the plain window lays out is cut by none of the bounds.
    EXPECT_LE(sent.longest, plaintext::kNameUnits * 2);
    std::printf("%-14s plain %6lld units, longest %4lld; hostile %7lld units, longest %lld\n",
                c.name, sent.units, sent.longest, got.units, got.longest);
  }
}

}  // namespace
}  // namespace orvek
