#pragma once
// The game menu: a popup panel of large tiles at the right edge of the
// screen, above the HUD's bottom controls, through which a player in the
// world opens the main windows (character, inventory, skills, settings,
// shop, ranking, tasks, season pass, and with diamonds the market and the
// wallet), with a bottom row for the community window and, where the world
// has genesis sources, the journal. Every measure is in HUD units.
//
// A shown menu is owned by OPEN (one per activity) and releases itself when
// its popup closes, whatever closed it: a tile, Back, a touch outside, a
// resize of the root view, its leaving the window, a configuration change
// or dismiss(). The released object dies on a later looper turn.
//
// UI thread only.

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "droid/app/activity.h"
#include "droid/data/json.h"
#include "droid/view/view.h"
#include "droid/view/view_group.h"

namespace droid {
class PopupWindow;
class TextView;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class CommandContext;

class NativeGameMenu : public std::enable_shared_from_this<NativeGameMenu> {
 public:
  // Panel size and place in HUD units, and the tiles per row.
  struct Geometry {
    Geometry(float width, float height, bool portrait, bool diamonds);
    float width;
    float height;
    float margin;
    float bottom;
    float x;
    float y;
    int columns;
  };

  // A clickable, focusable frame whose content description is its label.
  class Tile : public droid::FrameLayout {
   public:
    Tile(droid::Context* context, const std::string& label);
    ~Tile() override;
  };

  class ConfigurationCallbacks : public droid::ComponentCallbacks {
   public:
    explicit ConfigurationCallbacks(NativeGameMenu* menu) : menu(menu) {}
    void onConfigurationChanged(droid::Configuration& configuration) override;
    void onLowMemory() override {}
    NativeGameMenu* menu;
  };

  // Closes the activity's menu when one is open, else builds and shows one
  // (in the world, with a laid-out root view). A build failure leaves.
  static void toggle(CommandContext* activity);
  // Dismisses the activity's open menu, if any.
  static void dismiss(CommandContext* activity);
  // The community window: party, events log, mail, character list, polls.
  static void reopenCommunity(CommandContext* activity);
  // Asks whether to leave the world for the character list; the answer yes
  // closes the open window and leaves, no leaves everything as it was.
  static void askCharacters(CommandContext* activity);
  // The geometry of a root view of width x height HUD units.
  static Geometry geometry_(float width, float height, bool diamonds);
  static droid::JSONObject menuIcon(const std::string& name);

  // Builds the panel and the popup; shows nothing. IllegalStateException
  // "menu.character_art_error", "menu.skill_art_error" or "menu.icon_error".
  explicit NativeGameMenu(CommandContext* activity);
  ~NativeGameMenu();
  NativeGameMenu(const NativeGameMenu&) = delete;
  NativeGameMenu& operator=(const NativeGameMenu&) = delete;

  void show();
  // The popup's dismiss listener: undoes show().
  void released();
  void community();
  void close();
  int px(float value) const;

  // The open menu of each activity.
  static std::unordered_map<CommandContext*, std::shared_ptr<NativeGameMenu>> OPEN;

  CommandContext* activity;
  float unit;
  Geometry geometry;
  std::shared_ptr<CartoonSkin> skin;
  std::shared_ptr<droid::FrameLayout> panel;
  std::shared_ptr<droid::PopupWindow> popup;
  bool shown = false;
  std::shared_ptr<droid::View::LayoutChange> layoutListener;
  std::shared_ptr<droid::View::LambdaAttachListener> attachListener;
  ConfigurationCallbacks callbacks;

 private:
  struct Entry {
    std::string label;
    droid::JSONObject icon;
    std::function<void()> action;
  };
  void add(droid::FrameLayout* parent, const std::shared_ptr<droid::View>& view, float x, float y,
           float width, float height);
  std::shared_ptr<droid::TextView> label(const std::string& text, float size);
  void tiles();
  void bottomRow();
  // Runs after the popup is dismissed.
  droid::View::OnClickListener closing(std::function<void()> action);
  droid::View* root() const;

  // The menu itself once shown, for the listeners of its views.
  std::shared_ptr<std::weak_ptr<NativeGameMenu>> self_ =
      std::make_shared<std::weak_ptr<NativeGameMenu>>();
};

}  // namespace orvek
