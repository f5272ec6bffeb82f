/*
 * Turns the codes and units of the character data into translated wording and rejects anything
 * outside the fixed tables. The functions share no changing state and can be called in any order.
 */
#include "game/character/CharacterSheet.h"

#include <algorithm>

#include "droid/lang/exceptions.h"

namespace orvek {

std::string CharacterSheet::attribute(const Words& words, const std::string& name) {
  for (const std::vector<std::string>& row : PRIMARY) {
    // Either column matches, but the label is built from the key: "FOR" and "strength" both give
    // "main.attribute.strength".
    if (name == row[0] || name == row[1]) return words.t("main.attribute." + row[1], {});
  }
  throw droid::IllegalStateException("Unknown attribute: " + name);
}

std::string CharacterSheet::effect(const Words& words, const std::string& key,
                                   const droid::JSONObject& record) {
  const std::string label = words.t("item.stat." + key, {});
  const std::string unit = record.optString("unit");
  // Without a default: a missing or non-numeric amount is NaN, which the
  // number wording refuses.
  if (unit == "percent") {
    // The one unit that reads "cap", so a percent effect needs two valid numbers where the others
    // need one.
    return words.t("main.attribute.capped", {label, words.number(record.optDouble("value")),
                                             words.number(record.optDouble("cap"))});
  }
  if (unit == "perSecond") {
    return words.t("main.attribute.perSecond", {label, words.number(record.optDouble("value"))});
  }
  if (unit == "everyTwoSeconds") {
    return words.t("main.attribute.everyTwoSeconds",
                   {label, words.number(record.optDouble("value"))});
  }
  throw droid::IllegalStateException("Unknown equipment effect unit: " + key + "/" + unit);
}

droid::JSONObject CharacterSheet::group(const droid::JSONObject& sheet, const std::string& name,
                                        const std::vector<std::string>& allowed) {
  // A null sheet is handled like a missing section, so the caller gets an empty object in both
  // cases.
  droid::JSONObject section = sheet ? sheet.optJSONObject(name) : droid::JSONObject(nullptr);
  if (!section) return droid::JSONObject();
  for (const std::string& key : section.keys()) {
    // One unknown key rejects the whole section; an allowed key that is absent passes unnoticed.
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
      throw droid::IllegalStateException("Unknown " + name + " key: " + key);
  }
  return section;
}

std::vector<std::string> CharacterSheet::column(const Rows& table, std::size_t index) {
  std::vector<std::string> out;
  out.reserve(table.size());
  // at() throws std::out_of_range for an index past the row's end; the two-column tables take 0 or
  // 1.
  for (const std::vector<std::string>& row : table) out.push_back(row.at(index));
  return out;
}

}  // namespace orvek
