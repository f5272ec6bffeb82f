#pragma once
// The real activity in the game with the controller bridge loaded, for the
// control centre's tests: opening the centre, feeding controller snapshots
// through the activity, and reading what it shows.

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/system.h"
#include "game/centre/PadCenter.h"
#include "game/centre/PadCenterShell.h"
#include "game/core/main_activity_probe.h"
#include "game/hud/NativeHud.h"
#include "game/input/GameController.h"
#include "game/input/PlayerCommands.h"
#include "game/input/command_fixture.h"
#include "game/pad/pad_support.h"
#include "game/support/content_store.h"

namespace orvek::test {

// A class of five spells.
inline constexpr const char* kClassCatalog = R"({"classes": [{"id": "mago", "abilities": [
    {"id": "s1", "name": "Bola de Fogo", "requiredLevel": 1},
    {"id": "s2", "name": "Raio Gélido", "requiredLevel": 2},
    {"id": "s3", "name": "Meteoro", "requiredLevel": 3},
    {"id": "s4", "name": "Trovão", "requiredLevel": 4},
    {"id": "s5", "name": "Escudo Sagrado", "requiredLevel": 5}]}]})";

class CentreTest : public CommandTest {
 protected:
  static constexpr long long kStart = 500000;

  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
    setup.catalog = droid::JSONObject(kClassCatalog);
  }
  void SetUp() override {
    droid::SystemClock::setUptimeForTesting(kStart);
    CommandTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
    state(R"({"x": 10, "y": 10, "floor": 7, "level": 20, "name": "Ana", "classId": "mago"})");
    MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  }
  void TearDown() override {
    if (activity) {
      activity->closeDialog();
      settle();
      MainActivityProbe::hud(*activity).reset();
    }
    CommandTest::TearDown();
    droid::SystemClock::resetUptimeForTesting();
  }
  GameController& bridge() { return *activity->commands().controller; }
  // The open centre, or null: the bridge holds it as its interface.
  PadCenter* openCentre() { return static_cast<PadCenter*>(bridge().center.get()); }
  // Loads the bridge, connects "dev1" when asked and opens the centre.
  PadCenter& open(bool connected = true) {
    bridge().load();
    if (connected) feed();
    activity->openGamepad();
    EXPECT_TRUE(bridge().center);
    return *openCentre();
  }
  // Hands the activity a snapshot of "dev1" holding these buttons, with the
  // left stick at (lx, ly), 100 ms after the last (beyond the debouncing of
  // a press).
  void feed(const std::set<std::string>& held = {}, float lx = 0, float ly = 0) {
    droid::GameControllerState s = pad_test::pad("dev1");
    for (const std::string& name : held) {
      const int index = pad_test::buttonIndex(name);
      ASSERT_GE(index, 0) << name;
      s.buttons[static_cast<size_t>(index)] = true;
    }
    s.axes[0] = lx;
    s.axes[1] = ly;
    droid::SystemClock::advanceUptimeForTesting(100);
    activity->onController(s);
  }
  // Moves the clock on and runs what fell due.
  void after(long long ms) {
    droid::SystemClock::advanceUptimeForTesting(ms);
    settle();
  }
  void settle() { droid::Looper::getMainLooper()->runDue(droid::SystemClock::uptimeMillis()); }
  static std::string text(const std::vector<PadModel::Token>& tokens) {
    std::string out;
    for (const auto& token : tokens) out += token.text;
    return out;
  }
  // The bar's hint as plain text (glyph shapes as their symbols).
  std::string hint(PadCenter& c) { return PadModel::plain(c.parts->bar->hint); }
  // What a glyph of a control reads in the centre's hints.
  std::string glyphText(PadCenter& c, const std::string& control) {
    return PadModel::plain(c.glyph(control));
  }
  // The overlay's buttons, in order.
  static std::vector<PadButton*> buttonsOf(PadCenter& c) {
    std::vector<PadButton*> out;
    if (!c.overlay) return out;
    for (const auto& view : c.overlay->views) {
      if (auto* b = dynamic_cast<PadButton*>(view.get())) out.push_back(b);
    }
    return out;
  }
  // The bindings of the edited profile as "control=action".
  static std::vector<std::string> bindingsOf(PadCenter& c, const std::string& action) {
    std::vector<std::string> out;
    for (const std::string& control : PadModel::triggersOf(c.editing(), action)) {
      out.push_back(control);
    }
    return out;
  }

  ContentStore store;
};

}  // namespace orvek::test
