// The sensitivity tab on the real activity: its sliders and boxes, the
// restore question and calibrating with the injected clock.
#include <gtest/gtest.h>

#include <string>

#include "game/centre/centre_fixture.h"

namespace orvek {
namespace {

// Tests the sensitivity tab by acting on its sliders and buttons and then reading the draft they
// edit. Controller snapshots go in through the activity, and calibration advances only when a test
// moves the injected clock, so each test decides which snapshot a sample sees. The expected
// results sit in the edited profile for sliders and switches, and in the draft's calibration map,
// keyed by device id, for centres.
class CentreSensitivity : public test::CentreTest {
 protected:
  // A snapshot of "id" with both sticks resting at these raw values.
  droid::GameControllerState resting(const std::string& id, float lx, float ly, float rx,
                                     float ry) {
    droid::GameControllerState s = pad_test::pad(id);
    s.axes = {lx, ly, rx, ry, 0, 0};
    return s;
  }
  // Hands the snapshot over and lets one sample fall due.
  void sampleWith(const droid::GameControllerState& s) {
    // The snapshot goes in before the clock moves, so the sample falling due in these 50 ms reads
    // this one and not its predecessor.
    activity->onController(s);
    after(50);
  }
};

TEST_F(CentreSensitivity, SlidersAndBoxesEditTheEditedProfile) {
  PadCenter& c = open();
  c.showTab(PadCenter::Sensitivity);
  PadCenter::Parts& p = *c.parts;
  // Far right of the dead zone's track gives 50.
  const droid::RectF track = p.dead[0]->track();
  // The touch lands 40 past the track's end, so the value has to be held at the maximum and not
  // extrapolated.
  p.dead[0]->down(track.right + 40, track.top);
  EXPECT_EQ(c.editing().left.dead, 50);
  EXPECT_EQ(p.dead[0]->format(p.dead[0]->value), activity->t("pad.percent", "50"));
  // Steps of 5 within their ranges.
  for (int i = 0; i < 40; ++i) p.sensitivity[1]->arrow(1, 0);
  // Forty steps of 5 would travel 200, more than the slider has left. The single step back to 195
  // shows that the surplus presses were not stored up.
  EXPECT_EQ(c.editing().right.sens, 200);
  p.sensitivity[1]->arrow(-1, 0);
  EXPECT_EQ(c.editing().right.sens, 195);
  for (int i = 0; i < 40; ++i) p.trigger->arrow(-1, 0);
  EXPECT_EQ(c.editing().trigger, 10);
  p.trigger->arrow(1, 0);
  EXPECT_EQ(c.editing().trigger, 15);
  p.invertY[0]->activate();
  EXPECT_TRUE(c.editing().left.invertY);
  EXPECT_FALSE(c.editing().right.invertY);

  // The tab follows the profile put in use.
  PadModel::Profile& other = c.draft.profiles[1];
  // Written straight into the draft, so the sliders know nothing of it until useProfile()
  // refreshes them. useProfile() acts on the selection, which is why selectProfile() comes first.
  other.left.dead = 7;
  other.trigger = 85;
  c.selectProfile(other.id);
  c.useProfile();
  EXPECT_EQ(p.dead[0]->value, 7);
  EXPECT_EQ(p.trigger->value, 85);
}

TEST_F(CentreSensitivity, RestoreAsksForTheTabsDefaults) {
  PadCenter& c = open();
  c.showTab(PadCenter::Sensitivity);
  PadModel::Profile& e = c.editing();
  e.left = {3, 150, true, true};
  e.right = {40, 55, false, true};
  e.trigger = 20;
  // The whole draft is copied, so cancelling is checked against every profile and setting, not
  // just the three changed here.
  const PadModel::Config changed = c.draft;
  c.parts->restoreButton->activate();
  ASSERT_EQ(buttonsOf(c).size(), 2u);
  buttonsOf(c)[1]->activate();
  EXPECT_EQ(c.draft, changed);
  c.parts->restoreButton->activate();
  buttonsOf(c)[0]->activate();
  EXPECT_EQ(c.editing().left, PadModel::Stick{});
  EXPECT_EQ(c.editing().right, PadModel::Stick{});
  EXPECT_EQ(c.editing().trigger, 50);
  // The slider is read as well as the draft: restoring has to refresh the widgets too.
  EXPECT_EQ(c.parts->dead[1]->value, 15);

  // Elsewhere it restores the edited profile's mapping, not the selected one's.
  const std::string edited = c.draftId;
  // Takes profile 1, or profile 2 when 1 is the edited one, so that the selected and the edited
  // profile are sure to differ.
  const std::string other =
      c.draft.profiles[1].id == edited ? c.draft.profiles[2].id : c.draft.profiles[1].id;
  // Both profiles get the same binding, so whichever one changes afterwards is the one that was
  // restored.
  c.editing().bindings = {{"south", "chat"}};
  c.draft.find(other)->bindings = {{"south", "chat"}};
  c.showTab(PadCenter::Profiles);
  c.selectProfile(other);
  c.parts->restoreButton->activate();
  ASSERT_TRUE(c.overlay);
  buttonsOf(c)[0]->activate();
  EXPECT_EQ(c.editing().bindings, PadModel::presetBindings(c.editing().preset));
  EXPECT_EQ(c.draft.find(other)->bindings, (PadModel::Bindings{{"south", "chat"}}));
}

TEST_F(CentreSensitivity, CalibrationStoresTheMeanUnderTheDevice) {
  PadCenter& c = open(false);
  c.showTab(PadCenter::Sensitivity);
  EXPECT_FALSE(c.parts->calibrateButton->isEnabled());
  // Called directly, past the disabled button: the method itself must refuse to start without a
  // controller.
  c.calibrate();
  EXPECT_FALSE(c.calibrating);

  c.draft.calibration["other"] = {0.5, 0.5, 0.5, 0.5};
  activity->onController(resting("dev1", 0.04f, -0.02f, 0.01f, 0.03f));
  ASSERT_TRUE(c.parts->calibrateButton->isEnabled());
  c.parts->calibrateButton->activate();
  EXPECT_TRUE(c.calibrating);
  EXPECT_FALSE(c.parts->calibrateButton->isEnabled());
  EXPECT_EQ(hint(c), activity->t("pad.hint.calibrating"));
  // Twenty samples 50 ms apart cover one second of injected time. All are equal, so their mean is
  // the reading itself.
  for (int i = 0; i < 20; ++i) sampleWith(resting("dev1", 0.04f, -0.02f, 0.01f, 0.03f));
  EXPECT_FALSE(c.calibrating);
  ASSERT_TRUE(c.draftCenter("dev1"));
  EXPECT_FLOAT_EQ(static_cast<float>(c.draftCenter("dev1")->lx), 0.04f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.draftCenter("dev1")->ly), -0.02f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.draftCenter("dev1")->rx), 0.01f);
  EXPECT_FLOAT_EQ(static_cast<float>(c.draftCenter("dev1")->ry), 0.03f);
  EXPECT_EQ(hint(c), activity->t("pad.hint.calibrated"));
  EXPECT_TRUE(c.parts->calibrateButton->isEnabled());

