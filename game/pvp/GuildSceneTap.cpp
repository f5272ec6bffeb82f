// What a tap on the war map means: the master and the portal open the war
// menu, an enemy tower that still stands is attacked, any other structure
// or building place is inspected.
#include <string>

#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/pvp/GuildScene.h"
#include "game/session/ActionSender.h"

namespace orvek {

namespace {

struct Area {
  int reach;
  int depth;
  bool attackable;
};

// Reach 2 and depth 5 make a castle's area five columns wide and five rows high, ending at its own
// row; towers get three by four, other kinds three by two.
Area areaOf(const std::string& kind) {
  if (kind == "castle") return {2, 5, false};
  if (kind == "cannon" || kind == "arrow") return {1, 4, true};
  return {1, 2, false};
}

}  // namespace

bool GuildScene::tap(GuildScene* scene, const droid::JSONObject& player, std::string& target,
                     ActionSender& actions, int column, int row) {
  const droid::JSONObject record =
      player ? player.optJSONObject("gvg") : droid::JSONObject(nullptr);
  if (!record) return false;
  if (spectator(player)) return true;
  // Tested before locked(), so the menu still opens for a player who is waiting to respawn or sees
  // the result.
  if (hit(record.optJSONObject("master"), column, row, 0, 2) ||
      hit(record.optJSONObject("portal"), column, row, 0, 2)) {
    actions.action("gvg", Json::obj("op", "menu"));
    return true;
  }
  if (locked(player)) return true;
  const int side = saturated<int>(record.optDouble("side", 0));
  // The first structure in record order that is hit takes the tap, even where areas overlap.
  for (const droid::JSONObject& structure : Json::list(Json::array(record, "structures"))) {
    const Area area = areaOf(structure.optString("kind"));
    if (!hit(structure, column, row, area.reach, area.depth)) continue;
    const int slot = saturated<int>(structure.optDouble("slot", 0));
    if (scene) scene->selectedSlot = slot;
    // An enemy tower with no hp left is inspected instead, as are castles and the player's own
    // towers.
    if (area.attackable && structure.optDouble("hp", 0) > 0 && side >= 0 &&
        saturated<int>(structure.optDouble("side", 0)) != side) {
      target = structure.optString("target");
      actions.action("attack", Json::obj("targetId", target));
    } else {
      actions.action("gvg", Json::obj("op", "inspect", "slot", slot));
    }
    return true;
  }
  // A tap beside everything clears the selection but still returns false, so the caller handles it
  // as an ordinary tap.
  if (record.has("id") && scene) scene->selectedSlot = -1;
  return false;
}

}  // namespace orvek
