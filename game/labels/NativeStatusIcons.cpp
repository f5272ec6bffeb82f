/*
 * Works out which status icons a player's state calls for and supplies their images, labels and
 * layout. An icon is an index into the parallel tables below; active returns such indexes in
 * ascending order. Skull colours are read by skull, which active also uses, and skullUrl maps them
 * to images.
 */
#include "game/labels/NativeStatusIcons.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>
#include <unordered_set>
#include <variant>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace orvek {

// Must stay above URLS: statics in one source file are initialised in order, and URLS is built
// from this text.
const std::string NativeStatusIcons::ICONS = "/game-assets/status-icons/";

// The order here is shared by URLS, LABELS, SIZES, PLACES and the flags in active. A new icon
// needs an entry in each at the same index, and the flag count of 9 raised.
const std::vector<std::string> NativeStatusIcons::IDS = {
    "pz", "battle", "pk", "skull-white", "skull-red", "skull-black", "hungry", "haste", "shield"};

const std::vector<std::string> NativeStatusIcons::URLS = {
    ICONS + "protection-zone.webp", ICONS + "battle.webp",    ICONS + "pk.webp",
    ICONS + "skull-white.webp",     ICONS + "skull-red.webp", ICONS + "skull-black.webp",
    ICONS + "hungry.webp",          ICONS + "haste.webp",     ICONS + "magic-shield.webp"};

const std::vector<std::string> NativeStatusIcons::LABELS = {
    "hud.status.pz",          "hud.status.battle",    "hud.status.pk",
    "hud.status.skull_white", "hud.status.skull_red", "hud.status.skull_black",
    "hud.status.hungry",      "hud.status.haste",     "hud.status.shield"};

const std::vector<int> NativeStatusIcons::SIZES = {18, 18, 11, 11, 11, 11, 18, 18, 18};
// The pk icon and the three skulls share place 2, so they take one slot in the row's width.
const std::vector<int> NativeStatusIcons::PLACES = {0, 1, 2, 2, 2, 2, 3, 4, 5};
// Same order as the skulls in URLS, where they start at index 3.
const std::vector<std::string> NativeStatusIcons::SKULLS = {"white", "red", "black"};

namespace {

void unknownColour(const std::string& colour) {
  static std::mutex mutex;
  static std::set<std::string> seen;
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!seen.insert(colour).second) return;
  }
  droid::Log::w("OrvekHud", "Caveira desconhecida: " + colour);
}

}  // namespace

std::unordered_set<std::string> NativeStatusIcons::hasteSkills(const droid::JSONObject& catalog) {
  std::unordered_set<std::string> ids;
  const droid::JSONArray skills = catalog ? catalog.optJSONArray("skills") : droid::JSONArray();
  for (int i = 0; skills && i < skills.length(); ++i) {
    const droid::JSONObject skill = skills.optJSONObject(i);
    if (skill && skill.optString("support") == "speed") ids.insert(skill.optString("id"));
  }
  return ids;
}

std::vector<int> NativeStatusIcons::active(const droid::JSONObject& player,
                                           const droid::JSONObject& catalog, double now) {
  if (!player) return {};
  // Walks the catalogue's skills on each call; the other overload takes a set prepared once.
  return active(player, hasteSkills(catalog), now);
}