  // A second run replaces that device's centre only.
  c.calibrate();
  // A mean carried over from the first run would land between 0.04 and 0.1, so reading 0.1 shows
  // that the second run starts afresh.
  for (int i = 0; i < 20; ++i) sampleWith(resting("dev1", 0.1f, 0.1f, 0.1f, 0.1f));
  EXPECT_FLOAT_EQ(static_cast<float>(c.draftCenter("dev1")->lx), 0.1f);
  EXPECT_EQ(c.draftCenter("other")->lx, 0.5);
}

// A disconnect or another controller taking over during the samples stores
// nothing and leaves the old centre.
TEST_F(CentreSensitivity, AnInterruptedCalibrationStoresNothing) {
  PadCenter& c = open();
  c.showTab(PadCenter::Sensitivity);
  // Both devices have a centre beforehand, so a stray write under either id shows up in the
  // comparison.
  c.draft.calibration["dev1"] = {0.2, 0.2, 0.2, 0.2};
  c.draft.calibration["dev2"] = {0.3, 0.3, 0.3, 0.3};
  const auto before = c.draft.calibration;

  c.calibrate();
  // Ten samples are half of what the completed run above is given, so calibration is still going
  // when the controller drops out.
  for (int i = 0; i < 10; ++i) sampleWith(resting("dev1", 0.05f, 0, 0, 0));
  droid::GameControllerState gone = pad_test::pad("dev1");
  gone.connected = false;
  activity->onController(gone);
  after(50);
  EXPECT_FALSE(c.calibrating);
  EXPECT_EQ(c.draft.calibration, before);
  EXPECT_FALSE(c.parts->calibrateButton->isEnabled());

  // Calibration needs a connected controller, so dev1 has to come back before the second run.
  activity->onController(resting("dev1", 0, 0, 0, 0));
  c.calibrate();
  for (int i = 0; i < 10; ++i) sampleWith(resting("dev1", 0.05f, 0, 0, 0));
  // Mixing the two devices would give (10 × 0.05 + 10 × 0.9) / 20 = 0.475, under whichever id it
  // was stored.
  for (int i = 0; i < 10; ++i) sampleWith(resting("dev2", 0.9f, 0, 0, 0));
  EXPECT_FALSE(c.calibrating);
  EXPECT_EQ(c.draft.calibration, before);
  // Enabled here, unlike after the disconnect, because dev2 is still connected.
  EXPECT_TRUE(c.parts->calibrateButton->isEnabled());
}

}  // namespace
}  // namespace orvek
