#pragma once
// The battle list: the HUD panel that lists the players, monsters and
// non-player characters standing inside the world view, filtered by kind or
// to the party, in one of five orders, folded into a badge or unfolded, and
// placed where the player dragged it.
//
// What every part of the panel shares lives here: its settings as stored
// (some for every character, the width and place per character and
// orientation), the order and filter tables, the listing rule and the small
// helpers for sizes, frames and texts. UI thread only.

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "droid/data/json.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/geometry.h"
#include "droid/graphics/paint.h"
#include "droid/lang/ordered_map.h"
#include "droid/lang/text.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/common/RowsById.h"
#include "game/session/NativeHudGeometry.h"
#include "game/social/NativePartyList.h"

namespace droid {
class Bitmap;
class MotionEvent;
class PopupMenu;
class ScrollView;
}  // namespace droid

namespace orvek {

class CommandContext;

class NativeBattleList : public droid::LinearLayout {
 public:
  // The sort orders by stored index.
  static constexpr std::array<const char*, 5> ORDERS = {"distance", "name", "low", "high",
                                                        "threat"};
  // The filter bits of the chips "all", monsters, players and NPCs.
  static constexpr std::array<int, 4> MASKS = {7, 4, 2, 1};
  static constexpr int MONSTERS = 4;
  static constexpr int PLAYERS = 2;
  static constexpr int NPCS = 1;

  // The world view as of its last frame: its camera origin and tile scale
  // (pixels per tile; 0 before the first frame), and its size in pixels.
  struct Camera {
    float x = 0;
    float y = 0;
    float tile = 0;
    float width = 0;
    float height = 0;
  };

  // The panel's small icons, drawn to the bounds they are given (scaled by
  // the smaller side, centred): 0 crossed swords, 1 a gear, 2 a chevron up,
  // 3 a chevron right.
  class BattleIcon : public droid::Drawable {
   public:
    BattleIcon(int mode, int colour);
    ~BattleIcon() override;
    void draw(droid::Canvas& canvas) override;

    int mode;
    droid::Paint paint{droid::Paint::ANTI_ALIAS_FLAG};
    droid::Path path;
    // The icon as last drawn, at the bounds' size in the paint's colour.
    std::shared_ptr<droid::Bitmap> picture;
    int pictureColour = 0;

   private:
    // Draws the shape into a w x h square at the origin.
    void shape(droid::Canvas& canvas, int w, int h);
  };

  // One listed entity: its portrait on a disc, its name, level, distance or
  // target mark, and its health as text and bar, drawn by the row itself.
  class Row : public droid::TextView {
   public:
    explicit Row(NativeBattleList* panel);
    ~Row() override;
    // Takes the entity's state; `selected` while it is the player's target.
    // Raises the panel's resortNeeded when a value its order compares changed.
    void bind(const droid::JSONObject& entity, const droid::JSONObject& player, bool selected);
    // Shows the entity's portrait. A portrait that cannot be made is recorded
    // once per key and the row stays without one.
    void portrait(const droid::JSONObject& entity);
    void onDraw(droid::Canvas& canvas) override;
    void drawText(droid::Canvas& canvas, const std::string& text, float x, float y, float size,
                  int colour, bool bold);
    // The name cut to `room` pixels at the paint's size, ending in "…"; never
    // inside a surrogate pair.
    std::string fitted(const std::string& text, float room);

    NativeBattleList* panel;
    std::string id;
    std::string portraitKey;
    std::string name;
    std::string kind;
    int distance = 0;
    int level = 0;
    int threat = 0;
    int hpPercent = -1;
    droid::Paint paint{droid::Paint::ANTI_ALIAS_FLAG};
    droid::RectF bar;
  };

  // Moves the panel by a drag on its title, count or header; a tap on a
  // folded panel unfolds it. The place is stored when the finger lifts.
  class Drag {
   public:
    explicit Drag(NativeBattleList* panel) : panel(panel) {}
    bool onTouch(droid::View* view, droid::MotionEvent& event);

    NativeBattleList* panel;
    float downX = 0;
    float downY = 0;
    float startLeft = 0;
    float startTop = 0;
    bool moved = false;
  };

  static constexpr std::size_t MAX_SPARE_ROWS = 24;
  static constexpr std::size_t MAX_PORTRAITS = 64;

  // The health bar's colour for a percent.
  static int barColour(int percent);

  // Reads the stored settings, then builds the header (title, count, sort
  // and fold buttons), the divider, the filter chips and the scrolling row
  // list in the look of the stored state. A stored value of another type is
  // recorded, removed and replaced by its default. Hidden until first placed.
  NativeBattleList(CommandContext* activity, const NativeHudGeometry& geometry);
  ~NativeBattleList() override;

  // Whether the entity is listed for the player: a monster, player or NPC
  // (NPCs whatever their health, the others alive), not the player itself,
  // on the player's floor, its tile's centre inside the world view.
  bool visible(const droid::JSONObject& entity, const droid::JSONObject& player) const;
  // The filter bit of an entity kind; 0 for a kind never listed.
  static int kindBit(const std::string& kind);
  // A rectangle filled and outlined, with rounded corners of `radius` HUD units.
  std::shared_ptr<droid::GradientDrawable> frame(int fill, int stroke, int radius) const;
  // floor(units x HUD unit + 0.5).
  int px(float units) const;
  // f below 1 as max(f, 0), anything else (also not a number) as 1.
  static float clamp(float f);
  // A stored place: not a finite number counts as unset (-1), above 1 as 1.
  static float storedFraction(float f);
  // The translation of "battle." + key.
  std::string t(const std::string& key) const;
  // A single-line text view of the panel: size in HUD units, bold or not.
  std::shared_ptr<droid::TextView> label(const std::string& text, float size, int colour,
                                         bool bold) const;
  // Applies the look of the folded or unfolded state and the chips of the
  // filters; the next update writes the count again.
  void styles();

