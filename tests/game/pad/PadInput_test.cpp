// Controller snapshots into connections, edges, stick directions and values.
#include "game/pad/PadInput.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "pad_support.h"

namespace orvek {
namespace {

namespace pm = PadModel;
using State = droid::GameControllerState;
using Calls = std::vector<std::string>;
using pad_test::buttonIndex;
using pad_test::pad;

// Raw inputs: "B1" stands for "south"; "B2", the hat's "D1↑" and the axis
// half "A1+" stand for nothing.
std::vector<State::Raw> raws() {
  // The tests address these entries by position, raw[0] to raw[3], so their order must stay. The
  // third field is true just for the axis half, which has other press and release points than a
  // button.
  return {{"B1", "south", false, 0},
          {"B2", "", false, 0},
          {"D1\u2191", "", false, 0},
          {"A1+", "", true, 0}};
}

// The listener is declared before the input, so it exists when its address is handed over and is
// destroyed after it.
struct PadInputTest : ::testing::Test {
  // Lets the listener look into the input during a call, which is how the tests see the current
  // controller and the device's presence at the moment of a connection change.
  void SetUp() override { listener.input = &input; }

  // The calls that one snapshot makes.
  Calls feed(const State& s, int64_t t, const pm::Profile* p, const pm::Center* c = nullptr) {
    // take() hands over the calls gathered since the last take(), so each result belongs to this
    // snapshot alone.
    input.update(s, t, p, c);
    return listener.take();
  }
  // Passes the fixture's own profile by address, so a change a test makes to it counts from the
  // next snapshot on.
  Calls feed(const State& s, int64_t t) { return feed(s, t, &profile); }

