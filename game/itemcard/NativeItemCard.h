#pragma once
// The item card: a popup beside the item it describes. Here: what its
// containers read (its unit, size and popup), its root view, the views that
// stack its sections and flow its action buttons, and its process-wide state.

#include <cstdint>
#include <memory>
#include <string>

#include "droid/view/view_group.h"
#include "game/social/HudNotice.h"

namespace droid {
class PopupWindow;
}  // namespace droid

namespace orvek {

class GameContext;

class NativeItemCard {
 public:
  // The folder of the card's art; file names are appended to it.
  static const std::string KIT;

  // The card on screen, the view last touched outside it and the parent the
  // card was last shown over. The activity's onDestroy lets go of them
  // (forget).
  static std::shared_ptr<NativeItemCard> shown;
  static std::weak_ptr<droid::View> touched;
  static std::weak_ptr<droid::View> lastParent;

  // Lets go of the process-wide card state and of the activity's loot state.
  static void forget(const GameContext* activity);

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

  GameContext* activity;
  // The card unit u and the card's size in pixels.
  float unit = 1;
  int32_t width = 0;
  int32_t height = 0;
  // Empty until the card is shown.
  std::shared_ptr<droid::PopupWindow> popup;
  std::shared_ptr<Holder> holder;
};

}  // namespace orvek
