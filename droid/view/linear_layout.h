#pragma once
// The view group that places its children one after another in a row or a
// column, sharing spare space by weight and lining rows up on baselines.

#include <memory>

#include "droid/view/view_group.h"

namespace droid {

class LinearLayout : public ViewGroup {
 public:
  static constexpr int HORIZONTAL = 0;
  static constexpr int VERTICAL = 1;
  static constexpr int SHOW_DIVIDER_NONE = 0;
  static constexpr int SHOW_DIVIDER_BEGINNING = 1;
  static constexpr int SHOW_DIVIDER_MIDDLE = 2;
  static constexpr int SHOW_DIVIDER_END = 4;

  struct LayoutParams : MarginLayoutParams {
    LayoutParams(int width, int height) : MarginLayoutParams(width, height) {}
    LayoutParams(int width, int height, float weight)
        : MarginLayoutParams(width, height), weight(weight) {}
    float weight = 0;
    int32_t gravity = -1;
  };

  explicit LinearLayout(Context* context) : ViewGroup(context) {}
  ~LinearLayout() override = default;

  void onDraw(Canvas& canvas) override;
  int getBaseline() const override { return -1; }
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  std::shared_ptr<droid::LayoutParams> generateDefaultLayoutParams() const override;
  std::shared_ptr<droid::LayoutParams> generateLayoutParams(
      const std::shared_ptr<droid::LayoutParams>& params) const override;

  void setGravity(int g);
  void setHorizontalGravity(int g);
  void setVerticalGravity(int g);
  void setOrientation(int o);
  void setBaselineAligned(bool b) { baselineAligned = b; }
  void setDivider(std::shared_ptr<Drawable> d);
  void setShowDividers(int mask);
  void setDividerPadding(int padding);
  void setWeightSum(float sum);
  int getOrientation() const { return orientation; }
  int getGravity() const { return gravity; }
  float getWeightSum() const { return weightSum; }

  int32_t orientation = HORIZONTAL;
  int32_t gravity = 0x800033;
  int32_t showDividers = SHOW_DIVIDER_NONE;
  int32_t dividerPadding = 0;
  int32_t totalLength = 0;
  bool baselineAligned = true;
  float weightSum = -1.0f;
  std::shared_ptr<Drawable> divider;

 private:
  bool hasDividerBefore(int index) const;
  int dividerThickness() const;
  void measureVertical(int widthSpec, int heightSpec);
  void measureHorizontal(int widthSpec, int heightSpec);
  void layoutVertical(int l, int t, int r, int b);
  void layoutHorizontal(int l, int t, int r, int b);
};

namespace t2 {

// The greatest ascent and descent per vertical-gravity class seen by the
// last measure of a horizontal linear layout.
struct BaselineState : ViewState {
  int ascent[4] = {-1, -1, -1, -1};
  int descent[4] = {-1, -1, -1, -1};
};

}  // namespace t2

}  // namespace droid
