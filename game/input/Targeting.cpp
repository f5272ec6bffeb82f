// Which creature or player the character fights. The server keeps the
// character's target; the client reads it from each snapshot and only asks
// for changes ("attack", "selectTarget", "cancelAttack").
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "droid/lang/jstr.h"
#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"
#include "game/input/CommandContext.h"
#include "game/input/HudControls.h"
#include "game/input/PlayerCommands.h"
#include "game/input/TutorialSteps.h"
#include "game/pvp/GuildScene.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/world/TargetSelection.h"
#include "game/world/WorldView.h"

namespace orvek {

namespace {

// Presses closer together than this cycle through the visible creatures.
constexpr int64_t kCycleMs = 2000;

// Ascending, with not-a-number after every number and equal to itself:
// negative, 0 or positive.
int order(double a, double b) {
  // A plain < would make not-a-number tie with every number, which is not a consistent ordering
  // and which std::stable_sort must not be given.
  const bool na = std::isnan(a), nb = std::isnan(b);
  if (na || nb) return na == nb ? 0 : (na ? 1 : -1);
  return a < b ? -1 : (a > b ? 1 : 0);
}

// A missing "hp" reads as not-a-number, so such an entity counts as not alive here, unlike in
// visibleMonsters.
bool alive(const droid::JSONObject& entity) { return entity.optDouble("hp") > 0; }

}  // namespace

// Projects each creature's tile into view pixels, drops those not wholly visible and sorts the
// rest. Without a world view or a positive tile size the list is empty, which attackSelected
// treats as no creature to attack.
std::vector<droid::JSONObject> PlayerCommands::visibleMonsters() {
  WorldView* worldView = activity.scene();
  std::vector<droid::JSONObject> out;
  if (!worldView) return out;
  const float tile = worldView->tileSize.load();
  if (!(tile > 0)) return out;
  const float originX = worldView->cameraX.load(), originY = worldView->cameraY.load();
  const float width = static_cast<float>(worldView->getWidth());
  const float height = static_cast<float>(worldView->getHeight());
  const droid::JSONObject self = state.player();
  const int floor = intOf(self, "floor", 0);
  const droid::JSONArray entities = Json::array(state.snapshot, "entities");
  struct Candidate {
    droid::JSONObject entity;
    double tiles, straight;
    std::string id;
  };
  std::vector<Candidate> candidates;
  // If the player's own position is missing, every distance becomes not-a-number, all compare
  // equal and the ids alone set the order.
  const double px = self.optDouble("x"), py = self.optDouble("y");
  const int count = entities.length();
  for (int i = 0; i < count; ++i) {
    droid::JSONObject entity = entities.optJSONObject(i);
    if (!entity || entity.optString("kind") != "monster") continue;
    // A present "hp" of 0 or less excludes it; an absent one does not.
    if (entity.optDouble("hp") <= 0) continue;
    if (intOf(entity, "floor", 0) != floor) continue;
    const double x = entity.optDouble("x"), y = entity.optDouble("y");
    const float sx = static_cast<float>(x) * tile + originX;
    const float sy = static_cast<float>(y) * tile + originY;
    // The far edge may touch the border: with tiles of 32 and a width of 320, a left edge at 288
    // passes and one at 289 does not.
    if (sx < 0 || sy < 0 || sx + tile > width || sy + tile > height) continue;
    const double dx = x - px, dy = y - py;
    // The first distance is the larger of the two axis offsets: offsets (3, 1) and (3, 3) are both
    // 3 tiles away, and the straight distances 3.16 and 4.24 then put the first one ahead.
    candidates.push_back(Candidate{entity, std::max(std::fabs(dx), std::fabs(dy)),
                                   std::hypot(dx, dy), entity.optString("id")});
  }
  std::stable_sort(candidates.begin(), candidates.end(),
                   [](const Candidate& a, const Candidate& b) {
                     if (int c = order(a.tiles, b.tiles)) return c < 0;
                     if (int c = order(a.straight, b.straight)) return c < 0;
                     // The id settles full ties, so the order does not depend on how the snapshot
                     // lists its entities.
                     return droid::jstr::compareTo(a.id, b.id) < 0;
                   });
  out.reserve(candidates.size());
  for (Candidate& c : candidates) out.push_back(std::move(c.entity));
  return out;
}

// An allied target gives the same empty handle as no target, so callers need one test.
droid::JSONObject PlayerCommands::selectedEnemy() {
  droid::JSONObject target = TargetSelection::target(state.snapshot, state.targetId);
  if (!target || target.optBoolean("allied", false)) return droid::JSONObject(nullptr);
  return target;
}

bool PlayerCommands::chooseCombatant(droid::JSONObject entity) {
  const std::string kind = entity.optString("kind");
  const std::string id = entity.optString("id");
  if (kind == "monster" && alive(entity)) {
    // The creature is not stored as the target here; dropTargetOffScreen takes it over once a
    // snapshot names it as the player's target.
    state.targetId.clear();
    action("attack", Json::obj("targetId", id));
    return true;
  }
  if (kind == "player") {
    // The first touch selects a player, the second attacks it.
    const bool attack =
        id == state.targetId && !entity.optBoolean("allied", false) && alive(entity);
    // Must follow the comparison above: assigned earlier, the ids would already match and the
    // first touch would attack. Touching a selected player who is allied or dead only sends
    // "selectTarget" again.
    state.targetId = id;
    action(attack ? "attack" : "selectTarget", Json::obj("targetId", id));
    return true;
  }
  return false;
}

// Tries in turn: cancelling when the HUD is in that mode, the tutorial's practice step, the
// selected player, then the visible creatures. The first that applies ends the press.
void PlayerCommands::attackSelected() {
  HudControls* hud = activity.hudControls();
  if (hud && hud->cancelling()) {
    cancelTarget();
    return;
  }
  if (TutorialSteps* tutorial = activity.tutorial(); tutorial && tutorial->practice("target"))
    return;
  const int floor = intOf(state.player(), "floor", 0);
  const droid::JSONArray entities = Json::array(state.snapshot, "entities");
  const int count = entities.length();
  for (int i = 0; i < count; ++i) {
    const droid::JSONObject entity = entities.optJSONObject(i);
    // A selected player who is dead, allied or on another floor does not stop the command; the
    // search runs out and a creature is picked instead.
    if (!entity || entity.optString("id") != state.targetId) continue;
    if (entity.optString("kind") == "player" && alive(entity) &&
        !entity.optBoolean("allied", false) && intOf(entity, "floor", 0) == floor) {
      action("attack", Json::obj("targetId", state.targetId));
      return;
    }
  }
  const std::vector<droid::JSONObject> monsters = visibleMonsters();
  if (monsters.empty()) {
    state.targetId.clear();
    notices.toast(activity.t("main.combat.no_monster"), true);
    return;
  }
  const int64_t now = droid::SystemClock::uptimeMillis();
  // Each pick restarts the window: after one at 5000 ms, a press at 6500 cycles on, and the next
  // at 9000, 2500 ms later, starts afresh from the current target.
  const bool cycling = now - attackCycleAt <= kCycleMs && !attackCycleTarget.empty();
  // While cycling, the step starts from the creature picked last and not from state.targetId,
  // which each pick clears and only a later snapshot refills. Quick presses thus need not wait for
  // the server.
  const std::string picked =
      TargetSelection::next(monsters, cycling ? attackCycleTarget : state.targetId, cycling);
  attackCycleTarget = picked;
  attackCycleAt = now;
  state.targetId.clear();
  action("attack", Json::obj("targetId", picked));
}

void PlayerCommands::cancelTarget() {
  // Cleared before updateHud runs, so the HUD is refreshed with the target already gone.
  state.targetId.clear();
  action("cancelAttack", droid::JSONObject());
  activity.updateHud();
}

// A spectator has no target. Otherwise a living selected player still in the snapshot is kept,
// even if the server names someone else; failing that, the server's target is adopted if the
// snapshot has it, and the selection is cleared if not.
void PlayerCommands::dropTargetOffScreen() {
  const droid::JSONObject self = state.player();
  if (GuildScene::spectator(self)) {
    state.targetId.clear();
    return;
  }
  if (!state.targetId.empty()) {
    const EntityRows& rows = entitiesById(state.snapshot);
    // Walks all rows under the id, since one that is not a living player does not rule out another
    // that is.
    for (const auto* row = rows.find(state.targetId); row != nullptr; row = rows.next(row)) {
      if (row->row.optString("kind") == "player" && alive(row->row)) return;
    }
  }
  const std::string serverTarget = self.optString("target");
  if (TargetSelection::target(state.snapshot, serverTarget)) {
    state.targetId = serverTarget;
  } else {
    state.targetId.clear();
  }
}

}  // namespace orvek
