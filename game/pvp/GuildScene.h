#pragma once
// The guild-war scene of the world view. Until the competitive modes exist
// it is neutral: nobody watches a war, no cell belongs to one, and it adds
// no actors, props or effects to the scene.

#include <vector>

#include "droid/data/json.h"

namespace orvek {

class GuildScene {
 public:
  // Whether the player only watches a guild war.
  static bool spectator(const droid::JSONObject&) { return false; }
  // Whether the cell lies in the war area on the war's floor.
  static bool cameraCell(const droid::JSONObject&, int, int, int) { return false; }
  // Adds the frame's war actors to `actors`.
  template <class View>
  static void prepare(GuildScene&, View&, const droid::JSONObject&, std::vector<droid::JSONObject>&,
                      long long) {}
  // Whether the actor belongs to the war scene.
  static bool prop(const droid::JSONObject&) { return false; }
  // Draws the war's projectiles and impacts.
  template <class View>
  static void effects(GuildScene&, View&, const droid::JSONObject&, long long) {}
};

}  // namespace orvek
