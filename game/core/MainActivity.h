#pragma once
// The game activity: the one activity of the client and the composition
// root of the game. It implements the game's context and the session's
// services (the state, notices, the window shell), makes every area once
// (the command layer with the activity, the world view and the HUD when
// entering the world, the sign-in interface on first use) and hands each the
// context it needs. It keeps the lifecycle, the start-up road, entering and
// leaving the world and the hand-out of each state message to the areas.
//
// Everything runs on the UI thread except ui(), toast() and showBroadcast(),
// which any thread may call; they copy their arguments and post.
//
// Headless seam: a test makes the real activity with a Setup (API base,
// trust file, updater, catalogue, snapshot) and drives it on the UI host
// without a window or a connection.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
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
#include "game/character/CharacterSheet.h"
#include "game/chat/ChatHost.h"
#include "game/common/ReleaseThread.h"
#include "game/core/FeedbackQueue.h"
#include "game/diag/KindLog.h"
#include "game/i18n/I18nCatalog.h"
#include "game/input/CommandContext.h"
#include "game/input/PlayerCommands.h"
#include "game/inventory/InventoryHost.h"
#include "game/itemcard/ItemCardHost.h"
#include "game/login/LoginUI.h"
#include "game/net/GameSocket.h"
#include "game/net/StateQueue.h"
#include "game/session/GameState.h"
#include "game/session/Notices.h"
#include "game/session/WindowShell.h"
#include "game/social/Notifier.h"
#include "game/social/PartyInvitations.h"
#include "game/ui/MoneyRules.h"
#include "game/world/WorldView.h"

