/*
 * Collects row ids into a set for lookups and draws a label whose width follows its text; neither
 * helper keeps state.
 */
#include "game/trade/NativeShop.h"

#include <algorithm>

#include "game/ui/ReferenceWindow.h"

namespace orvek {

std::unordered_set<std::string> NativeShop::ids(const std::vector<droid::JSONObject>& rows) {
  std::unordered_set<std::string> out;
  // Room for the largest case, where no two rows share an id.
  out.reserve(rows.size());
  for (const droid::JSONObject& row : rows) out.insert(row.optString("id"));
  return out;
}

float NativeShop::pill(ReferenceWindow* window, const std::string& art, const std::string& text,
                       const droid::JSONObject& style, float x, float y, float height, float margin,
                       std::optional<int> colour) {
  const droid::JSONObject textStyle = ReferenceWindow::o(style, "text");
  const float width = window->measure(text, textStyle) + 2 * margin;
  // As tall as its text where the text is drawn larger than the design's,
  // about the same middle.
  const float grown = std::max(height, window->lineHeight(textStyle));
  // Half of the growth goes above: a height of 30 with a line of 40 moves y up by 5. This must
  // come before height is overwritten.
  y -= (grown - height) / 2;
  height = grown;
  const droid::JSONArray cuts =
      ReferenceWindow::list(ReferenceWindow::o(window->arts, "pill"), "slice");
  window->art3(art, x, y, width, height, cuts);
  const std::string center = "center";
  // Held in a local because label takes a pointer; without a colour it gets null, not this 0.
  const int shown = colour ? *colour : 0;
  window->label(text, textStyle, x, y, width, height, colour ? &shown : nullptr, &center);
  return width;
}

}  // namespace orvek
