#pragma once
// The game activity: the one activity of the client and the hub through
// which the game's subsystems reach each other. It owns the long-lived
// services (web API client, updater, translation, diagnostics, preferences),
// the game-time state (the connection, the latest snapshot, the one open
// window) and the shared helpers that windows call: posting to the UI
// thread, translation, unit conversion, notices and the feedback line, and a
// few view factories.
//
// Everything runs on the UI thread except ui(), toast() and showBroadcast(),
// which any thread may call; they copy their arguments and post.
//
// Headless seam: a test makes the real activity with a Setup (API base,
// trust file, updater, catalogue, snapshot) and drives it on the UI host
// without a window or a connection.

#include <atomic>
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

#include "droid/app/activity.h"
#include "droid/app/dialog.h"
#include "droid/content/concurrent.h"
#include "droid/content/looper.h"
#include "droid/content/preferences.h"
#include "droid/data/json.h"
#include "game/core/FeedbackQueue.h"
#include "game/i18n/I18nCatalog.h"
#include "game/net/GameSocket.h"
#include "game/world/WorldView.h"

namespace droid {
class Bitmap;
class Button;
class Drawable;
class EditText;
class LinearLayout;
class PopupMenu;
class ProgressBar;
class ScrollView;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class Api;
class Backpack;
class CartoonSkin;
class CharacterArt;
class Diagnostics;
class ChatUnread;
class HudSkin;
class I18n;
class LoginUI;
class NativeAudio;
class NativeHud;
class Updater;

class MainActivity : public droid::Activity,
                     public GameSocket::Listener,
                     public WorldView::Host,
                     public std::enable_shared_from_this<MainActivity> {
 public:
  // What the activity is built on. The defaults are the build's own; a
  // test passes its own base, trust, updater and game state.
  struct Setup {
    Setup();
    // Base URL of the web API and of the update service.
    std::string apiBase;
    // A PEM file whose certificates the web API and the updater trust
    // instead of the system's (verification stays on); empty for none.
    std::string trustFile;
    // The content updater; made on apiBase when empty.
    std::shared_ptr<Updater> updater;
    // The server catalogue and the latest state to start from; empty
    // handles for none.
    droid::JSONObject catalog{nullptr};
    droid::JSONObject snapshot{nullptr};
  };

  MainActivity();
  explicit MainActivity(Setup setup);
  ~MainActivity() override;

  // --- Lifecycle ---------------------------------------------------------------

  // Crash capture, "preferences", translation, the web API client and the
  // updater, the frame listener, the keep-screen-on flag and the window
  // hooks, the failure sink, then the first tick. The bundle is not read.
  // Failures propagate to the host (a fatal start failure).
  void onCreate(droid::Bundle* savedInstanceState) override;
  void onResume() override;
  void onPause() override;
  // Stops the tick and every post, closes the connection, drops the queued
  // background work and closes the web API client. Any phase.
  void onDestroy() override;
  void onConfigurationChanged(droid::Configuration& configuration) override;
  // The back key never finishes the game: it closes the open window, else
  // the sign-in interface may take it.
  void onBackPressed() override;
  // The signed-in account id under "resumeAccount", when there is one.
  void onSaveInstanceState(droid::Bundle& outState) override;

  // --- Start-up road ------------------------------------------------------------------

  // Shows the update screen and queues the content check on `loader`. UI thread.
  void launchUpdate();
  // The updater's progress (any thread): moves the bar and the status line.
  void updateDownloadProgress(const std::string& name, long long done, long long total);
  // The text of a failed check. UI thread.
  std::string updateError(std::exception_ptr failure);
  // The sign-in interface, made on first use.
  std::shared_ptr<LoginUI> accountUI();

  // --- Session resume record ----------------------------------------------------------

  // The preferences file "gameResume".
  droid::SharedPreferences resumeStore();
  // After a sign-in: the build code and the account id. The session itself
  // (cookies, CSRF token) is never written anywhere.
  void rememberAuthenticatedSession();

  // --- Posting, translation and units -------------------------------------------

  // Posts to the UI thread from any thread; dropped once destroyed, also
  // when it was queued before and runs after onDestroy.
  void ui(droid::Runnable runnable);
  // Asks the web API; `then` gets the reply or the failure on the UI thread.
  // The activity is held weakly meanwhile: a reply that outlives it is dropped.
  void request(const std::string& path, const droid::JSONObject& body,
               std::function<void(droid::JSONObject, std::exception_ptr)> then);
  std::string t(const std::string& key, const std::vector<droid::Obj>& args);
  std::string t(const std::string& key) { return t(key, std::vector<droid::Obj>{}); }
  template <class First, class... Rest>
  std::string t(const std::string& key, const First& first, const Rest&... rest) {
    std::vector<droid::Obj> values;
    values.reserve(1 + sizeof...(Rest));
    values.emplace_back(first);
    (values.emplace_back(rest), ...);
    return t(key, values);
  }
  // floor(x × density + 0.5).
  int dp(float x) const;
  // floor(hudScale × x × density + 0.5): HUD units in pixels.
  int hu(float x) const;

  // --- State ----------------------------------------------------------------------

  // The snapshot's "player" object; an empty object when there is none.
  droid::JSONObject player() const;
  // The item's "baseId" when it has one, else its "id".
  static std::string baseOf(const droid::JSONObject& item);
  // The non-player-character service windows: "shop", "bank", "depot",
  // "travel", "blessings" and "arena".
  static bool npcWindow(const std::string& key);
  // A window is open.
  bool covered() const { return openDialog != nullptr; }
  // The character art of the windows (lobby, appearance editor, boards):
  // the activity's own instance, made on first use from the catalogue's
  // "characters" over the updater. UI thread.
  std::shared_ptr<CharacterArt> characterArt();
  // The window skin that every window shares, made on first use; its unit
  // follows hudScale. UI thread. (It lives with the skin, in game/ui.)
  std::shared_ptr<CartoonSkin> cartoon();

  // --- Windows, notices and the feedback line -----------------------------------

  // Closes the open window; windowKey is emptied in any case. The closed
  // dialog lives on until a later looper turn, since it may be closing from
  // one of its own listeners (its close button).
  void closeDialog();
  // Told when a window closes, with its key: closing a non-player-character
  // service window ends the service on the server. Without a game
  // connection there is nothing to tell.
  virtual void npcDismissed(const std::string& key);
  // Stops all movement input of the player: the held direction and its keys.
  void stopMoving();
  // A notice; from any thread. In the world it takes its turn in the
  // feedback queue, outside it shows at once.
  void toast(const std::string& text, bool error);
  void toast(const std::string& text) { toast(text, false); }
  // Shows a notice now (UI thread). Nothing is drawn until the notice view
  // exists; the feedback bookkeeping around it is complete.
  void showToast(const std::string& text, bool error, droid::JSONObject payload);
  // A server broadcast for the banner; from any thread. Dropped outside the
  // world, and until the banner exists.
  void showBroadcast(const std::string& text);
  // Re-place the notice after the HUD or the window stack changed; bring it
  // to the front. Nothing to do while there is no notice.
  void reflowNotice();
  void raiseNotice();

  // Offers a message to the feedback queue and schedules its display: an
  // error at once, information after 120 ms (several offers, one pass).
  void queueFeedback(const std::string& text, bool error);
  void queueFeedback(const std::string& text, bool error, bool force, droid::JSONObject payload);
  // Shows what the queue says is current and schedules the next call.
  void showNextFeedback();
  // Forgets all feedback and hides the notice.
  void clearFeedback();

  // Switches the interface language; the current code changes nothing.
  void changeLanguage(const std::string& code);

  // --- Entering and leaving the world (UI thread) -----------------------------------

  // Shows the loading board, fetches the world document and builds the game
  // on the first presented state; a failure shows the start-error board.
  void begin(droid::JSONObject first);
  // Starts the character again from "/api/game/start" (the board's retry).
  void enterCharacter(const std::string& id);
  // Builds the sound player, the world view, the HUD and the content frame;
  // false when a failure was already reported.
  bool buildGame();
  // Tears the game down; every missing object is skipped.
  void stopWorld();
  // Leaves the world for the character roster.
  void characters();
  // The start-error board with the failure's text and a retry.
  void showStartError(std::exception_ptr failure, droid::Runnable retry);

  // --- The game connection's listener (its threads; work is posted to ui) -----------

  void message(droid::JSONObject snapshot, droid::JSONObject message) override;
  void status(bool connected) override;
  void error(std::exception_ptr failure) override;
  void latency() override;
  void disconnected(GameSocket* which) override;

  // --- State hand-out and the HUD (UI thread) ----------------------------------------

  // One state message, in the fixed order of its steps; each step is its own
  // failure boundary. Dropped outside the world. The receipt times are the
  // elapsed-realtime and high-resolution milliseconds taken on arrival.
  void handOut(droid::JSONObject snapshot, droid::JSONObject message, int64_t receivedAt,
               int64_t receivedMs);
  // Refreshes the HUD from the snapshot (without the hand-out's throttle).
  void updateHud();
  // The player is dead outside a guild war and the death window is not open.
  bool deathDue() const;

  // Where a state message's non-player-character interaction goes: to the
  // shops when it answers the player's own "interact" or a service window
  // shows; else, while the arena window shows, the state's own interaction
  // goes to the arena.
  enum class InteractionRoute { None, Shop, Arena };
  InteractionRoute interactionRoute(const droid::JSONObject& message, bool replyMatched) const;

  // Pieces of the hand-out. What its steps share:
  struct HandOut;
  // Releases the held movement input (keys, direction, moving).
  void releaseMovement();
  // A reply's "error": the "fail" cue and the worded text as an error feedback.
  void actionError(const droid::JSONObject& message);
  // Takes both callbacks of the message's "reply" out and runs the one it calls for.
  void runReply(const droid::JSONObject& message);
  // The connection went up or down: the indicator; when down, the waiting
  // error callbacks in sequence order and the movement input released.
  void connectionChanged(bool connected);

  // --- HUD building and window reflow (UI thread) -------------------------------------

  // Keeps the HUD in step with the frame's size: the first build on the next
  // loop turn, then one build per size that stays after a burst of layouts.
  void watchHud(const std::shared_ptr<droid::FrameLayout>& frame);
  // A new HUD for the content size, in the world only.
  virtual void buildHud(int width, int height);
  // A HUD rebuild after the next layout pass, then window `key` rendered
  // again when it is still the open one.
  void requestWindowReflow(const std::string& key);
  // Renders window `key` again now; a key without a renderer does nothing.
  virtual void reflowWindow(const std::string& key);

  // --- Hotbar, spells and badges (game/hud) -----------------------------------------

  // The buttons of the HUD's eleven hotkey slots by binding index (0 to 6
  // the hotbar, 7 to 10 the floating hotkeys); each HUD build stores its own.
  std::vector<std::shared_ptr<droid::View>> slotViews =
      std::vector<std::shared_ptr<droid::View>>(11);

  // --- Action sender (UI thread; it lives with the command layer, game/input) ------

  // Sends a game action with the keys every action carries; the callbacks
  // run when the server answers it. The sequence number, 0 when refused or
  // not sent.
  int actionAfter(const std::string& type, droid::JSONObject body, droid::Runnable onReply,
                  droid::Runnable onError);
  int actionAfter(const std::string& type, droid::JSONObject body, droid::Runnable onReply);
  void action(const std::string& type, droid::JSONObject body);
  // Remaining cooldowns in seconds, 0 when none.
  double skillCooldown(droid::JSONObject skill);
  double bindingCooldown(const std::string& binding, droid::JSONObject item);
  // The notice that a skill (skill true) or an item is still cooling down.
  void cooldownNotice(bool skill, droid::JSONObject definition);

  // --- Targeting (UI thread; game/input) -----------------------------------------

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

  // --- Item use and casting (UI thread; game/input) ---------------------------------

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

  // --- Hotkey slots (UI thread; game/input) -----------------------------------------

  // The per-character preference key of a name.
  std::string key(const std::string& name) const;
  // Reads the eleven slots from the character's "slots"; a stored value
  // that cannot be read is recorded and replaced by eleven empty slots.
  void loadSlots();
  // Binds slot `index` (0 to 10, else IllegalArgumentException), stores
  // all eleven and refreshes the HUD.
  void bindSlot(int index, const std::string& binding);
  // bindSlot, then closes the open window (the picker).
  void saveSlot(int index, const std::string& binding);

  // --- Keyboard commands and the keybind table (UI thread; game/input) ------------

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
  bool onKeyDown(int keyCode, droid::KeyEvent& event) override;
  bool onKeyUp(int keyCode, droid::KeyEvent& event) override;

  // --- World taps and loot (UI thread; game/input) --------------------------------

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
  // The character's quick loot preference: a tapped bag is collected whole.
  bool quickLoot();
  void quickLoot(bool on);
  // Tells the server how many tiles the world view shows, when that changed.
  void sendViewport();

  // --- Movement intent (UI thread; game/input) -------------------------------------

  // The direction of the held movement keys; the newest key's axis wins.
  void keyboardIntent();
  // Hands the intent to the world view: (0, 0) without a connection or while
  // a guild war holds the player.
  void sendIntent();
  // Asks the server to walk to a tile; no intent is held.
  void walkTo(int x, int y);
  void onWindowFocusChanged(bool hasFocus) override;

  // --- Rune crafting (UI thread; game/input) --------------------------------------

  // The player's class may turn this material into runes.
  bool canCraftRunes(droid::JSONObject item);
  // The recipe list; a chosen line sends "craftRune".
  void chooseRuneRecipe(const std::string& itemId);

  // --- Keybind menu, capture dialog and binding picker (game/input) ---

  // The popup menu of a HUD control's actions at its view; nothing opens
  // outside the world or without a HUD. It replaces the menu opened before.
  void keybindMenu(const std::string& control, droid::View* anchor);
  // The dialog that captures one key chord for the control; `detail` is
  // added to its caption (a spell's name). Only its Save and Reset change
  // the keybind table.
  void openSetKey(const std::string& control, const std::string& detail);
  // A window button of the skin (not selected) that runs the runnable.
  std::shared_ptr<droid::Button> button(const std::string& caption, droid::Runnable runnable);
  // The menu keybindMenu opened last.
  std::shared_ptr<droid::PopupMenu> keyMenu;
  // The capture dialog while it is open.
  std::shared_ptr<droid::Dialog> keyDialog;

  // --- The world view's host (UI thread) -----------------------------------------

  // A released touch on the world: the tile and the speaker label under it.
  void tap(int x, int y, const std::string& speaker) override;
  // A failed world frame: recorded in the failure log under "game".
  void failure(const std::exception& e) override;
  // Sends a predicted step over the game connection with the interface
  // language and the current terrain key; its sequence, 0 without a
  // connection.
  int walkStep(droid::JSONObject step) override;
  std::string selectedTarget() override { return targetId; }

  // --- Item lookups (UI thread; they live with the command layer, game/input) ---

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
  // Translates the server catalogue into the display catalogue, drops the
  // character art made from the previous one.
  void setCatalog(const droid::JSONObject& serverCatalog);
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
  // The item's icon, cached by picture and frame; null when it has none.
  std::shared_ptr<droid::Bitmap> icon(const droid::JSONObject& item);
  // A still or animated drawable of the item's picture; null when it has none.
  std::shared_ptr<droid::Drawable> itemDrawable(const droid::JSONObject& item, bool filter);

  // Opens a window through the window shell. (It lives with the shell, in game/ui.)
  void show(const std::string& title, const std::shared_ptr<droid::View>& content,
            const std::string& key);

  // --- Skills book, binding list and settings (game/ui) ---

  // The skills command: the skills book on its training tab.
  void skills();
  // The settings window on the tab last opened.
  void settings();
  // Opens the binding picker of hotkey slot `index` as the open window.
  virtual void configureSlot(int index);
  // Id of the skill whose detail the spells page shows; empty at start.
  std::string selectedSkill;

  // --- View helpers -----------------------------------------------------------------

  // Horizontal, centred vertically.
  std::shared_ptr<droid::LinearLayout> row();
  std::shared_ptr<droid::LinearLayout> col();
  // A vertical scroll view holding the child.
  std::shared_ptr<droid::ScrollView> scroll(const std::shared_ptr<droid::View>& child);
  // Adds the child with width and height in HUD units (negative values are
  // match-parent and wrap-content as they are) and margins of hu(3).
  void space(droid::LinearLayout* layout, const std::shared_ptr<droid::View>& child, int width,
             int height);
  // Every change of the field's text reaches `remember` (windows keep typed
  // texts across re-renders this way).
  void rememberText(droid::EditText* field, std::function<void(const std::string&)> remember);

  // --- Fields -----------------------------------------------------------------------

  // Every delayed or posted task of the activity.
  droid::Handler handler;
  // Blocking background work, one task at a time.
  droid::Executor loader;
  std::shared_ptr<Diagnostics> diagnostics;
  std::shared_ptr<I18n> i18n;
  std::shared_ptr<Api> api;
  std::shared_ptr<Updater> updater;
  // The HUD's frame art: made without an updater by onCreate (the packaged
  // images); the start-up road replaces it with one over the updater.
  std::shared_ptr<HudSkin> hudSkin;
  // The sound cue player while in the world.
  std::shared_ptr<NativeAudio> audio;
  // The game connection while in the world.
  std::shared_ptr<GameSocket> socket;
  // The world view, made by buildGame.
  std::shared_ptr<WorldView> worldView;
  // Root view of the current pre-game screen.
  std::shared_ptr<droid::View> screenRoot;
  // The update screen's status line and bar while it shows.
  std::shared_ptr<droid::TextView> updateStatus;
  std::shared_ptr<droid::ProgressBar> updateProgress;
  // The sign-in interface, one for the activity's life.
  std::shared_ptr<LoginUI> loginUi;
  // The game's content root: world view, HUD and notices.
  std::shared_ptr<droid::FrameLayout> contentFrame;
  // The size of the content frame in pixels; the screen's until the frame
  // exists and has been laid out.
  std::pair<int, int> contentSize() const;
  // The translated server catalogue.
  droid::JSONObject catalog{nullptr};
  droid::JSONObject worldDocument{nullptr};
  // The latest presented game state.
  droid::JSONObject snapshot{nullptr};
  // The catalogue with the server's text behind each translated value.
  std::shared_ptr<I18nCatalog::Localized> localizedCatalog;
  // The one open window.
  std::shared_ptr<droid::Dialog> openDialog;
  std::string windowKey;
  std::string characterId;
  // Id of the signed-in account.
  std::string account;
  std::string targetId;
  // A ground-targeted rune or skill waiting for a tap.
  std::string areaSelection;
  // The preferences file "preferences", opened by onCreate.
  std::optional<droid::SharedPreferences> preferences;
  int32_t cameraStep = 2;
  // Held movement direction (dx, dy).
  std::pair<int32_t, int32_t> heldDirection{0, 0};
  bool moving = false;
  // Set by onDestroy, never cleared; read by ui() on any thread. (It hides
  // the framework's own flag of the same name.)
  std::atomic<bool> destroyed{false};

 private:
  // The in-world flag lives on its own, so that the failure sink, which may
  // run on any thread and outlive the activity, can read it.
  std::shared_ptr<std::atomic<bool>> inWorld_ = std::make_shared<std::atomic<bool>>(false);

 public:
  // In the world: set when the game is built, cleared when it is torn down.
  std::atomic<bool>& gameBuilt = *inWorld_;
  // Uptime of the last HUD refresh.
  int64_t lastHudUpdate = 0;
  // Elapsed-realtime time base of the snapshot's cooldowns.
  int64_t snapshotReceivedAt = 0;
  // Hotkey slot bindings ("i:" + base id), eleven.
  std::vector<std::string> slots = std::vector<std::string>(11);
  // The HUD overlay, and the same object as the view added to contentFrame.
  std::shared_ptr<NativeHud> hud;
  std::shared_ptr<droid::View> hudView;
  // The HUD's scale (set by the HUD when built).
  float hudScale = 1.0f;
  int32_t hudWidth = 0;
  int32_t hudHeight = 0;
  std::string inventoryTab = "all";
  uint32_t inventoryPage = 0;
  // The current non-player-character interaction, translated and as sent.
  droid::JSONObject interaction{nullptr};
  droid::JSONObject rawInteraction{nullptr};
  droid::JSONObject lastFeature{nullptr};
  // Hotkey slot whose binding picker is open; -1 for none.
  int32_t bindingSlot = -1;
  std::string spellsFilter;
  std::string chatDraft;
  std::vector<std::string> bankFields = std::vector<std::string>(4);
  std::string skillsTab = "training";
  // Window to re-render after the next layout.
  std::string reflowKey;
  // The 250 ms activity tick.
  droid::Runnable tick;
  // In the foreground. (It hides the framework's own flag.)
  bool resumed = false;
  int32_t rankingPage = 0;
  // Callbacks of sent actions by sequence number: run on a reply without
  // "error", and on a reply with "error" or a lost connection.
  std::map<int32_t, droid::Runnable> replySuccess;
  std::map<int32_t, droid::Runnable> replyError;
  // Sequence number of the last "interact" action.
  int32_t pendingInteraction = 0;
  // The bank window of a non-player character shows its depot view.
  bool depotChosen = false;
  std::vector<std::string> seenEvents;
  bool eventsPrimed = false;
  // Unread chat counts.
  std::shared_ptr<ChatUnread> chatUnread;
  int64_t attackCycleAt = 0;
  std::string attackCycleTarget;
  std::string openBag;
  int32_t communityRequest = 0;
  // Key codes of the held movement keys, in the order pressed, each once.
  std::vector<int> heldDirectionKeys;
  // The preference key the keybind table was loaded from.
  std::string keybindsKey;
  droid::JSONObject keybinds{nullptr};
  // The viewport last sent (columns, rows); (0, 0) = never.
  std::pair<int32_t, int32_t> lastViewport{0, 0};
  // Posted 200 ms after the world view's size changes; sends the viewport.
  droid::Runnable viewportSettled{[this] { sendViewport(); }};
  std::shared_ptr<FeedbackQueue> feedback;
  // The entry last handed to the display.
  std::shared_ptr<FeedbackQueue::Entry> shownFeedback;
  // The end time for which the next display call is scheduled; 0 = none.
  int64_t feedbackUntil = 0;
  // A display call is pending after an offer.
  bool feedbackPosted = false;
  droid::Runnable nextFeedbackRunnable;
  droid::Runnable feedbackRunnable;

 private:
  void runTick();
  void installFailureSink();
  // The world entry after the world document arrived: the first state's
  // terrain on `loader`, then the game and its connection.
  void syncTerrain(droid::JSONObject first, droid::Runnable retry);
  void enterWorld(droid::JSONObject first);

  Setup setup_;
  std::shared_ptr<CharacterArt> characterArt_;
  std::shared_ptr<CartoonSkin> cartoon_;
  // Item lookups: the backpack index and the icons by picture and frame
  // (atlas cells by index); they only grow.
  std::shared_ptr<Backpack> backpack_;
  std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> icons_;
  std::unordered_map<int, std::shared_ptr<droid::Bitmap>> atlasIcons_;
  // What was already told once (a missing cue and the like).
  std::unordered_set<std::string> loggedOnce_;
};

// The factory the host calls once at start.
std::shared_ptr<droid::Activity> createMainActivity();

}  // namespace orvek
