#pragma once
// The window shell: the one open window of the game, the full-screen boards
// and the window skins, and the named windows that any area may open. The
// activity implements it (the shell itself is drawn by game/ui); an area
// reaches it through GameContext::windows().

#include <memory>
#include <string>

#include "droid/app/dialog.h"
#include "droid/view/view_group.h"

namespace droid {
class View;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class HudSkin;
class InventoryPanel;
class NativeTrainingSkills;

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // Opens the content as the one open window under the key; the title is
  // already translated.
  virtual void show(const std::string& title, const std::shared_ptr<droid::View>& content,
                    const std::string& key) = 0;
  // Closes the open window; windowKey is emptied in any case. The closed
  // dialog lives on until a later looper turn, since it may be closing from
  // one of its own listeners (its close button).
  virtual void closeDialog() = 0;
  // Told when a window closes, with its key: closing a non-player-character
  // service window ends the service on the server.
  virtual void npcDismissed(const std::string& key) = 0;
  // A HUD rebuild after the next layout pass, then window `key` rendered
  // again when it is still the open one.
  virtual void requestWindowReflow(const std::string& key) = 0;
  // Renders window `key` again now; a key without a renderer does nothing.
  virtual void reflowWindow(const std::string& key) = 0;
  // A window is open.
  bool covered() const { return openDialog != nullptr; }
  // Window `key` is open and still showing: one the player has just closed
  // no longer counts, though its closing is still on its way. A late reply
  // redraws a window only while this holds.
  bool shows(const std::string& key) const {
    return windowKey == key && openDialog && openDialog->isShowing();
  }

  // The named windows: the skills book on its training tab, the settings
  // on the tab last opened, the binding picker of hotkey slot `index`, the
  // god class's skill picker of god slot `slot`, the party window.
  virtual void skills() = 0;
  virtual void settings() = 0;
  virtual void configureSlot(int index) = 0;
  // The inventory from the HUD (on the "all" tab, the main bag, scrolled
  // to the top), and the inventory again as the player left it.
  virtual void inventory() = 0;
  virtual void backToInventory() = 0;
  virtual void godSlots(int slot) = 0;
  // The party window, from the snapshot of the moment.
  virtual void team() = 0;
  // The events log, from the snapshot of the moment.
  virtual void events() = 0;
  // The attribute board.
  virtual void attributes() = 0;
  // The community polls and events; `interactive` when the player asked.
  virtual void communityCards(bool interactive) = 0;
  // Opens the game menu, or closes it when it is open.
  virtual void menu() = 0;
  // The real-money shop, from a fresh reply of the web API.
  virtual void merchants() = 0;

  // The window skin that every window shares, made on first use; its unit
  // follows the HUD scale. UI thread.
  virtual std::shared_ptr<CartoonSkin> cartoon() = 0;

  // The one open window and its key.
  std::shared_ptr<droid::Dialog> openDialog;
  std::string windowKey;
  // The inventory laid out beside the open window, while it lives.
  std::weak_ptr<InventoryPanel> windowInventory;
  // The game's content root (world view, HUD and notices) while in the world.
  std::shared_ptr<droid::FrameLayout> contentFrame;
  // Root view of the current pre-game screen or board.
  std::shared_ptr<droid::View> screenRoot;
  // The HUD's frame art.
  std::shared_ptr<HudSkin> hudSkin;
  // What the skills book remembers between openings: its tab and the skill
  // whose detail the spells page shows (empty at start).
  std::string skillsTab = "training";
  std::string selectedSkill;
  // What the open party window was built from, to build it again when the
  // state changes what it shows.
  std::string partyShown;
  // The training page of the open skills window, which the HUD update
  // refreshes; set at each opening, dropped when a window closes.
  std::shared_ptr<NativeTrainingSkills> trainingSkills;
};

}  // namespace orvek
