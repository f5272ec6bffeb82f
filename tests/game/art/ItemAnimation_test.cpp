/*
 * Checks a drawable that shows a list of bitmaps, each for its own duration, against a clock the
 * tests set by hand. Each draw picks the frame for the current uptime and asks the owner for a
 * redraw when that frame ends, so the drawable drives itself through its callback. A looping
 * animation follows the uptime directly, while a one-shot counts from its first draw and then
 * holds its last frame. The Owner struct records these requests so that the tests can check their
 * times and number.
 */
#include "game/art/ItemAnimation.h"

#include <gtest/gtest.h>

#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/graphics/shader.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using ::test::failure;

constexpr uint32_t kRed = 0xFFFF0000u, kBlue = 0xFF0000FFu;

std::shared_ptr<droid::Bitmap> solid(uint32_t colour, int w = 4, int h = 4) {
  auto b = droid::Bitmap::createBitmap(w, h, droid::Bitmap::ARGB_8888);
  b->eraseColor(static_cast<int>(colour));
  return b;
}

// Records what a drawable asks of its owner.
struct Owner : droid::Drawable::Callback {
  void invalidateDrawable(droid::Drawable&) override { ++invalidations; }
  // Only records the request and never runs it, so time moves solely when a test sets it.
  void scheduleDrawable(droid::Drawable&, const droid::Runnable& what, long long when) override {
    scheduled.push_back(when);
    runnables.push_back(what);
  }
  void unscheduleDrawable(droid::Drawable&, const droid::Runnable& what) override {
    ++unscheduled;
    runnables.push_back(what);
  }
  int invalidations = 0;
  int unscheduled = 0;
  std::vector<long long> scheduled;
  std::vector<droid::Runnable> runnables;
};

class ItemAnimationTest : public ::testing::Test {
 protected:
  // The test clock is shared by the whole process, so it is put back before another test can read
  // it.
  void TearDown() override { droid::SystemClock::resetUptimeForTesting(); }
  // Red lasts 100 ms and blue 200 ms, a cycle of 300 ms. The callback is a plain pointer to the
  // fixture's owner, which outlives the animations held by the test bodies.
  std::shared_ptr<ItemAnimation> make(bool loop) {
    auto a = std::make_shared<ItemAnimation>(
        std::vector<std::shared_ptr<droid::Bitmap>>{solid(kRed), solid(kBlue)},
        std::vector<int64_t>{100, 200}, loop, false);
    a->setBounds(0, 0, 4, 4);
    a->setCallback(&owner);
    return a;
  }
  // Draws at an uptime; the colour drawn.
  uint32_t drawAt(ItemAnimation& a, long long uptime) {
    droid::SystemClock::setUptimeForTesting(uptime);
    // Clears to transparent, so a frame that draws nothing reads as 0 and not as the previous
    // colour.
    target->eraseColor(0);
    droid::Canvas canvas(target);
    a.draw(canvas);
    return static_cast<uint32_t>(target->getPixel(2, 2));
  }
  Owner owner;
  std::shared_ptr<droid::Bitmap> target =
      droid::Bitmap::createBitmap(4, 4, droid::Bitmap::ARGB_8888);
};

TEST_F(ItemAnimationTest, LoopingFramesFollowTheUptime) {
  auto a = make(true);
  // No frame is current before the first draw.
  EXPECT_EQ(a->currentFrame(), -1);
  // The frame depends on uptime modulo 300: 1000000 leaves 100, which is the first moment of blue.
  // A frame's end time already belongs to the next one.
  const std::pair<long long, uint32_t> times[] = {{0, kRed},    {99, kRed},  {100, kBlue},
                                                  {299, kBlue}, {300, kRed}, {1000000, kBlue}};
  for (const auto& [uptime, colour] : times) EXPECT_EQ(drawAt(*a, uptime), colour) << uptime;
  owner.scheduled.clear();
  EXPECT_EQ(drawAt(*a, 350), kRed);
  EXPECT_EQ(a->currentFrame(), 0);
  // At 350 the cycle is 50 ms in, so red has 50 ms left and the redraw is due at 400.
  EXPECT_EQ(owner.scheduled, std::vector<long long>{400});
  // One runnable for every schedule and unschedule.
  for (const auto& r : owner.runnables) EXPECT_TRUE(r.sameAs(a->self()));
}

