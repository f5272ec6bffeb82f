/*
 * Picks a display name by trying sources in order. The three-argument name handles catalogue
 * monsters and NPCs and hands everything else to the two-argument one, which tries the translated
 * kind and then the record's own name.
 */
#include "game/labels/GuildLabels.h"

#include <mutex>
#include <set>
#include <variant>

#include "droid/lang/system.h"
#include "game/common/Json.h"
#include "game/i18n/I18n.h"

namespace orvek {

namespace {

// Logs each unknown kind once per process.
void unknownKind(const std::string& kind) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!seen.insert(kind).second) return;
  }
  // Logged after the lock is released, so other threads do not wait on the log.
  droid::Log::w("OrvekHud", "Unknown guild-war kind: " + kind);
}

}  // namespace

std::string GuildLabels::kind(const droid::JSONObject& entity) {
  if (!entity) return "";
  static const std::string key = "gvgKind";
  const droid::Obj value = entity.opt(key);
  // Only a real text counts; a number or a missing value gives the empty text and so no structure.
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  return "";
}

std::string GuildLabels::key(const std::string& kind) {
  // "stone" becomes "gvg.stoneMob", while other kinds are appended unchanged.
  return "gvg." + kind + (kind == "stone" || kind == "crystal" ? "Mob" : "");
}

std::string GuildLabels::name(const I18n& i18n, const droid::JSONObject& entity) {
  const std::string k = kind(entity);
  if (!k.empty()) {
    const std::string translation = key(k);
    if (i18n.has(translation)) return i18n.tv(translation, {});
    unknownKind(k);
  }
  return entity ? entity.optString("name") : std::string();
}

std::string GuildLabels::name(const I18n& i18n, const droid::JSONObject& catalog,
                              const droid::JSONObject& entity) {
  // Structures are settled first, so the catalogue cannot override their translated kind.
  if (!entity || !kind(entity).empty()) return name(i18n, entity);
  const std::string actor = entity.optString("kind");
  const bool monster = actor == "monster";
  if (!monster && actor != "npc") return name(i18n, entity);
  const std::string id = entity.optString("id");
  for (const char* own : {"npc-genesis-", "companion-", "eclipse-"}) {
    // The id prefixes are tested for NPCs only; a monster goes on to the catalogue whatever its
    // id.
    if (!monster && id.rfind(own, 0) == 0) return name(i18n, entity);
  }
  const droid::JSONObject record =
      Json::find(Json::array(catalog, monster ? "monsters" : "npcs"), entity.optString("typeId"));
  const std::string shown = record ? record.optString("name") : std::string();
  // A missing record and one with an empty name both fall back to the entity's own name.
  return shown.empty() ? name(i18n, entity) : shown;
}

std::string GuildLabels::points(const I18n& i18n, const droid::JSONObject& entity) {
  const long long points = entity ? entity.optLong("gvgPoints", 0) : 0;
  return i18n.integer(points) + " " + i18n.tv("gvg.points", {});
}

}  // namespace orvek
