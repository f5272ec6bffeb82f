#pragma once
// Frame layouts with one child that show a window of it chosen by the
// scroll position: dragging, flinging, the mouse wheel and, for the
// vertical one, a scroll bar that fades after scrolling or stays shown.

#include <memory>
#include <utility>
#include <vector>

#include "droid/view/view_group.h"

namespace droid {

class Drawable;

class ScrollView : public FrameLayout {
 public:
  explicit ScrollView(Context* context);

  int getMaxScrollAmount() const { return static_cast<int>(0.5 * getHeight()); }
  bool fullScroll(int direction);
  bool canScrollVertically(int direction) const override;
  void draw(Canvas& canvas) override;
  bool onTouchEvent(MotionEvent& event) override;
  bool onGenericMotionEvent(MotionEvent& event) override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  bool onInterceptTouchEvent(MotionEvent& event) override;
  void setFillViewport(bool value);
  // Whether the scroll bar fades out after a scroll (the default) or stays
  // shown while the content is taller than the view.
  void setScrollbarFadingEnabled(bool fading);
  bool isScrollbarFadingEnabled() const { return scrollbarFading; }
  // The thumb drawn with this drawable, in bounds of the bar's size (null:
  // the plain translucent bar); the bar's thickness in pixels (0 or less:
  // 4 dp).
  void setVerticalScrollbarThumbDrawable(std::shared_ptr<Drawable> drawable);
  void setScrollBarSize(int size);

  bool fillViewport = false;
  bool dragging = false;
  float lastMotionY = 0;
  int32_t activePointerId = -1;

 private:
  bool scrollbarFading = true;
  std::shared_ptr<Drawable> thumbDrawable;
  int barSize = 0;
};

class HorizontalScrollView : public FrameLayout {
 public:
  explicit HorizontalScrollView(Context* context);

  bool fullScroll(int direction);
  bool canScrollHorizontally(int direction) const override;
  bool onTouchEvent(MotionEvent& event) override;
  bool onGenericMotionEvent(MotionEvent& event) override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;
  void onLayout(bool changed, int l, int t, int r, int b) override;
  bool onInterceptTouchEvent(MotionEvent& event) override;
  void setFillViewport(bool value);

  bool fillViewport = false;
  bool dragging = false;
  float lastMotionX = 0;
};

namespace t2 {

struct ScrollState : ViewState {
  std::vector<std::pair<long long, float>> samples;
  bool flinging = false;
  long long flingStart = 0;
  long long flingDuration = 0;
  int32_t flingFrom = 0;
  double flingDistance = 0;
  Runnable flingStep;
  Runnable barFade;
  long long barUntil = 0;
  std::weak_ptr<View> pendingChild;
};

}  // namespace t2

}  // namespace droid
