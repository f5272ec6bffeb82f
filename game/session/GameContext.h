#pragma once
// What every area of the game may ask of the activity, like a view asks its
// context: posting to the UI thread, translation and units, the web API and
// the content updater, preferences and executors, and the services of the
// session by concern (the state, notices, the window shell, the action
// sender). The activity is the one implementation; an area is handed the
// context (never looks it up) and reaches only the services it calls.
//
// Everything runs on the UI thread except ui(), which any thread may call.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/activity.h"
#include "droid/content/concurrent.h"
#include "droid/content/looper.h"
#include "droid/content/preferences.h"
#include "droid/data/json.h"
#include "game/diag/KindLog.h"
#include "game/net/Api.h"

namespace droid {
class Bitmap;
class Drawable;
class EditText;
class LinearLayout;
class ScrollView;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class ActionSender;
class CharacterArt;
class Diagnostics;
class GameState;
class I18n;
class NativeAudio;
class Notices;
class Updater;
class WindowShell;

class GameContext : public droid::Activity, public std::enable_shared_from_this<GameContext> {
 public:
  GameContext();
  ~GameContext() override;

  // --- The services of the session ---------------------------------------------------

  virtual GameState& state() = 0;
  virtual Notices& notices() = 0;
  virtual WindowShell& windows() = 0;
  virtual ActionSender& actions() = 0;

  // --- Posting and the web API -------------------------------------------------------

  // Posts to the UI thread from any thread; dropped once destroyed, also
  // when it was queued before and runs after onDestroy.
  void ui(droid::Runnable runnable);
  // Asks the web API; `then` gets the reply or the failure on the UI thread.
  // The context is held weakly meanwhile: a reply that outlives it is dropped.
  void request(const std::string& path, const droid::JSONObject& body,
               std::function<void(droid::JSONObject, std::exception_ptr)> then);
  // As request, for a window: on the web API's windows' worker, so that it
  // never holds sign-in, the roster or entry. Its handle ends it (its `then`
  // never runs afterwards), and so does endWindowCalls; a window holds its
  // calls through WindowCalls, which ends them when it closes.
  std::shared_ptr<Api::Call> windowRequest(
      const std::string& path, const droid::JSONObject& body,
      std::function<void(droid::JSONObject, std::exception_ptr)> then);
  // Ends every window's call still on its way (the world was left).
  void endWindowCalls();

  // --- Translation and units ---------------------------------------------------------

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
  // Switches the interface language; the current code changes nothing.
  virtual void changeLanguage(const std::string& code) = 0;
  // floor(x × density + 0.5).
  int dp(float x) const;
  // floor(hudScale × x × density + 0.5): HUD units in pixels.
  int hu(float x) const;
  // The size of the game's content in pixels; the screen's until the
  // content exists and has been laid out.
  virtual std::pair<int, int> contentSize() const = 0;

  // --- The player and the catalogue's pictures ---------------------------------------

  // Stops all movement input of the player: the held direction and its keys.
  virtual void stopMoving() = 0;
  // Refreshes the HUD from the snapshot, in the world only.
  virtual void updateHud() = 0;
  // Leaves the world for the character roster.
  virtual void characters() = 0;
  // The item's icon, cached by picture and frame; null when it has none.
  virtual std::shared_ptr<droid::Bitmap> icon(const droid::JSONObject& item) = 0;
  // The character art of the windows (lobby, appearance editor, boards),
  // made on first use from the catalogue's "characters"; a catalogue that
  // cannot describe it throws. UI thread.
  virtual std::shared_ptr<CharacterArt> characterArt() = 0;
  // A still or animated drawable of the item's picture; null when it has none.
  virtual std::shared_ptr<droid::Drawable> itemDrawable(const droid::JSONObject& item,
                                                        bool filter) = 0;
  // A failure at a boundary of the game (a frame, a timer): recorded in the
  // failure log under "game".
  virtual void failure(const std::exception& e) = 0;
  // An owned item row in the player's language: a text the bundles do not
  // know yet is shown as the server sent it, the first of the session
  // recorded ("catalog", "Unknown translation key: catalog.…"). Every window
  // reads owned rows through this one reading.
  droid::JSONObject ownedItem(const droid::JSONObject& row);

  // --- View helpers ------------------------------------------------------------------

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
  // A paragraph of the window skin: weight 700 at `size` skin units, lines
  // 1.2 apart, padded dp(4) at the sides and dp(3) above and below, with
  // tabular numerals.
  virtual std::shared_ptr<droid::TextView> words(const std::string& text, float size,
                                                 int color) = 0;
  // A text field of the window skin with the hint; a password field hides
  // what is typed.
  virtual std::shared_ptr<droid::EditText> input(const std::string& hint, bool password) = 0;

  // --- Fields ------------------------------------------------------------------------

  // Every delayed or posted task of the game.
  droid::Handler handler;
  // Blocking background work, one task at a time.
  droid::Executor loader;
  std::shared_ptr<I18n> i18n;
  std::shared_ptr<Api> api;
  // The process's diagnostics, from onCreate on.
  std::shared_ptr<Diagnostics> diagnostics;
  std::shared_ptr<Updater> updater;
  // The preferences file "preferences", opened by onCreate.
  std::optional<droid::SharedPreferences> preferences;
  // The sound cue player while in the world.
  std::shared_ptr<NativeAudio> audio;
  // The HUD's scale (set by the HUD when built) and its size in pixels.
  float hudScale = 1.0f;
  int32_t hudWidth = 0;
  int32_t hudHeight = 0;
  // Set by onDestroy, never cleared; read by ui() on any thread. (It hides
  // the framework's own flag of the same name.)
  std::atomic<bool> destroyed{false};

 private:
  // Whether an owned item's untranslated text was recorded.
  KindLog untranslated_{"OrvekGame"};
  // The windows' calls on their way (UI thread); ended ones are pruned.
  std::vector<std::shared_ptr<Api::Call>> windowCalls_;
};

}  // namespace orvek
