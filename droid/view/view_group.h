#pragma once
// Containers of the view tree: the group with its children and layout
// parameters, child measuring, dispatch and drawing order, and the frame
// layout that stacks its children by gravity.

#include <cstddef>
#include <memory>
#include <vector>

#include "droid/view/view.h"

namespace droid {

struct LayoutParams {
  static constexpr int MATCH_PARENT = -1;
  static constexpr int FILL_PARENT = -1;
  static constexpr int WRAP_CONTENT = -2;

  LayoutParams(int width, int height) : width(width), height(height) {}
  virtual ~LayoutParams() = default;

  int32_t width;
  int32_t height;
};

struct MarginLayoutParams : LayoutParams {
  MarginLayoutParams(int width, int height) : LayoutParams(width, height) {}
  void setMargins(int l, int t, int r, int b) {
    leftMargin = l;
    topMargin = t;
    rightMargin = r;
    bottomMargin = b;
  }

  int32_t leftMargin = 0;
  int32_t topMargin = 0;
  int32_t rightMargin = 0;
  int32_t bottomMargin = 0;
};

class ViewGroup : public View {
 public:
  static constexpr int FOCUS_BEFORE_DESCENDANTS = 0x20000;
  static constexpr int FOCUS_AFTER_DESCENDANTS = 0x40000;
  static constexpr int FOCUS_BLOCK_DESCENDANTS = 0x60000;

  explicit ViewGroup(Context* context);
  ~ViewGroup() override;

  View* findViewWithTag(const Obj& tag) override;
  View* findViewById(int id) override;
  bool hasFocus() const override;
  View* findFocus() override;
  void jumpDrawablesToCurrentState() override;
  void dispatchDraw(Canvas& canvas) override;
  bool dispatchTouchEvent(MotionEvent& event) override;
  bool dispatchGenericMotionEvent(MotionEvent& event) override;
  bool dispatchKeyEvent(KeyEvent& event) override;
  void dispatchAttachedToWindow(ViewHost::Window* window) override;
  void dispatchDetachedFromWindow() override;
  void dispatchVisibilityChanged(View* changedView, int visibility) override;

  virtual void addView(const std::shared_ptr<View>& child, int index,
                       const std::shared_ptr<LayoutParams>& params);
  virtual void requestDisallowInterceptTouchEvent(bool disallow);
  virtual bool onInterceptTouchEvent(MotionEvent& event);
  virtual std::shared_ptr<LayoutParams> generateDefaultLayoutParams() const;
  virtual std::shared_ptr<LayoutParams> generateLayoutParams(
      const std::shared_ptr<LayoutParams>& params) const;
  virtual bool checkLayoutParams(const std::shared_ptr<LayoutParams>& params) const;
  virtual bool shouldDelayChildPressedState() const;

  void addView(const std::shared_ptr<View>& child);
  void addView(const std::shared_ptr<View>& child, int index);
  void addView(const std::shared_ptr<View>& child, const std::shared_ptr<LayoutParams>& params);
  void addView(const std::shared_ptr<View>& child, int width, int height);
  void removeView(View* view);
  void removeViewAt(int index);
  void removeViews(int start, int count);
  void removeAllViews();
  void bringChildToFront(View* child);
  int indexOfChild(const View* view) const;
  int getChildCount() const { return static_cast<int>(children.size()); }
  View* getChildAt(int index) const {
    return index >= 0 && index < getChildCount() ? children[index].get() : nullptr;
  }

  static int getChildMeasureSpec(int spec, int padding, int childDimension);
  void measureChildren(int widthMeasureSpec, int heightMeasureSpec);
  void measureChild(View* child, int widthMeasureSpec, int heightMeasureSpec);
  void measureChildWithMargins(View* child, int widthMeasureSpec, int widthUsed,
                               int heightMeasureSpec, int heightUsed);

