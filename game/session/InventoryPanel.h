#pragma once
// The inventory as another window sees it when the inventory is laid out
// beside it: the room it leaves free, the frame that holds both windows, and
// the refresh that each state brings. The inventory window implements it; the
// window kit (game/ui) places its windows through it and the activity's
// hand-out syncs it. UI thread.

#include <array>
#include <memory>
#include <vector>

namespace droid {
class FrameLayout;
class View;
}  // namespace droid

namespace orvek {

class InventoryPanel {
 public:
  virtual ~InventoryPanel() = default;

  // A new full-screen frame that holds `view` (width x height pixels)
  // centred in the room beside the inventory, and the inventory itself; a
  // tap on the frame beside both closes the open window.
  virtual std::shared_ptr<droid::FrameLayout> host(const std::shared_ptr<droid::View>& view,
                                                   int width, int height) = 0;
  // The free part of the screen beside the inventory: one rectangle of x,
  // y, width and height in pixels (x and y are 0).
  virtual std::vector<std::array<int, 4>> room() const = 0;
  // Brings the inventory up to date with the latest state, when it is on
  // screen.
  virtual void sync() = 0;
};

}  // namespace orvek
