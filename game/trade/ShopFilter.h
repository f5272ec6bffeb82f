#pragma once
// The merchant shop's narrowing of its list: a search text and three
// choices (the required level, the class that can use the item, the kind of
// equipment). One filter lives as long as the activity, across merchants
// and windows, until the player clears it.

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class ShopFilter {
 public:
  static const std::string HEAD;
  static const std::string BODY;
  static const std::string LEGS;
  static const std::string WEAPON;
  static const std::string SHIELD;
  static const std::string WAND;
  // The equipment kinds a choice may name, in the order offered.
  static const std::vector<std::string> TYPES;
  // The weapon types of the "wand" kind.
  static const std::unordered_set<std::string> MAGIC_WEAPONS;

  // A level is chosen, or a class, or a type.
  bool active() const;
  void clear();
  // The empty text or one of TYPES; anything else is IllegalArgumentException
  // "Unknown shop filter type: " + type and keeps the type.
  void setType(const std::string& type);
  const std::string& type() const { return type_; }

  // Name, then level, class and type.
  bool matches(const droid::JSONObject& row, const std::string& query) const;
  // The rows that match, in order (the same handles).
  std::vector<droid::JSONObject> apply(const std::vector<droid::JSONObject>& rows,
                                       const std::string& query) const;

  // The row's "name" contains the query, both lower-cased with the root
  // rules; the query is not trimmed.
  static bool nameMatches(const droid::JSONObject& row, const std::string& query);
  // No class, no "classes" (or an empty one), or the class in "classes" or
  // else in "offhandClasses".
  static bool classMatches(const droid::JSONObject& row, const std::string& classId);
  static bool typeMatches(const droid::JSONObject& row, const std::string& type);
  static bool levelMatches(const droid::JSONObject& row, std::optional<int32_t> level);
  // "requiredLevel" when a number, else "level" when a number; a floating
  // number is truncated toward zero. A number that is not finite or lies
  // outside 32 bits, a text, a boolean or null gives none.
  static std::optional<int32_t> levelOf(const droid::JSONObject& row);
  // An element of the array, read as text, equals the text.
  static bool contains(const droid::JSONArray& array, const std::string& text);
  // The distinct levels of the rows, ascending.
  static std::vector<int> levels(const std::vector<droid::JSONObject>& rows);
  // The catalogue's class objects in order, without the administrative ones.
  static std::vector<droid::JSONObject> classes(const droid::JSONObject& catalog);

  std::optional<int32_t> level;
  std::string classId;

 private:
  std::string type_;
};

}  // namespace orvek
