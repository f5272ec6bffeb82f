#pragma once
// Design boards: panels laid out in design pixels at a fixed design size
// (one for portrait screens, one for landscape) and scaled as a whole to the
// screen, so a board looks the same on every screen size. A board is shown
// as a modal window under a window key (`show`, `present`) or as the whole
// content of the activity, rebuilt by its factory on every change of size
// (`screen`).
//
// UI thread only; the art cache `icons` is process-wide and unlocked.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/content/looper.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/CartoonSkin.h"
#include "game/ui/ReferenceWindow.h"

namespace droid {
class Button;
class EditText;
class TextView;
class View;
class Window;
}  // namespace droid

namespace orvek {

class GameContext;

class CartoonBoard : public std::enable_shared_from_this<CartoonBoard> {
 public:
  // Gives the back key's action at each key event.
  using BackSupplier = std::function<droid::Runnable()>;
  // Makes the board of a whole-screen form for a width and height in pixels.
  using Factory = std::function<std::shared_ptr<CartoonBoard>(int width, int height)>;

  // Board art sheets by name and square cells cut from them by
  // name + "/" + index; never pruned.
  static std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> icons;

  // A board for a screen of the given size: the landscape design unless the
  // screen is taller than wide, scaled to fit it.
  CartoonBoard(GameContext* activity, int portraitWidth, int portraitHeight, int landscapeWidth,
               int landscapeHeight, int screenWidth, int screenHeight);
  // The same for the current size of the activity's content frame.
  CartoonBoard(GameContext* activity, int portraitWidth, int portraitHeight, int landscapeWidth,
               int landscapeHeight);
  CartoonBoard(const CartoonBoard&) = delete;
  CartoonBoard& operator=(const CartoonBoard&) = delete;

  // floor(length × scale + 0.5), in single precision.
  int px(float length) const;
  // On a screen whose fitted scale would draw the board's smallest text,
  // `smallestText` design pixels, under the smallest size, the board takes
  // the screen's whole height at that scale: the design grows taller by the
  // design pixels it gives (`added`, also returned) for its rows and boxes
  // to grow with their texts. Nothing changes, and 0 is given, elsewhere.
  int lengthen(float smallestText, int screenHeight);
  // The board art "/game-assets/royal-windows/" + name + ".webp".
  static std::shared_ptr<droid::Bitmap> load(GameContext* activity, const std::string& name);

  // --- Placement (design pixels) --------------------------------------------------
  void placeView(const std::shared_ptr<droid::View>& view, float x, float y, float w, float h);
  std::shared_ptr<droid::View> surface(std::shared_ptr<droid::Drawable> drawable, float x, float y,
                                       float w, float h);
  std::shared_ptr<droid::View> group(float x, float y, float w, float h);
  std::shared_ptr<droid::View> field(float x, float y, float w, float h);
  std::shared_ptr<droid::View> card(float x, float y, float w, float h, bool raised);
  // The round close button, 70 × 70 at x, y.
  std::shared_ptr<droid::View> close(droid::Runnable action, float x, float y);
  // A transparent pressable area with a rounded ink highlight while pressed.
  std::shared_ptr<droid::Button> hit(const std::string& name, droid::Runnable action, float x,
                                     float y, float w, float h);
  std::shared_ptr<droid::TextView> label(const std::string& text, float size, int colour,
                                         int gravity, bool bold, int maxLines, float x, float y,
                                         float w, float h);
  std::shared_ptr<droid::TextView> centered(const std::string& text, float size, int colour,
                                            bool bold, float x, float y, float w, float h);
  // The auto-sized captions of one row or column of like buttons, each
  // `width` pixels wide, read in one size: the size at which the longest
  // of them fits, so that a longer word is not the one smaller caption.
  static void sameSize(const std::vector<std::shared_ptr<droid::View>>& buttons, int width);
  // A row of like buttons `gap` pixels apart, one of whose captions does
  // not fit its equal share of the row at the smallest size: each takes
  // the width its caption needs, the row keeping its span, all in the
  // largest size that holds them. False, changing nothing, for a row whose
  // captions fit their shares, or that cannot hold them even so.
  static bool shareRow(const std::vector<std::shared_ptr<droid::View>>& buttons, int gap);
  std::shared_ptr<droid::EditText> input(const std::string& text, const std::string& hint, float x,
                                         float y, float w, float h, bool numeric,
                                         float rightPadding);
  // The title ribbon across the top, tagged "board.title".
  void title(const std::string& text);
  std::shared_ptr<droid::View> button(const std::string& caption, CartoonSkin::Kind kind,
                                      droid::Runnable action, float x, float y, float w, float h,
                                      const std::string& tag);
  std::shared_ptr<droid::View> arrow(bool right, const std::string& name, droid::Runnable action,
                                     float x, float y, float w, float h, const std::string& tag);
  // Cell `index` of the board art strip `name`, size × size at x, y.
  void icon(const std::string& name, int index, float x, float y, float size);

  // --- Showing ----------------------------------------------------------------------
  // The view as the activity's modal window of the given pixel size under
  // the key; the same key while it shows refills that window. Its window.
  static droid::Window* present(GameContext* activity, const std::shared_ptr<droid::View>& content,
                                int width, int height, const std::string& key, BackSupplier back);
  // The board as a modal window under the key; `back` is read at every key
  // event.
  void show(const std::string& key);
  // The board made by the factory as the whole content of the activity,
  // made again whenever the size changes.
  static void screen(GameContext* activity, Factory factory);

  GameContext* activity;
  bool portrait = false;
  int designWidth = 0;
  int designHeight = 0;
  // The design pixels lengthen gave the board below its design height.
  int added = 0;
  float scale = 1;
  int width = 0;
  int height = 0;
  std::shared_ptr<CartoonSkin> skin;
  CartoonPalette palette;
  std::shared_ptr<ReferenceWindow::Root> root;
  droid::Runnable back;
};

}  // namespace orvek
