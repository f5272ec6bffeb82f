// Rune crafting: whether the item card offers it, and the recipe list whose
// chosen line becomes "craftRune". Everything else a recipe needs is the
// server's to check.
#include <memory>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/session/GameState.h"
#include "game/ui/Immersive.h"

namespace orvek {

// Passes only when the catalogue has recipes, the item's base id is the crafting material and the
// player's class is listed. A missing or empty class list therefore refuses everyone.
bool PlayerCommands::canCraftRunes(droid::JSONObject item) {
  const droid::JSONObject crafting = Json::object(state.catalog, "runeCrafting");
  if (!crafting.has("recipes")) return false;
  if (state.baseOf(item) != crafting.optString("materialId")) return false;
  const std::string own = state.player().optString("classId");
  const droid::JSONArray classes = Json::array(crafting, "classes");
  for (int i = 0; i < classes.length(); ++i) {
    if (classes.optString(i) == own) return true;
  }
  return false;
}

// Builds one line per recipe in the same order, so the position of the chosen line is also the
// recipe's index. The recipe's id finds the display name among the catalogue's runes and is later
// sent as "runeId".
void PlayerCommands::chooseRuneRecipe(const std::string& itemId) {
  const std::vector<droid::JSONObject> recipes =
      Json::list(Json::array(Json::object(state.catalog, "runeCrafting"), "recipes"));
  const droid::JSONArray runes = Json::array(state.catalog, "runes");
  std::vector<std::string> lines;
  lines.reserve(recipes.size());
  for (const droid::JSONObject& recipe : recipes) {
    // The blanks count goes in twice: as a bare number for tp and as formatted text for the line.
    lines.push_back(activity.i18n->tp("runeCraft.recipe", intOf(recipe, "blanks", 0),
                                      Json::find(runes, recipe.optString("id")).optString("name"),
                                      activity.i18n->integer(intOf(recipe, "blanks", 0)),
                                      activity.i18n->integer(intOf(recipe, "mana", 0))));
  }
  droid::AlertDialog::Builder builder(&activity);
  builder.setTitle(activity.t("runeCraft.title"));
  // The choice comes after this method has returned, so the handler holds its own copies of the
  // list and the item id. The index then still fits the lines shown, even if the catalogue has
  // been replaced meanwhile. It also captures this, so the commands must still exist when a line
  // is chosen.
  builder.setItems(lines, [this, recipes, itemId](droid::Dialog*, int which) {
    // With three recipes only 0 to 2 pass; any other index sends nothing.
    if (which < 0 || which >= static_cast<int>(recipes.size())) return;
    action("craftRune", Json::obj("itemId", itemId, "runeId",
                                  recipes[static_cast<size_t>(which)].optString("id")));
  });
  builder.setNegativeButton(activity.t("main.dialog.cancel"), nullptr);
  std::shared_ptr<droid::AlertDialog> dialog = builder.create();
  Immersive::show(dialog.get());
}

}  // namespace orvek
