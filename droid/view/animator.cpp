// Running property animations and state list animators.

#include "droid/view/animator.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <unordered_map>

#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/view.h"

namespace droid {

namespace {

struct Channel {
  int property;
  float from;
  float to;
};

// The registry in running() holds the lasting shared pointer to a run, while its frame callback
// holds a weak one. address is the registry key the run is filed under.
struct RunningAnimation {
  std::weak_ptr<View> view;
  const View* address = nullptr;
  std::vector<Channel> channels;
  long long startTime = 0;
  long long duration = 0;
  bool linear = false;
  bool started = false;
  bool finished = false;
  Runnable endAction;
  Runnable startAction;
  Runnable frameCallback;
};

using RunningList = std::vector<std::shared_ptr<RunningAnimation>>;

// Allocated once and never destroyed, so code that runs during static destruction still finds a
// live map.
std::unordered_map<const View*, RunningList>& running() {
  static auto* map = new std::unordered_map<const View*, RunningList>();
  return *map;
}

float currentValue(const View& view, int property) {
  switch (property) {
    case 0:
      return view.alpha;
    case 1:
      return view.scaleX;
    case 2:
      return view.scaleY;
    case 3:
      return view.translationX;
    case 4:
      return view.translationY;
    default:
      return view.rotation;
  }
}

void setValue(View& view, int property, float value) {
  switch (property) {
    case 0:
      view.setAlpha(value);
      break;
    case 1:
      view.setScaleX(value);
      break;
    case 2:
      view.setScaleY(value);
      break;
    case 3:
      view.setTranslationX(value);
      break;
    case 4:
      view.setTranslationY(value);
      break;
    case 5:
      view.setRotation(value);
      break;
    default:
      break;
  }
}

void checkDuration(long long millis) {
  if (millis < 0)
    throw IllegalArgumentException("Animators cannot have negative duration: " +
                                   std::to_string(millis));
}

// One animation step, which posts itself again until the run is complete. A run that was
// cancelled, or whose view is gone, ends without another post.
void frame(const std::weak_ptr<RunningAnimation>& weak) {
  auto anim = weak.lock();
  if (!anim || anim->finished) return;
  auto view = anim->view.lock();
  if (!view) return;
  long long now = t2::now();
  if (now < anim->startTime) {
    t2::postAnimation(view.get(), anim->frameCallback);
    return;
  }
  if (!anim->started) {
    anim->started = true;
    if (!anim->startAction.empty()) {
      // The action can call cancel() on this view, which sets finished; the check after it keeps
      // the first values from being written.
      Runnable action = anim->startAction;
      action.run();
      if (anim->finished) return;
    }
  }
  // A duration of 0 leaves f at 1, so the first frame lands on the target. With 300 ms, 75 ms in,
  // f is 0.25 and e about 0.146: a channel from 0 to 100 is set to about 14.6.
  float f = 1;
  if (anim->duration >= 1)
    f = std::min(1.0f,
                 static_cast<float>(now - anim->startTime) / static_cast<float>(anim->duration));
  float e = anim->linear ? f : ViewPropertyAnimator::ease(f);
  // Iterate over a copy: start() erases from the channels of running animations, and a call to it
  // from within a setter would invalidate the loop.
  auto channels = anim->channels;
  for (auto& c : channels)
    if (c.property >= 0 && c.property <= 5)
      setValue(*view, c.property, (c.to - c.from) * e + c.from);
  if (f >= 1) {
    // The run leaves the registry before its end action, so an action that starts or cancels
    // animations on this view meets a list without it.
    anim->finished = true;
    auto& map = running();
    auto it = map.find(anim->address);
    if (it != map.end()) {
      auto& list = it->second;
      list.erase(std::remove_if(list.begin(), list.end(),
                                [&](const std::shared_ptr<RunningAnimation>& a) {
                                  return a == anim || a->view.expired();
                                }),
                 list.end());
      if (list.empty()) map.erase(it);
    }
    if (!anim->endAction.empty()) {
      Runnable action = anim->endAction;
      action.run();
    }
  } else {
    t2::postAnimation(view.get(), anim->frameCallback);
  }
}

}  // namespace

// Half a cosine wave from pi to two pi, slow at both ends: 0 gives 0, 0.5 gives 0.5 and 1 gives 1.
float ViewPropertyAnimator::ease(float f) {
  float shifted = f + 1.0f;
  return static_cast<float>(0.5 * std::cos(static_cast<double>(shifted) * 3.14159265358979323846)) +
         0.5f;
}

ViewPropertyAnimator& ViewPropertyAnimator::setDuration(long long millis) {
  checkDuration(millis);
  duration = millis;
  return *this;
}

ViewPropertyAnimator& ViewPropertyAnimator::setStartDelay(long long millis) {
  if (millis < 0)
    throw IllegalArgumentException("Animators cannot have negative start delay: " +
                                   std::to_string(millis));
  startDelay = millis;
  return *this;
}

// Turns the queued batch into one run. Targets and actions are used up, while duration, start
// delay and the linear flag stay for the next batch.
void ViewPropertyAnimator::start() {
  if (targets.empty() && startAction.empty() && endAction.empty()) return;
  auto anim = std::make_shared<RunningAnimation>();
  anim->view = view->weak_from_this();
  anim->address = view;
  anim->startTime = t2::now() + startDelay;
  anim->duration = duration;
  anim->linear = linear;
  anim->endAction = endAction;
  anim->startAction = startAction;
  auto& map = running();
  auto it = map.find(view);
  // The newest animation of a property wins: older runs lose their channel for it but go on to
  // their end and still run their end action. The new channel begins at the value the view has
  // now, even with a start delay.
  for (auto& [property, target] : targets) {
    if (it != map.end())
      for (auto& other : it->second)
        other->channels.erase(
            std::remove_if(other->channels.begin(), other->channels.end(),
                           [p = property](const Channel& c) { return c.property == p; }),
            other->channels.end());
    anim->channels.push_back(Channel{property, currentValue(*view, property), target});
  }
  targets.clear();
  startAction.reset();
  endAction.reset();
  map[view].push_back(anim);
  std::weak_ptr<RunningAnimation> weak = anim;
  // A strong capture would make the run own itself through its callback and never be freed.
  anim->frameCallback = Runnable([weak] { frame(weak); });
  t2::postAnimation(view, anim->frameCallback);
}

// Drops the queued batch as well as the runs, without end actions and without moving the view to
// its targets. The finished flag also stops a frame() in progress further up the stack.
void ViewPropertyAnimator::cancel() {
  targets.clear();
  startAction.reset();
  endAction.reset();
  auto& map = running();
  auto it = map.find(view);
  if (it == map.end()) return;
  RunningList list = std::move(it->second);
  map.erase(it);
  for (auto& anim : list) {
    anim->finished = true;
    t2::removeAnimation(anim->frameCallback);
  }
}

ObjectAnimator ObjectAnimator::ofFloat(const void*, int property, float value) {
  if (property < 0 || property > 5)
    throw IllegalArgumentException("Propriedade de View desconhecida: " + std::to_string(property));
  ObjectAnimator animator;
  animator.property = property;
  animator.value = value;
  return animator;
}

ObjectAnimator& ObjectAnimator::setDuration(long long millis) {
  checkDuration(millis);
  duration = millis;
  return *this;
}

// The first matching entry wins, so specific specs must come before general ones. An unchanged
// index returns early, which keeps a running animation from being restarted; no match starts
// nothing.
void StateListAnimator::setState(View* view, const std::vector<int>& states) {
  int index = -1;
  for (size_t i = 0; i < entries.size(); ++i)
    if (StateSet::stateSetMatches(entries[i].spec, states)) {
      index = static_cast<int>(i);
      break;
    }
  if (index == current) return;
  current = index;
  if (index < 0) return;
  const ObjectAnimator& entry = entries[index].animator;
  ViewPropertyAnimator& animator = view->animate();
  animator.targets.emplace_back(entry.property, entry.value);
  animator.duration = entry.duration;
  animator.start();
}

// A zero duration brings the view to the target in the first frame after any start delay, and
// start() takes the property away from an earlier run.
void StateListAnimator::jumpToCurrentState(View* view) {
  if (current < 0 || current >= static_cast<int>(entries.size())) return;
  const ObjectAnimator& entry = entries[current].animator;
  ViewPropertyAnimator& animator = view->animate();
  animator.targets.emplace_back(entry.property, entry.value);
  animator.duration = 0;
  animator.start();
}

namespace t2 {
// Runs waiting out a start delay count too, as do runs whose channels were all taken over.
int runningAnimationCount(const View* view) {
  auto& map = running();
  auto it = map.find(view);
  return it == map.end() ? 0 : static_cast<int>(it->second.size());
}
}  // namespace t2

}  // namespace droid
