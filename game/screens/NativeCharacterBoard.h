#pragma once
// The attribute board, the game window "attributes": the signed-in
// character's header (figure, level, name, class, experience), the primary,
// derived, offensive and class-bonus groups, the equipment effects, the
// trained skills and, for its owners, the origin title panel.
//
// A board object lives for one render: it reads the snapshot's player once
// and builds a whole new view tree, which the window shell shows; it keeps
// no state and catches nothing, so a failure of the data leaves the open
// window as it was. No view holds the board. UI thread.

#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/view/linear_layout.h"
#include "game/character/CharacterSheet.h"
#include "game/ui/CartoonPalette.h"

namespace droid {
class ImageView;
class ProgressBar;
class View;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class GameContext;

class NativeCharacterBoard {
 public:
  // One row of a group: the stat-art key of its icon (empty for none), the
  // translated label and the formatted value.
  struct Stat {
    std::string icon;
    std::string label;
    std::string value;
  };

  NativeCharacterBoard(GameContext* activity, std::shared_ptr<CharacterSheet::Words> words);

  // Builds the board for the player of the moment and opens it as the window
  // "attributes", replacing the open window.
  static void show(GameContext* activity, std::shared_ptr<CharacterSheet::Words> words);

  // The whole board, arranged for a portrait or a landscape screen.
  std::shared_ptr<droid::View> content(bool portrait);

  // The character header, on top (portrait) or at the left (landscape).
  std::shared_ptr<droid::View> header(bool portrait);
  // The origin title panel; only for a player who owns the title.
  std::shared_ptr<droid::View> origin(bool portrait);

  // A group panel: its heading and rows.
  std::shared_ptr<droid::LinearLayout> group(const std::string& title,
                                             const std::vector<Stat>& rows);
  // The panels of the validated "equipmentEffects" and "trainedSkills".
  std::shared_ptr<droid::LinearLayout> effects(const droid::JSONObject& section);
  std::shared_ptr<droid::LinearLayout> trained(const droid::JSONObject& section);
  // The value text of a derived code.
  std::string derivedValue(const std::string& code, double value) const;
  // The icon of a stat-art key or stat name, size skin units square.
  std::shared_ptr<droid::ImageView> icon(const std::string& name, float size);
  // The stat-art key of a sheet code; IllegalStateException for a code
  // without one.
  static std::string art(const std::string& code);

  // Full width, wrapped height, with a top margin of u(x).
  std::shared_ptr<droid::LinearLayout::LayoutParams> place(float x) const;
  // The non-empty entries stacked, u(10) apart.
  std::shared_ptr<droid::LinearLayout> column(
      const std::vector<std::shared_ptr<droid::LinearLayout>>& entries);
  // Two equal columns side by side, u(10) apart.
  std::shared_ptr<droid::LinearLayout> pair(const std::shared_ptr<droid::View>& a,
                                            const std::shared_ptr<droid::View>& b);
  // A bar of the colour at the fraction (0 to 1) of 1000.
  std::shared_ptr<droid::ProgressBar> bar(int colour, double fraction);

  GameContext* activity;
  std::shared_ptr<CartoonSkin> skin;
  CartoonPalette palette;
  std::shared_ptr<CharacterSheet::Words> words;
  droid::JSONObject player;
};

}  // namespace orvek
