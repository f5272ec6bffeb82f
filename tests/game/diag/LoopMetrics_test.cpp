// The loop and frame rings read back as the recent-performance section, and
// the "metrics" and "trace" records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "diag_support.h"
#include "droid/content/concurrent.h"
#include "droid/content/support.h"
#include "game/diag/Diagnostics.h"

namespace orvek {
namespace {

using diag_test::TempDir;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// Halves go towards positive infinity, not away from zero: 2.25 is 22.5 tenths and becomes 23,
// while -2.25 is -22.5 tenths and becomes -22. Infinities, NaN and values as large as 1e300 give
// 0, so the result can be written as JSON.
TEST(LoopMetricsTest, TenthRoundsHalfUpAndGivesZeroForWhatIsNotANumber) {
  const struct {
    double x, tenth;
  } cases[] = {{2.25, 2.3}, {-2.25, -2.2}, {59.94, 59.9}, {143.96, 144.0}, {0.04, 0.0},
               {NaN, 0},    {INF, 0},      {-INF, 0},     {1e300, 0},      {-1e300, 0}};
  for (const auto& c : cases) EXPECT_EQ(Diagnostics::tenth(c.x), c.tenth) << c.x;
}

// The arguments of one Diagnostics::beat call. The presented value is a running total, so rates
// come from the difference between two beats. In the cases below state 0 means no world, 1 a world
// covered by a window and 2 an uncovered world.
struct Beat {
  long long time;
  long long presented;
  int state;
};

// Beats `count` from `start`, `step` ms apart, in one state, the counter
// rising by `frames` each.
std::vector<Beat> steady(int count, long long start, long long step, long long frames,
                         int state = 2) {
  // The counter starts at 0, and count beats make count - 1 intervals: nine beats 250 ms apart
  // span 2 s, and 15 frames in each interval make 60 per second.
  std::vector<Beat> out;
  for (int k = 0; k < count; ++k) out.push_back({start + k * step, k * frames, state});
  return out;
}

// Each figure is built from pairs of neighbouring beats. The frame rates need state 2 at both
// ends, covered time needs an interval that ends in state 1 and does not begin in state 0, and
// beatMaxMs takes the longest interval whatever the states are.
TEST(LoopMetricsTest, BeatIntervalsMakeTheWorldsRatesStallsAndGaps) {
  struct Case {
    const char* name;
    std::vector<Beat> beats;
    long long now;  // 0: the last beat's time
    double seconds, fps, fpsLatest, fpsMin;
    long long stalls, beatMaxMs;
    double coveredSeconds;
  };
  // Lowering the counter by 15 from the fifth beat on gives 0, 15, 30, 45, 45, 60 and so on to
  // 105. One interval thus has no frames: 105 frames in 2 s are 52.5 per second, the minimum is 0,
  // and the last second still runs at 60.
  std::vector<Beat> stall = steady(9, 1000, 250, 15);
  for (size_t k = 4; k < stall.size(); ++k) stall[k].presented -= 15;
  // In the covered case the five intervals last 1.25 s, yet coveredSeconds is 1: the last one,
  // from state 1 to 2, counts neither as covered nor as world time. With the falling counter, the
  // 350 ms interval is left out of seconds but still sets beatMaxMs. In the 30 s case now is
  // 32000, so the interval that begins exactly at 2000 is still read and four of them make 1 s.
  const std::vector<Case> cases = {
      {"uncovered at 60", steady(9, 1000, 250, 15), 0, 2, 60, 60, 60, 0, 250, 0},
      {"one interval without a frame", stall, 0, 2, 52.5, 60, 0, 1, 250, 0},
      {"a 1200 ms gap outside the world", {{1000, 0, 0}, {2200, 0, 0}}, 0, 0, 0, 0, 0, 0, 1200, 0},
      {"a 1200 ms gap under a window", {{1000, 0, 2}, {2200, 0, 1}}, 0, 0, 0, 0, 0, 0, 1200, 1.2},
      {"covered beats count only as covered time",
       {{1000, 0, 2}, {1250, 15, 1}, {1500, 30, 1}, {1750, 45, 1}, {2000, 60, 1}, {2250, 75, 2}},
       0,
       0,
       0,
       0,
       0,
       0,
       250,
       1},
      {"after a beat without a world only the gap counts",
       {{1000, 0, 0}, {1500, 0, 1}, {1750, 0, 1}, {2000, 30, 0}, {2600, 45, 2}, {2850, 60, 2}},
       0,
       0.3,
       60,
       60,
       60,
       0,
       600,
       0.3},
      {"a falling counter is left out",
       {{1000, 500, 2}, {1250, 515, 2}, {1600, 3, 2}, {1850, 18, 2}},
       0,
       0.5,
       60,
       60,
       60,
       0,
       350,
       0},
      // 199 intervals within 20 s: only the newest 127 are read.
      {"200 beats", steady(200, 1000, 100, 6), 0, 12.7, 60, 60, 60, 0, 100, 0},
      // Intervals that begin more than 30 s before now are not read.
      {"30 s back", steady(9, 1000, 250, 15), 2000 + 30000, 1, 60, 60, 60, 0, 250, 0},
      {"one beat", {{1000, 40, 2}}, 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Diagnostics d{droid::File(dir.path())};
    for (const Beat& b : c.beats) d.beat(b.time, b.presented, b.state);
    // The counter is passed through unchanged, and the rate since the start is rounded to tenths,
    // so 59.96 reads back as 60.0.
    const droid::JSONObject r =
        d.recent(c.now ? c.now : c.beats.back().time, 60, c.beats.back().presented, 59.96f);
    EXPECT_EQ(r.getDouble("seconds"), c.seconds) << c.name;
    EXPECT_EQ(r.getDouble("fps"), c.fps) << c.name;
    EXPECT_EQ(r.getDouble("fpsLatest"), c.fpsLatest) << c.name;
    EXPECT_EQ(r.getDouble("fpsMin"), c.fpsMin) << c.name;
    EXPECT_EQ(r.getLong("stalls"), c.stalls) << c.name;
    EXPECT_EQ(r.getLong("beatMaxMs"), c.beatMaxMs) << c.name;
    EXPECT_EQ(r.getDouble("coveredSeconds"), c.coveredSeconds) << c.name;
    EXPECT_EQ(r.getLong("presented"), c.beats.back().presented) << c.name;
    EXPECT_EQ(r.getDouble("fpsSinceStart"), 60.0) << c.name;
  }
}

TEST(LoopMetricsTest, FpsLatestTakesTheNewestSecondOfIntervals) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  // 30 per interval for two seconds, then 15 for the last second.
  std::vector<Beat> beats = steady(13, 1000, 250, 30);
  // The first eight intervals bring 240 frames in 2 s and the last four only 60 in 1 s. The total
  // is 300 frames in 3 s, hence 100 for fps, while the newest second and the slowest interval both
  // give 60.
  for (size_t k = 9; k < beats.size(); ++k) beats[k].presented = 240 + (k - 8) * 15;
  for (const Beat& b : beats) d.beat(b.time, b.presented, b.state);
  const droid::JSONObject r = d.recent(beats.back().time, 60, 0, 0);
  EXPECT_EQ(r.getDouble("fpsLatest"), 60);
  EXPECT_EQ(r.getDouble("fpsMin"), 60);
  EXPECT_EQ(r.getDouble("fps"), 100);
}

// The frame times lie just below and just above the limits of one or two refresh periods plus half
// a millisecond. At 60 Hz these are about 17.17 and 33.83 ms, so 17.2 is slow and 33.9 is also
// janky. A rate of 0 or NaN gives the same results as 1 Hz, a period of 1000 ms, so no division by
// zero gets through.
TEST(LoopMetricsTest, UiFramesAgainstTheRefreshBudget) {
  struct Case {
    float refreshHz;
    float ms;
    int slow, janky;
  };
  const Case cases[] = {
      {60, 17.1f, 0, 0},  {60, 17.2f, 1, 0},
      {60, 33.8f, 1, 0},  {60, 33.9f, 1, 1},
      {0, 1000.4f, 0, 0}, {0, 1000.6f, 1, 0},
      {1, 1000.4f, 0, 0}, {1, 1000.6f, 1, 0},
      {1, 2000.6f, 1, 1}, {std::numeric_limits<float>::quiet_NaN(), 1000.6f, 1, 0},
  };
  for (const Case& c : cases) {
    TempDir dir;
    Diagnostics d{droid::File(dir.path())};
    d.frame(5000, c.ms);
    const droid::JSONObject r = d.recent(5000, c.refreshHz, 0, 0);
    EXPECT_EQ(r.getInt("uiSlow"), c.slow) << c.refreshHz << " Hz, " << c.ms << " ms";
    EXPECT_EQ(r.getInt("uiJanky"), c.janky) << c.refreshHz << " Hz, " << c.ms << " ms";
  }
}

TEST(LoopMetricsTest, UiPercentilesOfTheLast30Seconds) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  // An old frame 30.001 s back, then ten in no order; the one at exactly 30 s counts.
  d.frame(1000, 99);
  const float ten[] = {7, 3, 10, 1, 6, 9, 2, 8, 5, 4};
  for (int i = 0; i < 10; ++i) d.frame(1001 + i * 100, ten[i] + 0.04f);
  // The window reaches back to 1001 inclusive, which keeps the first of the ten frames and drops
  // the 99 ms one at 1000. Sorted, the fifth value is the median and the ninth the 90th
  // percentile; 5.04 and 9.04 are then rounded to tenths.
  const long long now = 1001 + 30000;
  droid::JSONObject r = d.recent(now, 60, 0, 0);
  EXPECT_EQ(r.getInt("uiFrames"), 10);
  EXPECT_EQ(r.getDouble("uiP90Ms"), 9);
  EXPECT_EQ(r.getDouble("uiP50Ms"), 5);
  EXPECT_EQ(r.getDouble("uiWorstMs"), 10);

