#pragma once
// Art windows: a painted plate with painted tabs, check boxes, texts and hit
// areas placed at fixed design coordinates read from the reference layout
// "/game-assets/reference-ui-cartoon/layout.json" (kept current by the
// updater). A window picks its kind's variant for the screen's orientation,
// scales the design to the room it has and shows as the activity's one open
// window.
//
// UI thread only; the layout and art caches are process-wide and unlocked.

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/graphics/bitmap.h"
#include "droid/graphics/drawable.h"
#include "droid/graphics/paint.h"
#include "droid/view/linear_layout.h"
#include "droid/view/view_group.h"
#include "game/ui/CartoonPalette.h"
#include "game/ui/MoneyRules.h"

namespace droid {
class EditText;
class ImageView;
class TextView;
class Typeface;
class View;
}  // namespace droid

namespace orvek {

class GameContext;
class InventoryPanel;

class ReferenceWindow : public std::enable_shared_from_this<ReferenceWindow> {
 public:
  // The frame that holds a window's (or a board's) views. While attached it
  // keeps its owner alive through `keep`; once detached it lets go of it on
  // a later looper turn and takes it back from `owner` when attached again.
  class Root : public droid::FrameLayout {
   public:
    explicit Root(droid::Context* context);
    void onAttachedToWindow() override;
    void onDetachedFromWindow() override;

    std::shared_ptr<void> keep;
    std::weak_ptr<void> owner;
  };

  // One bitmap drawn as a left cap, a stretched middle and a right cap; the
  // caps keep their proportions at the drawn height and never take more
  // than half the width each.
  class HSlice : public droid::Drawable {
   public:
    HSlice(std::shared_ptr<droid::Bitmap> bitmap, int left, int right);

    void draw(droid::Canvas& canvas) override;
    void setAlpha(int alpha) override;
    void setColorFilter(std::shared_ptr<droid::ColorFilter> filter) override;
    int getOpacity() const override;

    struct Cuts {
      int x1;
      int x2;
    };
    // The cap edges for bounds from l to r, height h, of a bitmap of height
    // bitmapHeight with caps of left and right bitmap pixels.
    static Cuts cuts(int l, int r, int h, int bitmapHeight, int left, int right);

    std::shared_ptr<droid::Bitmap> bitmap;
    int left;
    int right;
    droid::Paint paint;
  };

  // A check box drawn from the art images "checkbox-on" and "checkbox-off".
  class Check {
   public:
    Check(ReferenceWindow& window, float x, float y, const std::vector<float>& onOffset,
          const std::vector<float>& offOffset, float factor);

    // The state and the matching image, without running `changed`.
    void set(bool value);
    // Flips the state, shows the matching image, then runs `changed`.
    void toggle();

    std::shared_ptr<droid::View> on;
    std::shared_ptr<droid::View> off;
    bool ticked = false;
    droid::Runnable changed;
  };

  // One amount of money as a row of coin pictures with their counts, most
  // valuable coin first, zero coins hidden but copper. Its natural size is
  // the design's at the window's scale, grown as one where that would draw
  // the counts under the smallest text size; the row shrinks uniformly from
  // it to fit its room (never grows past it) and carries one spoken
  // description of the whole amount.
  class Money : public droid::LinearLayout {
   public:
    // align "center", "right" or anything else (start).
    Money(ReferenceWindow* window, droid::JSONObject style, float room, const std::string& align);

    // Shows the amount; the same amount again changes nothing. On failure
    // ("Negative money", "Reference UI layout is missing: " + key,
    // "Currency art unavailable") the row keeps what it showed.
    void set(long long amount);

    ReferenceWindow* window;
    droid::JSONObject style;
    float room;
    long long amount = -1;
    // How many times the row was built.
    int builds = 0;
  };

  // A row of width w (design pixels) showing the amount at the rectangle;
  // the align is the given one, else the style's "align", else "left".
  std::shared_ptr<Money> money(long long amount, const droid::JSONObject& style, float x, float y,
                               float w, float h, const std::string* align = nullptr);
  // The same at the style's required "rect".
  std::shared_ptr<Money> money(long long amount, const droid::JSONObject& style);

  static const std::string KIT;
  static droid::JSONObject layoutCache;
  static std::string layoutObject;
  static std::unordered_map<std::string, std::shared_ptr<droid::Bitmap>> bitmaps;

  // The layout file, parsed once per file the updater hands out.
  // IllegalStateException "Reference UI layout unavailable" (with the cause).
  static droid::JSONObject layout(GameContext* activity);

  // A window of the kind ("loot", "shop", "shop-list"; every other kind is a
  // "window") scaled to the activity's content view.
  ReferenceWindow(GameContext* activity, const std::string& kind);
  // The same window scaled to the room beside the inventory; shown, the two
  // share one frame (a tap beside both closes the window). An empty
  // inventory is the constructor above.
  ReferenceWindow(GameContext* activity, const std::string& kind,
                  std::shared_ptr<InventoryPanel> inventory);
  ReferenceWindow(const ReferenceWindow&) = delete;
  ReferenceWindow& operator=(const ReferenceWindow&) = delete;

  // Adds the title and the close area and shows the window as the open
  // window under the key (reusing the dialog when that key is showing).
  void show(const std::string& key, const std::string& title);

