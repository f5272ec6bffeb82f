#pragma once
// The player's commands: the one road of game actions to the server and
// everything that turns the player's input into them — targeting, item use
// and casting, the hotkey slots, the keyboard commands and their keybind
// table, movement intent, taps on the world, loot, rune crafting, and the
// lookups of the items the player owns. It owns the state of that input
// (the held direction, the hotkey bindings, the callbacks waiting for a
// reply). The activity makes one and hands it the command context; the HUD
// and the windows above it call it directly.
//
// Everything runs on the UI thread.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "game/art/IconFrame.h"
#include "game/diag/KindLog.h"
#include "game/session/ActionSender.h"

namespace droid {
class Bitmap;
class Button;
class Drawable;
class KeyEvent;
class MotionEvent;
class PopupMenu;
class View;
}  // namespace droid

namespace orvek {

class Backpack;
class CommandContext;
class GameController;
class GameState;
class Notices;
class WindowShell;

class PlayerCommands : public ActionSender {
 public:
  explicit PlayerCommands(CommandContext& activity);
  ~PlayerCommands() override;
  PlayerCommands(const PlayerCommands&) = delete;
  PlayerCommands& operator=(const PlayerCommands&) = delete;

  // --- Hotbar, spells and badges -----------------------------------------------------

  // The buttons of the HUD's eleven hotkey slots by binding index (0 to 6
  // the hotbar, 7 to 10 the floating hotkeys); each HUD build stores its own.
  std::vector<std::shared_ptr<droid::View>> slotViews =
      std::vector<std::shared_ptr<droid::View>>(11);
  // Shows on the HUD which keys run which controls: the badges, the hotbar
  // key labels and the tooltips, then the controller badges. Nothing
  // without a HUD.
  void keyBadges();

  // --- Game controllers --------------------------------------------------------------

  // The bridge of the controllers, one for the commands' life.
  std::unique_ptr<GameController> controller;

  // --- Action sender -----------------------------------------------------------------

  // Sends a game action with the keys every action carries; the callbacks
  // run when the server answers it. The sequence number, 0 when refused or
  // not sent.
  int actionAfter(const std::string& type, droid::JSONObject body, droid::Runnable onReply,
                  droid::Runnable onError) override;
  using ActionSender::actionAfter;
  void action(const std::string& type, droid::JSONObject body) override;
  // A conversation request ("genesisOpen", "genesisChoose", "genesisJournal"
  // or "genesisTrack"): {"source", "language", "choice", "keyword"}, always
  // all four, sent without a reply callback; the answer is the next
  // "genesis" section the server sends.
  void genesisRequest(const std::string& name, const std::string& source, const std::string& choice,
                      const std::string& keyword);
  // Remaining cooldowns in seconds, 0 when none.
  double skillCooldown(droid::JSONObject skill);
  double bindingCooldown(const std::string& binding, droid::JSONObject item);
  // The notice that a skill (skill true) or an item is still cooling down.
  void cooldownNotice(bool skill, droid::JSONObject definition);

  // --- Targeting ---------------------------------------------------------------------

  // The living creatures on the player's floor whose tile lies wholly inside
  // the world view: nearest first (tile distance, then straight distance,
  // then id).
  std::vector<droid::JSONObject> visibleMonsters();
  // The selected target when it may be harmed; an empty handle otherwise.
  droid::JSONObject selectedEnemy();
  // A touched creature is attacked; a touched player is selected, and
  // attacked when touched again. True when an action was sent.
  bool chooseCombatant(droid::JSONObject entity);
  // The target command: the selected player, else the next visible creature
  // (presses within 2 s cycle through them).
  void attackSelected();
  // Drops the target on the server and here.
  void cancelTarget();
  // Keeps the selection in step with a new snapshot.
  void dropTargetOffScreen();

  // --- Item use and casting ----------------------------------------------------------

