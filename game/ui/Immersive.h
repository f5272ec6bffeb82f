#pragma once
// The one road by which the game's dialogs and popups are shown, and the
// hooks that keep the HUD notice in step with the window stack: whenever a
// window of the game activity is laid out, shown or removed, the notice is
// brought back on top and placed again. No window flags are set.

#include <memory>

namespace droid {
class Dialog;
class PopupWindow;
class View;
class Window;
}  // namespace droid

namespace orvek {

class Immersive {
 public:
  Immersive() = delete;

  // Attaches the notice hooks to the window's decor view: after every
  // layout pass reflowNotice(); attached: raiseNotice() then reflowNotice();
  // detached: reflowNotice() on the next looper turn. Nothing for a window
  // whose context is not the game activity. Every call adds a new pair.
  static void keep(droid::Window* window);
  // keep() on the dialog's window, then show().
  static void show(droid::Dialog* dialog);
  // showAtLocation only: popups get no hooks.
  static void show(const std::shared_ptr<droid::PopupWindow>& popup, droid::View* parent,
                   int gravity, int x, int y);
};

}  // namespace orvek
