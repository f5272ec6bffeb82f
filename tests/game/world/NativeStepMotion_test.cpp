// The player's step predictor on its own, with its two callbacks.
#include "game/world/NativeStepMotion.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"

namespace orvek {
namespace {

struct Motion {
  std::vector<droid::JSONObject> sent;
  bool open = true;
  NativeStepMotion motion{[this](int, int, int) { return open; },
                          [this](droid::JSONObject step) {
                            sent.push_back(step);
                            return static_cast<int>(sent.size());
                          }};
};

// A player record at (x, y) with every motion field.
droid::JSONObject record(int x, int y, long long sequence, double duration = 300) {
  return Json::obj("x", x, "y", y, "prevX", x, "prevY", y, "nextX", x, "nextY", y, "floor", 7,
                   "moveSequence", sequence, "moveElapsedMs", 0, "moveStartedAt", 0,
                   "moveDurationMs", duration, "moving", false, "walkResults", droid::JSONArray());
}

droid::JSONObject result(long long id, bool accepted, int x, int y) {
  return Json::obj("id", id, "accepted", accepted, "x", x, "y", y, "floor", 7);
}

std::string failure(const droid::JSONObject& r) {
  try {
    NativeStepMotion::validate(r);
  } catch (const droid::IllegalArgumentException& e) {
    return e.what();
  }
  return "(none)";
}

TEST(NativeStepMotion, DiagonalIntentKeepsOneAxis) {
  struct Case {
    int previousX, previousY, dx, dy, wantX, wantY;
  };
  const Case cases[] = {
      {0, 1, 3, -3, 0, -1},  // equal after a vertical intent: vertical
      {1, 0, 3, -3, 1, 0},   // equal after a horizontal one: horizontal
      {0, 0, 3, -3, 1, 0},   // equal after none: horizontal
      {0, 0, 2, -5, 0, -1},  // the larger magnitude wins
      {0, 0, -4, 0, -1, 0},  // one axis: its sign
  };
  for (const Case& c : cases) {
    Motion m;
    m.open = false;  // no step, only the intent
    m.motion.reset(record(10, 10, 1), 0);
    m.motion.setIntent(c.previousX, c.previousY, 0);
    m.motion.setIntent(c.dx, c.dy, 0);
    EXPECT_EQ(m.motion.intentX, c.wantX) << c.dx << "," << c.dy;
    EXPECT_EQ(m.motion.intentY, c.wantY) << c.dx << "," << c.dy;
  }
}

TEST(NativeStepMotion, HeldRightJoinsStepsAndStopsAtTwoPending) {
  Motion m;
  m.motion.reset(record(10, 10, 1), 0);
  m.motion.setIntent(1, 0, 0);
  // The first step leaves at once, as one "walkStep" action.
  ASSERT_EQ(m.sent.size(), 1u);
  EXPECT_EQ(m.sent[0].toString(),
            R"({"type":"walkStep","dx":1,"dy":0,"fromX":10,"fromY":10,"floor":7})");
  auto s = m.motion.sample(150);
  EXPECT_DOUBLE_EQ(s.x, 10.5);
  EXPECT_TRUE(s.moving);
  EXPECT_EQ(s.direction, "2");
  // The next frame comes 20 ms after the first step ended: the second step
  // starts at that end, and the walk time runs on across both.
  s = m.motion.sample(320);
  ASSERT_EQ(m.sent.size(), 2u);
  EXPECT_DOUBLE_EQ(m.motion.current->startedAt, 300);
  EXPECT_DOUBLE_EQ(s.x, 11 + 20.0 / 300);
  EXPECT_DOUBLE_EQ(s.walkTime, 320);
  // Two steps are unacknowledged: no third one.
  s = m.motion.sample(700);
  EXPECT_EQ(m.sent.size(), 2u);
  EXPECT_FALSE(s.moving);
  EXPECT_DOUBLE_EQ(s.x, 12);
  // An acknowledgement frees one: the third step starts now, more than
  // 50 ms after the last one ended, so the walk time starts again.
  auto ack = record(11, 10, 2);
  ack.put("walkResults", droid::JSONArray().put(result(1, true, 11, 10)));
  m.motion.accept(ack, 700, 690);
  ASSERT_EQ(m.sent.size(), 3u);
  EXPECT_EQ(m.motion.pending.size(), 2u);
  EXPECT_DOUBLE_EQ(m.motion.current->startedAt, 700);
  EXPECT_DOUBLE_EQ(m.motion.sample(760).walkTime, 60);
}

TEST(NativeStepMotion, ReconcileReplaysTheServersStep) {
  Motion m;
  m.motion.reset(record(10, 10, 1), 0);
  auto moving = record(6, 4, 2);
  moving.put("prevX", 5).put("moving", true).put("moveElapsedMs", 120);
  m.motion.accept(moving, 1000, 1000);
  // 40 % of the way at arrival, there 180 ms later.
  auto s = m.motion.sample(1000);
  EXPECT_DOUBLE_EQ(s.x, 5.4);
  EXPECT_TRUE(s.moving);
  EXPECT_TRUE(m.motion.current->confirmed);
  EXPECT_TRUE(m.motion.pending.empty());
  s = m.motion.sample(1180);
  EXPECT_FALSE(s.moving);
  EXPECT_DOUBLE_EQ(s.x, 6);
  // Two tiles away: a snap.
  auto far = record(9, 4, 3);
  far.put("prevX", 7).put("moving", true).put("moveElapsedMs", 120);
  m.motion.accept(far, 2000, 2000);
  s = m.motion.sample(2000);
  EXPECT_FALSE(s.moving);
  EXPECT_DOUBLE_EQ(s.x, 9);
}

TEST(NativeStepMotion, RefusedStepHoldsSteppingFor100Ms) {
  Motion m;
  m.motion.reset(record(10, 10, 1), 0);
  m.motion.setIntent(0, 1, 900);
  ASSERT_EQ(m.sent.size(), 1u);
  auto refused = record(10, 10, 1);
  refused.put("walkResults", droid::JSONArray().put(result(1, false, 10, 11)));
  m.motion.accept(refused, 1000, 990);
  EXPECT_TRUE(m.motion.pending.empty());
  EXPECT_DOUBLE_EQ(m.motion.nextStepAt, 1100);
  m.motion.sample(1099);
  EXPECT_EQ(m.sent.size(), 1u);
  EXPECT_DOUBLE_EQ(m.motion.sample(1099).y, 10);
  m.motion.sample(1100);
  EXPECT_EQ(m.sent.size(), 2u);
}

TEST(NativeStepMotion, RecordsThatChangeNothingOrSnap) {
  Motion m;
  m.motion.reset(record(10, 10, 5), 0);
  // Same sequence, same tile, nothing running: nothing changes.
  m.motion.accept(record(10, 10, 5), 100);
  EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{10, 10}));
  // Same sequence, another tile: a snap.
  m.motion.accept(record(12, 10, 5), 200);
  EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{12, 10}));
  // An unmatched walk result is ignored.
  auto stray = record(12, 10, 5);
  stray.put("walkResults", droid::JSONArray().put(result(99, false, 0, 0)));
  m.motion.accept(stray, 300);
  EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{12, 10}));
  // An older record resets everything, the held direction too.
  m.open = false;
  m.motion.setIntent(1, 0, 400);
  m.motion.accept(record(3, 3, 4), 500);
  EXPECT_EQ(m.motion.intentX, 0);
  EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{3, 3}));
}

