/*
 * Folds the rows of carried items into one choice per kind for binding to a hotkey slot, makes the
 * binding text of a choice and counts the pages needed to show them. Nothing is kept between
 * calls, and a bad row fails the whole list instead of being left out.
 */
#include "game/input/NativeBindingChoices.h"

#include <exception>
#include <unordered_map>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

std::vector<droid::JSONObject> NativeBindingChoices::of(
    const std::vector<droid::JSONObject>& rows) {
  std::vector<droid::JSONObject> choices;
  std::unordered_map<std::string, size_t> byKind;
  try {
    for (const droid::JSONObject& row : rows) {
      const int quantity = intOf(row, "quantity", 0);
      const std::string kind = row.optString("kind");
      if (quantity <= 0 || (kind != "rune" && kind != "consumable")) continue;
      const std::string base = row.has("baseId") ? row.optString("baseId") : row.optString("id");
      if (base.empty()) throw droid::IllegalArgumentException("Owned usable item without type");
      const auto known = byKind.find(base);
      if (known != byKind.end()) {
        // The map holds indices, not pointers, because push_back may move the choices.
        droid::JSONObject& choice = choices[known->second];
        int sum = 0;
        if (__builtin_add_overflow(intOf(choice, "quantity", 0), quantity, &sum)) {
          throw droid::ArithmeticException("integer overflow");
        }
        choice.put("quantity", sum);
        continue;
      }
      // Working on a copy keeps the new "baseId" and later sums out of the caller's rows.
      droid::JSONObject choice = Json::copy(row);
      choice.put("baseId", base);
      byKind.emplace(base, choices.size());
      choices.push_back(choice);
    }
  } catch (const droid::JSONException& e) {
    throw droid::IllegalStateException(e.what(), std::current_exception());
  }
  return choices;
}

std::string NativeBindingChoices::binding(const droid::JSONObject& item) {
  const std::string base = item.optString("baseId");
  if (base.empty()) throw droid::IllegalArgumentException("Missing binding item type");
  return "i:" + base;
}

// Rounds up: 16 choices give (16 + 14) / 15 = 2 pages.
int NativeBindingChoices::pages(int count) { return count <= PAGE ? 1 : (count + PAGE - 1) / PAGE; }

}  // namespace orvek