  // --- Layout helpers -----------------------------------------------------------
  // floor(x × scale + 0.5).
  int p(float x) const;
  // The style's "size" × scale, at least 1.
  float px(const droid::JSONObject& style) const;
  static std::vector<float> box(const droid::JSONArray& array);
  static std::vector<float> xywh(const droid::JSONArray& array);
  // The required member; "Reference UI layout is missing: " + key.
  static droid::JSONArray list(const droid::JSONObject& object, const std::string& key);
  static droid::JSONObject o(const droid::JSONObject& object, const std::string& key);
  static std::vector<float> rect(const droid::JSONObject& style);
  static int color(const std::string& text);
  static int gravity(const std::string& align);

  // Places the view on the root; both edges are rounded, the size is at
  // least 1 × 1.
  void atView(const std::shared_ptr<droid::View>& view, float x, float y, float w, float h);

  // --- Art ----------------------------------------------------------------------
  std::shared_ptr<droid::Bitmap> bitmap(const std::string& name);
  std::shared_ptr<droid::Drawable> image(const std::string& name);
  std::shared_ptr<droid::ImageView> image(float x, float y, float w, float h);
  std::shared_ptr<droid::View> art(const std::string& name, float x, float y, float w, float h);
  std::shared_ptr<droid::View> art(const std::string& name, float x, float y);
  std::shared_ptr<droid::View> art3(const std::string& name, float x, float y, float w, float h,
                                    const droid::JSONArray& slice);
  std::shared_ptr<droid::View> surface(const std::string& name, float x, float y, float w, float h);

  // --- Controls -----------------------------------------------------------------
  std::shared_ptr<droid::Typeface> font(int weight);
  // The text's width in the style, in design pixels.
  float measure(const std::string& text, const droid::JSONObject& style);
  // The height of one line in the style as a label draws it, in design
  // pixels.
  float lineHeight(const droid::JSONObject& style);
  // The colour is the title colour (the palette's onColor).
  bool outlined(int colour) const;
  void styleText(droid::TextView& view, const droid::JSONObject& style);
  void styleText(droid::TextView& view, const droid::JSONObject& style, int colour);
  std::shared_ptr<droid::TextView> text(const droid::JSONObject& style, int colour);
  std::shared_ptr<droid::TextView> label(const std::string& text, const droid::JSONObject& style,
                                         float x, float y, float w, float h);
  std::shared_ptr<droid::TextView> label(const std::string& text, const droid::JSONObject& style,
                                         float x, float y, float w, float h, int colour);
  std::shared_ptr<droid::TextView> label(const std::string& text, const droid::JSONObject& style,
                                         float x, float y, float w, float h, const int* colour,
                                         const std::string* align);
  std::shared_ptr<droid::TextView> label(const std::string& text, const droid::JSONObject& style);
  std::shared_ptr<droid::TextView> text(const std::string& text, float x, float y, float w, float h,
                                        float size, int colour, int weight);
  std::shared_ptr<droid::TextView> group(const std::string& name, const std::vector<float>& size,
                                         float gap, const std::string& text,
                                         const droid::JSONObject& style,
                                         const std::vector<float>& rect);
  std::shared_ptr<droid::TextView> group(const std::string& name, const std::vector<float>& size,
                                         float gap, const std::string& text,
                                         const droid::JSONObject& style,
                                         const std::vector<float>& rect, int colour);
  std::shared_ptr<droid::View> hit(float x, float y, float w, float h, const std::string& name,
                                   droid::Runnable action);
  std::shared_ptr<droid::View> hit(const std::vector<float>& rect, const std::string& name,
                                   droid::Runnable action);
  std::shared_ptr<droid::View> button(const std::string& text, const std::string& kind, float x,
                                      float y, float w, float h, float size,
                                      droid::Runnable action);
  std::shared_ptr<Check> newCheck(bool ticked, float x, float y, const std::vector<float>& onOffset,
                                  const std::vector<float>& offOffset, const std::string& name,
                                  float factor);
  std::shared_ptr<droid::EditText> input(const std::string& text, const droid::JSONObject& style,
                                         float x, float y, float w, float h,
                                         const std::string& hint);
  // Puts the item's rarity frame on the view's foreground (none for a
  // The item's picture for a box of w x h (its larger form when the icon is
  // bigger than the box); IllegalStateException "Missing item art: " + its
  // "id" (its "icon" without one), with any failure as the cause.
  std::shared_ptr<droid::Drawable> itemArt(const droid::JSONObject& item, float w, float h);
  // The item's picture in an image view at the rectangle.
  std::shared_ptr<droid::ImageView> icon(const droid::JSONObject& item, float x, float y, float w,
                                         float h);
  // rarity without a frame).
  void markRarity(droid::View& view, const droid::JSONObject& item);
  // Disables the control and covers the rectangle with a translucent layer.
  std::shared_ptr<droid::View> disabled(const std::vector<float>& rect,
                                        const std::shared_ptr<droid::View>& control);

  GameContext* activity;
  // The inventory beside this window, or empty.
  std::shared_ptr<InventoryPanel> inventory;
  bool portrait = false;
  droid::JSONObject spec{nullptr};
  droid::JSONObject arts{nullptr};
  float scale = 1;
  int designWidth = 0;
  int designHeight = 0;
  int width = 0;
  int height = 0;
  std::shared_ptr<Root> root;
  CartoonPalette palette;
  droid::Runnable back;
  droid::Runnable backOverride;
  // The money rules of money rows; the window that shows money sets them.
  MoneyRules* moneyRules = nullptr;

 private:
  droid::JSONObject layout_{nullptr};
};

}  // namespace orvek