  // Nothing in the window: zeros.
  r = d.recent(now + 10000, 60, 0, 0);
  EXPECT_EQ(r.getInt("uiFrames"), 0);
  for (const char* key : {"uiP50Ms", "uiP90Ms", "uiWorstMs"}) EXPECT_EQ(r.getDouble(key), 0);

  // A full ring: the newest 512.
  for (int i = 0; i < 600; ++i) d.frame(50000 + i, i < 88 ? 500.0f : 16.0f);
  // All 600 frames lie within the window, so only the ring's size limits the count. 600 - 512 = 88
  // are overwritten, exactly the 500 ms ones; with one more slot the worst would be 500.
  r = d.recent(50600, 60, 0, 0);
  EXPECT_EQ(r.getInt("uiFrames"), 512);
  EXPECT_EQ(r.getDouble("uiWorstMs"), 16);
}

// Even without beats or frames, and with NaN as the rate since the start, the section has its full
// set of keys. The comparison is on a list, so inserting or moving a key in recent breaks this
// test.
TEST(LoopMetricsTest, TheSectionsKeysComeInOrder) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  const std::vector<std::string> keys = {"presented",      "fpsSinceStart", "seconds", "fps",
                                         "fpsLatest",      "fpsMin",        "stalls",  "beatMaxMs",
                                         "coveredSeconds", "uiFrames",      "uiP50Ms", "uiP90Ms",
                                         "uiWorstMs",      "uiSlow",        "uiJanky"};
  EXPECT_EQ(d.recent(0, 60, 0, std::numeric_limits<float>::quiet_NaN()).keys(), keys);
}

