/*
 * Picks targets from JSON rows by string key and keeps no state between calls. A lookup tries the
 * entity rows first and falls back to the guild-war structures under the player's "gvg", so a
 * living entity wins over a structure with the same key.
 */
#include "game/world/TargetSelection.h"

#include <cstddef>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"
#include "game/pvp/GuildScene.h"

namespace orvek {

std::string TargetSelection::next(const std::vector<droid::JSONObject>& candidates,
                                  const std::string& current, bool cycle) {
  if (candidates.empty()) throw droid::IllegalArgumentException("No monster to target");
  if (cycle) {
    for (std::size_t i = 0; i < candidates.size(); ++i) {
      // The modulo wraps the last candidate to the first: with three candidates and `current` at
      // index 2, (2 + 1) % 3 gives 0.
      if (candidates[i].optString("id") == current)
        return candidates[(i + 1) % candidates.size()].optString("id");
    }
  }
  return candidates.front().optString("id");
}

droid::JSONObject TargetSelection::target(const droid::JSONObject& state, const std::string& key) {
  if (key.empty() || !state) return nullptr;
  const droid::JSONObject player = state.optJSONObject("player");
  if (GuildScene::spectator(player)) return nullptr;
  if (state.optJSONArray("entities")) {
    const EntityRows& rows = entitiesById(state);
    // Several rows can share one id, so the walk goes on past a dead row or one of another kind. A
    // missing "hp" reads as 0 and counts as dead.
    for (const auto* row = rows.find(key); row != nullptr; row = rows.next(row)) {
      const droid::JSONObject& entity = row->row;
      const std::string kind = entity.optString("kind");
      if (kind != "monster" && kind != "player") continue;
      if (entity.optDouble("hp", 0) > 0) return entity;
    }
  }
  if (!player) return nullptr;
  const droid::JSONObject gvg = player.optJSONObject("gvg");
  if (!gvg) return nullptr;
  const droid::JSONArray structures = gvg.optJSONArray("structures");
  if (!structures) return nullptr;
  const int ownSide = intOf(gvg, "side", 0);
  for (int i = 0, n = structures.length(); i < n; ++i) {
    const droid::JSONObject structure = structures.optJSONObject(i);
    if (!structure || structure.optString("target") != key) continue;
    if (intOf(structure, "hp", 0) <= 0 || intOf(structure, "build", 0) >= 1) continue;
    const int side = intOf(structure, "side", 0);
    if (side == ownSide) continue;
    std::string name;
    const droid::JSONArray teams = gvg.optJSONArray("teams");
    // A side outside the team list leaves the name empty; the structure is still returned.
    if (teams && side >= 0 && side < teams.length()) {
      const droid::JSONObject team = teams.optJSONObject(side);
      if (team) name = team.optString("name");
    }
    // The merge writes into the copy, so the state's own structure does not gain these fields.
    droid::JSONObject result = Json::copy(structure);
    Json::merge(result, Json::obj("id", key, "kind", "gvg", "name", name));
    return result;
  }
  return nullptr;
}

std::string TargetSelection::characterKey(const droid::JSONObject& entity) {
  if (!entity) return "/";
  return entity.optString("id") + "/" + entity.optString("characterId");
}

}  // namespace orvek
