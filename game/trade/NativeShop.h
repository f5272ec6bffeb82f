#pragma once
// Small helpers over the rows of the merchant and depot windows, and the
// pill label that the depot and loot windows draw.

#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class ReferenceWindow;

class NativeShop {
 public:
  NativeShop() = delete;

  // The rows' "id" texts; a row without one gives "".
  static std::unordered_set<std::string> ids(const std::vector<droid::JSONObject>& rows);

  // A pill of the art as a three-slice image over (x, y) as wide as the text
  // in the style's "text" plus a margin each side, and the text centred on
  // it (in the colour when given); returns that width in design pixels. The
  // cuts are the "slice" of the layout's "art"."pill"; a missing "text",
  // "pill" or "slice" throws "Reference UI layout is missing: " + the key.
  static float pill(ReferenceWindow* window, const std::string& art, const std::string& text,
                    const droid::JSONObject& style, float x, float y, float height, float margin,
                    std::optional<int> colour);
};

}  // namespace orvek