  // Why an item or skill cannot be used now; reason 0 = it can.
  struct ItemUseBlock {
    uint32_t reason = 0;
    // The missing level (reasons 1 and 3).
    int32_t level = 0;
    // The missing training skill (reason 3).
    std::string skill;
  };
  // A service, rune or consumable: what a hotkey or the item card can use.
  static bool usable(const droid::JSONObject& item);
  bool mayUse(droid::JSONObject definition);
  // Level, class and training requirements (reasons 0 to 3).
  ItemUseBlock itemRequirement(droid::JSONObject definition, droid::JSONObject player);
  // The first reason that blocks the use now; `cooldown` in seconds.
  ItemUseBlock itemUseBlock(droid::JSONObject item, double cooldown);
  void itemUseNotice(droid::JSONObject item, const ItemUseBlock& block);
  // A rune whose area has more than one cell.
  static bool areaRune(const droid::JSONObject& item);
  // Checks, then "use" or an armed ground target.
  void useItem(droid::JSONObject item, droid::Runnable onReply);
  void cast(droid::JSONObject skill);
  // Runs hotkey slot `index` (0 to 10).
  void activateSlot(int index);
  // The skills of the player's class.
  std::vector<droid::JSONObject> classSkills();
  // The id of the item worn in an equipment slot, "" when none.
  std::string equippedItemId(const std::string& slot);

  // --- Hotkey slots ------------------------------------------------------------------

  // Reads the eleven slots from the character's "slots"; a stored value
  // that cannot be read is recorded and replaced by eleven empty slots.
  void loadSlots();
  // Binds slot `index` (0 to 10, else IllegalArgumentException), stores
  // all eleven and refreshes the HUD.
  void bindSlot(int index, const std::string& binding);
  // bindSlot, then closes the open window (the picker).
  void saveSlot(int index, const std::string& binding);

  // --- Keyboard commands and the keybind table ---------------------------------------

  // An Android key code with its modifiers.
  struct KeyChord {
    int32_t keyCode = 0;
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    friend bool operator==(const KeyChord&, const KeyChord&) = default;
  };
  // A named keyboard control: its caption and default chords.
  struct KeyControl {
    std::string name;
    std::string caption;
    std::vector<KeyChord> defaults;
  };
  // The 27 controls, in the order conflicts are settled and lookups walk.
  static const std::vector<KeyControl>& keyControls();
  // Movement keys, Enter, Escape, F11, F12 and numeric Enter without Ctrl
  // and Alt: chords the player may not bind.
  static bool reservedKey(const KeyChord& chord);
  // "Ctrl+Alt+Shift+" as held, then the key's name; "" for none.
  std::string keyLabel(const std::optional<KeyChord>& chord);
  // The chords of a control: its stored one, none when unbound, else its defaults.
  std::vector<KeyChord> keybindChords(const std::string& name) const;
  // The first control in table order holding the chord; "" for none.
  std::string boundControl(const KeyChord& chord) const;
  std::optional<KeyChord> keybind(const std::string& name) const;
  std::string keyHint(const std::string& name) { return keyLabel(keybind(name)); }
  // Loads the table of the current account and character unless it is loaded.
  void useKeybinds();
  void setKeybind(const std::string& name, const KeyChord& chord);
  void resetKeybind(const std::string& name);
  void saveKeybinds();
  // Runs a named control (a HUD control's action, a slot, a spell).
  void runControl(const std::string& name);
  // After a HUD build: loads the table and gives each HUD control view a
  // right click that opens its keybind menu; a control whose view this HUD
  // lacks is skipped and logged once.
  void attachKeybinds();
  bool onKeyDown(int keyCode, droid::KeyEvent& event);
  bool onKeyUp(int keyCode, droid::KeyEvent& event);

  // --- World taps and loot -----------------------------------------------------------

