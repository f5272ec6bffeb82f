#pragma once
// Hunting contracts: what the client keeps of the feature (the server's last
// "hunts" data, the player's selection, filters and pages, the views that
// change while the window is open, the creature thumbnails) and the three
// windows built from it: the hunts window with its species list and the
// contract pane (window key "hunts"), and the history (key "huntHistory").
//
// One object per game activity, made with it and kept for its whole life.
// Three roads lead in: receive() with the data of every "hunts" message,
// update() with every state while the hunts window is open, and show() when
// the layout changes under the open window. The server owns the feature;
// accept, abandon and collect leave as the actions "huntAccept",
// "huntAbandon" and "huntClaim" and come back as new data.
//
// UI thread only. State: NativeHunts.cpp; the window: NativeHuntsWindow.cpp;
// the species list and the thumbnails: NativeHuntsList.cpp; the contract
// pane: NativeHuntsContract.cpp; the history: NativeHuntsHistory.cpp.

#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"

namespace droid {
class Bitmap;
class EditText;
class LinearLayout;
class ProgressBar;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class CommandContext;

class NativeHunts {
 public:
  // The list categories, in the order of the window's tabs.
  static const std::array<std::string, 4> CATEGORIES;
  // The most strength options the filter offers, whatever the largest
  // difficulty the server names.
  static constexpr int STRENGTH_LIMIT = 100;
  // The most thumbnails kept; past it a thumbnail is made again each time.
  static constexpr size_t THUMBNAIL_LIMIT = 512;
  // Entries per page of the list: landscape, portrait; and of the history.
  static constexpr int LANDSCAPE_PAGE = 3;
  static constexpr int PORTRAIT_PAGE = 5;
  static constexpr int HISTORY_PAGE = 8;

  explicit NativeHunts(CommandContext* activity);
  NativeHunts(const NativeHunts&) = delete;
  NativeHunts& operator=(const NativeHunts&) = delete;

  // --- State -------------------------------------------------------------------------

  // The data of a "hunts" message: a full refresh (with "species") resets
  // the search, filters, page and selection; then the window opens anew.
  void receive(const droid::JSONObject& data);
  // Puts the progress of the contract on screen on its bar and text and
  // enables the collect button when the goal is reached; nothing without a
  // contract on screen or when the progress is the one shown.
  void update();
  // The translation of "hunt." + key.
  std::string t(const std::string& key);

  // The current stage of a species: its contract's, else the next one to
  // claim (0 for a species without offers).
  int currentStage(const std::string& id) const;
  // The current offer of a species: its contract's, else the offer of the
  // current stage (an empty object when there is none).
  droid::JSONObject currentOffer(const std::string& id) const;
  // The live count of the selected species' contract.
  int progress() const;
  // A whole number of the server's data held at the ends of the 32-bit
  // range (a JSON integer past it would otherwise wrap); 0 when missing.
  static int32_t whole(const droid::JSONObject& object, const std::string& key);

  // --- The hunts window (key "hunts") -------------------------------------------------

  // Builds and opens the whole window from the state.
  void show();
  // The four category tabs, in one row or two to a row.
  std::shared_ptr<droid::LinearLayout> categories(bool oneRow);
  // A drop-down of the options showing `position`, added to the layout.
  void filter(droid::LinearLayout* layout, std::vector<std::string> options, int position,
              std::function<void(int)> onSelected);
  // `onChange` runs after every change of the field's text.
  void watch(const std::shared_ptr<droid::EditText>& field, droid::Runnable onChange);
  // A paragraph in ink, and a section heading.
  void label(droid::LinearLayout* layout, const std::string& text);
  void section(droid::LinearLayout* layout, const std::string& text);

  // --- The species list --------------------------------------------------------------

  // Rebuilds the list's entries and page row in place.
  void render();
  // The creature's portrait cropped to its visible pixels, cached by id.
  // IllegalStateException "Empty hunt portrait: " + id for a fully clear one.
  std::shared_ptr<droid::Bitmap> thumbnail(const droid::JSONObject& creature);

  // --- The contract pane and the history ----------------------------------------------

  // Fills `contract` and its commands in `actions` for the selected species.
  void showContract();
  // Asks before accepting or abandoning; `action` runs on the positive button.
  void confirm(const std::string& name, droid::Runnable action);
  // The page `historyPage` of the history, as the window "huntHistory".
  void showHistory();
  // The history from its first page.
  void history();

  // --- Fields ------------------------------------------------------------------------

  CommandContext* activity;
  // The last data with "species" (the catalogue of the feature) and the
  // last data of any kind (contracts, claims, reputation, history).
  droid::JSONObject data{nullptr};
  droid::JSONObject latest{nullptr};
  std::string selected;
  std::string query;
  int32_t strength = 0;
  int32_t category = 0;
  int32_t level = 0;
  int32_t stage = 0;
  int32_t page = 0;
  int32_t historyPage = 0;
  // Portrait: the list (true) or the contract (false).
  bool listing = true;
  // The stage on screen is the stage of the species' contract.
  bool tracking = false;
  std::shared_ptr<droid::LinearLayout> list;
  std::shared_ptr<droid::LinearLayout> pager;
  std::shared_ptr<droid::LinearLayout> contract;
  // Where the contract's commands go, under the contract's scrolled area.
  std::shared_ptr<droid::LinearLayout> actions;
  std::shared_ptr<droid::ProgressBar> progressBar;
  std::shared_ptr<droid::TextView> progressText;
  std::shared_ptr<droid::View> claimButton;
  int32_t shownProgress = -1;
  std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> thumbnails;

 private:
  // The steps of showContract.
  void contractCard(const std::shared_ptr<CartoonSkin>& skin, const droid::JSONObject& creature,
                    const std::string& name);
  void contractRegions(const droid::JSONObject& species);
  void contractStages(long long count, long long claimed);
  void contractObjective(const std::shared_ptr<CartoonSkin>& skin, const droid::JSONObject& offer,
                         const std::string& name);
  void contractRewards(const std::shared_ptr<CartoonSkin>& skin, const droid::JSONObject& offer);
  void contractCommands(const std::shared_ptr<CartoonSkin>& skin, const droid::JSONObject& held,
                        const droid::JSONObject& active, long long count, long long claimed);
  // The parts of show(): the search, filters and list; the footer.
  std::shared_ptr<droid::LinearLayout> controls(bool wide);
  std::shared_ptr<droid::LinearLayout> footer();
  // The window is laid out wider than tall (a square is portrait).
  bool landscape() const;
  // The contract the latest data holds for the species; an empty handle
  // when there is none.
  droid::JSONObject contractOf(const std::string& id) const;
  // A server text used as a translation key: its translation, else the text
  // itself (logged once).
  std::string serverText(const std::string& key, const std::string& raw);
  // Logs a text once per activity (a bounded set).
  void noteOnce(const std::string& text);
  // The thumbnail, or null after recording the failure once per creature.
  std::shared_ptr<droid::Bitmap> safeThumbnail(const droid::JSONObject& creature);

  std::unordered_set<std::string> noted_;
  std::unordered_set<std::string> failedPortraits_;
};

}  // namespace orvek