std::vector<int> NativeStatusIcons::active(const droid::JSONObject& player,
                                           const std::unordered_set<std::string>& hasteSkills,
                                           double now) {
  std::vector<int> icons;
  if (!player) return icons;
  // Comparisons with a clock that is not a number would all be false and quietly hide the battle
  // icon, so it is refused.
  if (!std::isfinite(now)) throw droid::IllegalStateException("Relógio do estado ausente.");

  bool shield = player.optDouble("shield", 0) > 0;
  bool haste = false;
  const droid::JSONArray statuses = player.optJSONArray("statuses");
  for (int i = 0; statuses && i < statuses.length(); ++i) {
    const droid::JSONObject status = statuses.optJSONObject(i);
    if (!status) continue;
    // Haste is recognised by the skill that caused the status, even when the status is marked
    // negative; the shield types below count only when it is not.
    if (hasteSkills.count(status.optString("skillId"))) haste = true;
    if (!status.optBoolean("negative", false)) {
      const std::string type = status.optString("type");
      if (type == "Proteção" || type == "Escudo" || type == "Magic Shield") shield = true;
    }
  }

  // The mere presence of the key, even with an empty text, turns the pk icon off.
  const bool skullKey = player.has("skull");
  const std::string colour = skull(player);
  // A yellow skull matches none of these flags, so it adds no icon to the row. Hunger needs
  // fedSeconds to be present and exactly 0; a missing value does not count as hungry.
  const bool flags[9] = {
      player.optBoolean("protectionZone", false),
      player.optDouble("battleUntil", 0) > now,
      !skullKey && player.optDouble("pvpCombatUntil", 0) > 0,
      colour == "white",
      colour == "red",
      colour == "black",
      player.has("fedSeconds") && player.optLong("fedSeconds", -1) == 0 &&
          !player.optBoolean("god", false),
      haste,
      shield,
  };
  for (int i = 0; i < 9; ++i) {
    if (flags[i]) icons.push_back(i);
  }
  return icons;
}

double NativeStatusIcons::nextChange(const droid::JSONObject& player, double now) {
  if (!player) return std::nan("");
  const double until = player.optDouble("battleUntil", std::nan(""));
  // The time left until the battle icon goes out, in the unit of now: until 130 at 100 gives 30.
  // Once passed, or without an end, the result is not a number.
  return now < until ? until - now : std::nan("");
}

std::string NativeStatusIcons::skull(const droid::JSONObject& actor) {
  if (!actor || !actor.has("skull")) return "";
  const droid::Obj value = actor.opt("skull");
  const auto* text = std::get_if<std::string>(&value);
  // A skull that is not a text stops with an exception, whereas an unknown text is only logged
  // below.
  if (!text) throw droid::IllegalStateException("Caveira desconhecida: " + value.toString());
  // The yellow flag is looked at only when the skull text is empty, so a named colour wins.
  if (text->empty()) return actor.optBoolean("yellowSkull", false) ? "yellow" : "";
  if (std::find(SKULLS.begin(), SKULLS.end(), *text) != SKULLS.end()) return *text;
  // Drawn without a skull rather than failing the row or the frame.
  unknownColour(*text);
  return "";
}

std::string NativeStatusIcons::skullUrl(const std::string& colour) {
  if (colour == "yellow") return ICONS + "skull-yellow.webp";
  for (size_t i = 0; i < SKULLS.size(); ++i) {
    // "red" is entry 1 of SKULLS and so takes URLS[4]. An empty colour reaches the throw below, so
    // callers must check for it first.
    if (SKULLS[i] == colour) return URLS[3 + i];
  }
  throw droid::IllegalStateException("Caveira desconhecida: " + colour);
}

float NativeStatusIcons::rowWidth() {
  // Same result as the formula below for no slots, and it keeps max_element from being
  // dereferenced on an empty list.
  if (PLACES.empty()) return -3;
  const int slots = *std::max_element(PLACES.begin(), PLACES.end()) + 1;
  std::vector<float> widths(static_cast<size_t>(slots), 0.0f);
  for (size_t i = 0; i < PLACES.size(); ++i) {
    float& width = widths[static_cast<size_t>(PLACES[i])];
    // Each place is as wide as its widest icon at half size; converting before halving keeps 11 at
    // 5.5.
    width = std::max(width, static_cast<float>(SIZES[i]) / 2);
  }
  float sum = 0;
  for (float width : widths) sum += width;
  // Five places of 9 and one of 5.5 make 50.5, and five gaps of 3 bring the row to 65.5.
  return sum + 3.0f * static_cast<float>(slots - 1);
}

}  // namespace orvek