// The records are compared as text, which fixes key order and number format as well as values. The
// fractions used, such as 59.5 and 40.25, are exact in a float, so widening them to double adds no
// digits. A negative rate is written as 0, just like NaN and infinity.
TEST(LoopMetricsTest, MetricsAndTraceRecords) {
  TempDir dir;
  Diagnostics d{droid::File(dir.path())};
  const std::string envelope = R"({"schema":1,"package":"devizu.orvek.client","code":70,)";
  const struct {
    float fps;
    const char* written;
  } rates[] = {{-1, "0"},
               {std::numeric_limits<float>::quiet_NaN(), "0"},
               {std::numeric_limits<float>::infinity(), "0"},
               {0, "0"},
               {59.5f, "59.5"}};
  for (const auto& rate : rates) {
    EXPECT_EQ(d.metrics(1200, rate.fps, 1280, 720, 3, 4, 5, 6, 7).toString(),
              envelope + R"("kind":"metrics","presentedFrames":1200,"fps":)" + rate.written +
                  R"(,"width":1280,"height":720,"camera":3,"animationDefinitions":4,)"
                  R"("visibleAnimatedTiles":5,"animatedUvTransitions":6,"animationClockSteps":7})")
        << rate.fps;
  }
  EXPECT_EQ(d.trace(300, 12, 2, 40.25f, 18.5f, 59.75f, 57.5f, 48, 6, 3).toString(),
            envelope + R"("kind":"trace","area":"inventory","frames":300,"slow":12,"janky":2,)"
                       R"("worstMs":40.25,"p90Ms":18.5,"refreshHz":59.75,"worldFps":57.5,)"
                       R"("items":48,"columns":6,"animated":3})");
  // A number the JSON writer refuses is written as 0, and the record is made.
  EXPECT_EQ(d.trace(1, 0, 0, std::numeric_limits<float>::quiet_NaN(), 1, 60, 0, 0, 1, 0)
                .getDouble("worstMs"),
            0);
}