TEST_F(ItemAnimationTest, OneShotPlaysFromItsFirstDrawAndHoldsItsLastFrame) {
  // First shown long after the process started: it still begins at its
  // first frame.
  auto a = make(false);
  EXPECT_EQ(drawAt(*a, 5000), kRed);
  EXPECT_EQ(owner.scheduled, std::vector<long long>{5100});
  EXPECT_EQ(drawAt(*a, 5099), kRed);
  // The one-shot started at 5000, so blue begins at 5100. Nothing changes after that, and no later
  // draw may schedule again, even past the end at 5300.
  for (long long uptime : {5100LL, 5299LL, 90000LL}) {
    owner.scheduled.clear();
    const int before = owner.unscheduled;
    EXPECT_EQ(drawAt(*a, uptime), kBlue) << uptime;
    EXPECT_TRUE(owner.scheduled.empty()) << uptime;
    EXPECT_EQ(owner.unscheduled, before + 1) << "the pending redraw is withdrawn";
  }
}

TEST_F(ItemAnimationTest, FrameAtTable) {
  // The durations add up to 350, which is passed in as the total. The result is the frame index
  // with the milliseconds left in it.
  const std::vector<int64_t> d = {100, 200, 50};
  struct Case {
    bool loop;
    int64_t time, frame, left;
  };
  // Looping wraps negative times too: -1 becomes 349, the last millisecond of frame 2. Without
  // looping the time is held between 0 and 349, so 10000 also gives frame 2 with 1 ms left.
  const Case cases[] = {
      {true, 0, 0, 100},   {true, 99, 0, 1},    {true, 100, 1, 200},  {true, 299, 1, 1},
      {true, 300, 2, 50},  {true, 350, 0, 100}, {true, -1, 2, 1},     {true, -350, 0, 100},
      {false, -5, 0, 100}, {false, 349, 2, 1},  {false, 10000, 2, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ItemAnimation::frameAt(d, 350, c.loop, c.time), std::make_pair(c.frame, c.left))
        << c.loop << " " << c.time;
  }
  // 100 modulo 70 is 30, which leaves 40.
  const std::pair<int64_t, int64_t> single(0, 40);
  EXPECT_EQ(ItemAnimation::frameAt({70}, 70, true, 100), single);
}

TEST_F(ItemAnimationTest, AlphaFilterOpacityAndSize) {
  auto a = std::make_shared<ItemAnimation>(
      std::vector<std::shared_ptr<droid::Bitmap>>{solid(0xFFFFFFFFu), solid(kBlue, 8, 2)},
      std::vector<int64_t>{100, 100}, true, true);
  a->setBounds(0, 0, 4, 4);
  a->setCallback(&owner);
  // The size comes from the first frame; the second is 8x2 and has no say.
  EXPECT_EQ(a->getIntrinsicWidth(), 4);
  EXPECT_EQ(a->getIntrinsicHeight(), 4);
  a->setAlpha(128);
  // A changed alpha or filter must request a redraw itself, as the next scheduled one may be far
  // off.
  EXPECT_EQ(owner.invalidations, 1);
  EXPECT_EQ(a->getOpacity(), -3);
  const uint32_t drawn = drawAt(*a, 10);
  EXPECT_NEAR(static_cast<int>(drawn >> 24), 128, 1);
  a->setColorFilter(std::make_shared<droid::PorterDuffColorFilter>(static_cast<int>(kRed),
                                                                   droid::PorterDuff::SRC_IN));
  EXPECT_EQ(owner.invalidations, 2);
  // SRC_IN takes the filter's colour and keeps the image's coverage, so white turns red while the
  // alpha of 128 still applies. The tolerance of 1 allows for rounding.
  const uint32_t tinted = drawAt(*a, 10);
  EXPECT_NEAR(static_cast<int>(tinted >> 24), 128, 1);
  EXPECT_NEAR(static_cast<int>(tinted >> 16 & 0xFF), 255, 1);
  EXPECT_NEAR(static_cast<int>(tinted & 0xFF), 0, 1);
}

