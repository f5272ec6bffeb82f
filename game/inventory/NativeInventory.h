#pragma once
// The player's inventory window: inside one framed column the equipment
// heading with the carried load, the equipment panel (a paper doll of the
// worn items beside the player's name, level, account and combat values),
// the bag title, and the bag grid with its category tabs and the money row.
//
// One class serves three modes: the stand-alone window under the window key
// "inventory" (a dialog at the right edge of the screen), and laid out
// beside another window or beside the depot, inside that window's frame
// (`host`). The layout is written in HUD units times one scale; `fit`
// builds the content again with a smaller scale until it is short enough.
// `sync` follows every state and builds again only when what the window
// shows changed (the money alone when only the gold did). The stand-alone
// window samples its frame times while the list scrolls and saves a trace
// for diagnostics when it closes.
//
// Always owned by a shared handle; callbacks hold it weakly. UI thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/dialog.h"
#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/input/InventoryTargets.h"
#include "game/session/InventoryPanel.h"
#include "game/social/HudNotice.h"

namespace orvek {

class Backpack;
class CartoonSkin;
class CommandContext;
class InventoryHost;
class MoneyView;
class NativeUpgrade;

class NativeInventory : public std::enable_shared_from_this<NativeInventory>,
                        public InventoryPanel,
                        public InventoryTargets {
 public:
  // The root frame of all the inventory's views; children may draw beyond
  // its bounds. As a notice's refit target it runs the change, then builds
  // the inventory again while it is attached.
  class Holder : public droid::FrameLayout, public HudNotice::Refit {
   public:
    Holder(droid::Context* context, NativeInventory* inventory);
    void refit(droid::Runnable action) override;

    NativeInventory* inventory;
  };

  // The frame of an item cell: as tall as wide (unless its height is
  // exact), its icon at most 36 units square inside the padding.
  class Square : public droid::FrameLayout {
   public:
    Square(droid::Context* context, NativeInventory* inventory);
    void onMeasure(int widthSpec, int heightSpec) override;

    NativeInventory* inventory;
    std::shared_ptr<droid::View> icon;
  };

  // One position of the open bag's grid and the owned row stored there (an
  // empty handle for a free position).
  struct Cell {
    std::shared_ptr<droid::View> view;
    std::string bag;
    int32_t index = 0;
    droid::JSONObject item{nullptr};
  };

  // The equipment slots: key, name key, column, row.
  static const std::vector<std::array<std::string, 4>> SLOTS;
  // Frame-time slots of one opening.
  static constexpr int SAMPLES = 4096;
  // The cells of the largest bag the grid shows: a bag the catalogue says
  // is larger shows this many, so that its size never sizes the window.
  static constexpr int MOST_CELLS = 100;

  NativeInventory(InventoryHost* activity, bool beside);
  ~NativeInventory() override;
  NativeInventory(const NativeInventory&) = delete;
  NativeInventory& operator=(const NativeInventory&) = delete;

  // --- Opening ---------------------------------------------------------------------

  // The HUD's inventory command: the sound "open_backpack", the "all" tab,
  // scroll position 0 and the main bag, then a new stand-alone window.
  static void inventory(InventoryHost* activity);
  // A new stand-alone window as the player left it.
  static void open(InventoryHost* activity);
  // Shows this inventory as the stand-alone window (the previous window
  // closes). A failed fit closes it again and propagates.
  void open();
  // A new inventory laid out beside a window, fitted.
  static std::shared_ptr<NativeInventory> besideWindow(InventoryHost* activity);
  // The same beside the depot: in landscape it starts at 30 % of the width
  // at most.
  static std::shared_ptr<NativeInventory> besideDepot(InventoryHost* activity);

  std::shared_ptr<droid::FrameLayout> host(const std::shared_ptr<droid::View>& view, int width,
                                           int height) override;
  std::vector<std::array<int, 4>> room() const override;

  // --- Rendering -------------------------------------------------------------------

  // Builds at baseScale, then at smaller scales until the content is at most
  // maxHeight tall; nine builds at most. A small screen first tries the
  // window grown to keep its texts legible (see lift). IllegalStateException "A mochila não
  // coube na tela: <height> > <maxHeight>" when it never fits.
  void fit();
  void build();
  // fit(), then the window or the host's params take the new size. A
  // failure closes the window and propagates.
  void render();
  // render() while on screen.
  void refresh();
  // While on screen: the money alone when only the gold changed, nothing
  // when nothing shown changed, render() otherwise.
  void sync() override;
  // The money view and the item count.
  void footer();
  // Saves the frame-time trace of more than 9 samples, then starts over.
  void report();
  // The stand-alone dialog is the open, showing window; beside, the holder
  // is attached.
  bool onScreen() const;
  // One frame time, while sampling (the frame callback of the window).
  void sample(float ms);

  // --- Helpers ---------------------------------------------------------------------

  // HUD units times the scale, in pixels.
  int u(float x) const;
  // The translation of the key with the values.
  std::string t(const std::string& key, const std::vector<droid::Obj>& values = {}) const;
  std::string t(const std::string& key, long long n) const;
  std::shared_ptr<droid::TextView> label(const std::string& text, float size, int colour,
                                         bool heavy);
  std::shared_ptr<droid::TextView> caption(const std::string& text, float size);
  // The height of a caption strip of `units` inventory units, enough for
  // the caption's readable text size.
  int captionHeight(float units) const;
  // How far, in inventory units, a worn slot's caption strip reaches past
  // the slot on either side: half the gap between two slots of a row. Side
  // by side with the details, the slots' columns stand wider apart for it,
  // where a long name ("Acessório", "Accessory") at its readable size needs
  // the room to keep clear of its strip's ends; above the bag, whose
  // columns they share, the units are larger and the names fit the narrow
  // gap. The reach is at least 3.5 units, and as much as the widest slot
  // name of the language needs at the captions' size.
  float captionReach() const;
  std::shared_ptr<droid::TextView> button(const std::string& text, droid::Runnable action,
                                          bool primary);
  std::shared_ptr<droid::View> heading(const std::string& text, bool withCapacity);
  std::shared_ptr<droid::View> underline(const std::shared_ptr<droid::View>& view);
  std::shared_ptr<droid::View> rule();
  std::shared_ptr<droid::TextView> account();
  void capacity(droid::LinearLayout* row);
  std::shared_ptr<droid::View> bagTitle();

  // --- The bag grid (NativeInventoryGrid.cpp) ---------------------------------------

  void bag(droid::LinearLayout* layout);
  std::string openBag();
  int capacityOf(const std::string& bagId);
  static bool isBag(const droid::JSONObject& item);
  bool arranged() const;
  void cellsOf(const std::string& bagId, int capacity);
  void fill();
  std::shared_ptr<droid::View> slot(const droid::JSONObject& item, int quantity,
                                    const std::string& caption,
                                    std::function<void(droid::View*)> onTap);
  std::shared_ptr<Square> emptySlot();
  void tapped(const droid::JSONObject& item, droid::View* cellView);
  void cardOnHold(droid::View* cellView, const droid::JSONObject& item, const std::string& slot);

  // --- The equipment panel (NativeInventoryEquipment.cpp) ---------------------------

  std::shared_ptr<droid::View> equipment();
  std::string equipmentTitleText();

  // --- Drops (NativeInventoryDrops.cpp) --------------------------------------------

  // One drop of an owned item dragged from a bag cell (`source` empty) or
  // from the equipment slot `source`, at a screen point.
  void dropOwned(const droid::JSONObject& item, const std::string& source, float x, float y);
  // The first cell under the point; empty when none.
  std::shared_ptr<Cell> cellAt(float x, float y) const;
  // The move target of a cell.
  static droid::JSONObject to(const std::shared_ptr<Cell>& cell);
  // The bag under the point (the up button's bag, the main bag on the worn
  // bag's slot); an empty handle otherwise.
  droid::JSONObject backpackTo(float x, float y);
  // On screen and over the window.
  bool holdsPoint(float x, float y) const override;
  // to(cellAt(x, y)) for a cell under the point, else backpackTo(x, y).
  droid::JSONObject targetAt(float x, float y) override;
  // Sends "moveItem"; its reply renders the inventory again while on screen.
  void move(const droid::JSONObject& body);
  // Makes a cell a drag source of the item whose drop lands through
  // dropOwned.
  void dragFrom(droid::View* view, const droid::JSONObject& item, const std::string& source);

  // --- Fields ----------------------------------------------------------------------

  InventoryHost* activity;
  CommandContext* context;
  std::shared_ptr<CartoonSkin> skin;
  bool portrait = false;
  bool beside = false;
  bool portraitLayout = false;
  int32_t baseWidth = 0;
  int32_t maxHeight = 0;
  int32_t hotbarBand = 0;
  float baseScale = 1.0f;
  float scale = 1.0f;
  // The factor the whole window grows by so that its texts (11 units and
  // up) keep the smallest size on a small screen, where it still fits;
  // 1 where it does not, or where the screen is large enough.
  float lift = 1.0f;
  // The widest the window may be, lifted or not (0: no bound); beside the
  // depot it keeps its share of the screen there.
  int32_t widest = 0;
  int32_t width = 0;
  int32_t height = 0;
  int32_t columns = 0;
  std::shared_ptr<droid::Dialog> dialog;
  // The upgrade mode of this window.
  std::shared_ptr<NativeUpgrade> upgrade;
  std::shared_ptr<Holder> holder;
  droid::View* depotView = nullptr;
  std::string depotEntity;
  std::shared_ptr<droid::LinearLayout> column;
  std::shared_ptr<droid::View> grid;
  std::shared_ptr<droid::View> equipmentPanel;
  std::shared_ptr<droid::TextView> equipmentTitle;
  std::shared_ptr<droid::TextView> countText;
  std::shared_ptr<MoneyView> money;
  int64_t shownGold = -1;
  std::shared_ptr<Backpack> backpack;
  droid::JSONObject capacityState{nullptr};
  // The player object of the last build: what else the window shows of it.
  droid::JSONObject shownPlayer{nullptr};
  std::vector<std::shared_ptr<Cell>> cells;
  std::vector<std::pair<std::shared_ptr<droid::View>, std::string>> slots;
  std::shared_ptr<droid::View> upButton;
  std::string upTarget;
  std::vector<float> samples = std::vector<float>(SAMPLES, 0.0f);
  int32_t sampleCount = 0;
  int32_t tracedItems = 0;
  int32_t tracedColumns = 0;
  int32_t animated = 0;
  int64_t sampleUntil = 0;
  // Builds since construction (each fit makes one or more).
  int32_t builds = 0;

 private:
  // Registers the slot view with its key (a listed view takes the new key).
  void registerSlot(const std::shared_ptr<droid::View>& view, const std::string& key);
  // Closes the window after a failed render.
  void closeAfterFailure();
};

// A runnable that holds the inventory weakly and, when run, renders it if
// it still exists and is on screen.
droid::Runnable refreshOf(NativeInventory* inventory);

}  // namespace orvek
