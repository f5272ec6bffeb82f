// Progress and seek bars: levels, value rules, measuring, the indeterminate
// animation, the built-in drawing, and the seek bar's touch, key and
// listener behaviour.

#include "droid/view/progress.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "droid/graphics/bitmap.h"
#include "droid/graphics/canvas.h"
#include "droid/view/fake_host.h"
#include "droid/view/scroll_view.h"

namespace droid {
namespace {

using test::exactly;
using test::FakeHost;

// This colour is expected of both the built-in bar's fill and the seek bar's thumb. Its top bit is
// set, hence the cast to a signed int.
constexpr int ACCENT = static_cast<int>(0xFFE6B75A);

// A drawable that records its level changes.
class LevelProbe : public ColorDrawable {
 public:
  explicit LevelProbe(int h = -1) : ColorDrawable(ACCENT), h(h) {}
  bool onLevelChange(int newLevel) override {
    levels.push_back(newLevel);
    return true;
  }
  int getIntrinsicHeight() const override { return h; }
  int h;
  std::vector<int> levels;
};

std::shared_ptr<LayerDrawable> layered(std::shared_ptr<Drawable> background,
                                       std::shared_ptr<Drawable> secondary,
                                       std::shared_ptr<Drawable> progress) {
  auto d = std::make_shared<LayerDrawable>(std::vector<std::shared_ptr<Drawable>>{
      std::move(background), std::move(secondary), std::move(progress)});
  // The bar finds its layers by these ids, while the vector order above only sets the drawing
  // order, back to front.
  d->setId(0, ProgressBar::LAYER_BACKGROUND);
  d->setId(1, ProgressBar::LAYER_SECONDARY);
  d->setId(2, ProgressBar::LAYER_PROGRESS);
  return d;
}

// Records every report of a seek bar as text.
struct Recorder {
  std::vector<std::string> events;
  // The callbacks capture this, so the recorder must stay in place for as long as a bar can still
  // report to the listener.
  std::shared_ptr<SeekBar::LambdaSeekListener> listener() {
    return std::make_shared<SeekBar::LambdaSeekListener>(
        [this](SeekBar*, int p, bool user) {
          events.push_back("change " + std::to_string(p) + (user ? " user" : " code"));
        },
        [this](SeekBar*) { events.push_back("start"); },
        [this](SeekBar*) { events.push_back("stop"); });
  }
};

MotionEvent at(int action, float x, float y = 5) { return test::touch(action, x, y); }

struct ProgressTest : ::testing::Test {
  FakeHost host;
};

TEST_F(ProgressTest, LevelsFollowValueAndRange) {
  auto bar = std::make_shared<ProgressBar>(nullptr, nullptr, ProgressBar::HORIZONTAL_STYLE);
  auto progress = std::make_shared<LevelProbe>();
  auto secondary = std::make_shared<LevelProbe>();
  bar->setProgressDrawable(layered(std::make_shared<LevelProbe>(), secondary, progress));
  bar->setMax(1000);
  // A level runs from 0 to 10000 whatever the range: 250 of 1000 gives 250 * 10000 / 1000 = 2500,
  // and 999 gives 9990.
  bar->setProgress(250);
  EXPECT_EQ(progress->getLevel(), 2500);
  bar->setSecondaryProgress(999);
  EXPECT_EQ(secondary->getLevel(), 9990);
  // Values outside the range are clamped.
  bar->setProgress(5000);
  EXPECT_EQ(bar->getProgress(), 1000);
  EXPECT_EQ(progress->getLevel(), 10000);
  bar->setProgress(-3);
  EXPECT_EQ(bar->getProgress(), 0);
  // A drawable without a progress layer takes the level itself.
  auto plain = std::make_shared<LevelProbe>();
  bar->setProgressDrawable(plain);
  bar->setProgress(100);
  EXPECT_EQ(plain->getLevel(), 1000);
  // An empty range shows nothing filled.
  bar->setMax(0);
  EXPECT_EQ(bar->getProgress(), 0);
  EXPECT_EQ(plain->getLevel(), 0);
}

TEST_F(ProgressTest, ValueRulesOfBothStyles) {
  auto horizontal = std::make_shared<ProgressBar>(nullptr, nullptr, ProgressBar::HORIZONTAL_STYLE);
  EXPECT_FALSE(horizontal->isIndeterminate());
  // While a horizontal bar is indeterminate, setProgress leaves the value at 0. The same call
  // works once the bar is determinate again.
  horizontal->setIndeterminate(true);
  horizontal->setProgress(40);
  EXPECT_EQ(horizontal->getProgress(), 0);
  horizontal->setIndeterminate(false);
  horizontal->setProgress(40);
  EXPECT_EQ(horizontal->getProgress(), 40);

  // The default style is a ring that stays indeterminate even when told otherwise. Unlike the
  // horizontal bar, it stores a value in that state.
  auto ring = std::make_shared<ProgressBar>(nullptr);
  EXPECT_TRUE(ring->isIndeterminate());
  ring->setProgress(30);
  EXPECT_EQ(ring->getProgress(), 30);
  ring->setIndeterminate(false);
  EXPECT_TRUE(ring->isIndeterminate());

  // Lowering the maximum lowers the value and tells no listener.
  auto seek = std::make_shared<SeekBar>(nullptr);
  Recorder rec;
  seek->setOnSeekBarChangeListener(rec.listener());
  // The only event comes from this call. The later drop from 80 to 50 through setMax is silent, so
  // a listener cannot rely on events alone to know the value.
  seek->setProgress(80);
  seek->setMax(50);
  EXPECT_EQ(seek->getProgress(), 50);
  EXPECT_EQ(rec.events, std::vector<std::string>{"change 80 code"});
  seek->setMax(-5);
  EXPECT_EQ(seek->getMax(), 0);
}

TEST_F(ProgressTest, MeasuresDefaultsAndDrawableHeight) {
  // At density 2 the default sizes double: 48 dp becomes 96 px and 16 dp becomes 32 px. Padding
  // and a drawable's intrinsic height are already pixels and are not scaled.
  host.hostDensity = 2;
  auto spec = MeasureSpec::makeMeasureSpec(0, MeasureSpec::UNSPECIFIED);
  auto horizontal = std::make_shared<ProgressBar>(nullptr, nullptr, ProgressBar::HORIZONTAL_STYLE);
  horizontal->setPadding(3, 4, 5, 6);
  horizontal->measure(spec, spec);
  EXPECT_EQ(horizontal->getMeasuredWidth(), 96 + 8);
  EXPECT_EQ(horizontal->getMeasuredHeight(), 32 + 10);
  auto ring = std::make_shared<ProgressBar>(nullptr);
  ring->measure(spec, spec);
  EXPECT_EQ(ring->getMeasuredWidth(), 96);
  EXPECT_EQ(ring->getMeasuredHeight(), 96);

  // A taller drawable raises the height limit; setting it again changes nothing.
  auto tall = std::make_shared<LevelProbe>(50);
  horizontal->setProgressDrawable(tall);
  horizontal->measure(spec, spec);
  EXPECT_EQ(horizontal->getMeasuredHeight(), 50 + 10);
  // Laying out clears the pending request, so the last check shows only what the repeated
  // setProgressDrawable does.
  horizontal->layout(0, 0, 104, 60);
  ASSERT_FALSE(horizontal->isLayoutRequested());
  horizontal->setProgressDrawable(tall);
  EXPECT_FALSE(horizontal->isLayoutRequested());

  // A seek bar is 20 dp tall and at least as tall as its 18 dp built-in thumb.
  auto seek = std::make_shared<SeekBar>(nullptr);
  // 20 dp gives 40 px, more than the thumb's 36. The 60 px thumb set later exceeds that and
  // decides the height. The default side padding is 16 dp, or 32 px.
  seek->measure(spec, spec);
  EXPECT_EQ(seek->getMeasuredHeight(), 40);
  EXPECT_EQ(seek->getPaddingLeft(), 32);
  auto thumb = std::make_shared<LevelProbe>(60);
  seek->setThumb(thumb);
  seek->measure(spec, spec);
  EXPECT_EQ(seek->getMeasuredHeight(), 60);
}

TEST_F(ProgressTest, IndeterminateAnimationStopsWhenHiddenAndRestartsOnDraw) {
  auto frame = std::make_shared<FrameLayout>(nullptr);
  auto bar = std::make_shared<ProgressBar>(nullptr);
  frame->addView(bar);
  auto* window = host.addWindow(frame);
  host.layoutWindow(window);
  ASSERT_EQ(host.animations.size(), 1u);
  // Running a frame queues the next one, so exactly one callback must be waiting again; two would
  // mean a doubled animation.
  host.runFrame();
  ASSERT_EQ(host.animations.size(), 1u);
  auto* state = t2::findState<t2::ProgressState>(bar.get());
  ASSERT_NE(state, nullptr);
  long long firstStart = state->animationStart;

  // The parent is hidden, not the bar, so the bar has to react to the visibility of its ancestors
  // too.
  frame->setVisibility(View::INVISIBLE);
  host.runFrame();
  EXPECT_TRUE(host.animations.empty());
  EXPECT_FALSE(state->animating);

  frame->setVisibility(View::VISIBLE);
  host.advance(700);
  auto bitmap = Bitmap::createBitmap(400, 300, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  // This draw must leave the animation running from the current time: its start moves by the 700
  // ms just advanced instead of continuing the old phase.
  bar->draw(canvas);
  EXPECT_TRUE(state->animating);
  EXPECT_EQ(state->animationStart, firstStart + 700);
  EXPECT_EQ(host.animations.size(), 1u);

  // Detaching withdraws the queued frame.
  host.removeWindow(window);
  EXPECT_TRUE(host.animations.empty());
  EXPECT_FALSE(state->animating);
}

TEST_F(ProgressTest, HorizontalIndeterminateTogglesTheAnimation) {
  auto bar = std::make_shared<ProgressBar>(nullptr, nullptr, ProgressBar::HORIZONTAL_STYLE);
  // A determinate bar queues no frames. Once attached, setIndeterminate alone starts and withdraws
  // the callback, with no draw in between.
  host.addWindow(bar);
  EXPECT_TRUE(host.animations.empty());
  bar->setIndeterminate(true);
  EXPECT_EQ(host.animations.size(), 1u);
  bar->setIndeterminate(false);
  EXPECT_TRUE(host.animations.empty());
}

TEST_F(ProgressTest, BuiltInBarAndTintedLayers) {
  auto bar = std::make_shared<ProgressBar>(nullptr, nullptr, ProgressBar::HORIZONTAL_STYLE);
  bar->measure(exactly(100), exactly(20));
  bar->layout(0, 0, 100, 20);
  // Half of the 100 px is filled, so x = 25 lies in the fill and x = 75 on the bare track. The bar
  // is thinner than the view, so y = 2 stays transparent.
  bar->setProgress(50);
  auto bitmap = Bitmap::createBitmap(100, 20, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  bar->draw(canvas);
  EXPECT_EQ(bitmap->getPixel(25, 10), ACCENT);
  int track = bitmap->getPixel(75, 10);
  EXPECT_NEAR((static_cast<unsigned>(track) >> 24) & 0xFF, 0x36, 1);
  EXPECT_EQ(bitmap->getPixel(25, 2), 0);

  // A tint list recolours its layer through a source-in filter.
  auto progress = std::make_shared<ColorDrawable>(0xFFFFFFFF);
  // The tint is set before the drawable, so the bar has to keep it and apply it to the layer that
  // arrives later. Source-in scales the tint by the layer's alpha, so opaque white becomes opaque
  // green.
  bar->setProgressTintList(ColorStateList::valueOf(static_cast<int>(0xFF00FF00u)));
  bar->setProgressDrawable(
      layered(std::make_shared<ColorDrawable>(0), std::make_shared<ColorDrawable>(0), progress));
  ASSERT_NE(progress->colorFilter, nullptr);
  EXPECT_EQ(progress->colorFilter->apply(static_cast<int>(0xFFFFFFFFu)),
            static_cast<int>(0xFF00FF00u));
}

// ---------------------------------------------------------------------------
// Seek bar.

struct SeekFixture : ProgressTest {
  std::shared_ptr<SeekBar> bar = std::make_shared<SeekBar>(nullptr);
  Recorder rec;
  void SetUp() override {
    // 232 px less 16 px of padding on each side leaves a 200 px track for the values 0 to 100, so
    // a touch at x gives (x - 16) / 2: 116 gives 50 and 66 gives 25. Touches beyond the track ends
    // are clamped.
    bar->setPadding(16, 0, 16, 0);
    bar->setOnSeekBarChangeListener(rec.listener());
    bar->measure(exactly(232), exactly(20));
    bar->layout(0, 0, 232, 20);
  }
};

TEST_F(SeekFixture, PositionsMapToValues) {
  struct Case {
    float x;
    int value;
  } cases[] = {{16, 0}, {116, 50}, {300, 100}, {0, 0}, {216, 100}, {66, 25}};
  for (const auto& c : cases) {
    // 37 is none of the expected values, so each touch has to change it. This call reports an
    // event itself, which is why the record is cleared next.
    bar->setProgress(37);
    rec.events.clear();
    // With no scrolling parent, tracking starts on the down event itself.
    auto down = at(MotionEvent::ACTION_DOWN, c.x);
    EXPECT_TRUE(bar->onTouchEvent(down));
    EXPECT_TRUE(bar->isTracking());
    EXPECT_TRUE(bar->isPressed());
    auto up = at(MotionEvent::ACTION_UP, c.x);
    bar->onTouchEvent(up);
    EXPECT_EQ(bar->getProgress(), c.value) << c.x;
    EXPECT_FALSE(bar->isTracking());
    EXPECT_FALSE(bar->isPressed());
    EXPECT_EQ(rec.events.front(), "start");
    EXPECT_EQ(rec.events.back(), "stop");
  }
}

TEST_F(SeekFixture, TapInsideScrollViewReportsStartChangeStop) {
  auto scroll = std::make_shared<ScrollView>(nullptr);
  // Inside a scrolling parent the bar holds back on down, as the touch may still become a scroll.
  // Lifting without a drag then reports start, change and stop together on the up event.
  scroll->addView(bar);
  auto down = at(MotionEvent::ACTION_DOWN, 116);
  EXPECT_TRUE(bar->onTouchEvent(down));
  EXPECT_TRUE(rec.events.empty());
  EXPECT_FALSE(bar->isTracking());
  auto up = at(MotionEvent::ACTION_UP, 116);
  bar->onTouchEvent(up);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "change 50 user", "stop"}));
  EXPECT_EQ(bar->getProgress(), 50);
}

TEST_F(SeekFixture, VerticalDragInsideScrollViewChangesNothing) {
  auto scroll = std::make_shared<ScrollView>(nullptr);
  scroll->addView(bar);
  auto down = at(MotionEvent::ACTION_DOWN, 116, 5);
  bar->onTouchEvent(down);
  // The finger travels 85 px down but only 2 px sideways; the vertical distance must not start a
  // drag.
  for (float y : {10.0f, 40.0f, 90.0f}) {
    auto move = at(MotionEvent::ACTION_MOVE, 118, y);
    bar->onTouchEvent(move);
  }
  auto cancel = at(MotionEvent::ACTION_CANCEL, 118, 90);
  bar->onTouchEvent(cancel);
  EXPECT_TRUE(rec.events.empty());
  EXPECT_EQ(bar->getProgress(), 0);

  // A horizontal move past the slop starts the drag and stops the scroll view intercepting.
  auto again = at(MotionEvent::ACTION_DOWN, 116);
  bar->onTouchEvent(again);
  // The value follows the finger's position, not the distance moved: (166 - 16) / 2 = 75.
  auto move = at(MotionEvent::ACTION_MOVE, 166);
  bar->onTouchEvent(move);
  EXPECT_TRUE(bar->isTracking());
  EXPECT_TRUE(scroll->disallowIntercept);
  EXPECT_EQ(rec.events, (std::vector<std::string>{"start", "change 75 user"}));
}

TEST_F(SeekFixture, KeysStepTheValue) {
  // The event keeps code 22 throughout, so the bar must act on the first argument of onKeyDown: 22
  // and 70 raise the value, 69 and 21 lower it.
  KeyEvent key(KeyEvent::ACTION_DOWN, 22);
  EXPECT_TRUE(bar->onKeyDown(22, key));
  EXPECT_TRUE(bar->onKeyDown(70, key));
  EXPECT_TRUE(bar->onKeyDown(69, key));
  EXPECT_EQ(rec.events,
            (std::vector<std::string>{"change 1 user", "change 2 user", "change 1 user"}));
  bar->setProgress(100);
  rec.events.clear();
  // At the maximum the key is still consumed, though nothing changes and nothing is reported.
  EXPECT_TRUE(bar->onKeyDown(22, key));
  EXPECT_TRUE(rec.events.empty());
  bar->setKeyProgressIncrement(30);
  EXPECT_TRUE(bar->onKeyDown(21, key));
  EXPECT_EQ(bar->getProgress(), 70);
  EXPECT_FALSE(bar->onKeyDown(40, key));
}

TEST_F(SeekFixture, DisabledBarIgnoresInputAndDimsItsThumb) {
  bar->setEnabled(false);
  auto down = at(MotionEvent::ACTION_DOWN, 116);
  EXPECT_FALSE(bar->onTouchEvent(down));
  KeyEvent key(KeyEvent::ACTION_DOWN, 22);
  bar->onKeyDown(22, key);
  EXPECT_EQ(bar->getProgress(), 0);
  EXPECT_TRUE(rec.events.empty());

  auto bitmap = Bitmap::createBitmap(232, 20, Bitmap::ARGB_8888);
  Canvas canvas(bitmap);
  bar->draw(canvas);
  // The thumb sits at the start of the track, centred vertically.
  int pixel = bitmap->getPixel(16, 6);
  // A disabled thumb is drawn at about 30 % opacity: 0.3 * 255 = 76.5, with a tolerance of 1 for
  // rounding.
  EXPECT_NEAR((static_cast<unsigned>(pixel) >> 24) & 0xFF, 76, 1);
  bar->setEnabled(true);
  bitmap->eraseColor(0);
  bar->draw(canvas);
  EXPECT_EQ(bitmap->getPixel(16, 6), ACCENT);
}

TEST_F(SeekFixture, ListenerMayDropItselfAndTheBar) {
  auto scroll = std::make_shared<FrameLayout>(nullptr);
  scroll->addView(bar);
  std::weak_ptr<SeekBar> weak = bar;
  // The lambda still uses its captures after clearing the listener, so the caller needs its own
  // reference to it during the call. The start callback is null and has to be skipped, since start
  // is reported before the change.
  bar->setOnSeekBarChangeListener(std::make_shared<SeekBar::LambdaSeekListener>(
      [&](SeekBar* b, int, bool) {
        b->setOnSeekBarChangeListener(nullptr);
        scroll->removeAllViews();
        bar.reset();
      },
      nullptr, nullptr));
  auto down = at(MotionEvent::ACTION_DOWN, 116);
  // Once the listener has run, the temporary from lock() is the last owner. It lives to the end of
  // this statement, so the bar dies only after onTouchEvent has returned.
  weak.lock()->onTouchEvent(down);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
}  // namespace droid