namespace droid {
class Bitmap;
class Button;
class Drawable;
class EditText;
class ImageView;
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
class Community;
class HudSkin;
class I18n;
class LoginUI;
class NativeAudio;
class NativeGenesis;
class NativeHud;
class NativeHunts;
class NativeTutorial;
class Shops;
class Merchants;
class NativeTrainingSkills;
class Updater;

class MainActivity : public CommandContext,
                     public ChatHost,
                     public InventoryHost,
                     public GameState,
                     public Notices,
                     public WindowShell,
                     public GameSocket::Listener,
                     public WorldView::Host,
                     public LoginUI::Host,
                     public ItemCardHost,
                     public MoneyRules {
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

  // --- Lifecycle ---------------------------------------------------------------------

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
  // Each changed controller snapshot goes to the commands' controller
  // bridge; a failure there is recorded and the next snapshot comes anyway.
  void onController(const droid::GameControllerState& state) override;
  // Opens the controller control centre through the bridge, only while it is
  // loaded and in the game.
  void openGamepad();
  // The back key never finishes the game: it closes the open window, else
  // the sign-in interface may take it.
  void onBackPressed() override;
  // The signed-in account id under "resumeAccount", when there is one.
  void onSaveInstanceState(droid::Bundle& outState) override;

  // --- Session resume record ---------------------------------------------------------

  // The preferences file "gameResume".
  droid::SharedPreferences resumeStore() override;
  // After a sign-in: the build code and the account id. The session itself
  // (cookies, CSRF token) is never written anywhere.
  void rememberAuthenticatedSession() override;

  // --- The services of the session ---------------------------------------------------

  GameState& state() override { return *this; }
  Notices& notices() override { return *this; }
  WindowShell& windows() override { return *this; }
  ActionSender& actions() override;
  std::pair<int, int> contentSize() const override;
  // The character art of the windows (lobby, appearance editor, boards):
  // the activity's own instance, made on first use from the catalogue's
  // "characters" over the updater. UI thread.
  std::shared_ptr<CharacterArt> characterArt() override;
  // Opens the attribute board on the player of the moment, replacing the
  // open window; a failure of the data propagates and opens nothing.
  void attributes() override;
  void communityCards(bool interactive) override;
  void menu() override;

  // --- Windows, notices and the feedback line ----------------------------------------

  void closeDialog() override;
  // Closing a non-player-character service window ends the service on the
  // server (the command layer sends it). Without a game connection there is
  // nothing to tell.
  void npcDismissed(const std::string& key) override;
  void toast(const std::string& text, bool error) override;
  using Notices::toast;
  void tell(const std::string& text) override;
  void showToast(const std::string& text, bool error, droid::JSONObject payload) override;
  void showBroadcast(const std::string& text) override;
  void reflowNotice() override;
  void raiseNotice() override;
  void reflowOverHud(const NativeHudGeometry& geometry, bool targetShown,
                     const std::optional<NativeHudGeometry::Bounds>& bossBar) override;
  void queueFeedback(const std::string& text, bool error, bool force,
                     droid::JSONObject payload) override;
  using Notices::queueFeedback;
  void clearFeedback() override;
  void changeLanguage(const std::string& code) override;

  // --- Entering and leaving the world (UI thread) ------------------------------------

  // Shows the loading board, fetches the world document and builds the game
  // on the first presented state; a failure shows the start-error board.
  // Before the connection starts, `loader` makes the JSON memory of the
  // connection's first full state ready: kStateRowBytes for each row of this
  // one (see droid::readyJsonMemory).
  void begin(droid::JSONObject first) override;
  // Starts the character again from "/api/game/start" (the board's retry).
  void enterCharacter(const std::string& id) override;
  // Tears the game down; every missing object is skipped.
  void stopWorld() override;
  // Leaves the world for the character roster.
  void characters() override;
  // The start-error board with the failure's text and a retry.
  void showStartError(std::exception_ptr failure, droid::Runnable retry) override;

  // --- The game connection's listener (its threads; work is posted to ui) ------------

  void message(droid::JSONObject snapshot, droid::JSONObject message) override;
  void status(bool connected) override;
  void error(std::exception_ptr failure) override;
  void latency() override;
  void disconnected(GameSocket* which) override;

  // --- State hand-out and the HUD (UI thread) ----------------------------------------

  // Refreshes the HUD from the snapshot (without the hand-out's throttle).
  void updateHud() override;
  // The events log: the events of the latest snapshot as the notices said them.
  void events() override;
  // The real-money shop (the game menu, a server window's "shop" press and
  // a paid claim).
  void merchants() override;

  // --- Window reflow (UI thread) -----------------------------------------------------

  // A HUD rebuild after the next layout pass, then window `key` rendered
  // again when it is still the open one.
  void requestWindowReflow(const std::string& key) override;
  // Renders window `key` again now; a key without a renderer does nothing.
  void reflowWindow(const std::string& key) override;

  // --- The command layer, the world view and the HUD ---------------------------------

  PlayerCommands& commands() override { return *commands_; }
  WorldView* scene() override { return worldView_.get(); }
  // The world view and the HUD of the world entered (buildGame, buildHud);
  // null outside the world.
  const std::shared_ptr<WorldView>& worldView() const { return worldView_; }
  const std::shared_ptr<NativeHud>& hud() const { return hud_; }
  HudControls* hudControls() override;
  InventoryTargets* openInventory() override;
  TutorialSteps* tutorial() override;

  // --- The money rules of reference windows' money rows (MainActivityItemCard.cpp) ---
  std::vector<long long> moneyCoins(long long amount) override;

  // --- The item card's host (MainItemCard.cpp) ---------------------------------------
  droid::FrameLayout* cardRoot() override;
  long long cardUnitPrice(const droid::JSONObject& entry, bool sell) override;
  std::vector<long long> cardCoins(long long amount) override;
  std::string cardCoinText(long long amount) override;
  bool shopSelling() override;
  bool cardUsable(const droid::JSONObject& item) override;
  void cardUse(const droid::JSONObject& item, droid::Runnable onReply) override;
  bool cardCanCraftRunes(const droid::JSONObject& item) override;
  void cardChooseRuneRecipe(const std::string& itemId) override;
  std::function<void(const std::string&)> runeUpgrade() override;
  // Keyboard input and focus go to the command layer.
  bool onKeyDown(int keyCode, droid::KeyEvent& event) override;
  bool onKeyUp(int keyCode, droid::KeyEvent& event) override;
  void onWindowFocusChanged(bool hasFocus) override;
  void stopMoving() override;

  // --- The chat (MainActivityChat.cpp) -----------------------------------------------

  // The chat command; an opened chat clears the unread counter and badge.
  void chat() override;
  void privateChat(const std::string& key) override;
  void chatFromKeyboard() override;
  bool dismissChat() override;
  void refreshChat() override;
  CommandContext& chatContext() override { return *this; }
  NativeHud* chatHud() override { return hud_.get(); }
  std::string& chatDraftText() override;
  void chatTabShown(const std::string& tab) override;
  int chatTabUnread(const std::string& tab) const override;
  std::string chatEventText(const droid::JSONObject& event) override;

  std::shared_ptr<droid::Bitmap> icon(const droid::JSONObject& item) override;
  std::shared_ptr<droid::Drawable> itemDrawable(const droid::JSONObject& item,
                                                bool filter) override;

  // --- The world view's host (UI thread) ---------------------------------------------

  // A released touch on the world: the tile and the speaker label under it.
  void tap(int x, int y, const std::string& speaker) override;
  // A failed world frame: recorded in the failure log under "game".
  void failure(const std::exception& e) override;
  // Sends a predicted step over the game connection with the interface
  // language and the current terrain key; its sequence, 0 without a
  // connection.
  int walkStep(droid::JSONObject step) override;
  std::string selectedTarget() override { return targetId; }

  // Translates the server catalogue into the display catalogue, drops the
  // character art made from the previous one.
  void setCatalog(const droid::JSONObject& serverCatalog) override;

  // --- The window shell --------------------------------------------------------------

  // Opens a window through the window shell (game/ui).
  void show(const std::string& title, const std::shared_ptr<droid::View>& content,
            const std::string& key) override;
  std::shared_ptr<CartoonSkin> cartoon() override;
  std::shared_ptr<droid::TextView> words(const std::string& text, float size, int color) override;
  std::shared_ptr<droid::EditText> input(const std::string& hint, bool password) override;
  // The skills command: the skills book on its training tab.
  void skills() override;
  // The settings window on the tab last opened.
  void settings() override;
  // Opens the binding picker of hotkey slot `index` as the open window.
  void configureSlot(int index) override;
  void godSlots(int slot) override;
  // The party window (game/windows' NativeTeam).
  void team() override;

  // The inventory window (game/inventory).
  void inventory() override;
  void backToInventory() override;

  // --- The inventory's host ----------------------------------------------------------

  CommandContext& inventoryContext() override { return *this; }
  Shops& shopState() override { return *shops_; }
  NativeHud* inventoryHud() override { return hud_.get(); }
  void sound(const std::string& name) override;

 protected:
  // A new HUD for the content size, in the world only.
  virtual void buildHud(int width, int height);

 private:
  // Calls and records of the game's own sources (game/core); tests reach them
  // through MainActivityProbe.
  friend struct MainActivityProbe;

  // --- Start-up road -----------------------------------------------------------------

  // Shows the update screen and queues the content check on `loader`. UI thread.
  void launchUpdate();
  // The updater's progress (any thread): moves the bar and the status line.
  void updateDownloadProgress(const std::string& name, long long done, long long total);
  // The text of a failed check. UI thread.
  std::string updateError(std::exception_ptr failure);
  // The sign-in interface, made on first use.
  std::shared_ptr<LoginUI> accountUI();

  // --- The services of the session ---------------------------------------------------

  // The activity as it is shared (the host holds it so).
  std::shared_ptr<MainActivity> sharedActivity() {
    return std::static_pointer_cast<MainActivity>(shared_from_this());
  }
  // The character sheet's wording in the player's language: a new Words
  // over the translation service that refers to the activity without
  // owning it (it throws once the activity is gone).
  std::shared_ptr<CharacterSheet::Words> sheetWords();
  // The label of a primary attribute by its code or key, in these words;
  // fails as CharacterSheet::attribute does.
  std::string attributeLabel(const std::string& name);
  // The texts of malformed origin titles already recorded by the hand-out
  // (at most 16 are remembered).
  std::unordered_set<std::string> originTitleFailures_;

  // --- Notices and the feedback line -------------------------------------------------

  // What the notices stand over: the content frame and the HUD, in the
  // world only.
  std::optional<Notifier::Hud> overHud() const;
  // queueFeedback, for news too.
  void offerFeedback(const std::string& text, bool error, bool force, droid::JSONObject payload,
                     bool news);
  // showToast, for news too.
  void showNotice(const std::string& text, bool error, droid::JSONObject payload, bool news);
  // Shows what the queue says is current and schedules the next call.
  void showNextFeedback();

  // --- Entering the world ------------------------------------------------------------

  // What a row of the game state takes of the JSON memory once decoded, with
  // room: the crowd's rows (look, pet, origin title) take about 2.3 KiB.
  static constexpr std::size_t kStateRowBytes = 3 * 1024;
  // Builds the sound player, the world view, the HUD and the content frame;
  // false when a failure was already reported.
  bool buildGame();
  // The failure that ended the current connection, as `error` reported it;
  // the character list shows it once the world is left (UI thread).
  std::exception_ptr connectionEnd_;

  // --- State hand-out and the HUD (UI thread) ----------------------------------------

  // One state message, in the fixed order of its steps; each step is its own
  // failure boundary. Dropped outside the world. The receipt times are the
  // elapsed-realtime and high-resolution milliseconds taken on arrival.
  // `welcome` adds to the frame's own: a welcome of a frame replaced before
  // it was taken.
  void handOut(droid::JSONObject snapshot, droid::JSONObject message, int64_t receivedAt,
               int64_t receivedMs, bool welcome = false);
  // The names of the hand-out's steps, in the order they run.
  static std::vector<std::string> handOutSteps();
  // Where the hand-out lets go of the states it is done with.
  ReleaseThread& releases() { return *releases_; }
  // The open skills window's training page brought up to the snapshot; a
  // failure is recorded once per page and text, and the HUD update goes on.
  void refreshTraining();
  struct TrainingFailures {
    std::weak_ptr<NativeTrainingSkills> page;
    std::set<std::string> texts;
  } trainingFailures_;
  // The player is dead outside a guild war and the death window is not open.
  bool deathDue() const;
  // Routes a state message's "feature" member to its window (game/windows'
  // FeatureRouting); what a target throws passes to the caller.
  void feature(const droid::JSONObject& message);

  // Where a state message's non-player-character interaction goes: to the
  // shops when it answers the player's own "interact" or a service window
  // shows; else, while the arena window shows, the state's own interaction
  // goes to the arena.
  enum class InteractionRoute { None, Shop, Arena };
  InteractionRoute interactionRoute(const droid::JSONObject& message, bool replyMatched) const;

  // Pieces of the hand-out. What its steps share, and the steps in their
  // order (MainActivityIntake.cpp):
  struct HandOut;
  struct Steps;
  // Takes the oldest waiting state and hands it out (a replaced one runs
  // only the steps that answer its frame).
  void deliverState();
  void runSteps(HandOut& h, bool thin);
  // Releases the held movement input (keys, direction, moving).
  void releaseMovement();
  // A reply's "error": the "fail" cue and the worded text as an error feedback.
  void actionError(const droid::JSONObject& message);
  // Takes both callbacks of the message's "reply" out and runs the one it calls for.
  void runReply(const droid::JSONObject& message);
  // The state's new events: a notice (with its item receipt) for an event
  // with feedback, the banner for a broadcast. The first state and every
  // welcome only take note of what is there.
  void acceptEvents(const droid::JSONObject& snapshot, bool welcome);
  // The effects of one new event: its cue and notice when it carries
  // feedback, the banner for a broadcast.
  void acceptEvent(const droid::JSONObject& row);
  // The player's text of one event (EventText), a missing key logged once.
  std::string eventText(const droid::Obj& event);
  // The same for a list: a malformed row reads as the server sent it.
  std::string eventLine(const droid::Obj& event);
  // One page of the events log over the rows it opened with, the pages
  // starting at `starts` (the last the end of the rows).
  void eventsPage(const droid::JSONArray& rows, const std::vector<int>& starts, int page);
  // The view of an events log row.
  std::shared_ptr<droid::TextView> eventRow(const droid::JSONArray& rows, int i);
  // The connection went up or down: the indicator; when down, the waiting
  // error callbacks in sequence order and the movement input released.
  void connectionChanged(bool connected);

  // The chat's unread counter and the HUD's badge back to none.
  void clearUnread();

  // --- HUD building (UI thread) ------------------------------------------------------

  // Keeps the HUD in step with the frame's size: the first build on the next
  // loop turn, then one build per size that stays after a burst of layouts.
  void watchHud(const std::shared_ptr<droid::FrameLayout>& frame);
  // Puts a built HUD in the content frame in place of the last one; false,
  // with the last one standing again, when it could not be put there.
  bool standHud(const std::shared_ptr<NativeHud>& built);
  // After a failed build for the size: a layout pass of the content frame a
  // while later, a few times per size.
  void retryHud(int width, int height);
  // The still portrait of a creature or character definition (game/features'
  // Portrait); the number has no effect.
  std::shared_ptr<droid::ImageView> portrait(const droid::JSONObject& definition, int unused);
  // The battle list's portrait of a monster or NPC: the bitmap of the
  // portrait of the world view's definition of it; none without a world
  // view. A missing definition or an unreadable sheet throws.
  std::shared_ptr<droid::Bitmap> actorPortrait(const droid::JSONObject& entity);

  // --- Fields ------------------------------------------------------------------------

  // The world view, made by buildGame.
  std::shared_ptr<WorldView> worldView_;
  // The update screen's status line and bar while it shows.
  std::shared_ptr<droid::TextView> updateStatus_;
  std::shared_ptr<droid::ProgressBar> updateProgress_;
  // The sign-in interface, one for the activity's life.
  std::shared_ptr<LoginUI> loginUi_;
  // Uptime of the last HUD refresh.
  int64_t lastHudUpdate_ = 0;
  // The HUD overlay, and the same object as the view added to contentFrame.
  std::shared_ptr<NativeHud> hud_;
  std::shared_ptr<droid::View> hudView_;
  std::string chatDraft_;
  // Who typed chatDraft_: account and character id.
  std::pair<std::string, std::string> chatDraftOwner_;
  // Window to re-render after the next layout.
  std::string reflowKey_;
  // The size whose HUD builds failed, how many times in a row, and the
  // layout pass asked for to try it again.
  std::pair<int, int> hudFailedSize_{0, 0};
  int hudFailures_ = 0;
  droid::Runnable hudRetry_;
  // The 250 ms activity tick, and the data folder it reads the upload
  // setting under (made by its first run: a tick allocates nothing).
  droid::Runnable tick_;
  droid::File tickFolder_;
  // Takes the waiting states on the UI thread; the one callable posted for
  // every state (nothing is made per state).
  droid::Runnable stateTaker_;
  // In the foreground (the activity's own flag, beside the framework's `resumed`).
  bool resumed_ = false;
  // The ranking board's section within one server page; the feature
  // routing starts it again at 0 unless the ranking window is open.
  int32_t rankingSection_ = 0;
  // The ids of the events taken (at most 1000), hashed and oldest first, and
  // whether a state was taken before.
  std::unordered_set<std::string> takenEvents_;
  std::deque<std::string> takenOrder_;
  bool eventsPrimed_ = false;
  // Unread chat counts.
  std::shared_ptr<ChatUnread> chatUnread_;
  // The party invitations waiting, for the notice of a new one.
  PartyInvitations partyInvitations_;
  // The community polls and events, for the activity's life.
  std::shared_ptr<Community> community_;
  std::shared_ptr<FeedbackQueue> feedback_;
  // The hunting contracts, one for the activity's life.
  std::shared_ptr<NativeHunts> hunts_;
  // The HUD tutorial, made anew by each game build.
  std::shared_ptr<NativeTutorial> tutorialGuide_;
  // The conversations and the journal, one for the activity's life.
  std::shared_ptr<NativeGenesis> genesis_;
  // The non-player characters' services and the shop state, one for the
  // activity's life.
  std::shared_ptr<Shops> shops_;
  // The real-money shop and the orders it saw paid, one for the activity's
  // life.
  std::shared_ptr<Merchants> realmShop_;
  // The entry last handed to the display.
  std::shared_ptr<FeedbackQueue::Entry> shownFeedback_;
  // The end time for which the next display call is scheduled; 0 = none.
  int64_t feedbackUntil_ = 0;
  // A display call is pending after an offer.
  bool feedbackPosted_ = false;
  droid::Runnable nextFeedbackRunnable_;
  droid::Runnable feedbackRunnable_;
  // The notice and the broadcast banner.
  Notifier notifier_;

  // The world view's figures the tick reports to the diagnostics: its rate
  // and animation counters while one exists, its area only in the world.
  struct TickFigures {
    float fps = 0;
    int width = 0, height = 0;
    long long definitions = 0, animatedTiles = 0, uvTransitions = 0, clockSteps = 0;
  };
  TickFigures tickFigures() const;

  void runTick();
  void installFailureSink();
  // The world entry after the world document arrived: the first state's
  // terrain on `loader`, then the game and its connection.
  void syncTerrain(droid::JSONObject first, droid::Runnable retry);
  void enterWorld(droid::JSONObject first);
  // Tells once that the catalogue holds texts the bundles do not translate
  // (they show as the server sent them).
  void noteUntranslated();

  Setup setup_;
  std::shared_ptr<CharacterArt> characterArt_;
  std::shared_ptr<CartoonSkin> cartoon_;
  // What was already told once (a missing cue and the like), by kind and
  // bounded whatever the server names.
  KindLog loggedOnce_{"OrvekGame"};
  // The player's commands; made with the activity.
  std::unique_ptr<PlayerCommands> commands_;
  // States from the connection the UI thread has not taken yet.
  StateQueue undelivered_;
  // Where the hand-out lets go of the states it is done with, off the UI
  // thread (the UI thread's entity index hands it the states it stops
  // keeping too).
  std::shared_ptr<ReleaseThread> releases_ = std::make_shared<ReleaseThread>();
};

// The factory the host calls once at start.
std::shared_ptr<droid::Activity> createMainActivity();

}  // namespace orvek
