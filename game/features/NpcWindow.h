#pragma once
// What the feature windows share in laying out their columns. UI thread.

#include <memory>

namespace droid {
class LinearLayout;
class View;
}  // namespace droid

namespace orvek {

class GameContext;

class NpcWindow {
 public:
  NpcWindow() = delete;

  // Appends the view to the vertical layout at full width (match-parent by
  // wrap-content) with a top margin of `gap` skin units.
  static void add(GameContext* activity, droid::LinearLayout* layout,
                  const std::shared_ptr<droid::View>& view, float gap);
};

}  // namespace orvek
