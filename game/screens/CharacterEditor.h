#pragma once
// The appearance editor: the view in which a player chooses a character's
// look (which sheet of the character art, and its hue, saturation and
// brightness) on a large preview that turns and walks or stands, a grid with
// one tile per sheet in the current colours, three colour sliders, a button
// that restores the neutral colours and a save button.
//
// It edits a local copy of the look (its State) and hands the look to its
// save callback; nothing else leaves it. In the game, open() shows it as the
// window "appearance" and sends "wardrobe" on save; at character creation
// the sign-in screen builds it with its own caption and callback. A new
// editor takes over the State of the one it replaces, so an edit survives a
// re-layout. Every change of the State goes through refresh(). UI thread.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/view/linear_layout.h"
#include "droid/view/view_group.h"
#include "game/art/CharacterPack.h"
#include "game/ui/CartoonSkin.h"

namespace droid {
class Button;
class SeekBar;
class TextView;
}  // namespace droid

namespace orvek {

class CharacterArt;
class CharacterView;
class GameContext;

class CharacterEditor : public droid::LinearLayout {
 public:
  // The sheet rows the preview faces, by turn index: south, west, north, east.
  static constexpr std::array<int, 4> TURN = {0, 1, 3, 2};

  // What is being edited: the look, the preview's turn index into TURN and
  // whether the preview walks.
  struct State {
    CharacterLook look;
    int turn = 0;
    bool walking = true;
  };

  // The component of the look that a colour row edits.
  enum class Component { Hue, Saturation, Brightness };

  // One colour row: its bar, the plaque with the value, the component with
  // its minimum and the suffix of the value's text.
  struct Slider {
    std::shared_ptr<droid::SeekBar> bar;
    std::shared_ptr<droid::TextView> plaque;
    Component component;
    int minimum;
    std::string suffix;
  };

  // Builds the whole editor on the skin (units, palette) and refreshes it;
  // `landscape` puts the preview beside the options. A catalogue whose
  // character art cannot be made throws.
  CharacterEditor(GameContext* activity, std::shared_ptr<CartoonSkin> skin, State state,
                  bool landscape, const std::string& saveCaption,
                  std::function<void(const CharacterLook&)> onSave);
  ~CharacterEditor() override;

  // Opens the editor as the game window "appearance" on the player's look,
  // or on the State of the appearance editor that is open; saving sends
  // "wardrobe" and the reply closes that same window. A player without a
  // valid "wardrobe" fails with the look's error and opens nothing.
  static void open(GameContext* activity);

  // Brings every part of the view in line with the State.
  void refresh();
  // Wears sheet `index` (a tile's tap).
  void choose(int index);
  // The option grid in rows of `columns`, the colour panel and the preview
  // stage with its turn and pose buttons.
  std::shared_ptr<droid::LinearLayout> grid(int columns);
  std::shared_ptr<droid::LinearLayout> colors();
  std::shared_ptr<droid::LinearLayout> stage();
  // One of the editor's buttons: 48 units high, the caption on one line.
  std::shared_ptr<droid::Button> button(const std::string& caption, CartoonSkin::Kind kind,
                                        droid::Runnable action);

  GameContext* activity;
  std::shared_ptr<CartoonSkin> skin;
  State state;
  std::shared_ptr<CharacterView> preview;
  // The sheet tiles and their previews, by sheet index.
  std::vector<std::shared_ptr<droid::FrameLayout>> options;
  std::vector<std::shared_ptr<CharacterView>> optionViews;
  // Hue, saturation and brightness.
  std::vector<Slider> sliders;
  std::shared_ptr<droid::Button> pose;

 private:
  // The value of a component in the State.
  int& component(Component which);

  std::shared_ptr<CharacterArt> art_;
  std::function<void(const CharacterLook&)> onSave_;
  // The tile styled as selected (-1 for none), and whether the tiles were
  // styled at all yet.
  int styled_ = -1;
  bool tilesStyled_ = false;
};

}  // namespace orvek
