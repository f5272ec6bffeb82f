#pragma once
// Property animation of views: the view's property animator runs batches of
// targets frame by frame through the host's animation-frame callbacks, and a
// state list animator runs one-property animations as the drawable state of
// its view changes.

#include <utility>
#include <vector>

#include "droid/content/looper.h"

namespace droid {

class View;

class ViewPropertyAnimator {
 public:
  enum Property {
    ALPHA = 0,
    SCALE_X = 1,
    SCALE_Y = 2,
    TRANSLATION_X = 3,
    TRANSLATION_Y = 4,
    ROTATION = 5
  };

  explicit ViewPropertyAnimator(View* view) : view(view) {}

  ViewPropertyAnimator& alpha(float value) { return queue(ALPHA, value); }
  ViewPropertyAnimator& scaleX(float value) { return queue(SCALE_X, value); }
  ViewPropertyAnimator& scaleY(float value) { return queue(SCALE_Y, value); }
  ViewPropertyAnimator& translationX(float value) { return queue(TRANSLATION_X, value); }
  ViewPropertyAnimator& translationY(float value) { return queue(TRANSLATION_Y, value); }
  ViewPropertyAnimator& rotation(float value) { return queue(ROTATION, value); }
  ViewPropertyAnimator& setDuration(long long millis);
  ViewPropertyAnimator& setStartDelay(long long millis);
  ViewPropertyAnimator& setInterpolatorLinear() {
    linear = true;
    return *this;
  }
  ViewPropertyAnimator& withStartAction(const Runnable& action) {
    startAction = action;
    return *this;
  }
  ViewPropertyAnimator& withEndAction(const Runnable& action) {
    endAction = action;
    return *this;
  }
  long long getDuration() const { return duration; }
  long long getStartDelay() const { return startDelay; }

  void start();
  void cancel();

  // The eased fraction of the way at a time fraction f (0 to 1).
  static float ease(float f);

  View* view;
  std::vector<std::pair<int, float>> targets;
  long long duration = 300;
  long long startDelay = 0;
  bool linear = false;
  Runnable endAction;
  Runnable startAction;

 private:
  ViewPropertyAnimator& queue(int property, float value) {
    targets.emplace_back(property, value);
    return *this;
  }
};

struct ObjectAnimator {
  int property = 0;
  float value = 0;
  long long duration = 300;

  // The target argument is accepted for the platform's form and not used.
  static ObjectAnimator ofFloat(const void* target, int property, float value);
  ObjectAnimator& setDuration(long long millis);
};

class StateListAnimator {
 public:
  struct Entry {
    std::vector<int> spec;
    ObjectAnimator animator;
  };

  void addState(std::vector<int> spec, const ObjectAnimator& animator) {
    entries.push_back({std::move(spec), animator});
  }
  void setState(View* view, const std::vector<int>& states);
  void jumpToCurrentState(View* view);

  std::vector<Entry> entries;
  int current = -1;
};

namespace t2 {
// The number of running animations listed for a view (for tests and tools).
int runningAnimationCount(const View* view);
}  // namespace t2

}  // namespace droid
