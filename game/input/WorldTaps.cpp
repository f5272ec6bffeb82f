// What a tap on the world does (an armed ground target, talking, walking up
// to a character out of reach first, a campfire, a loot bag or ground item,
// a creature, a sign, walking), the E key's
// nearest character, the quick loot preference and the viewport report.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/audio/NativeAudio.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/diag/StoredSetting.h"
#include "game/input/CommandContext.h"
#include "game/input/InventoryTargets.h"
#include "game/input/NativeDrag.h"
#include "game/input/PlayerCommands.h"
#include "game/input/TutorialSteps.h"
#include "game/items/LootPick.h"
#include "game/net/GameSocket.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/world/Camera.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

constexpr int kMostTiles = 64;

}  // namespace

void PlayerCommands::tap(int x, int y, const std::string& speaker) {
  const droid::JSONObject me = state.player();
  if (GuildScene::spectator(me)) return;
  approach = {};
  if (!areaSelection.empty()) {
    const std::string armed = areaSelection;
    areaSelection.clear();
    if (armed.rfind("rune:", 0) == 0) {
      action("use", Json::obj("itemId", armed.substr(5), "x", x, "y", y));
    } else {
      action("cast", Json::obj("skillId", armed, "x", x, "y", y));
    }
    return;
  }
  const int floor = intOf(me, "floor", 0);
  if (!speaker.empty()) {
    // A character's name and hints stand above its head, over the cell of
    // whoever stands there: a tap on that cell talks to the one standing
    // on it, whose body is what the tap is on; elsewhere to the label's.
    std::string standing;
    for (const droid::JSONObject& e : Json::list(Json::array(state.snapshot, "entities"))) {
      if (e.optString("kind") == "npc" && intOf(e, "x", 0) == x && intOf(e, "y", 0) == y &&
          intOf(e, "floor", 0) == floor) {
        standing = e.optString("id");
        break;
      }
    }
    talkTo(standing.empty() ? speaker : standing);
    return;
  }
  if (GuildScene::tap(activity, x, y)) return;
  const std::string tile =
      std::to_string(floor) + "/" + std::to_string(x) + "/" + std::to_string(y);
  if (Json::object(state.worldDocument, "campfires").has(tile)) {
    action("campfireOpen", Json::obj("x", x, "y", y, "floor", floor));
    return;
  }
  const droid::JSONArray entities = Json::array(state.snapshot, "entities");
  auto at = [&](const droid::JSONObject& e, int row) {
    return intOf(e, "x", 0) == x && intOf(e, "y", 0) == row && intOf(e, "floor", 0) == floor;
  };
  for (const droid::JSONObject& e : Json::list(entities)) {
    if (!at(e, y)) continue;
    const std::string kind = e.optString("kind");
    if (kind == "npc") {
      talkTo(e.optString("id"));
      return;
    }
    if (kind == "loot") {
      if (quickLoot()) {
        action("collectLoot", Json::obj("bagId", e.optString("id"), "all", true));
      } else {
        if (activity.audio) activity.audio->sound("open_chest");
        if (openLoot) openLoot(e.optString("id"));
      }
      return;
    }
    if (kind == "item") {
      action("collectLoot", Json::obj("bagId", e.optString("id"), "all", true));
      return;
    }
    if (chooseCombatant(e)) return;
  }
  for (const droid::JSONObject& e : Json::list(entities)) {
    if (!at(e, y + 1)) continue;
    const std::string kind = e.optString("kind");
    if (kind == "npc") {
      talkTo(e.optString("id"));
      return;
    }
    if (kind == "loot" || kind == "item") continue;
    if (chooseCombatant(e)) return;
  }
  // A sign with a conversation talks instead of being walked to.
  const std::string sign = "sign/" + tile;
  if (Json::object(state.worldDocument, "genesisSources").has(sign)) {
    genesisRequest("genesisOpen", sign, "", "");
    return;
  }
  walkTo(x, y);
}