  pad_test::Listener listener;
  PadInput input{&listener};
  pm::Profile profile = pm::defaults().profiles[0];  // dead 15, sens 100, trigger 50
};

TEST_F(PadInputTest, FirstSnapshotConnectsThenEdgesThenValues) {
  State s = pad("X", raws());
  s.buttons[buttonIndex("south")] = true;
  s.raw[0].value = 1;  // mapped to "south": reported through it, never as a raw edge
  // An edge call gives the device, the named input, the raw input behind it, the direction and the
  // time, with "-" where a name is lacking.
  EXPECT_EQ(feed(s, 100),
            (Calls{"connection X xbox on", "edge X south raw:B1 down 100", "values X"}));
  EXPECT_EQ(listener.currentOnConnection, (std::vector<std::string>{"X"}));
  const PadInput::Device* d = input.device("X");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rawNames, (std::vector<std::string>{"raw:B1", "raw:B2", "raw:D1\u2191", "raw:A1+"}));
  EXPECT_EQ(d->alternatives[0], "raw:B1");
  EXPECT_EQ(d->alternatives[1], "");
  EXPECT_EQ(d->model, "xbox");
  EXPECT_EQ(d->vendor, 0x045Eu);
  EXPECT_EQ(input.current(), "X");
}

// Without a profile the axes are still stored, but no edge or stick direction is worked out.
TEST_F(PadInputTest, WithoutAProfileOnlyValues) {
  State s = pad("X");
  s.buttons[buttonIndex("south")] = true;
  s.axes[State::kLeftX] = -0.8f;
  EXPECT_EQ(feed(s, 100, nullptr), (Calls{"connection X xbox on", "values X"}));
  EXPECT_FLOAT_EQ(input.device("X")->axes[State::kLeftX], -0.8f);
  EXPECT_EQ(feed(s, 200, nullptr), (Calls{"values X"}));
  // The button and the stick were held all along. They count as pressed from the first snapshot
  // that brings a profile, with that snapshot's time.
  EXPECT_EQ(feed(s, 300), (Calls{"edge X south - down 300", "edge X ls.left - down 300",
                                 "stick X ls left 300", "values X"}));
}

TEST_F(PadInputTest, TriggersAndRawInputsWithTheirHysteresis) {
  State s = pad("X", raws());
  feed(s, 0);
  // The trigger presses at 0.5 (the profile's 50) and still holds at 0.28, releasing at 0.27. The
  // axis half presses at 0.56 and releases at 0.3, holding at 0.31. The raw button has no such
  // gap: 0.5 is down and 0.49 is up.
  const struct {
    float lt, b2, hat, axis;
    Calls edges;
  } steps[] = {
      {0.49f, 0.49f, 0, 0.55f, {}},
      {0.5f,
       0.5f,
       1,
       0.56f,
       {"edge X lt - down", "edge X - raw:B2 down", "edge X - raw:D1\u2191 down",
        "edge X - raw:A1+ down"}},
      {0.3f, 0.5f, 1, 0.31f, {}},
      {0.28f, 0.5f, 1, 0.31f, {}},
      {0.27f,
       0.49f,
       0,
       0.3f,
       {"edge X lt - up", "edge X - raw:B2 up", "edge X - raw:D1\u2191 up", "edge X - raw:A1+ up"}},
  };
  int64_t t = 1000;
  for (const auto& step : steps) {
    s.axes[State::kLeftTrigger] = step.lt;
    s.raw[1].value = step.b2;
    s.raw[2].value = step.hat;
    s.raw[3].value = step.axis;
    Calls expected;
    for (const std::string& e : step.edges) expected.push_back(e + " " + std::to_string(t));
    expected.push_back("values X");
    EXPECT_EQ(feed(s, t), expected) << step.lt;
    t += 100;
  }
  // The threshold is the profile's.
  profile.trigger = 80;
  // 0.7 would be a press at the default threshold of 50 but stays below 80.
  s.axes[State::kRightTrigger] = 0.7f;
  EXPECT_EQ(feed(s, t), (Calls{"values X"}));
}

TEST_F(PadInputTest, QuickSecondPressReachesNoListener) {
  State s = pad("X");
  const int east = buttonIndex("east");
  const struct {
    // The second press comes 40 ms after the first and 20 ms after its release. It is swallowed
    // together with its own release, so a listener never hears an "up" without a "down".
    bool down;
    int64_t t;
  } steps[] = {{true, 1000}, {false, 1020}, {true, 1040}, {false, 1060}};
  Calls heard;
  for (const auto& step : steps) {
    s.buttons[east] = step.down;
    for (const std::string& c : feed(s, step.t))
      if (c.starts_with("edge")) heard.push_back(c);
    EXPECT_EQ(input.device("X")->down[east], step.down);  // the flag follows the snapshot
  }
  EXPECT_EQ(heard, (Calls{"edge X east - down 1000", "edge X east - up 1020"}));
}

TEST_F(PadInputTest, SticksGiveDirectionsWithInversionAndDominance) {
  State s = pad("X");
  feed(s, 0);
  // Negative y is up. At 0.8 against 0.8 the tie goes to "right"; a lead of 0.1 for y leaves it
  // there, and a lead of 0.2 hands the stick to "up". The single directions are tracked apart from
  // that, so ls.right stays down until x falls to 0.1.
  const struct {
    float x, y;
    Calls calls;
  } steps[] = {
      {0.8f, -0.8f, {"edge X ls.up - down", "edge X ls.right - down", "stick X ls right"}},
      {0.7f, -0.8f, {}},  // within the hysteresis of "right"
      {0.6f, -0.8f, {"stick X ls up"}},
      {0.1f, -0.4f, {"edge X ls.right - up"}},  // "up" held below the press threshold
      {0.1f, -0.1f, {"edge X ls.up - up", "stick X ls -"}},
  };
  int64_t t = 100;
  for (const auto& step : steps) {
    s.axes[State::kLeftX] = step.x;
    s.axes[State::kLeftY] = step.y;
    Calls expected;
    for (const std::string& c : step.calls) expected.push_back(c + " " + std::to_string(t));
    expected.push_back("values X");
    EXPECT_EQ(feed(s, t), expected) << step.x << "," << step.y;
    t += 100;
  }

  // An inverted right stick pushed up points down; a centre shifts it.
  profile.right.invertY = true;
  // The centre's third value belongs to the right stick's x, so an axis reading of 0.5 counts as
  // rest.
  const pm::Center centre{0, 0, 0.5, 0};
  s.axes[State::kRightX] = 0.5f;
  s.axes[State::kRightY] = -0.8f;
  EXPECT_EQ(feed(s, 1000, &profile, &centre),
            (Calls{"edge X rs.down - down 1000", "stick X rs down 1000", "values X"}));
  double x, y;
  // x is 0.5 - 0.5 = 0, and the inversion turns y from -0.8 into 0.8. Without a centre and with
  // default settings, the call below returns the axis values as they are.
  PadInput::stick(*input.device("X"), true, &centre, profile.right, x, y);
  EXPECT_DOUBLE_EQ(x, 0);
  EXPECT_FLOAT_EQ(static_cast<float>(y), 0.8f);
  PadInput::stick(*input.device("X"), true, nullptr, pm::Stick(), x, y);
  EXPECT_FLOAT_EQ(static_cast<float>(x), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(y), -0.8f);
  // held() lists the stick itself beside its direction.
  EXPECT_EQ(input.held(*input.device("X")), (std::set<std::string>{"rs", "rs.down"}));
}

TEST_F(PadInputTest, DriftKeepsTheSmallestDistancePerSecond) {
  State s = pad("X");
  const pm::Center centre{0.1, 0, 0, 0};  // distances from the calibrated centre
  const struct {
    float x;  // distances 0.2, 0.05, 0.3, 0.4
    int64_t t;
    // The window opened at 5000 falls from 0.2 to 0.05. The sample at 6100 opens the next one and
    // moves 0.05 to `previous`; 7100 is exactly 1000 ms later and already opens another. Until a
    // window has closed, `previous` holds 1e9.
    double low, previous;
  } samples[] = {{0.3f, 5000, 0.2, 1e9},
                 {0.15f, 5500, 0.05, 1e9},
                 {0.4f, 6100, 0.3, 0.05},
                 {0.5f, 7100, 0.4, 0.3}};  // a window is 1000 ms
  for (const auto& sample : samples) {
    s.axes[State::kLeftX] = sample.x;
    feed(s, sample.t, &profile, &centre);
    const PadInput::Drift& drift = input.device("X")->leftDrift;
    EXPECT_NEAR(drift.low, sample.low, 1e-6) << sample.t;
    EXPECT_NEAR(drift.previous, sample.previous, 1e-6) << sample.t;
  }
  // The current window stands at 0.4, so this reading comes from the window before it.
  EXPECT_NEAR(input.device("X")->leftDrift.reading(), 0.3, 1e-6);
  EXPECT_EQ(input.device("X")->rightDrift.reading(), 0);  // at rest on its centre

  // A stick without its x axis makes nothing at all.
  State bare = pad("Y");
  bare.hasAxis[State::kLeftX] = false;
  bare.axes[State::kLeftX] = -1;
  EXPECT_EQ(feed(bare, 100), (Calls{"connection Y xbox on", "values Y"}));
  // Taken as a sample, the -1 would be a distance of 1. A reading above 1 shows that the missing
  // axis was not measured.
  EXPECT_GT(input.device("Y")->leftDrift.reading(), 1);
}

TEST_F(PadInputTest, DisconnectReleasesEverythingThenGoes) {
  State a = pad("A");
  feed(a, 0);
  State b = pad("B", raws());
  // With an empty family, the connection calls below show "bluetooth" in its place.
  b.family = "";
  b.connection = "bluetooth";
  b.buttons[buttonIndex("south")] = true;
  b.raw[1].value = 1;
  b.axes[State::kLeftX] = -0.8f;
  feed(b, 100);
  EXPECT_EQ(input.current(), "B");
  // The raw input behind "south" is listed under the button's name alone, while raw:B2, which
  // stands for no button, appears under its own.
  EXPECT_EQ(input.held(*input.device("B")),
            (std::set<std::string>{"south", "raw:B2", "ls", "ls.left"}));

  // The snapshot still shows everything held; being disconnected outweighs that and releases it
  // all.
  b.connected = false;
  EXPECT_EQ(feed(b, 200),
            (Calls{"edge B south raw:B1 up 200", "edge B ls.left - up 200",
                   "edge B - raw:B2 up 200", "stick B ls - 200", "connection B bluetooth off"}));
  // The device is already gone, and the controller that remains is already current, when the
  // listener hears of the disconnection.
  EXPECT_EQ(listener.presentOnConnection.back(), false);
  EXPECT_EQ(listener.currentOnConnection.back(), "A");
  EXPECT_EQ(input.device("B"), nullptr);
  EXPECT_EQ(feed(b, 300), Calls{});  // an unknown id going away

  a.connected = false;
  EXPECT_EQ(feed(a, 400), (Calls{"connection A xbox off"}));
  EXPECT_EQ(input.current(), "");

  // Coming back starts afresh.
  b.connected = true;
  // On the way in the stick's direction comes before the raw edge; on the way out above it came
  // after.
  EXPECT_EQ(feed(b, 410), (Calls{"connection B bluetooth on", "edge B south raw:B1 down 410",
                                 "edge B ls.left - down 410", "stick B ls left 410",
                                 "edge B - raw:B2 down 410", "values B"}));
}

TEST_F(PadInputTest, ChangedInputCountIsRefusedBeforeAnythingIsStored) {
  State s = pad("X", raws());
  feed(s, 0);
  State more = s;
  // A button change rides along in the refused snapshot, to show that none of it was taken over.
  more.raw.push_back({"B9", "", false, 1});
  more.buttons[buttonIndex("north")] = true;
  try {
    input.update(more, 100, &profile, nullptr);
    ADD_FAILURE();
  } catch (const droid::IllegalStateException& e) {
    EXPECT_EQ(std::string(e.what()), "Controller inputs changed while connected: X");
  }
  EXPECT_EQ(listener.take(), Calls{});
  EXPECT_FALSE(input.device("X")->pressed[buttonIndex("north")]);
  s.buttons[buttonIndex("north")] = true;
  // Had the refused snapshot marked "north" as pressed, this edge would be missing.
  EXPECT_EQ(feed(s, 200), (Calls{"edge X north - down 200", "values X"}));
}

TEST_F(PadInputTest, ReleaseAllReportsOnceAndKeepsTheDebouncer) {
  State s = pad("X");
  s.axes[State::kRightTrigger] = 1;
  s.buttons[buttonIndex("south")] = true;
  feed(s, 1000);
  input.releaseAll(1010);
  EXPECT_EQ(listener.take(), (Calls{"edge X south - up 1010", "edge X rt - up 1010"}));
  input.releaseAll(1020);
  EXPECT_EQ(listener.take(), Calls{});
  const PadInput::Device* d = input.device("X");
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(d->pressed[buttonIndex("south")]);
  // The stored axis values are cleared as well as the pressed flags, but the device stays
  // connected and current.
  EXPECT_EQ(d->axes[State::kRightTrigger], 0);
  EXPECT_EQ(input.current(), "X");

  // "south" still held: the next snapshot presses it again, through the same
  // debouncer, 30 ms after its last press (dropped, and its release with it).
  s.axes[State::kRightTrigger] = 0;
  EXPECT_EQ(feed(s, 1030), (Calls{"values X"}));
  s.axes[State::kRightTrigger] = 1;
  // The trigger's last press was 100 ms earlier, which is long enough for the debouncer to let
  // this one through.
  EXPECT_EQ(feed(s, 1100), (Calls{"edge X rt - down 1100", "values X"}));
  s.buttons[buttonIndex("south")] = false;
  EXPECT_EQ(feed(s, 1200), (Calls{"values X"}));
}

TEST_F(PadInputTest, NoListenerStillKeepsTheBooks) {
  PadInput quiet;
  State s = pad("X");
  s.buttons[buttonIndex("west")] = true;
  quiet.update(s, 0, &profile, nullptr);
  ASSERT_NE(quiet.device("X"), nullptr);
  EXPECT_TRUE(quiet.device("X")->down[buttonIndex("west")]);
  EXPECT_EQ(quiet.current(), "X");
  // The 15 names before "lt" are followed by two triggers and four directions for each of two
  // sticks: 15 + 2 + 8 = 25.
  EXPECT_EQ(PadInput::edgeNames().size(), 25u);
  EXPECT_EQ(PadInput::edgeNames()[15], "lt");
  EXPECT_EQ(PadInput::edgeNames()[24], "rs.right");
}

}  // namespace
}  // namespace orvek