  // The character nearest the player on its floor gets "interact".
  void interactNearest();
  // Collects every loot bag in reach, nearest first; a notice when none.
  void collectLoot();
  // The world view's touch listener: a press on a tile holding a ground
  // item may start dragging it; true when the gesture took the event.
  bool groundTouch(droid::View* view, droid::MotionEvent& event);
  // Where a dragged ground item lands (screen point): a world tile moves it
  // there; a HUD control takes nothing.
  void dropGround(const std::string& bagId, droid::JSONObject item, float x, float y);
  // The ground item drag of the touch in progress; empty when none.
  std::function<bool(droid::View*, droid::MotionEvent&)> groundGesture;
  // Opens the loot window on a bag id (a tapped bag with quick loot off);
  // the activity's composition sets it.
  std::function<void(const std::string&)> openLoot;
  // The character's quick loot preference: a tapped bag is collected whole.
  bool quickLoot();
  void quickLoot(bool on);
  // Tells the server how many tiles the world view shows, when that changed.
  void sendViewport();

  // --- Movement intent ---------------------------------------------------------------

  // The direction of the held movement keys; the newest key's axis wins.
  void keyboardIntent();
  // Hands the intent to the world view: (0, 0) without a connection or while
  // a guild war holds the player.
  void sendIntent();
  // Asks the server to walk to a tile; no intent is held.
  void walkTo(int x, int y);
  // The same, keeping a walk up to a character; `onError` runs when the
  // server refuses the walk.
  void walk(int x, int y, droid::Runnable onError);
  void onWindowFocusChanged(bool hasFocus);

  // --- Rune crafting -----------------------------------------------------------------

  // The player's class may turn this material into runes.
  bool canCraftRunes(droid::JSONObject item);
  // The recipe list; a chosen line sends "craftRune".
  void chooseRuneRecipe(const std::string& itemId);

  // --- Keybind menu, capture dialog and binding picker -------------------------------

  // The popup menu of a HUD control's actions at its view; nothing opens
  // outside the world or without a HUD. It replaces the menu opened before.
  void keybindMenu(const std::string& control, droid::View* anchor);
  // The dialog that captures one key chord for the control; `detail` is
  // added to its caption (a spell's name). Only its Save and Reset change
  // the keybind table.
  void openSetKey(const std::string& control, const std::string& detail);
  // The menu keybindMenu opened last.
  std::shared_ptr<droid::PopupMenu> keyMenu;
  // The capture dialog while it is open.
  std::shared_ptr<droid::Dialog> keyDialog;

  // --- Item lookups ------------------------------------------------------------------

  // The translated owned item with this instance id, else the catalogue's
  // own record of that base id (shared: callers must not change it), else
  // an empty object.
  droid::JSONObject item(const std::string& id);
  // The index of the player's items, rebuilt only when the player's
  // inventory or equipment changed.
  std::shared_ptr<Backpack> backpackIndex();
  // The carried rows of the index.
  std::vector<droid::JSONObject> backpack();
  // The unequipped stack of a base id; an empty handle when there is none.
  droid::JSONObject pile(const std::string& baseId);
  // A value of the display catalogue with the server's own texts.
  droid::Obj catalogSource(const droid::Obj& value);
  // A fresh copy of the record the item card shows: the owned row, else the
  // item with the catalogue's untranslated texts.
  droid::JSONObject itemSource(const droid::JSONObject& item, bool shop);
  // Copies "name", "description" and "displayName" texts of the source into
  // the target, descending into objects both hold.
  static void restoreItemDisplaySource(droid::JSONObject target, const droid::JSONObject& source);
  // Opens the item card of the item beside the anchor.
  void inspect(const droid::JSONObject& item, bool equipped, const std::string& slot, bool shop,
               droid::View* anchor, droid::Runnable onClose);
  void inspect(const droid::JSONObject& item, bool equipped, const std::string& slot,
               droid::View* anchor, droid::Runnable onClose);
  // The item's icon, cached by picture and frame; null when it has none. A
  // cut outside its picture or of no size (a server's number at its edge)
  // leaves that item without one, the first such item recorded.
  std::shared_ptr<droid::Bitmap> icon(const droid::JSONObject& item);
  // A still or animated drawable of the item's picture; null when it has none.
  std::shared_ptr<droid::Drawable> itemDrawable(const droid::JSONObject& item, bool filter);

