/*
 * Reads the player, class names and preference keys out of the session's plain data, without
 * changing it.
 */
#include "game/session/GameState.h"

#include "game/common/Json.h"
#include "game/common/PlainText.h"

namespace orvek {

droid::JSONObject GameState::player() const { return Json::object(snapshot, "player"); }

std::string GameState::baseOf(const droid::JSONObject& item) {
  // Presence decides, not content: an empty "baseId" is still returned.
  return item.has("baseId") ? item.optString("baseId") : item.optString("id");
}

std::string GameState::className(const std::string& classId, const std::string& sex,
                                 const I18n& i18n) const {
  if (classId.empty()) return "";
  const droid::JSONObject record = Json::find(Json::array(catalog, "classes"), classId);
  if (!record) return "";
  // Without a localized catalogue the plain name is used and `sex` has no effect; both are cut to
  // the same length.
  return plaintext::cut(localizedCatalog ? localizedCatalog->forSex(record, "name", sex, i18n)
                                         : Json::text(record, "name"),
                        plaintext::kNameUnits);
}

bool GameState::npcWindow(const std::string& key) {
  return key == "shop" || key == "bank" || key == "depot" || key == "travel" ||
         key == "blessings" || key == "arena";
}

std::string GameState::key(const std::string& name) const {
  // Account "7", character "42" and name "zoom" give "character.7.42.zoom".
  return "character." + account + "." + characterId + "." + name;
}

}  // namespace orvek