  void setClipChildren(bool value);
  void setClipToPadding(bool value);
  bool getClipChildren() const { return clipChildren; }
  void setDescendantFocusability(int value) { descendantFocusability = value; }
  int getDescendantFocusability() const { return descendantFocusability; }

  // The children in drawing order: child order, stably sorted by depth when
  // any child has a non-zero depth.
  std::vector<View*> drawingOrder() const;
  // The same into `out`, whose storage is reused.
  void fillDrawingOrder(std::vector<View*>& out) const;

  // The drawing order of one draw in a list the group keeps from one draw
  // to the next, so that a steady frame makes none (a draw of the group
  // inside its own draw makes a list of its own; a list longer than
  // kKeptOrder is not kept).
  class DrawOrder {
   public:
    static constexpr std::size_t kKeptOrder = 1024;
    explicit DrawOrder(ViewGroup& group);
    ~DrawOrder();
    DrawOrder(const DrawOrder&) = delete;
    DrawOrder& operator=(const DrawOrder&) = delete;
    std::vector<View*>::const_iterator begin() const { return list_.begin(); }
    std::vector<View*>::const_iterator end() const { return list_.end(); }

   private:
    ViewGroup& group_;
    std::vector<View*> list_;
  };
  // Gives the touch target a cancel when it is the given child.
  void cancelTouchTarget(View* child);

  std::vector<std::shared_ptr<View>> children;
  View* touchTarget = nullptr;
  bool clipChildren = true;
  bool clipToPadding = true;
  bool disallowIntercept = false;
  int32_t descendantFocusability = FOCUS_BEFORE_DESCENDANTS;

 private:
  void removeChild(View* child);
  std::vector<View*> keptOrder_;
  bool childDispatch(View* child, const MotionEvent& event, bool cancel);
  bool selfDispatch(MotionEvent& event, bool cancel);
};

class FrameLayout : public ViewGroup {
 public:
  struct LayoutParams : MarginLayoutParams {
    LayoutParams(int width, int height) : MarginLayoutParams(width, height) {}
    LayoutParams(int width, int height, int gravity)
        : MarginLayoutParams(width, height), gravity(gravity) {}
    int32_t gravity = -1;
  };

  explicit FrameLayout(Context* context) : ViewGroup(context) {}

  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  std::shared_ptr<droid::LayoutParams> generateDefaultLayoutParams() const override;
  std::shared_ptr<droid::LayoutParams> generateLayoutParams(
      const std::shared_ptr<droid::LayoutParams>& params) const override;

  void setForegroundGravity(int gravity);
  int getForegroundGravity() const { return foregroundGravity; }
  void setMeasureAllChildren(bool value) { measureAllChildren = value; }

  int32_t foregroundGravity = 0;
  bool measureAllChildren = false;
};

namespace t2 {

enum class ScrollAxis { None = 0, Vertical = 1, Horizontal = 2 };

void measureChildMargins(ViewGroup* group, View* child, int widthSpec, int widthUsed,
                         int heightSpec, int heightUsed, ScrollAxis axis);
void frameMeasure(FrameLayout* frame, int widthSpec, int heightSpec, ScrollAxis axis);
void frameLayoutChildren(FrameLayout* frame, int left, int top, int right, int bottom,
                         bool forceLeft);

// A group's own kind of layout parameters made from any others: the size and,
// from margin parameters, the margins carry over; parameters already of that
// kind (or none) are returned as they are.
template <class P>
std::shared_ptr<droid::LayoutParams> convertLayoutParams(
    const std::shared_ptr<droid::LayoutParams>& params) {
  if (!params || std::dynamic_pointer_cast<P>(params)) return params;
  auto out = std::make_shared<P>(params->width, params->height);
  if (auto* mp = dynamic_cast<const MarginLayoutParams*>(params.get()))
    out->setMargins(mp->leftMargin, mp->topMargin, mp->rightMargin, mp->bottomMargin);
  return out;
}

}  // namespace t2

}  // namespace droid