  // --- The world view's touches and steps --------------------------------------------

  // A released touch on the world: the tile and the speaker label under it.
  void tap(int x, int y, const std::string& speaker);
  // Talks to the character of the id: at once when it stands beside the
  // player (or where nothing beside it is free), else after walking to the
  // free cell beside it nearest the player.
  void talkTo(const std::string& id);
  // A new state: the character being walked up to is talked to once the
  // player stands beside it or at the cell walked to; the walk is given up
  // when the character is gone or the player changed floors.
  void approachStep();
  // Sends a predicted step over the game connection with the interface
  // language and the current terrain key; its sequence, 0 without a
  // connection.
  int walkStep(droid::JSONObject step);
  // Stops all movement input of the player: the held direction and its keys.
  void stopMoving();
  // A window closed: closing a non-player-character service window ends the
  // service on the server, unless another service window took its place or
  // the interaction is still on its way.
  void npcDismissed(const std::string& key);

  // --- State -------------------------------------------------------------------------

  // Hotkey slot bindings ("i:" + base id), eleven.
  std::vector<std::string> slots = std::vector<std::string>(11);
  // Hotkey slot whose binding picker is open; -1 for none.
  int32_t bindingSlot = -1;
  // Callbacks of sent actions by sequence number: run on a reply without
  // "error", and on a reply with "error" or a lost connection.
  std::map<int32_t, droid::Runnable> replySuccess;
  std::map<int32_t, droid::Runnable> replyError;
  // Sequence number of the last "interact" action.
  int32_t pendingInteraction = 0;
  int64_t attackCycleAt = 0;
  std::string attackCycleTarget;
  // A ground-targeted rune or skill waiting for a tap.
  std::string areaSelection;
  // Held movement direction (dx, dy).
  std::pair<int32_t, int32_t> heldDirection{0, 0};
  bool moving = false;
  // Key codes of the held movement keys, in the order pressed, each once.
  std::vector<int> heldDirectionKeys;
  // The preference key the keybind table was loaded from.
  std::string keybindsKey;
  droid::JSONObject keybinds{nullptr};
  // The character the player walks up to, to talk on arrival; an empty id
  // for none. Another walk, a held direction, a tap, a window or a refused
  // walk gives it up.
  struct Approach {
    std::string id;
    int x = 0;
    int y = 0;
    int floor = 0;
  };
  Approach approach;
  // The viewport last sent (columns, rows); (0, 0) = never.
  std::pair<int32_t, int32_t> lastViewport{0, 0};
  // Posted 200 ms after the world view's size changes; sends the viewport.
  droid::Runnable viewportSettled{[this] { sendViewport(); }};

 private:
  CommandContext& activity;
  GameState& state;
  Notices& notices;
  WindowShell& windows;
  // Item lookups: the backpack index and the icons by picture and frame
  // (atlas cells by index); they only grow.
  std::shared_ptr<Backpack> backpack_;
  std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> icons_;
  std::unordered_map<int, std::shared_ptr<droid::Bitmap>> atlasIcons_;
  // What was already told once (a control without a HUD view and the like).
  std::unordered_set<std::string> loggedOnce_;
  // The item pictures whose cut was refused.
  KindLog pictures_{"OrvekGame"};

  // The cut of the item's icon out of its picture; none (recorded once)
  // for one outside the picture or of no size.
  std::optional<IconFrame> cut(const droid::JSONObject& item, int ratio,
                               const droid::Bitmap& image);
};

}  // namespace orvek
