#pragma once
// Bars that show a value between a minimum and a maximum: the progress bar
// (determinate, or an indeterminate animation run on the host's animation
// frames) and the seek bar the user drags or steps with the keys.

#include <functional>
#include <memory>

#include "droid/content/looper.h"
#include "droid/graphics/drawable.h"
#include "droid/view/view.h"

namespace droid {

class ProgressBar : public View {
 public:
  // The style of a horizontal bar; any other style is the spinning ring.
  static constexpr int HORIZONTAL_STYLE = 0x1010078;
  // Layer ids looked up in a layered progress drawable.
  static constexpr int LAYER_BACKGROUND = 0x1020000;
  static constexpr int LAYER_PROGRESS = 0x102000D;
  static constexpr int LAYER_SECONDARY = 0x102000F;

  // The attributes are not read.
  ProgressBar(Context* context, void* attrs, int defStyleAttr);
  explicit ProgressBar(Context* context) : ProgressBar(context, nullptr, 0) {}
  ~ProgressBar() override;

  void setMin(int m);
  void setMax(int m);
  void setProgress(int p);
  void setSecondaryProgress(int p);
  void setIndeterminate(bool on);
  int getMin() const { return min; }
  int getMax() const { return max; }
  int getProgress() const { return progress; }
  int getSecondaryProgress() const { return secondaryProgress; }
  bool isIndeterminate() const { return indeterminate; }
  bool isHorizontal() const { return horizontal; }

  void setProgressDrawable(std::shared_ptr<Drawable> d);
  void setIndeterminateDrawable(std::shared_ptr<Drawable> d);
  const std::shared_ptr<Drawable>& getProgressDrawable() const { return progressDrawable; }
  const std::shared_ptr<Drawable>& getIndeterminateDrawable() const {
    return indeterminateDrawable;
  }
  void setProgressTintList(std::shared_ptr<ColorStateList> list);
  void setProgressBackgroundTintList(std::shared_ptr<ColorStateList> list);
  void setSecondaryProgressTintList(std::shared_ptr<ColorStateList> list);
  void setIndeterminateTintList(std::shared_ptr<ColorStateList> list);

  void onDraw(Canvas& canvas) override;
  void onAttachedToWindow() override;
  void onDetachedFromWindow() override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;

  int min = 0;
  int max = 100;
  int progress = 0;
  int secondaryProgress = 0;
  bool indeterminate = false;
  bool horizontal = false;
  std::shared_ptr<ColorStateList> progressTintList;
  std::shared_ptr<ColorStateList> progressBackgroundTintList;
  std::shared_ptr<ColorStateList> indeterminateTintList;
  std::shared_ptr<ColorStateList> secondaryProgressTintList;
  std::shared_ptr<Drawable> progressDrawable;
  std::shared_ptr<Drawable> indeterminateDrawable;
  Runnable animation;

  // Internal: recomputes the levels of the progress drawable's layers.
  void refreshLevels();
  // Internal: starts the indeterminate animation when it can run.
  void startAnimation();
  // Internal: stops it and withdraws its queued frame.
  void stopAnimation();

 private:
  void applyTints();
};

class SeekBar : public ProgressBar {
 public:
  class OnSeekBarChangeListener {
   public:
    virtual ~OnSeekBarChangeListener() = default;
    virtual void onProgressChanged(SeekBar* bar, int progress, bool fromUser) = 0;
    virtual void onStartTrackingTouch(SeekBar* bar) = 0;
    virtual void onStopTrackingTouch(SeekBar* bar) = 0;
  };

  class LambdaSeekListener : public OnSeekBarChangeListener {
   public:
    LambdaSeekListener(std::function<void(SeekBar*, int, bool)> changed,
                       std::function<void(SeekBar*)> started, std::function<void(SeekBar*)> stopped)
        : changed(std::move(changed)), started(std::move(started)), stopped(std::move(stopped)) {}
    void onProgressChanged(SeekBar* bar, int progress, bool fromUser) override {
      if (changed) changed(bar, progress, fromUser);
    }
    void onStartTrackingTouch(SeekBar* bar) override {
      if (started) started(bar);
    }
    void onStopTrackingTouch(SeekBar* bar) override {
      if (stopped) stopped(bar);
    }

    std::function<void(SeekBar*, int, bool)> changed;
    std::function<void(SeekBar*)> started;
    std::function<void(SeekBar*)> stopped;
  };

  explicit SeekBar(Context* context);
  ~SeekBar() override;

  void setOnSeekBarChangeListener(std::shared_ptr<OnSeekBarChangeListener> l) {
    listener = std::move(l);
  }
  void setThumb(std::shared_ptr<Drawable> d);
  const std::shared_ptr<Drawable>& getThumb() const { return thumb; }
  void setThumbTintList(std::shared_ptr<ColorStateList> list);
  void setKeyProgressIncrement(int step) { keyProgressIncrement = step; }
  bool isTracking() const { return tracking; }

  void onDraw(Canvas& canvas) override;
  bool onTouchEvent(MotionEvent& event) override;
  bool onKeyDown(int keyCode, KeyEvent& event) override;
  void onMeasure(int widthMeasureSpec, int heightMeasureSpec) override;

  std::shared_ptr<OnSeekBarChangeListener> listener;
  std::shared_ptr<Drawable> thumb;
  std::shared_ptr<ColorStateList> thumbTintList;
  int keyProgressIncrement = 1;
  bool tracking = false;

  // Internal: a change made by the user, reported with fromUser true.
  void setProgressFromUser(int value);

 private:
  void trackTouch(const MotionEvent& event);
  void startDrag(const MotionEvent& event);
  void stopTracking();
};

namespace t2 {

// The size limits and animation clock of a progress bar, and the touch-down
// x of a seek bar's pending touch.
struct ProgressState : ViewState {
  int minWidth = 0, maxWidth = 0, minHeight = 0, maxHeight = 0;
  bool animating = false;
  long long animationStart = 0;
  float touchDownX = 0;
};

}  // namespace t2

}  // namespace droid
