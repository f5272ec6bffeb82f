#pragma once
// The item card: a popup beside the item it describes, with its content
// (NativeItemCardContent.cpp), its display beside the touched view
// (NativeItemCardDisplay.cpp) and its action row (NativeItemCardActions.cpp);
// the containers that stack its sections and flow its buttons are here.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "droid/view/view_group.h"
#include "game/items/ItemPresentation.h"
#include "game/social/HudNotice.h"

namespace droid {
class Bitmap;
class LinearLayout;
class MotionEvent;
class PopupWindow;
class TextView;
}  // namespace droid

namespace orvek {

class CartoonSkin;
class GameContext;
class ItemCardHost;

class NativeItemCard : public std::enable_shared_from_this<NativeItemCard> {
 public:
  // The folder of the card's art; file names are appended to it.
  static const std::string KIT;

  // The card on screen, the view last touched outside it and the parent the
  // card was last shown over. The activity's onDestroy lets go of them
  // (forget).
  static std::shared_ptr<NativeItemCard> shown;
  static std::weak_ptr<droid::View> touched;
  static long long touchedAt;
  static std::weak_ptr<droid::View> lastParent;
  static std::optional<std::pair<int, int>> lastOrigin;

  // Lets go of the process-wide card state.
  static void forget(const GameContext* activity);
  // The notice that `count` of the item named `name` went to the ground:
  // "Dropped: 3 × Potion." (no count for one).
  static std::string dropped(GameContext* activity, const std::string& name, long long count);

  // The card's root: a frame that follows a change of the card's content
  // with a new size and place of its popup.
  class Holder : public droid::FrameLayout, public HudNotice::Refit {
   public:
    Holder(droid::Context* context, NativeItemCard* card);
    // Runs the change, then fits the popup again while it shows.
    void refit(droid::Runnable change) override;

    NativeItemCard* card;
  };

  // The card's framed body: the sections, and below them the action row
  // floor(12u + 0.5) apart when it is present and not GONE.
  class Column : public droid::ViewGroup {
   public:
    Column(droid::Context* context, NativeItemCard* card, std::shared_ptr<droid::View> body,
           std::shared_ptr<droid::View> actionRow);
    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    NativeItemCard* card;
    std::shared_ptr<droid::View> body;
    std::shared_ptr<droid::View> actionRow;

   private:
    bool hasActionRow() const;
    int spacing() const;
  };

  // The action buttons in rows, each row centred and each button centred in
  // its row; `gap` apart in both directions.
  class ActionFlow : public droid::ViewGroup {
   public:
    explicit ActionFlow(droid::Context* context) : droid::ViewGroup(context) {}
    void onMeasure(int widthSpec, int heightSpec) override;
    void onLayout(bool changed, int left, int top, int right, int bottom) override;

    int32_t gap = 0;
  };

  explicit NativeItemCard(GameContext* activity);
  // The card of the item beside the anchor (held by a shared pointer).
  NativeItemCard(GameContext* activity, const droid::JSONObject& item, bool equipped,
                 const std::string& slot, bool listing, bool preview, droid::View* anchor,
                 droid::Runnable onClose);

  // Opens the card of the item beside the anchor; the listing flag also
  // makes it a preview. Throws when the card cannot be built or placed.
  static void open(GameContext* activity, const droid::JSONObject& item, bool equipped,
                   const std::string& slot, bool listing, droid::View* anchor,
                   droid::Runnable onClose);
  static void openLoot(GameContext* activity, const droid::JSONObject& item, droid::View* anchor);

  // --- Content ---------------------------------------------------------------------
  std::shared_ptr<droid::View> build();
  int p(float x) const;
  std::string tr(const std::string& key);
  std::string trv(const std::string& key, const std::vector<droid::Obj>& values);
  std::shared_ptr<droid::View> pill(const std::string& text, bool enabled, droid::Runnable action);
  void rule(droid::LinearLayout* layout);
  std::shared_ptr<droid::TextView> text(const std::string& value, float size, int color,
                                        int weight);
  std::shared_ptr<droid::TextView> outlined(const std::string& value, float size, int color,
                                            float outline);
  std::shared_ptr<droid::Bitmap> bitmap(const std::string& path);
  std::shared_ptr<droid::View> image(const std::string& path);
  std::shared_ptr<droid::LinearLayout> row(const std::string& icon, const std::string& label,
                                           const std::string& value, int color);
  // The runnable as a failure boundary: what it throws is recorded.
  droid::Runnable guarded(droid::Runnable action);
  // Closes the card when run, then runs onClose; holds the card meanwhile.
  droid::Runnable after();
  void dismiss();
  // The type slug of an item type: "Poção de Vida!" is "pocao-de-vida".
  static std::string slug(const std::string& type);

  // --- Display ---------------------------------------------------------------------
  void show();
  void fit();
  std::pair<int, int> position(int cardHeight);
  void settle(std::pair<int, int> pos);
  void outside(droid::View* view, droid::MotionEvent& event);
  // The lock's confirmed change brings the item's row anew, and the window
  // that shows it builds its cells again: for the rest of that hand-out
  // (`keepThroughBuild`) such a window keeps the card. The card lets go of
  // its anchor first (whose removal would close it), then follows the new
  // view of the same item, fitted and placed beside it.
  void unhook();
  void follow(droid::View* next);

  // --- Actions ---------------------------------------------------------------------
  std::shared_ptr<droid::View> actions();
  bool atDepot();
  void dismissed();

  GameContext* activity;
  ItemCardHost* host = nullptr;
  droid::JSONObject item;
  bool equipped = false;
  bool listing = false;
  bool preview = true;
  std::string slot;
  std::optional<ItemPresentation> presentation;
  std::shared_ptr<CartoonSkin> skin;
  bool disposalLocked = false;
  // The card unit u and the card's size in pixels.
  float unit = 1;
  int32_t width = 0;
  int32_t height = 0;
  // Empty until the card is shown.
  std::shared_ptr<droid::PopupWindow> popup;
  std::shared_ptr<Holder> holder;
  std::shared_ptr<droid::View> anchor;
  droid::Runnable onClose;
  int side = -1;
  std::shared_ptr<droid::View::OnAttachStateChangeListener> detachListener;
  std::pair<int, int> origin{0, 0};
  // The one-shot layout listener of settle() until it ran.
  droid::Runnable settleListener;
  // The one-shot layout listener of follow() until it ran.
  droid::Runnable followListener;
  bool keepThroughBuild = false;
};

}  // namespace orvek