namespace {

// Steps between two cells, diagonals counting one.
int apart(int x1, int y1, int x2, int y2) { return std::max(std::abs(x1 - x2), std::abs(y1 - y2)); }

// The entity of the id on the floor, or an empty handle (not an empty
// object, which would read as a character standing at the origin).
droid::JSONObject onFloor(const droid::JSONObject& snapshot, const std::string& id, int floor) {
  for (const droid::JSONObject& e : Json::list(Json::array(snapshot, "entities"))) {
    if (e.optString("id") == id) {
      return intOf(e, "floor", 0) == floor ? e : droid::JSONObject(nullptr);
    }
  }
  return droid::JSONObject(nullptr);
}

}  // namespace

void PlayerCommands::talkTo(const std::string& id) {
  approach = {};
  const droid::JSONObject me = state.player();
  const int floor = intOf(me, "floor", 0);
  const int px = intOf(me, "x", 0);
  const int py = intOf(me, "y", 0);
  const droid::JSONObject npc = onFloor(state.snapshot, id, floor);
  WorldView* scene = activity.scene();
  if (!npc || !scene || apart(px, py, intOf(npc, "x", 0), intOf(npc, "y", 0)) <= 1) {
    action("interact", Json::obj("entityId", id));
    return;
  }
  // Out of reach: walk to the free cell beside it nearest the player, as a
  // chase walks up to what it attacks, and talk on arrival.
  const int nx = intOf(npc, "x", 0);
  const int ny = intOf(npc, "y", 0);
  std::optional<std::pair<int, int>> best;
  int bestSteps = std::numeric_limits<int>::max();
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) {
      if ((dx == 0 && dy == 0) || !scene->canWalk(nx + dx, ny + dy, floor)) continue;
      const int steps = std::abs(nx + dx - px) + std::abs(ny + dy - py);
      if (steps < bestSteps) {
        bestSteps = steps;
        best = std::make_pair(nx + dx, ny + dy);
      }
    }
  }
  if (!best) {
    // Nowhere to stand beside it: the server decides whether this reaches.
    action("interact", Json::obj("entityId", id));
    return;
  }
  walk(best->first, best->second, droid::Runnable([this] { approach = {}; }));
  approach = Approach{id, best->first, best->second, floor};
}

void PlayerCommands::approachStep() {
  if (approach.id.empty()) return;
  const droid::JSONObject me = state.player();
  const int floor = intOf(me, "floor", 0);
  const droid::JSONObject npc = onFloor(state.snapshot, approach.id, floor);
  if (!npc || floor != approach.floor) {
    approach = {};
    return;
  }
  const int px = intOf(me, "x", 0);
  const int py = intOf(me, "y", 0);
  const bool beside = apart(px, py, intOf(npc, "x", 0), intOf(npc, "y", 0)) <= 1;
  const bool arrived = px == approach.x && py == approach.y;
  if (!beside && !arrived) return;
  const std::string id = approach.id;
  approach = {};
  action("interact", Json::obj("entityId", id));
}

bool PlayerCommands::groundTouch(droid::View* view, droid::MotionEvent& event) {
  const int kind = event.getActionMasked();
  if (kind == droid::MotionEvent::ACTION_DOWN) {
    groundGesture = nullptr;
    const auto cell = NativeDrag::tile(&activity, event.getRawX(), event.getRawY());
    if (cell && state.snapshot && areaSelection.empty()) {
      const int floor = intOf(state.player(), "floor", 0);
      for (const droid::JSONObject& e : Json::list(Json::array(state.snapshot, "entities"))) {
        if (e.optString("kind") != "item" || intOf(e, "floor", 0) != floor ||
            intOf(e, "x", 0) != cell->first || intOf(e, "y", 0) != cell->second) {
          continue;
        }
        const std::string bagId = e.optString("id");
        const droid::JSONObject item = Json::object(e, "item");
        // The world view holds this listener and the activity holds the
        // view: the gesture sees the activity weakly.
        std::weak_ptr<CommandContext> weak = activity.sharedCommandContext();
        auto gesture = std::make_shared<NativeDrag::Gesture>(
            &activity, view, item,
            [weak] {
              const std::shared_ptr<CommandContext> self = weak.lock();
              return self && self->state().gameBuilt.load();
            },
            [weak, bagId, item](float x, float y) {
              if (const std::shared_ptr<CommandContext> self = weak.lock()) {
                self->commands().dropGround(bagId, item, x, y);
              }
            });
        groundGesture = [gesture](droid::View* delivering, droid::MotionEvent& touch) {
          return gesture->onTouch(delivering, touch);
        };
        break;
      }
    }
  }
  if (!groundGesture) return false;
  // Held for the call: the gesture's own drop may replace the member.
  const auto gesture = groundGesture;
  const bool consumed = gesture(view, event);
  if (kind == droid::MotionEvent::ACTION_UP || kind == droid::MotionEvent::ACTION_CANCEL) {
    groundGesture = nullptr;
  }
  return consumed;
}

