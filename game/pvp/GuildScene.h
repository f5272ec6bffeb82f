#pragma once
// The guild-war scene of the world view. Until the competitive modes exist
// it is neutral: no cell belongs to a war, and it adds no actors, props or
// effects to the scene. Whether the player only watches one is read from the
// player record all the same, so every caller already treats spectators right.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class GuildScene {
 public:
  // The name under which the scene labels the guild master (set by the
  // world view from its translations).
  std::string masterTitle;

  // Whether the player only watches a guild war: the player's "gvg" object has
  // an "id" and a negative "side".
  static bool spectator(const droid::JSONObject& player) {
    if (!player) return false;
    const droid::JSONObject gvg = player.optJSONObject("gvg");
    return gvg && gvg.has("id") && gvg.optInt("side", 0) < 0;
  }
  // Whether a guild war holds the player: the player's "gvg" object has an
  // "id" and either a "respawn" above 0 or the "phase" "result".
  static bool locked(const droid::JSONObject& player) {
    if (!player) return false;
    const droid::JSONObject gvg = player.optJSONObject("gvg");
    return gvg && gvg.has("id") &&
           (gvg.optInt("respawn", 0) > 0 || gvg.optString("phase") == "result");
  }
  // Whether a tap on the world tile was the war's (a structure, the war's
  // own controls); such a tap does nothing else.
  template <class Activity>
  static bool tap(Activity&, int, int) {
    return false;
  }
  // Whether the cell lies in the war area on the war's floor.
  static bool cameraCell(const droid::JSONObject&, int, int, int) { return false; }
  // Adds the frame's war actors to `actors`.
  template <class View>
  static void prepare(GuildScene&, View&, const droid::JSONObject&, std::vector<droid::JSONObject>&,
                      long long) {}
  // Whether the actor belongs to the war scene.
  static bool prop(const droid::JSONObject&) { return false; }
  // The label that the scene gives a prop it drew; an empty name for none.
  struct PropLabel {
    std::string id;
    std::string name;
    float x = 0;
    float y = 0;
    float hp = 0;
    float maxHp = 0;
  };
  // Draws a prop of the war scene.
  template <class View>
  static PropLabel draw(GuildScene&, View&, const droid::JSONObject&, long long) {
    return {};
  }
  // Draws a rider's war cosmetics at the foot point: the mount under the body
  // (`under`) or the ornaments over it.
  template <class View>
  static void cosmetics(View&, const droid::JSONObject&, long long, float, float,
                        const std::string&, bool) {}
  // Draws the war's projectiles and impacts.
  template <class View>
  static void effects(GuildScene&, View&, const droid::JSONObject&, long long) {}
};

}  // namespace orvek