TEST(LoopMetricsTest, SaveTraceWritesOnTheExecutorAndHoldsTheInstance) {
  TempDir dir;
  auto d = std::make_shared<Diagnostics>(droid::File(dir.path()));
  const droid::JSONObject record = d->trace(300, 12, 2, 40.25f, 18.5f, 60, 58, 48, 6, 3);
  droid::Executor executor("trace-test", 0);
  std::promise<void> go;
  std::shared_future<void> started = go.get_future().share();
  // Holding the worker here ensures that the save is still queued when the test gives up its own
  // pointer. Without a reference inside the task, the instance would be gone before the write.
  executor.execute(droid::Runnable([started] { started.wait(); }));
  d->saveTrace(executor, record);
  d.reset();  // the queued task keeps the instance
  go.set_value();
  const std::string file = dir.file(Diagnostics::TRACE);
  ASSERT_TRUE(diag_test::eventually([&] { return diag_test::exists(file); }));
  // The text is read as soon as the file exists, so the save has to make it appear complete and
  // not piece by piece.
  EXPECT_EQ(diag_test::readText(file), record.toString());
  executor.shutdown();
}

TEST(LoopMetricsTest, SaveTraceSwallowsARefusedTaskAndAFailedSave) {
  TempDir dir;
  auto d = std::make_shared<Diagnostics>(droid::File(dir.path()));
  int escaped = 0;
  // The sink is global and its lambda refers to the local counter, so it has to be removed before
  // this test returns.
  droid::detail::setFailureSink(
      [&escaped](const std::string&, const std::string&, std::exception_ptr) { ++escaped; });
  droid::Executor executor("trace-test", 0);
  // Too long to be bounded: the save fails on the executor.
  droid::JSONObject huge = d->base("trace");
  huge.put("area", std::string(9000, 'x'));
  d->saveTrace(executor, huge);
  std::promise<void> done;
  // The worker takes tasks in order, so once this one has run the failed save is over. After
  // shutdown the executor refuses the next task, and saveTrace must not let that refusal reach its
  // caller either.
  executor.execute(droid::Runnable([&done] { done.set_value(); }));
  done.get_future().wait();
  executor.shutdown();
  EXPECT_NO_THROW(d->saveTrace(executor, d->base("trace")));
  droid::detail::setFailureSink(nullptr);
  EXPECT_EQ(escaped, 0);
  EXPECT_FALSE(diag_test::exists(dir.file(Diagnostics::TRACE)));
}

}  // namespace
}  // namespace orvek
