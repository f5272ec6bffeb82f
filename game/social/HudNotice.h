#pragma once
// The notice strip that tells the player what just happened: one message
// after a success or failure mark, or, for items received, a receipt card
// (a title, the items' icons with their counts, "+" and the number of items
// not listed, a detail text). It shows in one of two modes:
//
// - over the HUD, while the world runs: inside a window of its own (the
//   layer) that takes no input, in the notice band above the hotbar, as wide
//   as its content and centred in the band (a text the band's line cannot
//   hold takes more lines, the strip growing up from the band's foot); every fresh notice brings
//   the layer above the windows opened since. Receipts show only here. The feedback queue decides
//   how long it stays and clears it. While a window is open, the notice stands clear of its
//   controls and text, and of those of what takes input over it (an item card): in the band when
//   the band is free of them, else at the nearest height that is.
// - on the screen, before the world: a card at the top of the content root,
//   at most 520 dp wide, that hides itself after its display time.
//
// Held by a std::shared_ptr (it adds itself to its parents through it). UI
// thread only.

#include <memory>
#include <string>
#include <vector>

#include "droid/content/looper.h"
#include "droid/data/json.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "droid/view/window_manager.h"
#include "game/session/NativeHudGeometry.h"

namespace orvek {

class GameContext;

class HudNotice : public droid::FrameLayout {
 public:
  using Bounds = NativeHudGeometry::Bounds;

  // What a window's content does when its size changes under it: runs the
  // change, when there is one, and fits itself to its new size.
  class Refit {
   public:
    virtual ~Refit() = default;
    virtual void refit(droid::Runnable change) = 0;
  };

  // The marks before a message.
  static constexpr const char* SUCCESS_MARK = "\u2713  ";
  static constexpr const char* FAILURE_MARK = "!  ";
  // The longest text a label shows, in UTF-16 units: more than the widest
  // notice holds on its lines.
  static constexpr int MAX_TEXT = 256;
  // The most lines of a notice over the HUD.
  static constexpr int MAX_HUD_LINES = 3;
  // The most receipt items that get an icon: more than the band holds.
  static constexpr int MAX_ITEMS = 16;

  explicit HudNotice(GameContext* activity);
  ~HudNotice() override;

  // A notice over the HUD in the game's root frame, placed in the
  // geometry's notice band; the receipt (an empty handle for none) replaces
  // the last one. The two flags do not change the placement.
  void presentHud(droid::FrameLayout* root, const NativeHudGeometry& geometry, bool flag,
                  bool targetShown, const std::string& text, bool error, droid::JSONObject receipt);
  // A notice at the top of the content root. A root not laid out yet gets it
  // once it has a size (the latest text of all asked for meanwhile); without
  // a root nothing shows (logged once).
  void presentScreen(droid::FrameLayout* root, const std::string& text, bool error);
  // Places a visible HUD notice again for a new geometry; otherwise nothing.
  void reflowHud(droid::FrameLayout* root, const NativeHudGeometry& geometry, bool flag,
                 bool targetShown);
  // Puts the layer window back on top of the windows added since.
  void raise();
  // Hides the notice and takes the layer window away.
  void clear();
  // clear(), and out of its parent.
  void release();
  // Takes the layer window away.
  void leaveGame();

  // The display time out of the world: 4200 ms for a failure, else 2400 ms
  // (the feedback queue's times).
  static int duration(bool error) { return error ? 4200 : 2400; }
  // The text after its mark (none for news).
  std::string marked(const std::string& text, bool error) const;
  // The top (screen pixels) nearest `preferred`, between `lowest` and
  // `highest`, at which a strip of the given place and size lies clear of
  // the window's views: it meets no text or control and crosses no edge of
  // a panel or picture (lying wholly on one is fine). `preferred` when no
  // height is clear or the window is not laid out.
  static int clearTop(droid::View* window, int left, int width, int height, int preferred,
                      int lowest, int highest);
  // The same clear of the views of every window given (null ones and ones
  // not laid out count for nothing) and of the screen rectangles `keepOff`;
  // `preferred` when none is laid out.
  static int clearTop(const std::vector<droid::View*>& windows, int left, int width, int height,
                      int preferred, int lowest, int highest,
                      const std::vector<droid::Rect>& keepOff = {});
  // The roots of the windows that take input stacked above the open
  // window's (an item card, a list opened from it), bottom first, but the
  // notice's own layer.
  std::vector<droid::View*> standingOver(droid::View* window) const;

  // The steps of the modes.
  void present(const std::string& text, bool error);
  void overGame(droid::FrameLayout* root, const NativeHudGeometry& geometry,
                const std::string& text, bool error, bool fresh);
  void place(droid::FrameLayout* parent, const Bounds& bounds, float scale, const std::string& text,
             bool error, bool present, bool hud);
  void style(float scale, bool error, bool hud);
  void renderReceipt(float scale);
  void receiptLabel(const std::string& text, float scale, int leftMargin);

  void onMeasure(int widthSpec, int heightSpec) override;
  void onDetachedFromWindow() override;

  GameContext* activity;
  std::shared_ptr<droid::TextView> text;
  std::shared_ptr<droid::LinearLayout> receiptRow;
  droid::JSONObject receipt{nullptr};
  // The scale the receipt card was built at; 0 marks it stale.
  float receiptScale = 0;
  bool error = false;
  // The messages presented from now on are news: no mark of success (a
  // failure keeps its own).
  bool unmarked = false;
  // Cap of the measured height in pixels; 0 for none.
  int maxHeight = 0;
  // The height of the strip over the HUD, its band's or taller for more
  // lines.
  int stripHeight = 0;
  droid::Runnable hide;
  std::shared_ptr<droid::FrameLayout> layer;
  droid::WindowManager::LayoutParams layerParams;
  bool layerAdded = false;
  float styleScale = -1;
  bool styleError = false;
  bool styleHud = false;

 private:
  // The one screen notice waiting for its root's first size, with the
  // latest text asked for. Only the root's own list holds the listener, and
  // the listener holds the notice weakly: while the listener lives, so does
  // the root it was added to.
  struct Pending {
    droid::View* root = nullptr;
    std::weak_ptr<droid::View::LayoutChange> listener;
    std::string text;
    bool error = false;
  };
  void defer(droid::FrameLayout* root, const std::string& text, bool error);
  void dropPending();
  void removeLayer();
  void addLayer();

  Pending pending_;
  bool rootMissingLogged_ = false;
  bool iconFailureRecorded_ = false;
};

}  // namespace orvek
