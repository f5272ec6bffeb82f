// The test tab on the real activity: what the readings show for a resting,
// a drifting and a pushed controller, and the test router that keeps what
// the draft would do away from the game.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/centre/centre_fixture.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/native_hud_probe.h"

namespace orvek {
namespace {

using Tokens = std::vector<PadModel::Token>;

class CentreReadings : public test::CentreTest {
 protected:
  PadCenter& openTest(bool connected = true) {
    PadCenter& c = open(connected);
    c.showTab(PadCenter::Test);
    return c;
  }
  Tokens reading(PadCenter& c, size_t i) { return c.parts->readings[i]->tokens; }
  std::string readingText(PadCenter& c, size_t i) { return text(reading(c, i)); }
  Tokens none() {
    return PadGlyph::text(activity->t("pad.test.none"), static_cast<int>(0xff8c8299u));
  }
  std::string coords(const char* x, const char* y) { return activity->t("pad.test.coords", x, y); }
  // A snapshot of dev1 with both sticks at these raw values.
  void sticks(float lx, float ly, float rx = 0, float ry = 0) {
    droid::GameControllerState s = pad_test::pad("dev1");
    s.axes = {lx, ly, rx, ry, 0.25f, 1};
    droid::SystemClock::advanceUptimeForTesting(100);
    activity->onController(s);
  }
};

TEST_F(CentreReadings, WithoutAControllerEveryReadingIsNone) {
  PadCenter& c = openTest(false);
  ASSERT_EQ(c.parts->readings.size(), 10u);
  for (size_t i = 0; i < 10; ++i) EXPECT_EQ(reading(c, i), none()) << i;
}

TEST_F(CentreReadings, HeldControlsSplitIntoButtonsAndDirections) {
  PadCenter& c = openTest();
  feed({"south", "dpad.up"}, 1, 0);  // the left stick pushed right too
  EXPECT_EQ(reading(c, 0), c.glyph("south"));
  EXPECT_EQ(reading(c, 1), c.glyph("dpad.up"));

  feed({"west", "east"});
  Tokens two = c.glyph("east");
  two.push_back({PadModel::Token::Text, "  ", 0xffe1d9e8u});
  for (const auto& token : c.glyph("west")) two.push_back(token);
  EXPECT_EQ(reading(c, 0), two);
  EXPECT_EQ(reading(c, 1), none());
  feed();
  EXPECT_EQ(reading(c, 0), none());
}

TEST_F(CentreReadings, StickTriggerAndDriftNumbers) {
  PadCenter& c = openTest();
  // A resting stick reads no sign: y is 0 pointing up as well as down.
  sticks(0, 0);
  EXPECT_EQ(readingText(c, 2), coords("0.00", "0.00"));
  EXPECT_EQ(readingText(c, 3), coords("0.00", "0.00"));
  // Pushed up reads positive; an inverted y turns it round.
  sticks(0.25f, -0.75f);
  EXPECT_EQ(readingText(c, 2), coords("0.25", "0.75"));
  c.editing().left.invertY = true;
  c.draftChanged();
  sticks(0, 0.5f);
  EXPECT_EQ(readingText(c, 2), coords("0.00", "0.50"));
  // The calibration centre comes off.
  c.draft.calibration["dev1"] = {0.031, 0, 0, 0};
  sticks(0.031f, 0);
  EXPECT_EQ(readingText(c, 2), coords("0.00", "0.00"));
  // 0.25 and 1 of trigger travel.
  Tokens triggers = c.glyph("lt");
  triggers.push_back(
      {PadModel::Token::Text, " " + activity->t("pad.percent", "25") + "   ", 0xffe1d9e8u});
  for (const auto& token : c.glyph("rt")) triggers.push_back(token);
  triggers.push_back({PadModel::Token::Text, " " + activity->t("pad.percent", "100"), 0xffe1d9e8u});
  EXPECT_EQ(reading(c, 4), triggers);
  EXPECT_EQ(readingText(c, 7), activity->t("pad.model.xbox"));
  EXPECT_EQ(readingText(c, 8), activity->t("pad.pc.connection.usb"));
}

TEST_F(CentreReadings, AControllerOfAnUnknownVendorReadsAsAGenericOne) {
  bridge().load();
  droid::GameControllerState s = pad_test::pad("dev1");
  s.family = "";  // what the host gives for any other vendor
  s.vendorId = 0x2DC8;
  activity->onController(s);
  activity->openGamepad();
  ASSERT_TRUE(bridge().center);
  PadCenter& c = *openCentre();
  c.showTab(PadCenter::Test);
  s.axes = {0.034f, 0, 0, 0, 0, 0};
  droid::SystemClock::advanceUptimeForTesting(100);
  activity->onController(s);
  EXPECT_EQ(readingText(c, 7), activity->t("pad.model.generic"));
  EXPECT_EQ(readingText(c, 8), activity->t("pad.pc.connection.usb"));
  EXPECT_NE(reading(c, 9), none());
}

TEST_F(CentreReadings, DriftIsTheSmallestDeflection) {
  PadCenter& c = openTest();
  // Two one-second windows after the resting snapshot of opening.
  for (int i = 0; i < 3; ++i) {
    droid::SystemClock::advanceUptimeForTesting(1000);
    sticks(0.034f, 0, 0.5f, 0);
  }
  const std::string drift =
      activity->t("pad.glyph.ls.short") + " " + activity->t("pad.percent", "3") + "   " +
      activity->t("pad.glyph.rs.short") + " " + activity->t("pad.percent", "50");
  EXPECT_EQ(readingText(c, 9), drift);

  // A controller without sticks has no sample yet: 0.
  droid::GameControllerState s = pad_test::pad("dev2");
  for (int a = 0; a < 4; ++a) s.hasAxis[static_cast<size_t>(a)] = false;
  activity->onController(s);
  const std::string zero =
      activity->t("pad.glyph.ls.short") + " " + activity->t("pad.percent", "0") + "   " +
      activity->t("pad.glyph.rs.short") + " " + activity->t("pad.percent", "0");
  EXPECT_EQ(readingText(c, 9), zero);
  EXPECT_EQ(reading(c, 2), none());
}

TEST_F(CentreReadings, TheTestRouterRunsTheDraftAwayFromTheGame) {
  bridge().load();
  feed();
  activity->openGamepad();
  PadCenter& c = *openCentre();
  c.editing().bindings = {{"lb+south", "attack"}, {"north", "bag"}, {"dpad", "move"}};
  c.draftChanged();
  c.testOutput.lastRun = "stale";
  c.lastCombo = "stale";
  c.showTab(PadCenter::Test);
  EXPECT_EQ(c.testOutput.lastRun, "");
  EXPECT_EQ(c.lastCombo, "");
  EXPECT_EQ(reading(c, 6), none());

  // A press while the modifier is held is the combination.
  feed({"lb"});
  feed({"lb", "south"});
  EXPECT_EQ(reading(c, 5), c.glyph("lb+south"));
  EXPECT_EQ(reading(c, 6), PadGlyph::text(c.actionText("attack"), static_cast<int>(0xfff3deb2u)));
  feed();
  feed({"north"});
  EXPECT_EQ(reading(c, 5), none());
  EXPECT_EQ(reading(c, 6), PadGlyph::text(c.actionText("bag"), static_cast<int>(0xfff3deb2u)));
  // Steering shows while held.
  feed({"dpad.left"});
  EXPECT_EQ(c.testOutput.lastSteer, "left");
  EXPECT_EQ(reading(c, 6), PadGlyph::text(c.actionText("left"), static_cast<int>(0xfff3deb2u)));
  // Nothing reached the game, and presses moved no focus.
  EXPECT_EQ(activity->windowKey, "gamepad");
  EXPECT_EQ(c.style.focused, nullptr);
  EXPECT_TRUE(bridge().center);
}

TEST_F(CentreReadings, ARawNameBindingRunsOnTheTestTabAsInTheGame) {
  // A binding migrated from the older keys names only the raw control; the
  // standard "south" is left unbound (alone and in combinations) so that the
  // raw name decides.
  PadModel::Config config = PadModel::defaults();
  std::erase_if(config.profiles[0].bindings, [](const auto& binding) {
    return binding.first.find("south") != std::string::npos;
  });
  config.profiles[0].bindings["raw:B1"] = "bag";
  activity->preferences->edit()
      .putString("character.ana.42.pad.v2", PadModel::toJson(config))
      .commit();
  bridge().load();
  const auto press = [this](bool down) {
    droid::GameControllerState s = pad_test::pad("dev1", {{"B1", "south"}});
    s.buttons[static_cast<size_t>(pad_test::buttonIndex("south"))] = down;
    droid::SystemClock::advanceUptimeForTesting(100);
    activity->onController(s);
  };
  press(false);
  int clicks = 0;
  NativeHudProbe::bagButton(*activity->hud())->setOnClickListener([&clicks](droid::View*) {
    ++clicks;
  });
  press(true);
  press(false);
  EXPECT_EQ(clicks, 1) << "the game runs the raw binding";

  activity->openGamepad();
  ASSERT_TRUE(bridge().center);
  PadCenter& c = *openCentre();
  c.showTab(PadCenter::Test);
  press(true);
  EXPECT_EQ(reading(c, 6), PadGlyph::text(c.actionText("bag"), static_cast<int>(0xfff3deb2u)));
  press(false);
  EXPECT_EQ(clicks, 1) << "nothing reached the game";
}

}  // namespace
}  // namespace orvek