void PlayerCommands::dropGround(const std::string& bagId, droid::JSONObject item, float x,
                                float y) {
  // On the open inventory: the whole pile into the cell or bag there, no
  // amount asked; elsewhere on the window nothing.
  if (InventoryTargets* inventory = activity.openInventory();
      inventory && inventory->holdsPoint(x, y)) {
    const droid::JSONObject to = inventory->targetAt(x, y);
    if (!to) return;
    droid::JSONArray items;
    items.put(Json::obj("id", item.optString("id"), "quantity", item.optLong("quantity", 1)));
    action("collectLoot", Json::obj("bagId", bagId, "items", items, "to", to));
    return;
  }
  if (NativeDrag::hudControl(&activity, x, y)) return;
  const auto cell = NativeDrag::tile(&activity, x, y);
  if (!cell) return;
  action("moveGroundItem", Json::obj("bagId", bagId, "to",
                                     Json::obj("x", cell->first, "y", cell->second, "z",
                                               intOf(state.player(), "floor", 0))));
}

void PlayerCommands::interactNearest() {
  const droid::JSONObject me = state.player();
  const int floor = intOf(me, "floor", 0);
  const double px = me.optDouble("x", 0), py = me.optDouble("y", 0);
  droid::JSONObject best(nullptr);
  double bestDistance = 0;
  for (const droid::JSONObject& e : Json::list(Json::array(state.snapshot, "entities"))) {
    if (e.optString("kind") != "npc") continue;
    const double distance =
        intOf(e, "floor", 0) == floor
            ? std::max(std::fabs(e.optDouble("x", 0) - px), std::fabs(e.optDouble("y", 0) - py))
            : std::numeric_limits<double>::infinity();
    if (!best || distance < bestDistance) {
      best = e;
      bestDistance = distance;
    }
  }
  if (best) {
    action("interact", Json::obj("entityId", best.optString("id")));
  } else {
    notices.toast(activity.t("pad.interact.none"), true);
  }
}

void PlayerCommands::collectLoot() {
  if (TutorialSteps* tutorial = activity.tutorial(); tutorial && tutorial->practice("loot")) return;
  const std::vector<std::string> bags = LootPick::bags(state.snapshot);
  if (bags.empty()) {
    notices.toast(activity.t("main.loot.none"), true);
    return;
  }
  for (const std::string& bag : bags) {
    action("collectLoot", Json::obj("bagId", bag, "all", true));
  }
}

bool PlayerCommands::quickLoot() {
  return activity.preferences &&
         StoredSetting::flag(&activity, *activity.preferences, state.key("quickLoot"), false);
}

void PlayerCommands::quickLoot(bool on) {
  if (activity.preferences)
    activity.preferences->edit().putBoolean(state.key("quickLoot"), on).apply();
}

void PlayerCommands::sendViewport() {
  WorldView* worldView = activity.scene();
  if (!state.gameBuilt || !state.snapshot || !worldView || !state.socket ||
      !state.socket->isReady())
    return;
  const int w = worldView->getWidth(), h = worldView->getHeight();
  if (w <= 0 || h <= 0) return;
  const int s = static_cast<int>(Camera::shortSide(4));
  int columns = s, rows = s;
  if (h < w) columns = std::min(kMostTiles, (w * s + h - 1) / h);
  if (h > w) rows = std::min(kMostTiles, (h * s + w - 1) / w);
  if (lastViewport == std::make_pair(columns, rows)) return;
  if (actionAfter("viewport", Json::obj("columns", columns, "rows", rows), droid::Runnable()) !=
      0) {
    lastViewport = {columns, rows};
  }
}

}  // namespace orvek
