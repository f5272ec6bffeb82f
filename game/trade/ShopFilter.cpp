/*
 * Decides which rows of the merchant's list stay visible. An instance holds the chosen level,
 * class and type, while the search text is passed in with each call. matches() joins four static
 * tests, and an unset choice passes its test, so a cleared filter with an empty query keeps every
 * row. levels() and classes() gather the values a player can choose from, and levels() reads a
 * row's level through the same levelOf() as the test, so an offered level matches at least the row
 * it came from.
 */
#include "game/trade/ShopFilter.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "droid/lang/casemap.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/jstr.h"

namespace orvek {

// The first three texts are compared directly with a row's "slot" in typeMatches(), so they must
// stay equal to the slot names in the data.
const std::string ShopFilter::HEAD = "head";
const std::string ShopFilter::BODY = "body";
const std::string ShopFilter::LEGS = "legs";
const std::string ShopFilter::WEAPON = "weapon";
const std::string ShopFilter::SHIELD = "shield";
const std::string ShopFilter::WAND = "wand";
// Must stay below the six texts: statics of one source file are initialized in the order they are
// defined, and this list copies them.
const std::vector<std::string> ShopFilter::TYPES{HEAD, BODY, LEGS, WEAPON, SHIELD, WAND};
const std::unordered_set<std::string> ShopFilter::MAGIC_WEAPONS{"wand", "rod", "staff"};

namespace {

// A JSON number as a 32-bit level, or none.
std::optional<int32_t> number(const droid::Obj& value) {
  if (value.index() == 3) {
    const long long v = std::get<3>(value);
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max()) {
      return std::nullopt;
    }
    return static_cast<int32_t>(v);
  }
  if (value.index() == 4) {
    // Truncates before the range test, so 2147483647.9 still fits as 2147483647. The test must
    // come before the cast, which is undefined for a value outside the range.
    const double v = std::trunc(std::get<4>(value));
    // NaN fails both comparisons.
    if (!(v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())) {
      return std::nullopt;
    }
    return static_cast<int32_t>(v);
  }
  return std::nullopt;
}

}  // namespace

// The search text is not part of the filter's state, so a query alone does not make it active.
bool ShopFilter::active() const { return level.has_value() || !classId.empty() || !type_.empty(); }

void ShopFilter::clear() {
  level.reset();
  classId.clear();
  type_.clear();
}

void ShopFilter::setType(const std::string& type) {
  if (!type.empty() && std::find(TYPES.begin(), TYPES.end(), type) == TYPES.end()) {
    throw droid::IllegalArgumentException("Unknown shop filter type: " + type);
  }
  type_ = type;
}

bool ShopFilter::matches(const droid::JSONObject& row, const std::string& query) const {
  return nameMatches(row, query) && levelMatches(row, level) && classMatches(row, classId) &&
         typeMatches(row, type_);
}

std::vector<droid::JSONObject> ShopFilter::apply(const std::vector<droid::JSONObject>& rows,
                                                 const std::string& query) const {
  std::vector<droid::JSONObject> out;
  for (const droid::JSONObject& row : rows) {
    if (matches(row, query)) out.push_back(row);
  }
  return out;
}

bool ShopFilter::nameMatches(const droid::JSONObject& row, const std::string& query) {
  if (query.empty()) return true;
  return droid::jstr::contains(droid::jstr::toLowerCase(row.optString("name")),
                               droid::jstr::toLowerCase(query));
}

bool ShopFilter::classMatches(const droid::JSONObject& row, const std::string& classId) {
  if (classId.empty()) return true;
  const droid::JSONArray classes = row.optJSONArray("classes");
  // A row without classes is open to every class, and its "offhandClasses" are then not looked at.
  if (!classes || classes.length() == 0) return true;
  return contains(classes, classId) || contains(row.optJSONArray("offhandClasses"), classId);
}

bool ShopFilter::typeMatches(const droid::JSONObject& row, const std::string& type) {
  if (type.empty()) return true;
  const std::string slot = row.optString("slot");
  const std::string weaponType = row.optString("weaponType");
  if (type == HEAD || type == BODY || type == LEGS) return slot == type;
  // Splits the "weapon" slot in two with the last test: a "staff" is a wand, a "sword" a weapon,
  // and a row without "weaponType" also counts as a weapon. An "offhand" row matches as a shield
  // alone.
  if (type == WEAPON) return slot == "weapon" && !MAGIC_WEAPONS.count(weaponType);
  if (type == SHIELD) return slot == "offhand" && weaponType == "shield";
  if (type == WAND) return slot == "weapon" && MAGIC_WEAPONS.count(weaponType) > 0;
  // A type set through setType() cannot get here; an unknown one passed directly to this function
  // does.
  throw droid::IllegalArgumentException("Unknown shop filter type: " + type);
}

bool ShopFilter::levelMatches(const droid::JSONObject& row, std::optional<int32_t> level) {
  if (!level) return true;
  const std::optional<int32_t> own = levelOf(row);
  // Tests for the same level, not for a level up to it: choosing 10 hides a row of level 9. A row
  // without a readable level is hidden once a level is chosen.
  return own && *own == *level;
}

std::optional<int32_t> ShopFilter::levelOf(const droid::JSONObject& row) {
  for (const char* key : {"requiredLevel", "level"}) {
    const droid::Obj value = row.opt(key);
    // The first key holding a number decides, even if that number is then rejected. A
    // "requiredLevel" of "12" as text falls through to "level", while one beyond 32 bits gives
    // none whatever "level" says.
    if (value.index() == 3 || value.index() == 4) return number(value);
  }
  return std::nullopt;
}

bool ShopFilter::contains(const droid::JSONArray& array, const std::string& text) {
  if (!array) return false;
  for (int i = 0; i < array.length(); ++i) {
    const droid::Obj value = array.opt(i);
    // Skips empty values before they are turned into text. Other kinds compare by their text, so
    // the number 5 matches "5".
    if (value.index() != 0 && value.toString() == text) return true;
  }
  return false;
}

std::vector<int> ShopFilter::levels(const std::vector<droid::JSONObject>& rows) {
  // The set both sorts and removes duplicates: rows of level 12, 5 and 12 give 5 and 12.
  std::set<int> found;
  for (const droid::JSONObject& row : rows) {
    if (const std::optional<int32_t> level = levelOf(row)) found.insert(*level);
  }
  return {found.begin(), found.end()};
}

std::vector<droid::JSONObject> ShopFilter::classes(const droid::JSONObject& catalog) {
  std::vector<droid::JSONObject> out;
  const droid::JSONArray list =
      catalog ? catalog.optJSONArray("classes") : droid::JSONArray(nullptr);
  if (!list) return out;
  for (int i = 0; i < list.length(); ++i) {
    const droid::JSONObject entry = list.optJSONObject(i);
    // A class without the flag counts as an ordinary one and is kept.
    if (entry && !entry.optBoolean("administrativeOnly", false)) out.push_back(entry);
  }
  return out;
}

}  // namespace orvek
