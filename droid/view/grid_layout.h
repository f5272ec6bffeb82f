#pragma once
// The view group that places its children into the cells of a grid. Each
// axis is solved as a set of difference constraints between grid lines;
// weighted rows or columns share spare space by a binary search.

#include <climits>
#include <memory>

#include "droid/view/view_group.h"

namespace droid {

class GridLayout : public ViewGroup {
 public:
  static constexpr int START = 0, TOP = 0, LEFT = 0;
  static constexpr int CENTER = 1;
  static constexpr int END = 2, RIGHT = 2, BOTTOM = 2;
  static constexpr int FILL = 3;
  static constexpr int BASELINE = 4;
  static constexpr int UNDEFINED = INT_MIN;
  static constexpr int HORIZONTAL = 0;
  static constexpr int VERTICAL = 1;

  struct Spec {
    int32_t start = UNDEFINED;
    int32_t size = 1;
    int32_t alignment = 0;
    float weight = 0;
    bool alignmentSet = false;
  };

  struct LayoutParams : MarginLayoutParams {
    LayoutParams(int width, int height) : MarginLayoutParams(width, height) {}
    Spec rowSpec;
    Spec columnSpec;
    int32_t gravity = 0;
  };

  explicit GridLayout(Context* context) : ViewGroup(context) {}
  ~GridLayout() override = default;

  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  std::shared_ptr<droid::LayoutParams> generateDefaultLayoutParams() const override;
  std::shared_ptr<droid::LayoutParams> generateLayoutParams(
      const std::shared_ptr<droid::LayoutParams>& params) const override;

  void setColumnCount(int n);
  void setRowCount(int n);
  void setOrientation(int o);
  int getColumnCount() const { return columnCount; }
  int getRowCount() const { return rowCount; }

  int32_t columnCount = UNDEFINED;
  int32_t rowCount = UNDEFINED;
  int32_t orientation = HORIZONTAL;
};

}  // namespace droid
