#pragma once
// The modal window shell through which the game's windows open, and the
// small helpers those windows share.
//
// open() makes the content the activity's one open window under a key: it
// stops the player's movement, closes the window that was open, frames the
// content in the skin's window frame with a title ribbon and a round close
// button, sizes and places the dialog on the screen and records it in the
// activity; the dialog's dismissal clears that record (only while it still
// names this dialog) and reports the closed key to the activity. Four keys
// are treated on their own: "skills" (docked at the edge, no dimming,
// touches outside reach the game), "attributes" (the window geometry's
// width), "pass" (a lighter frame and veil) and "death" (no close button;
// neither Back nor a touch around it closes it).
//
// Windows keep still under the player's clicks: every plain window's top
// edge stands on one line of the screen whatever its height; content taller
// than the room is shrunk to fit it where its smallest text stays readable
// at that size, else it keeps its size and scrolls inside the frame; a
// window opened again under the key of the one it replaces keeps that
// window's scale and height, growing only where its new content needs room.
// No close button covers the minimap's fold toggle.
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
#include "game/common/TextSize.h"

namespace droid {
class ScrollView;
class Button;
class Dialog;
class CompoundButton;
class EditText;
class GradientDrawable;
class ImageView;
class LinearLayout;
class TextView;
class Typeface;
class View;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class GameContext;
class NativeWindowGeometry;

class NativeGameplayWindows {
 public:
  NativeGameplayWindows() = delete;

  // Shrinks its one child to a maximum height, about the child's top centre;
  // never grows it. The child keeps its full layout width.
  class WindowFit : public droid::FrameLayout {
   public:
    WindowFit(GameContext* activity, const std::shared_ptr<droid::View>& content, int maxHeight,
              bool fill);
    ~WindowFit() override;

    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    std::shared_ptr<droid::View> content;
    int maxHeight;
    // Stretch a shorter child to the maximum height.
    bool fill;
    // Recomputed by every measure pass, unless forced.
    float scale = 1.0f;
    // The scale to draw at whatever the child's height; 0 to fit it.
    float forced = 0;
  };

  // Two children: a content view shrunk from its top-left corner to the
  // height of a frame view, which decides the group's height. Shrunk
  // content is laid out wider, so that it still spans the group's width.
  class Pages : public droid::FrameLayout {
   public:
    Pages(GameContext* activity, std::shared_ptr<droid::View> content,
          std::shared_ptr<droid::View> frame);
    ~Pages() override;

    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    std::shared_ptr<droid::View> content;
    std::shared_ptr<droid::View> frame;
    float scale = 1.0f;
  };

  // --- The shell ----------------------------------------------------------------

  // How a window's size follows its content: its height and scale both (a
  // tall content shrinks the window to fit where it stays readable), its
  // height alone at one scale (a conversation, from one answer to the
  // next), or neither: the whole room at one scale, whatever it lists (a
  // window whose content comes and goes with the world's news). Content
  // that does not fit scrolls.
  enum class Sizing { Content, Steady, Whole };
  // Opens the content as the activity's window under the key; the title is
  // already translated. A failure while the window is built propagates and
  // leaves no record of the new window.
  static void open(GameContext* activity, const std::string& title,
                   const std::shared_ptr<droid::View>& content, const std::string& key,
                   Sizing sizing = Sizing::Content);
  // The activity's content frame is narrower than it is tall (a square one
  // is landscape).
  static bool portrait(GameContext* activity);
  // The line of the screen on which every plain window's top edge stands,
  // in pixels from the content frame's top.
  static int topLine(GameContext* activity);
  // The least top (pixels) of a close button spanning left to right that
  // leaves the minimap's fold toggle free: `top` itself when the two do not
  // share a column.
  static int clearOfMapToggle(GameContext* activity, int left, int right, int top);
  // The shell's view in the dialog's content frame (a WindowFit, or the
  // docked window's NativeFit); null when there is none.
  static droid::View* shellOf(droid::Dialog* dialog);
  // The smallest text size in pixels that the player reads with ease: 11
  // pixels on a screen whose short side is 720, in proportion on a larger
  // one, and never under 11.
  static int readable(GameContext* activity);
  // The size in pixels under which no text is drawn, at any scale: capitals
  // of 8 pixels.
  static constexpr int SMALLEST = static_cast<int>(kSmallestText);
  // The unit (pixels per design unit) at which a design whose smallest text
  // is `smallestText` units draws it no smaller than SMALLEST: `unit` itself
  // when it already does. A screen too small for the design keeps this unit
  // and gives the design the room it has (or scrolls it) instead.
  static float legibleUnit(float unit, float smallestText);
  // The smallest text size in pixels among the texts the view shows (with
  // `withInvisible`, those kept in place while invisible too); 0 when it
  // shows none.
  static float smallestText(droid::View* view, bool withInvisible = false);
  // Sizes the text from `largest` pixels down to `least` as auto-size fits
  // it, neither ever under the smallest size: a text asked smaller keeps
  // that size.
  static void autoSize(droid::TextView* view, int least, int largest);
  // The tag of the view that holds a window's content in its frame: a
  // scroll view, unless the content has a scrolling part of its own.
  static constexpr const char* CONTENT_TAG = "window.content";
  // The tag of a content's own scroll view (weighted to take the room the
  // window leaves): the rest of the content, such as a tab strip above it,
  // stays in place while it scrolls.
  static constexpr const char* SCROLLS_TAG = "window.scrolls";

