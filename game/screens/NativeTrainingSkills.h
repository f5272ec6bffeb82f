#pragma once
// The training page of the skills window: the character's header (portrait,
// name and class, level, experience), one card per trained skill (melee,
// magic, distance, shield: level, progress, stat bonus) and the panels of
// the primary attributes, the class bonuses and the class's passives, and
// the tab strip above the window's two pages.
//
// The skills window builds a new page object at every opening and the
// window shell keeps it while the window is open; the HUD update then calls
// refresh(), which only changes texts that differ, bar positions and the
// bars' descriptions. A change of the set of class bonuses shown reopens the
// whole window instead, which releases this object: the caller keeps it
// alive for the call. UI thread.

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/ordered_map.h"
#include "droid/view/linear_layout.h"
#include "game/ui/CartoonPalette.h"

namespace droid {
class ProgressBar;
class TextView;
class View;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class GameContext;

class NativeTrainingSkills {
 public:
  using Labels = droid::LinkedHashMap<std::string, std::shared_ptr<droid::TextView>>;
  using Row = std::array<std::string, 2>;

  // The trained skills in display order; "training." + id names each.
  static inline const std::vector<std::string> IDS = {"melee", "magic", "distance", "shield"};
  // The fill colour of each skill's bar, by the index of IDS; the attribute
  // board shares them.
  static inline const std::vector<int> COLORS = {
      static_cast<int>(0xFFE07A34u), static_cast<int>(0xFF6F63E6u), static_cast<int>(0xFF3A9E57u),
      static_cast<int>(0xFFE2A432u)};
  // Attribute code (in the player's "primary") and attribute key, in order.
  static inline const std::vector<std::vector<std::string>> PRIMARY = {
      {"FOR", "strength"}, {"INT", "intelligence"}, {"DES", "dexterity"},
      {"AGI", "agility"},  {"VIT", "vitality"},     {"SAB", "wisdom"}};
  // The class-bonus keys in display order.
  static inline const std::vector<std::string> BONUS_ORDER = {
      "strength", "intelligence", "dexterity", "agility", "vitality", "wisdom"};

  // Builds the whole page for the player of the moment and fills it once;
  // a missing trained skill, a bad look or an icon without art throws.
  explicit NativeTrainingSkills(GameContext* activity);

  // The strip of the training and spells tabs; each press remembers its
  // page and opens the skills window again.
  static std::shared_ptr<droid::View> tabs(GameContext* activity, bool spells);

  // The card of the skill IDS[index]; registers its labels and bar.
  std::shared_ptr<droid::View> skill(int index);
  // A row of both views, equal widths, u(8) apart.
  std::shared_ptr<droid::View> pair(const std::shared_ptr<droid::View>& a,
                                    const std::shared_ptr<droid::View>& b);
  // Width and height with a top margin of u(top) only.
  std::shared_ptr<droid::LinearLayout::LayoutParams> place(int width, int height, float top) const;
  // The window icon of the description, u(size) square.
  std::shared_ptr<droid::View> icon(const droid::JSONObject& description, float size);

  // --- Panels ---------------------------------------------------------------------

  // An empty group panel with its heading.
  std::shared_ptr<droid::LinearLayout> group(const std::string& title);
  // A grid of name and value cells, `columns` to a line; a short last line
  // keeps the widths of the lines above. Registers the value labels.
  void lines(droid::LinearLayout* panel, const std::vector<Row>& rows, int columns, int colour,
             Labels& map, const std::string& prefix);
  std::shared_ptr<droid::View> attributesGroup();
  // Null when the player has no class bonus to show.
  std::shared_ptr<droid::View> bonusGroup(int columns);
  std::shared_ptr<droid::View> passives();
  // The positive class bonuses, in BONUS_ORDER.
  std::vector<std::string> classBonusIds() const;
  std::string classBonusText(const std::string& key) const;
  std::string attributeText(const std::string& code) const;

  // --- Refresh ---------------------------------------------------------------------

  // Brings texts and bars up to the snapshot, or reopens the window when the
  // set of class bonuses changed (the object may then be gone on return).
  // A trained skill missing throws IllegalStateException; texts are applied
  // last, so a failing call changes no label.
  void refresh();
  std::string levelText(const std::string& id) const;
  int percentOf(const std::string& id) const;
  // The whole percent of a trained skill's record ("percent" cut to a whole
  // number within 0 to 100, 0 when missing): the figure the page shows, and
  // the character board with it.
  static int percentOf(const droid::JSONObject& entry);
  std::string percentText(const std::string& id) const;
  std::string bonusText(const std::string& id) const;

  GameContext* activity;
  std::shared_ptr<CartoonSkin> skin;
  CartoonPalette palette;
  droid::JSONObject classEntry;
  std::shared_ptr<droid::LinearLayout> root;
  droid::LinkedHashMap<std::string, std::array<std::shared_ptr<droid::TextView>, 3>> skillLabels;
  droid::LinkedHashMap<std::string, std::shared_ptr<droid::ProgressBar>> skillBars;
  Labels classBonusValues;
  Labels attributeValues;
  std::shared_ptr<droid::TextView> identityLabel;
  std::shared_ptr<droid::TextView> levelLabel;
  std::shared_ptr<droid::ProgressBar> experienceBar;

 private:
  droid::JSONObject entry(const std::string& id) const;
  std::string attributeLabel(const std::string& key) const;
};

}  // namespace orvek
