#pragma once
// The trade window kept in step with the server: `sync` runs on every state
// message and opens, rebuilds, refreshes or closes the window from the
// snapshot's "trade" section; `send` checks an edited offer and sends it as
// "tradeOffer", showing it as pending until the server's "ack" reaches it;
// `refuse` tells the player of a refused edit. The window (`Window`) shows
// the invitation, the waiting screen or the open board with both offers,
// their confirmations and the player's backpack page by page.
//
// UI thread only. The statics belong to one activity at a time; its destroy
// and its leaving the world clear them (`clear`).
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "game/ui/ReferenceWindow.h"

namespace droid {
class EditText;
class IllegalArgumentException;
class ImageView;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class GameContext;

class NativeTrade {
 public:
  static const std::string KEY;

  struct Cell {
    std::shared_ptr<droid::View> slot;
    std::shared_ptr<droid::View> hit;
    std::shared_ptr<droid::View> mark;
    std::shared_ptr<droid::ImageView> icon;
    std::vector<float> iconRect;
    std::shared_ptr<droid::TextView> tail;
    std::shared_ptr<droid::EditText> quantity;
    std::string text;
    std::string id;
    bool filled = false;
    bool marked = false;
    droid::JSONObject item{nullptr};
  };

  struct Button {
    std::shared_ptr<droid::TextView> label;
    std::shared_ptr<droid::View> hit;
    std::shared_ptr<droid::View> disabled;
    int32_t enabled = -1;
  };

  struct Status {
    std::vector<std::shared_ptr<droid::View>> confirmed;
    std::vector<std::shared_ptr<droid::View>> waiting;
    int32_t shown = -1;
  };

  class Window : public std::enable_shared_from_this<Window> {
   public:
    // Builds the board of the phase and shows it under KEY; the actions are
    // made by `build`, which the constructor cannot do (they hold the window
    // weakly). IllegalStateException "Trade layout does not match the
    // window plate" when the layout's size is not the plate's.
    Window(GameContext* activity, const droid::JSONObject& trade, const std::string& phase,
           const std::string& key);
    static std::shared_ptr<Window> make(GameContext* activity, const droid::JSONObject& trade,
                                        const std::string& phase, const std::string& key);

    void open(GameContext* activity, const std::string& partner, const droid::Runnable& cancel);
    std::shared_ptr<Button> button(GameContext* activity, bool primary, const std::string& text,
                                   const std::vector<float>& rect, const droid::Runnable& action);
    void status(GameContext* activity, Status& status, const std::vector<float>& rect);
    std::shared_ptr<droid::EditText> field(GameContext* activity, const std::vector<float>& rect,
                                           int size, const std::string& align,
                                           const std::string& hint);
    std::shared_ptr<ReferenceWindow::Money> money(int size, const std::vector<float>& rect,
                                                  const std::string& align);

    // The open board from the snapshot's "trade" object; only what changed.
    void update(GameContext* activity, const droid::JSONObject& trade);
    void bindOffer(GameContext* activity, Cell* cell, const droid::JSONObject& item, bool editable);
    void bindBag(GameContext* activity, Cell* cell, const droid::JSONObject& item, bool marked);

    // The input handlers of the open board.
    void confirmPressed(GameContext* activity);
    void commitGold(GameContext* activity);
    // A typed amount the player can offer goes out at once; the field keeps
    // its text while it has the focus.
    void goldTyped(GameContext* activity);
    void commitQuantity(GameContext* activity, Cell* cell);
    void turn(GameContext* activity, int step);

    std::string key;
    std::string phase;
    std::shared_ptr<ReferenceWindow> window;
    droid::JSONObject layout{nullptr};
    droid::JSONObject text{nullptr};
    std::vector<std::shared_ptr<Cell>> mineCells;
    std::vector<std::shared_ptr<Cell>> theirsCells;
    std::vector<std::shared_ptr<Cell>> bagCells;
    Status mineStatus;
    Status theirsStatus;
    std::shared_ptr<droid::EditText> gold;
    std::shared_ptr<ReferenceWindow::Money> theirsGold;
    std::shared_ptr<ReferenceWindow::Money> carried;
    std::shared_ptr<Button> confirm;
    std::shared_ptr<Button> prev;
    std::shared_ptr<Button> next;
    std::shared_ptr<droid::TextView> page;
    std::vector<std::shared_ptr<droid::View>> pager;
    int32_t pagerShown = 1;
    droid::JSONObject shown{nullptr};
    std::vector<droid::JSONObject> offerable;
    droid::JSONObject lastTrade{nullptr};
    droid::JSONObject lastPending{nullptr};
    droid::Obj lastInventory;
    int64_t lastGold = -1;
    int32_t lastPage = -1;
    // How many times `update` got past its no-change test.
    int refreshes = 0;

   private:
    void build(GameContext* activity, const droid::JSONObject& trade);
    void setEnabled(Button& button, bool enabled);
    void setStatus(Status& status, bool confirmed);
  };

  static void sync(GameContext* activity, const droid::JSONObject& message);
  static bool send(GameContext* activity, const droid::JSONObject& offer);
  static void refuse(GameContext* activity, const droid::IllegalArgumentException& failure);
  static bool showing(GameContext* activity);
  static std::vector<float> box(const droid::JSONObject& object, const std::string& key);
  static std::vector<float> box(const droid::JSONArray& array, int index);
  static droid::JSONObject style(int size, int weight, int colour, const std::string& align);
  static droid::JSONObject style(int size, int colour, const std::string& align) {
    return style(size, 700, colour, align);
  }
  // Forgets the window and the offer; the old window's views go on a later
  // looper turn when a handler is given.
  static void clear(GameContext* activity);

  static std::shared_ptr<Window> window;
  static std::string tradeId;
  static droid::JSONObject pending;
  static int64_t pendingCommand;
  static int32_t bagPage;
  // How many edits were refused so far (confirm sends nothing after one).
  static int64_t refusals;
};

}  // namespace orvek