  // --- Helpers ------------------------------------------------------------------

  // The packaged variable window font at the weight, not italic; one
  // typeface per weight for the process.
  static std::shared_ptr<droid::Typeface> font(GameContext* activity, int weight);
  // At most `lines` lines, the text shrinking down to half its size to fit.
  static void fit(droid::TextView* view, int lines);
  // The auto-sized captions among the row's children read in one size: at
  // each layout, a caption larger than the smallest shrinks to its size.
  static void oneSize(droid::ViewGroup* row);
  // The same for the given captions among the group's descendants, at each
  // layout of the group; captions gone since are passed over.
  static void oneSize(droid::ViewGroup* group,
                      const std::vector<std::shared_ptr<droid::TextView>>& captions);
  // Shrinks each visible auto-sized caption larger than the smallest of
  // them to that size.
  static void sameSizeNow(const std::vector<droid::TextView*>& captions);
  // Lets the auto-sized text grow to at most `largest` pixels, shrinking no
  // further than it already could.
  static void shrinkTo(droid::TextView* view, float largest);
  // The skin's label.
  static std::shared_ptr<droid::TextView> text(GameContext* activity, const std::string& text,
                                               float size, int color, int weight);
  // Gives the field the typing, with the caret after its text.
  static void typeAtEnd(droid::EditText& field);
  // Enter in the one-line field presses the button (held weakly), as a
  // dialog's default button, while it is enabled.
  static void pressOnEnter(droid::EditText& field, const std::shared_ptr<droid::View>& button);
  // The skin's button: gold and marked selected when selected, else base.
  static std::shared_ptr<droid::Button> button(GameContext* activity, const std::string& caption,
                                               bool selected, droid::Runnable action);
  // Adds the view at full width with a top margin of hu(margin).
  static void full(GameContext* activity, droid::LinearLayout* layout,
                   std::shared_ptr<droid::View> view, float margin);
  // Adds an empty view hu(height) high.
  static void gap(GameContext* activity, droid::LinearLayout* layout, float height);
  // A rounded box of corner radius hu(radius); a stroke colour of 0 draws
  // no border, any other a border of at least one pixel.
  static std::shared_ptr<droid::GradientDrawable> box(GameContext* activity, int fill, int stroke,
                                                      float radius);
  // The icon of an item, effect or skill description (the activity's icon),
  // fitted into the view and scaled without smoothing. A failure to get it
  // is IllegalStateException with the "hud.art_error" text and the cause.
  static std::shared_ptr<droid::ImageView> icon(GameContext* activity,
                                                const droid::JSONObject& description);
  // A page arrow: an empty base button with a chevron, named for the
  // reader, carrying the tag.
  static std::shared_ptr<droid::Button> arrow(GameContext* activity, bool next,
                                              droid::Runnable action, const std::string& tag);
  // Previous arrow, "page of pages" label, next arrow; an arrow leading
  // off the pages is disabled. The arrows' tags are prefix + ".previous"
  // and prefix + ".next".
  static std::shared_ptr<droid::LinearLayout> pager(GameContext* activity, int page, int pages,
                                                    std::function<void(int)> onPage,
                                                    const std::string& prefix);
  // Swells the view a little and lets it settle back.
  static void pulse(droid::View* view);

  // The room of a window's content on the screen of now, as `open` lays a
  // window out (not the skills or the attributes window): its width, and
  // the most height it shows at full size (a taller content scrolls, or
  // shrinks the whole window to fit where its text stays readable).
  struct Room {
    int width;
    int height;
  };
  static Room room(GameContext* activity);
  // A list that scrolls inside its window: as tall as its content up to
  // `most` pixels, scrolling past them, so that a long server list never
  // shrinks its window.
  static std::shared_ptr<droid::ScrollView> bounded(GameContext* activity,
                                                    std::shared_ptr<droid::View> content, int most);
  // How tall the view is laid out at the width (with any height).
  static int heightAt(droid::View* view, int width);

 private:
  // The steps of open.
  static void keptSize(GameContext* activity, const std::string& key, int& keptHeight,
                       int& keptWidth, int& keptMaximum, float& keptScale);
  static std::shared_ptr<droid::LinearLayout> framedColumn(GameContext* activity,
                                                           const std::shared_ptr<CartoonSkin>& skin,
                                                           const std::string& key, bool skills,
                                                           const NativeWindowGeometry& g, int c,
                                                           int o);
  static void frameContent(GameContext* activity, const std::shared_ptr<CartoonSkin>& skin,
                           const std::shared_ptr<droid::FrameLayout>& root,
                           const std::shared_ptr<droid::LinearLayout>& column,
                           const std::shared_ptr<droid::View>& inner, const std::string& title,
                           bool ownScroll, bool skills, int w, int W, int H, int o,
                           int windowHeight, int chrome);
  static void closeButton(const std::shared_ptr<CartoonSkin>& skin,
                          const std::shared_ptr<droid::FrameLayout>& root,
                          const std::weak_ptr<GameContext>& owner, int c);
  static void showWindow(GameContext* activity, const std::shared_ptr<droid::Dialog>& dialog,
                         const std::shared_ptr<droid::FrameLayout>& root,
                         const std::weak_ptr<GameContext>& owner, const std::string& key,
                         const std::shared_ptr<bool>& opened, bool skills, int w, int windowHeight,
                         int maximum, float scale, int W, int H, int placedTop);
};

}  // namespace orvek
