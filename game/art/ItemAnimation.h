#pragma once
// The drawable of an item with animated art: frames shown for their own
// durations, with one self-scheduled redraw per frame change and nothing in
// between. A looping animation takes its frame from the process uptime (so
// every one with the same durations runs in step); a one-shot plays from its
// first draw and then holds its last frame. UI thread only; made with
// std::make_shared.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "droid/graphics/drawable.h"

namespace orvek {

class ItemAnimation : public droid::Drawable {
 public:
  // IllegalArgumentException "Item animation needs frames with durations"
  // for fewer than two frames or a duration count that differs, "Item frame
  // duration must be positive" for a duration below 1. An empty frame draws
  // nothing while it is due.
  ItemAnimation(std::vector<std::shared_ptr<droid::Bitmap>> frames, std::vector<int64_t> durations,
                bool loop, bool smooth);
  ~ItemAnimation() override;

  // (frame index, ms left until it ends) at `time`; total is the durations'
  // sum and the durations are not empty.
  static std::pair<int64_t, int64_t> frameAt(const std::vector<int64_t>& durations, int64_t total,
                                             bool loop, int64_t time);

  void draw(droid::Canvas& canvas) override;
  void setAlpha(int alpha) override;
  void setColorFilter(std::shared_ptr<droid::ColorFilter> filter) override;
  int getOpacity() const override;
  int getIntrinsicWidth() const override;
  int getIntrinsicHeight() const override;
  bool setVisible(bool visible, bool restart) override;

  // The redraw runnable, one per drawable: it invalidates the drawable if it
  // still exists.
  const droid::Runnable& self();
  void run();

  int currentFrame() const { return current; }
  int64_t cycleLength() const { return total; }

 private:
  std::vector<std::shared_ptr<droid::Bitmap>> frames;
  std::vector<int64_t> durations;
  int64_t total = 0;
  bool loop = true;
  droid::Paint paint;
  int current = -1;
  // The uptime of a one-shot's first draw; -1 before it.
  int64_t firstShown = -1;
  droid::Runnable runnable;
};

}  // namespace orvek
