#pragma once
// What the feature windows share in laying out their columns, and the
// non-player character's own record and greeting. UI thread.

#include <memory>
#include <string>

#include "droid/data/json.h"

namespace droid {
class LinearLayout;
class View;
}  // namespace droid

namespace orvek {

class GameContext;

class NpcWindow {
 public:
  NpcWindow() = delete;

  // Appends the view to the vertical layout at full width (match-parent by
  // wrap-content) with a top margin of `gap` skin units.
  static void add(GameContext* activity, droid::LinearLayout* layout,
                  const std::shared_ptr<droid::View>& view, float gap);
  // The character's entry of the catalogue's "npcs": the one whose "id" is
  // the interaction's "entityId", else the first of the interaction's
  // "role", else an empty object.
  static droid::JSONObject person(GameContext* activity, const droid::JSONObject& interaction);
  // The interaction's "text" when not empty, else t("npc.greeting").
  static std::string greeting(GameContext* activity, const droid::JSONObject& interaction);
};

}  // namespace orvek