TEST(NativeStepMotion, ASenderWithoutConnectionStartsNoStep) {
  NativeStepMotion motion([](int, int, int) { return true; }, [](droid::JSONObject) { return 0; });
  motion.reset(record(1, 1, 1), 0);
  motion.setIntent(1, 0, 0);
  EXPECT_FALSE(motion.current);
  EXPECT_FALSE(motion.sample(10).moving);
  NativeStepMotion fresh([](int, int, int) { return true; }, [](droid::JSONObject) { return 1; });
  EXPECT_THROW(fresh.sample(0), std::bad_optional_access);
}

TEST(NativeStepMotion, WalkAnimationTime) {
  EXPECT_DOUBLE_EQ(NativeStepMotion::walkAnimationTime(250, 300, 2, 110), 110);
  EXPECT_DOUBLE_EQ(NativeStepMotion::walkAnimationTime(250, 300, 4, 110), 330);
  EXPECT_DOUBLE_EQ(NativeStepMotion::walkAnimationTime(-5, 300, 2, 110), 0);
  // 2 frames of a 1000 ms step: 500 clamped to 205.
  EXPECT_DOUBLE_EQ(NativeStepMotion::walkAnimationTime(410, 1000, 2, 1), 2);
}

// A hostile server's cells: held at the end of the int range, where no step
// leads further, and a replayed step's sequence held in 64 bits. (Text fails
// the record, see below; no JSON value holds a NaN, the wire refuses one.)
TEST(NativeStepMotion, ExtremeNumbersAreHeldAtTheirRange) {
  constexpr int kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
  const std::pair<droid::Obj, int> cells[] = {{droid::Obj(3000000000LL), kMax},
                                              {droid::Obj(2147483648LL), kMax},
                                              {droid::Obj(1e300), kMax},
                                              {droid::Obj(-2147483649LL), kMin},
                                              {droid::Obj(-1e300), kMin}};
  for (const auto& [x, cell] : cells) {
    for (const int dx : {1, -1}) {
      SCOPED_TRACE(droid::JSONArray().put(x).toString() + " then " + std::to_string(dx));
      Motion m;
      auto r = record(0, 5, 1);
      for (const char* key : {"x", "prevX", "nextX"}) r.put(key, x);
      m.motion.reset(r, 0);
      EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{cell, 5}));
      m.motion.setIntent(dx, 0, 0);
      if ((dx > 0) == (cell == kMax)) {
        EXPECT_TRUE(m.sent.empty());
      } else {
        ASSERT_EQ(m.sent.size(), 1u);
        EXPECT_EQ(m.sent[0].optLong("fromX", 0), cell);
        EXPECT_DOUBLE_EQ(m.motion.sample(1000).x, cell + dx);
      }
    }
  }

  // The server's step between the two ends of the range is no step: a snap.
  Motion m;
  m.motion.reset(record(0, 5, 1), 0);
  auto across = record(0, 5, 2);
  across.put("x", 1e300).put("prevX", -1e300).put("moving", true);
  m.motion.accept(across, 100);
  EXPECT_FALSE(m.motion.current);
  EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{kMax, 5}));
  // A step in progress with a sequence past 64 bits replays under the largest.
  auto last = record(0, 5, 3);
  last.put("x", 1e300).put("prevX", 2147483646).put("moving", true).put("moveSequence", 1e300);
  m.motion.accept(last, 200);
  ASSERT_TRUE(m.motion.current);
  EXPECT_EQ(m.motion.current->sequence, std::numeric_limits<int64_t>::max());
  EXPECT_EQ(m.motion.current->to, (NativeStepMotion::Point{kMax, 5}));
}

