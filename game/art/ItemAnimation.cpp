/*
 * Plays a list of frames by working out, at each draw, which one is due and how long it lasts.
 * draw() asks frameAt() for both, paints the frame and schedules one redraw for the moment it
 * ends; that redraw invalidates the drawable, which leads to the next draw. No position is stored
 * between draws beyond the start time of a one-shot, so late draws skip frames instead of slowing
 * the animation.
 */
#include "game/art/ItemAnimation.h"

#include <limits>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"

namespace orvek {

ItemAnimation::ItemAnimation(std::vector<std::shared_ptr<droid::Bitmap>> framesIn,
                             std::vector<int64_t> durationsIn, bool loopIn, bool smooth)
    : frames(std::move(framesIn)),
      durations(std::move(durationsIn)),
      loop(loopIn),
      paint(smooth ? droid::Paint::FILTER_BITMAP_FLAG : 0) {
  if (frames.size() < 2 || durations.size() != frames.size()) {
    throw droid::IllegalArgumentException("Item animation needs frames with durations");
  }
  for (int64_t d : durations) {
    if (d < 1) throw droid::IllegalArgumentException("Item frame duration must be positive");
    // A cycle longer than the clock can count is refused the same way as a
    // bad duration rather than wrapping into a negative total.
    if (d > std::numeric_limits<int64_t>::max() - total) {
      throw droid::IllegalArgumentException("Item frame duration must be positive");
    }
    total += d;
  }
  paint.setColor(static_cast<int>(0xFF000000u));
}

ItemAnimation::~ItemAnimation() = default;

// With durations 100, 50, 200 (total 350), a looping time of 470 wraps to 120, passes the first
// frame and gives frame 1 with 30 ms left. The total must be positive, as the loop divides by it.
std::pair<int64_t, int64_t> ItemAnimation::frameAt(const std::vector<int64_t>& durations,
                                                   int64_t total, bool loop, int64_t time) {
  int64_t t;
  if (loop) {
    t = time % total;
    // The remainder of a negative time is negative; -10 becomes 340 in a cycle of 350.
    if (t < 0) t += total;
  } else {
    // Stopping at total - 1 keeps the time inside the last frame, with at least 1 ms left.
    t = time < 0 ? 0 : (time > total - 1 ? total - 1 : time);
  }
  if (durations.size() == 1) return {0, durations[0] - t};
  size_t i = 0;
  while (t >= durations[i] && i + 1 < durations.size()) {
    t -= durations[i];
    ++i;
  }
  return {static_cast<int64_t>(i), durations[i] - t};
}

void ItemAnimation::draw(droid::Canvas& canvas) {
  const int64_t now = droid::SystemClock::uptimeMillis();
  if (!loop && firstShown < 0) firstShown = now;
  const auto [index, left] = frameAt(durations, total, loop, loop ? now : now - firstShown);
  current = static_cast<int>(index);
  if (const auto& frame = frames[static_cast<size_t>(index)]) {
    canvas.drawBitmap(
        *frame, nullptr,
        droid::RectF(static_cast<float>(bounds.left), static_cast<float>(bounds.top),
                     static_cast<float>(bounds.right), static_cast<float>(bounds.bottom)),
        &paint);
  }
  // A draw may come from another cause, such as setAlpha(), while a redraw is still pending.
  // Cancelling it first keeps a single one scheduled.
  unscheduleSelf(self());
  if (!loop && current >= static_cast<int>(frames.size()) - 1) return;
  scheduleSelf(self(), now + left);
}

void ItemAnimation::setAlpha(int alpha) {
  paint.setAlpha(alpha);
  invalidateSelf();
}

void ItemAnimation::setColorFilter(std::shared_ptr<droid::ColorFilter> filter) {
  paint.setColorFilter(std::move(filter));
  invalidateSelf();
}

int ItemAnimation::getOpacity() const { return TRANSLUCENT; }

int ItemAnimation::getIntrinsicWidth() const {
  return frames.front() ? frames.front()->getWidth() : -1;
}

int ItemAnimation::getIntrinsicHeight() const {
  return frames.front() ? frames.front()->getHeight() : -1;
}

// Showing triggers a draw, which schedules the next redraw again; hiding only cancels the pending
// one. The clock runs on meanwhile, so frames due while hidden are skipped.
bool ItemAnimation::setVisible(bool visibleNow, bool restart) {
  const bool changed = Drawable::setVisible(visibleNow, restart);
  if (visibleNow) {
    invalidateSelf();
  } else {
    unscheduleSelf(self());
  }
  return changed;
}

// Built on first use because weak_from_this() yields nothing inside the constructor. The weak
// pointer avoids a cycle, since the drawable owns the runnable, and reusing one object lets
// unscheduleSelf() find what was scheduled.
const droid::Runnable& ItemAnimation::self() {
  if (runnable.empty()) {
    std::weak_ptr<droid::Drawable> weak = weak_from_this();
    runnable = droid::Runnable([weak] {
      if (auto drawable = weak.lock()) drawable->invalidateSelf();
    });
  }
  return runnable;
}

void ItemAnimation::run() { invalidateSelf(); }

}  // namespace orvek
