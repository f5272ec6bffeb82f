#pragma once
// Screen fitting of window content built for a fixed design size: the
// content is shrunk to the space the window gets, never enlarged, by
// rewriting the size-bearing properties of every view (layout sizes,
// margins, minimum sizes, paddings, text sizes, line heights, compound
// drawable paddings and bounds) to their design values times one scale. Text
// is thus laid out at its real pixel size and stays sharp. Design values are
// recorded once, at scale 1, and every scale is applied from them, so
// repeated rescaling never drifts.
//
// Every view of fitted content must be held by a std::shared_ptr (the group
// keeps a strong reference to each view it records). UI thread only.

#include <array>
#include <memory>
#include <optional>
#include <unordered_map>

#include "droid/content/looper.h"
#include "droid/graphics/geometry.h"
#include "droid/view/view_group.h"
#include "game/social/HudNotice.h"

namespace droid {
class Window;
}

namespace orvek {

class GameContext;

class NativeFit : public droid::ViewGroup, public HudNotice::Refit {
 public:
  // The design values of one view.
  struct Metrics {
    // Records the view in its current state.
    explicit Metrics(droid::View* view);
    // Writes the values scaled by s into the view.
    void apply(droid::View* view, float s) const;

    int layoutWidth = droid::LayoutParams::WRAP_CONTENT;
    int layoutHeight = droid::LayoutParams::WRAP_CONTENT;
    int minimumWidth = 0;
    int minimumHeight = 0;
    // A text view's own minimum sizes; -1 for other views.
    int textMinWidth = -1;
    int textMinHeight = -1;
    std::array<int, 4> padding{};
    // Present only when the layout params carry margins.
    std::optional<std::array<int, 4>> margins;
    // A text view's text size in pixels, line height and compound-drawable
    // padding; 0 for other views.
    float textSize = 0;
    int lineHeight = 0;
    int drawablePadding = 0;
    // Left, top, right and bottom compound drawables present when recorded.
    std::array<std::optional<droid::Rect>, 4> drawableBounds;
  };

  // Content of the given design size (0 or less: not given; the width then
  // comes from the first measure, the height from the content).
  NativeFit(GameContext* activity, std::shared_ptr<droid::View> content, int width, int height);
  NativeFit(GameContext* activity, std::shared_ptr<droid::View> content);

  // The scale at which a window of that design size fits the activity's
  // content frame, at most 1.
  static float ratio(GameContext* activity, int width, int height);
  // Sets the window's size to the design size, shrunk to fit.
  static void size(GameContext* activity, droid::Window* window, int width, int height);
  // The view to fit with every enclosing scroll view removed (each child is
  // taken out of its scroll view); none for an empty scroll view.
  static std::shared_ptr<droid::View> content(std::shared_ptr<droid::View> view);

  // Records the design values of the view and all its descendants.
  void remember(droid::View* view);
  // Measures the content at the design size and records it.
  void measureDesign();
  // Runs a change of the content at design scale and fits the result again.
  // Attached but not the content of the activity's open window:
  // IllegalStateException "NativeFit is not in the open window".
  void refit(droid::Runnable change) override;

  void onMeasure(int widthSpec, int heightSpec) override;
  void onLayout(bool changed, int left, int top, int right, int bottom) override;

  GameContext* activity;
  // The fitted content, the only child.
  std::shared_ptr<droid::View> fitted;
  int requestedWidth;
  int requestedHeight;
  std::unordered_map<droid::View*, Metrics> metrics;
  std::unordered_map<droid::View*, std::shared_ptr<droid::View>> retained;
  int designWidth = 0;
  int designHeight = 0;
  int contentWidth = 0;
  int contentHeight = 0;
  float scale = 1.0f;

 private:
  void applyAll(float s);
};

}  // namespace orvek
