#pragma once
// The window in which the player binds one of the eleven hotkey slots: the
// owned consumables and runes as a paged grid of fifteen cells, the item the
// slot holds marked and named, the pager and a button that empties the
// slot. A cell or the empty button stores the binding through the
// activity's saveSlot, which also closes the window. Every render replaces
// the open window (key "binding"). UI thread only.

#include <cstdint>
#include <memory>
#include <unordered_map>

namespace droid {
class LinearLayout;
class View;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeBindingPicker {
 public:
  NativeBindingPicker() = delete;

  // What the picker of one activity shows.
  struct Draft {
    // The hotkey slot being bound, 0 to 10.
    int32_t slot = 0;
    // The page of the grid, from 0.
    int32_t page = 0;
  };

  // The picker state of each activity that opened it; entries stay for the
  // process's life.
  static inline std::unordered_map<CommandContext*, std::shared_ptr<Draft>> DRAFTS;

  // A fresh draft for the slot on the first page, then the window.
  static void open(CommandContext* activity, int slot);
  // The window again for the stored draft, keeping slot and page;
  // IllegalStateException "Binding window without draft" without one.
  static void reflow(CommandContext* activity);
  // Builds the window from the current backpack and shows it; the page is
  // clamped in the draft. A failure leaves the open window as it was.
  static void render(CommandContext* activity, const std::shared_ptr<Draft>& draft);
  // Adds a view of the pager row: equal shares of its width.
  static void add(CommandContext* activity, droid::LinearLayout* row,
                  const std::shared_ptr<droid::View>& view);
};

}  // namespace orvek