TEST(NativeStepMotion, ValidationNamesTheField) {
  auto r = record(1, 1, 1);
  r.remove("moveSequence");
  EXPECT_EQ(failure(r), "Missing or invalid authoritative motion field: moveSequence");
  r = record(1, 1, 1);
  r.put("x", "1");  // numeric text is no number
  EXPECT_EQ(failure(r), "Missing or invalid authoritative motion field: x");
  r = record(1, 1, 1);
  r.put("moving", "false");
  EXPECT_EQ(failure(r), "Missing authoritative motion state or acknowledgements");
  r = record(1, 1, 1);
  r.remove("walkResults");
  EXPECT_EQ(failure(r), "Missing authoritative motion state or acknowledgements");
  EXPECT_EQ(failure(record(1, 1, 1, 0)), "Invalid authoritative step duration");
  EXPECT_EQ(failure(record(1, 1, 1)), "(none)");
  // A failed record leaves the predictor as it was.
  Motion m;
  m.motion.reset(record(4, 4, 1), 0);
  r = record(9, 9, 2);
  r.remove("prevY");
  EXPECT_THROW(m.motion.accept(r, 10), droid::IllegalArgumentException);
  EXPECT_EQ(m.motion.position, (NativeStepMotion::Point{4, 4}));
}

}  // namespace
}  // namespace orvek