TEST_F(ItemAnimationTest, EmptyFrameDrawsNothingButKeepsTime) {
  auto a = std::make_shared<ItemAnimation>(
      std::vector<std::shared_ptr<droid::Bitmap>>{nullptr, solid(kBlue)},
      std::vector<int64_t>{100, 100}, true, false);
  a->setBounds(0, 0, 4, 4);
  a->setCallback(&owner);
  // The missing first bitmap leaves no size to report.
  EXPECT_EQ(a->getIntrinsicWidth(), -1);
  EXPECT_EQ(drawAt(*a, 20), 0u);
  // The empty frame still uses up its 100 ms and schedules the next, otherwise blue would never
  // appear.
  EXPECT_EQ(owner.scheduled, std::vector<long long>{100});
  EXPECT_EQ(drawAt(*a, 120), kBlue);
}

TEST_F(ItemAnimationTest, VisibilityAndLifetime) {
  auto a = make(true);
  drawAt(*a, 10);
  const int unscheduled = owner.unscheduled;
  // The return value tells whether visibility changed. Hiding withdraws the pending redraw;
  // showing again must invalidate, because that draw is what restarts the schedule.
  EXPECT_TRUE(a->setVisible(false, false));
  EXPECT_EQ(owner.unscheduled, unscheduled + 1);
  const int invalidations = owner.invalidations;
  EXPECT_TRUE(a->setVisible(true, false));
  EXPECT_GT(owner.invalidations, invalidations);
  EXPECT_FALSE(a->setVisible(true, false));

  // The redraw runnable invalidates while the drawable lives, and is a no-op after.
  const droid::Runnable redraw = a->self();
  const int before = owner.invalidations;
  redraw.run();
  EXPECT_EQ(owner.invalidations, before + 1);
  // This was the last owner of the drawable. An owner's queue may still hold the runnable, so it
  // must not keep the drawable alive or touch it afterwards.
  a.reset();
  redraw.run();
  EXPECT_EQ(owner.invalidations, before + 1);
}

TEST_F(ItemAnimationTest, RefusedFrameLists) {
  using Frames = std::vector<std::shared_ptr<droid::Bitmap>>;
  const std::string needs = "Item animation needs frames with durations";
  auto build = [](Frames f, std::vector<int64_t> d) {
    return failure<droid::IllegalArgumentException>(
        [&] { ItemAnimation(std::move(f), std::move(d), true, false); });
  };
  // At least two frames are needed, with one duration for each.
  EXPECT_EQ(build(Frames{solid(kRed)}, {100}), needs);
  EXPECT_EQ(build(Frames{}, {}), needs);
  EXPECT_EQ(build(Frames{solid(kRed), solid(kRed), solid(kRed)}, {100, 100}), needs);
  EXPECT_EQ(build(Frames{solid(kRed), solid(kRed)}, {100, 0}),
            "Item frame duration must be positive");
  EXPECT_EQ(build(Frames{solid(kRed), solid(kRed)}, {-5, 10}),
            "Item frame duration must be positive");
  // Each duration is positive here, but their sum does not fit in 64 bits, so the total has to be
  // checked while adding.
  EXPECT_EQ(build(Frames{solid(kRed), solid(kRed)}, {INT64_MAX, 1}),
            "Item frame duration must be positive");
}

}  // namespace
}  // namespace orvek
