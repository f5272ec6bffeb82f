#pragma once
// The modal window shell through which the game's windows open, and the
// small helpers those windows share.
//
// open() makes the content the activity's one open window under a key: it
// stops the player's movement, closes the window that was open, frames the
// content in the skin's window frame with a title ribbon and a round close
// button, sizes and places the dialog on the screen and records it in the
// activity; the dialog's dismissal clears that record (only while it still
// names this dialog) and reports the closed key to the activity. Three keys
// are treated on their own: "skills" (docked at the edge, no dimming,
// touches outside reach the game), "attributes" (the window geometry's
// width) and "pass" (a lighter frame and veil).
//
// Everything here runs on the UI thread; nothing keeps state between calls
// except the window font cache (one typeface per weight).

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/view/view_group.h"

namespace droid {
class Button;
class CompoundButton;
class GradientDrawable;
class ImageView;
class LinearLayout;
class TextView;
class Typeface;
class View;
}  // namespace droid

namespace orvek {

class MainActivity;

class NativeGameplayWindows {
 public:
  NativeGameplayWindows() = delete;

  // Shrinks its one child to a maximum height, about the child's top centre;
  // never grows it. The child keeps its full layout width.
  class WindowFit : public droid::FrameLayout {
   public:
    WindowFit(MainActivity* activity, const std::shared_ptr<droid::View>& content, int maxHeight,
              bool fill);
    ~WindowFit() override;

    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    std::shared_ptr<droid::View> content;
    int maxHeight;
    // Stretch a shorter child to the maximum height.
    bool fill;
    // Recomputed by every measure pass.
    float scale = 1.0f;
  };

  // Two children: a content view shrunk from its top-left corner to the
  // height of a frame view, which decides the group's height. Shrunk
  // content is laid out wider, so that it still spans the group's width.
  class Pages : public droid::FrameLayout {
   public:
    Pages(MainActivity* activity, std::shared_ptr<droid::View> content,
          std::shared_ptr<droid::View> frame);
    ~Pages() override;

    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    std::shared_ptr<droid::View> content;
    std::shared_ptr<droid::View> frame;
    float scale = 1.0f;
  };

  // --- The shell ----------------------------------------------------------------

  // Opens the content as the activity's window under the key; the title is
  // already translated. A failure while the window is built propagates and
  // leaves no record of the new window.
  static void open(MainActivity* activity, const std::string& title,
                   const std::shared_ptr<droid::View>& content, const std::string& key);
  // The activity's content frame is narrower than it is tall (a square one
  // is landscape).
  static bool portrait(MainActivity* activity);

  // --- Helpers ------------------------------------------------------------------

  // The packaged variable window font at the weight, not italic; one
  // typeface per weight for the process.
  static std::shared_ptr<droid::Typeface> font(MainActivity* activity, int weight);
  // At most `lines` lines, the text shrinking down to half its size to fit.
  static void fit(droid::TextView* view, int lines);
  // The skin's label.
  static std::shared_ptr<droid::TextView> text(MainActivity* activity, const std::string& text,
                                               float size, int color, int weight);
  // The skin's button: gold and marked selected when selected, else base.
  static std::shared_ptr<droid::Button> button(MainActivity* activity, const std::string& caption,
                                               bool selected, droid::Runnable action);
  // Adds the view at full width with a top margin of hu(margin).
  static void full(MainActivity* activity, droid::LinearLayout* layout,
                   std::shared_ptr<droid::View> view, float margin);
  // Adds an empty view hu(height) high.
  static void gap(MainActivity* activity, droid::LinearLayout* layout, float height);
  // A rounded box of corner radius hu(radius); a stroke colour of 0 draws
  // no border, any other a border of at least one pixel.
  static std::shared_ptr<droid::GradientDrawable> box(MainActivity* activity, int fill, int stroke,
                                                      float radius);
  // The icon of an item, effect or skill description (the activity's icon),
  // fitted into the view and scaled without smoothing. A failure to get it
  // is IllegalStateException with the "hud.art_error" text and the cause.
  static std::shared_ptr<droid::ImageView> icon(MainActivity* activity,
                                                const droid::JSONObject& description);
  // A page arrow: an empty base button with a chevron, named for the
  // reader, carrying the tag.
  static std::shared_ptr<droid::Button> arrow(MainActivity* activity, bool next,
                                              droid::Runnable action, const std::string& tag);
  // Previous arrow, "page of pages" label, next arrow; an arrow leading
  // off the pages is disabled. The arrows' tags are prefix + ".previous"
  // and prefix + ".next".
  static std::shared_ptr<droid::LinearLayout> pager(MainActivity* activity, int page, int pages,
                                                    std::function<void(int)> onPage,
                                                    const std::string& prefix);
  // Swells the view a little and lets it settle back.
  static void pulse(droid::View* view);

  // --- Skills book (window key "skills") -----------------------------------------

  // Opens (or opens again) the skills book from the snapshot and the
  // activity's skillsTab and selectedSkill. Without class skills it throws
  // IllegalStateException with the "window.no_skills" text and leaves the
  // open window as it was.
  static void skills(MainActivity* activity);
  // The spells page: the points banner, the grid of class skills and the
  // detail panel of the selected one. Consumes upgradedSkill.
  static std::shared_ptr<droid::View> spells(MainActivity* activity);
  static std::shared_ptr<droid::View> skillDetail(MainActivity* activity,
                                                  const droid::JSONObject& skill, bool portrait,
                                                  bool upgraded);
  // The player's rank in the skill; 1 when it has none.
  static int rank(MainActivity* activity, const droid::JSONObject& skill);
  // Not a support skill, below its top rank, a free point and the level.
  static bool upgradable(MainActivity* activity, const droid::JSONObject& skill);
  // Why the skill cannot be upgraded: top rank, level, else no points.
  static std::string upgradeBlocked(MainActivity* activity, const droid::JSONObject& skill);
  // A rounded ink highlight over the view while it is pressed.
  static void pressableView(MainActivity* activity, droid::View* view);
  // Opens the skills book again when it is the showing window.
  static void refresh(MainActivity* activity);
  // The skill whose upgrade the server confirmed and that no spells page
  // has shown yet.
  static std::string upgradedSkill;

  // --- Settings (window key "settings") and the binding list ("binding-list") ----

  // The tab last opened per activity. An entry names its activity weakly:
  // one made later at the same address starts afresh.
  struct SettingsTab {
    std::weak_ptr<MainActivity> owner;
    std::string tab;
  };
  static std::unordered_map<MainActivity*, SettingsTab> SETTINGS;
  // On the tab last opened for the activity, else "audio".
  static void settings(MainActivity* activity);
  // "audio", "video", or the controls for any other text; only "controls"
  // itself also offers the languages.
  static void settings(MainActivity* activity, const std::string& tab);
  // The conversation-source indicator toggle (genesis) or the quick loot one.
  static std::shared_ptr<droid::CompoundButton> quickLoot(MainActivity* activity, bool genesis);
  // Seven buttons, one per hotbar slot, each opening the slot's picker.
  static void bindingEditor(MainActivity* activity);
};

}  // namespace orvek