  // Lists the state's entities, writes the count, places the panel and sorts
  // (at most once per 180 ms, the rest queued). Without a player the panel
  // hides and nothing else changes. The party overlay may be null.
  void update(const droid::JSONObject& snapshot, NativePartyList::Overlay* partyOverlay);
  // Negative when a goes first; 0 only for equal keys and ids.
  int compare(const Row& a, const Row& b) const;
  void sortRows();
  // Sizes the rows and places the panel (default place, or the stored
  // fractions of the free space), then shows it.
  void position(NativePartyList::Overlay* partyOverlay);
  void setGuildOffset(int offset, NativePartyList::Overlay* partyOverlay);
  // The war overlay's panel column in HUD pixels (left, right, bottom; an
  // empty one outside a war): a list that would stand under it stands below
  // it, so that the panel covers none of the list and its buttons take
  // their presses.
  void setGuildPanel(int left, int right, int bottom, NativePartyList::Overlay* partyOverlay);
  // Folds or unfolds, stores it and runs the settings step.
  void fold();
  // The settings step: the look again, every row redrawn, a sort at the
  // next update, which runs now when the activity has a HUD and a state.
  void changed();
  // Updates from the activity's state and the HUD's party list.
  void refresh();
  // The sort button's menu: the orders, the filters and widths, party only,
  // compact and the reset of the place.
  void menu();
  // The entity of the activity's state with that id; an empty object for none.
  droid::JSONObject actor(const std::string& id) const;
  // A tap on a row: an NPC is talked to, anything else chosen as combatant.
  void choose(const std::string& id);
  // A long press on a row: its target actions.
  void actions(const Row& row);
  void onDetachedFromWindow() override;
  // The portrait cache, least recently used first.
  std::shared_ptr<droid::Bitmap> portraitGet(const std::string& key);
  void portraitPut(const std::string& key, std::shared_ptr<droid::Bitmap> bitmap);

  CommandContext* activity;
  NativeHudGeometry geometry;
  // "character.<account>.<id>.battle.<orientation>.": the width and place.
  std::string layoutKey;
  // The party members' ids and the ids listed (sorted, each once; they
  // point into the state's entity reads, and are cleared when the update
  // ends).
  std::unordered_set<std::string> partyIds;
  std::vector<std::string_view> shownIds;
  // `visible` on what was read of a row (its id and filter bit), for the
  // player's id and floor and the camera of this update.
  static bool visible(const EntityRead& row, const std::string& id, int bit,
                      const std::string& selfId, int floor, const std::optional<Camera>& view);
  // Whether the last update listed the id.
  bool shown(std::string_view id) const;
  // Names compared by their letters alone (primary strength).
  droid::Collator collator;
  int filters = 7;
  int order = 0;
  int widthChoice = 1;
  int shownCount = -1;
  bool collapsed = true;
  bool compact = false;
  bool partyOnly = false;
  bool resortNeeded = true;
  bool sortQueued = false;
  int64_t lastSortAt = 0;
  float xFraction = -1;
  float yFraction = -1;
  int guildOffset = 0;
  int guildLeft = 0, guildRight = 0, guildBottom = 0;

  std::shared_ptr<droid::LinearLayout> header;
  std::shared_ptr<droid::View> divider;
  std::shared_ptr<droid::LinearLayout> filterStrip;
  std::shared_ptr<droid::LinearLayout> rowsList;
  std::shared_ptr<droid::ScrollView> scroll;
  std::shared_ptr<droid::TextView> title;
  std::shared_ptr<droid::TextView> countLabel;
  std::shared_ptr<droid::TextView> sortButton;
  std::shared_ptr<droid::TextView> foldButton;
  std::array<std::shared_ptr<droid::TextView>, 4> chips;

  // The rows in the order they were first listed (the display order is the
  // row list's) and the detached rows kept for reuse.
  std::vector<std::pair<std::string, std::shared_ptr<Row>>> rows;
  std::deque<std::shared_ptr<Row>> spareRows;
  droid::LinkedHashMap<std::string, std::shared_ptr<droid::Bitmap>> portraits;
  droid::Runnable sortTask;
  // The portrait of an entity that is not a player: by default none.
  std::function<std::shared_ptr<droid::Bitmap>(const droid::JSONObject& entity)> portraitOf;
  // Where the target card or boss bar ends, in HUD units, while one is shown.
  std::function<std::optional<float>()> targetBottom;
  // The HUD's party list, handed to the placement; none by default.
  std::function<NativePartyList::Overlay*()> partyList;
  std::shared_ptr<Drag> drag;
  // The menu or the row popup shown now.
  std::shared_ptr<droid::PopupMenu> popup;
  // The world view's camera; none (nothing listed) until the activity hands
  // the view in.
  std::function<std::optional<Camera>()> camera;

 private:
  // The child views, in their order.
  void build();
  // Portrait keys whose failure was recorded, not asked for again.
  std::unordered_set<std::string> portraitFailures_;
  // Held by the sort task, which sees the panel through it weakly.
  std::shared_ptr<NativeBattleList*> self_;
};

}  // namespace orvek
