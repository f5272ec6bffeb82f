#pragma once
// What the player may bind to a hotkey slot: the carried consumables and
// runes, one choice per kind (base id) with the kind's summed quantity, in
// the order the kinds first appear. Stateless.

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class NativeBindingChoices {
 public:
  NativeBindingChoices() = delete;

  // Choices per page of the picker.
  static constexpr int PAGE = 15;

  // One choice per kind of the carried rows of quantity above 0 whose "kind"
  // is "rune" or "consumable": a copy of the kind's first row with "baseId"
  // set and "quantity" summed. IllegalArgumentException "Owned usable item
  // without type" for a row without a kind; ArithmeticException "integer
  // overflow" for a sum beyond 32 bits.
  static std::vector<droid::JSONObject> of(const std::vector<droid::JSONObject>& rows);
  // "i:" + the item's "baseId"; IllegalArgumentException "Missing binding
  // item type" when it has none.
  static std::string binding(const droid::JSONObject& item);
  // Pages for `count` choices, at least 1.
  static int pages(int count);
};

}  // namespace orvek
