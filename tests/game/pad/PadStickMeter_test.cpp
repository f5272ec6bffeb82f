// The stick meter on the UI host: its layout, its reading of the live
// stick against the draft's dead zone, and when it reports a change.
#include "game/pad/PadStickMeter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "diagram_support.h"
#include "droid/app/ui_host_test_util.h"
#include "kit_host.h"

namespace orvek {
namespace {

using droid::test::sameColor;
using State = droid::GameControllerState;
using Line = PadStickMeter::Line;

class PadStickMeterTest : public pad_test::KitHostTest {
 protected:
  void SetUp() override {
    KitHostTest::SetUp();
    source = std::make_unique<pad_test::DiagramSource>([](const std::string& key) { return key; });
    state = pad_test::pad("p1");
  }
  // A meter of the left stick in a 200 x 200 frame at (100, 50); texts
  // are "key(argument)".
  std::shared_ptr<PadStickMeter> show(bool right = false) {
    auto s = stage();
    auto meter = std::make_shared<PadStickMeter>(
        nullptr, &style, source.get(), right,
        [](const std::string& key, const std::string& argument) {
          return argument.empty() ? key : key + "(" + argument + ")";
        });
    s->place(meter, {100, 50, 300, 250});
    meter->sync();
    frame();
    return meter;
  }
  // The left stick resting at (x, y) for a second: a drift sample taken.
  void rest(float x, float y) {
    state.axes[State::kLeftX] = x;
    state.axes[State::kLeftY] = y;
    source->device = pads.update(state, source->profile);
  }
  int at(float x, float y) {
    return host->layer()->getPixel(static_cast<int>(x * 2), static_cast<int>(y * 2));
  }
  static std::vector<std::string> texts(const std::vector<Line>& lines) {
    std::vector<std::string> out;
    for (const Line& l : lines) out.push_back(l.text);
    return out;
  }

  std::unique_ptr<pad_test::DiagramSource> source;
  pad_test::Pads pads;
  State state;
};

TEST_F(PadStickMeterTest, LaysItsCircleAndTextsOutInTheFrame) {
  rest(0, 0);
  auto meter = show();
  const PadStickMeter::Layout g = meter->layout();
  EXPECT_EQ(g.cx, 200);
  EXPECT_EQ(g.radius, 63);
  EXPECT_EQ(g.cy - 50, 85);
  const std::vector<Line> lines = meter->lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].y - 50, 163);
  EXPECT_EQ(lines[1].y - 50, 177);
  EXPECT_EQ(lines[2].y - 50, 191);
  // A narrow frame takes the radius from its width.
  auto s = stage();
  s->place(meter, {100, 50, 180, 250});
  frame();
  EXPECT_EQ(meter->layout().radius, 34);
}

TEST_F(PadStickMeterTest, ReadsTheDriftAgainstTheDeadZone) {
  const struct {
    bool device;
    float restX;
    bool sampled;  // a snapshot under a profile took a drift sample
    std::vector<std::string> texts;
    int verdictColor;
    uint32_t dot;  // at the dot's centre; 0: no dot
  } cases[] = {
      {false, 0, false, {"pad.sens.intensity(pad.percent(0))"}, 0, 0},
      {true,
       0.05f,
       true,
       {"pad.sens.intensity(pad.percent(0))", "pad.sens.drift(pad.percent(5))", "pad.sens.driftOk"},
       static_cast<int>(0xff73d7a3),
       0xff8c8299},
      {true,
       0.2f,
       true,
       {"pad.sens.intensity(pad.percent(6))", "pad.sens.drift(pad.percent(20))",
        "pad.sens.driftWarn"},
       static_cast<int>(0xfff18585),
       0xff73d7a3},
      {true,
       0.05f,
       false,
       {"pad.sens.intensity(pad.percent(0))", "pad.sens.drift(pad.percent(0))", "pad.sens.driftOk"},
       static_cast<int>(0xff73d7a3),
       0xff8c8299},
  };
  for (const auto& c : cases) {
    pads = pad_test::Pads();
    source->device = nullptr;
    if (c.device) {
      state.axes[State::kLeftX] = c.restX;
      pads.t += 16;
      pads.input.update(state, pads.t, c.sampled ? &source->profile : nullptr, nullptr);
      source->device = pads.input.device("p1");
    }
    auto meter = show();
    EXPECT_EQ(meter->present, c.device);
    EXPECT_EQ(texts(meter->lines()), c.texts) << c.restX;
    if (c.texts.size() == 3) {
      EXPECT_EQ(meter->lines()[2].color, c.verdictColor) << c.restX;
      EXPECT_EQ(meter->lines()[2].weight, 700);
    }
    const float cx = 200, cy = 135, r = 63;
    // The ring grey while not held, the dead zone's edge at 15 % of it.
    EXPECT_TRUE(sameColor(at(cx, cy - r), 0xff746680)) << c.restX;
    EXPECT_TRUE(sameColor(at(cx - 0.25f, cy + 0.15f * r - 0.25f), 0xffc5a166)) << c.restX;
    if (c.dot) {
      EXPECT_TRUE(sameColor(at(cx + c.restX * r - 0.25f, cy - 0.25f), c.dot)) << c.restX;
    } else {
      // Only the dead zone shows at the centre.
      EXPECT_FALSE(sameColor(at(cx - 0.25f, cy - 2.25f), 0xff8c8299));
      EXPECT_FALSE(sameColor(at(cx - 0.25f, cy - 2.25f), 0xff73d7a3));
    }
  }
}

TEST_F(PadStickMeterTest, FullTravelPutsTheDotOnTheRing) {
  source->profile.left.sens = 150;
  rest(1, 0);
  auto meter = show();
  EXPECT_TRUE(meter->held);
  EXPECT_EQ(meter->x, 1);
  EXPECT_EQ(texts(meter->lines())[0], "pad.sens.intensity(pad.percent(150))");
  // The dot on the ring, the ring lit.
  EXPECT_TRUE(sameColor(at(263 - 2.75f, 135 - 0.25f), 0xff73d7a3));
  EXPECT_TRUE(sameColor(at(200, 135 - 63), 0xfff3deb2));
  // Beyond the circle the reading is brought back onto it.
  rest(0.9f, 0.9f);
  EXPECT_TRUE(meter->sync());
  EXPECT_NEAR(meter->x, 0.70711f, 1e-4);
  EXPECT_NEAR(meter->y, 0.70711f, 1e-4);
}

TEST_F(PadStickMeterTest, SyncReportsOnlyChanges) {
  rest(0.3f, 0);
  auto meter = show();
  EXPECT_FALSE(meter->sync());
  // The dead zone alone, the sensitivity alone, the stick, the right stick.
  source->profile.left.dead = 20;
  EXPECT_TRUE(meter->sync());
  EXPECT_FALSE(meter->sync());
  source->profile.left.sens = 120;
  EXPECT_TRUE(meter->sync());
  source->profile.right.dead = 5;
  EXPECT_FALSE(meter->sync());
  rest(0.3f, 0.1f);
  EXPECT_TRUE(meter->sync());
  source->device = nullptr;
  EXPECT_TRUE(meter->sync());
  EXPECT_FALSE(meter->present);
  EXPECT_EQ(meter->drift, -1);
}

}  // namespace
}  // namespace orvek
