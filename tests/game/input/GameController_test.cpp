// The controller bridge on the real activity: snapshots handed to
// onController run through the real input translator and router into the
// player's commands, against the local world.
#include "game/input/GameController.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "droid/app/dialog.h"
#include "game/common/Json.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeHud.h"
#include "game/hud/native_hud_probe.h"
#include "game/input/command_fixture.h"
#include "game/input/local_world_session.h"
#include "game/pad/pad_support.h"
#include "game/support/content_store.h"
#include "game/world/WorldView.h"
#include "game/world/world_view_probe.h"
#include "platform/controller.h"
#include "support/virtual_pad.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Joins the whole road from pad to command: feed() hands a snapshot to the activity, the bridge
// turns changes into actions, and the local world logs what was sent. Tests call bridge().load()
// themselves, because the behaviour before loading is tested too.
class Controller : public test::CommandTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldHudArt();
    setup.updater = store.install();
    // The fifth ability has an empty name on purpose: its label has to do without one.
    setup.catalog = JSONObject(R"({"classes": [{"id": "mago", "abilities": [
        {"id": "s1", "name": "Espada", "requiredLevel": 1},
        {"id": "s2", "name": "Escudo", "requiredLevel": 1},
        {"id": "s3", "name": "Pedra", "requiredLevel": 1},
        {"id": "s4", "name": "Poção", "requiredLevel": 1},
        {"id": "s5", "name": "", "requiredLevel": 1}]}]})");
  }
  void SetUp() override {
    CommandTest::SetUp();
    // The account and character id are part of the preference keys, so they are set before
    // anything is loaded or stored.
    activity->account = "ana";
    activity->characterId = "42";
    state(kPlayer);
    world = std::make_unique<test::WorldSession>();
    activity->socket = world->socket;
    JSONObject catalog = Json::obj("characters", Json::object(test::catalog(), "characters"));
    MainActivityProbe::worldView(*activity) = std::make_shared<WorldView>(
        activity.get(), activity->updater, catalog, JSONObject(), nullptr);
    MainActivityProbe::hud(*activity) = std::make_shared<NativeHud>(activity.get(), 1280, 720);
  }
  // The views go before the socket and the world, and the activity they were built on goes last,
  // in the base.
  void TearDown() override {
    activity->closeDialog();
    MainActivityProbe::hud(*activity).reset();
    MainActivityProbe::worldView(*activity).reset();
    activity->socket.reset();
    world.reset();
    CommandTest::TearDown();
  }
  GameController& bridge() { return *activity->commands().controller; }
  // The pad "dev1" with the named buttons down.
  void feed(std::vector<std::string> down = {}) {
    // A snapshot holds the whole pad, not a change: a button left out of the list is up, so feed()
    // with no names releases everything.
    droid::GameControllerState s = pad_test::pad("dev1");
    for (const std::string& b : down)
      s.buttons[static_cast<size_t>(pad_test::buttonIndex(b))] = true;
    activity->onController(s);
  }
  void press(const std::string& button) {
    feed({button});
    feed();
  }
  void unplug() {
    droid::GameControllerState s = pad_test::pad("dev1");
    s.connected = false;
    activity->onController(s);
  }
  // The profile "p1" of the defaults with these bindings added, stored.
  void storeBindings(const PadModel::Bindings& extra) {
    // The default bindings stay except where an extra one replaces them. Call this before
    // bridge().load(), which is what reads the stored document.
    PadModel::Config config = PadModel::defaults();
    for (const auto& [control, action] : extra) config.profiles[0].bindings[control] = action;
    activity->preferences->edit().putString(kDoc, PadModel::toJson(config)).commit();
  }
  // Sends a "close" and returns the id the following action will get. The call itself uses up an
  // id: if its close got 7, it returns 8. With nothing sent in between, a second call returns 9
  // (id + 1); with one action in between, 10 (id + 2). The tests count sent actions this way.
  int next() {
    return activity->commands().actionAfter("close", Json::obj(), droid::Runnable()) + 1;
  }
  // What the world received, without the keys common to all actions, so that the tables show what
  // is particular to each command.
  std::string sent(int id) {
    JSONObject body = Json::object(world->action(id), "action");
    const std::string type = body.optString("type");
    for (const char* carried : {"type", "language", "terrainKey"}) body.remove(carried);
    return type + " " + body.toString();
  }
  std::pair<int32_t, int32_t> intent() const { return activity->commands().heldDirection; }
  // Both axes in one number, x * 10 + y: left is -10, up -1, down 1 and standing still 0.
  int intentOfTheView() const {
    return WorldViewProbe::motion(*activity->worldView()).intentX * 10 +
           WorldViewProbe::motion(*activity->worldView()).intentY;
  }
  // Puts up a bare dialog under the given key, enough for the gate, without building the real
  // window.
  void open(const std::string& key) {
    activity->openDialog = std::make_shared<droid::Dialog>(activity.get(), 0);
    activity->windowKey = key;
  }

  // The item's id "p1" differs from its base id "pocao_vida": hotkeys name the base, while the
  // command sent carries the id.
  static constexpr const char* kPlayer =
      R"({"x": 10, "y": 10, "floor": 7, "level": 20, "classId": "mago", "mana": 500,
          "inventory": [{"id": "p1", "baseId": "pocao_vida", "kind": "consumable",
                         "quantity": 2}], "equipment": {}})";
  static constexpr const char* kDoc = "character.ana.42.pad.v2";
  test::ContentStore store;
  std::unique_ptr<test::WorldSession> world;
};

TEST_F(Controller, BeforeLoadingOnlyTheConnectionIsTold) {
  feed();
  EXPECT_EQ(notice(), "info:" + activity->t("pad.toast.connected", activity->t("pad.model.xbox")));
  EXPECT_EQ(bridge().profileId, "");
  EXPECT_TRUE(NativeHudProbe::padBadgeViews(*activity->hud()).empty());
  EXPECT_FALSE(NativeHudProbe::controllerPresent(*activity->hud()));
  // The snapshot reached the translator, which reported no edge: nothing ran.
  const int id = next();
  feed({"south"});
  ASSERT_TRUE(bridge().input.device("dev1"));
  // The translator follows the buttons before loading as well; what is missing is a profile to
  // turn them into actions.
  EXPECT_TRUE(bridge().input.device("dev1")->pressed[0]);
  feed({"select"});
  EXPECT_EQ(next(), id + 1) << "nothing was sent";
  // Empty because the connection was told with the first snapshot and is not repeated for later
  // ones.
  EXPECT_EQ(notice(), "");
  EXPECT_NE(activity->windowKey, "inventory");

  // Loaded but outside the world: still no profile, so no edge is routed
  // (a routed direction would have cleared the intent).
  bridge().load();
  leaveWorld();
  // (5, 5) is a mark no direction of the pad can produce, so finding it unchanged proves nothing
  // was routed.
  activity->commands().heldDirection = {5, 5};
  feed({"south", "dpad.up"});
  EXPECT_EQ(intent(), std::make_pair(5, 5));
  enterWorld();
}

TEST_F(Controller, LoadedActionsRunTheirCommands) {
  storeBindings({{"rb", "slot.11"}, {"lb", "bag"}});
  // Slot numbers in actions start at 1 and the array at 0, so "slot.11" runs slots[10].
  activity->commands().slots[10] = "i:pocao_vida";
  bridge().load();
  feed();
  // Takes the connection notice away, so that the notice read further down belongs to the press.
  notice();
  struct Case {
    const char* button;
    const char* sent;
  } cases[] = {
      {"rb", R"(use {"itemId":"p1","targetId":""})"},
      {"north", R"(cast {"skillId":"s2",)"},
  };
  for (const Case& c : cases) {
    const int id = next();
    press(c.button);
    // Compared up to the length of the expected text: for the cast it is enough that "north" chose
    // "s2", whatever follows the skill id.
    EXPECT_EQ(sent(id).substr(0, std::string(c.sent).size()), c.sent) << c.button;
  }
  // "attack" is the target command: no creature in view.
  press("south");
  EXPECT_EQ(notice(), "error:" + activity->t("main.combat.no_monster"));
  // "bag" is the inventory control: a click on the HUD's bag button.
  int clicks = 0;
  // The test's listener replaces the button's own, so the click is counted and no inventory opens.
  NativeHudProbe::bagButton(*activity->hud())->setOnClickListener([&clicks](droid::View*) {
    ++clicks;
  });
  press("lb");
  EXPECT_EQ(clicks, 1);
  // A slot that does not exist does nothing.
  const int id = next();
  // Neither a number past the last slot nor a text that is no number may send anything.
  bridge().run("slot.12");
  bridge().run("slot.x");
  EXPECT_EQ(next(), id + 1);
}

TEST_F(Controller, TheGateOfWindowsAndSpectators) {
  bridge().load();
  feed();
  using P = std::pair<int32_t, int32_t>;
  // A shop window holds the pad back; the inventory and skills windows let it through, as does no
  // window at all.
  struct Case {
    const char* window;
    bool acts;
  } cases[] = {{"shop", false}, {"inventory", true}, {"skills", true}, {"", true}};
  for (const Case& c : cases) {
    activity->closeDialog();
    if (*c.window) open(c.window);
    // Direction and moving are preset so that a blocked steer has something to clear: it must stop
    // the player, not merely ignore the new direction.
    activity->commands().heldDirection = {5, 5};
    activity->commands().moving = true;
    bridge().steer("left");
    EXPECT_EQ(intent(), c.acts ? P(-1, 0) : P(0, 0)) << c.window;
    EXPECT_EQ(activity->commands().moving, c.acts) << c.window;
    EXPECT_EQ(intentOfTheView(), c.acts ? -10 : 0) << "sendIntent followed " << c.window;
    const int id = next();
    bridge().run("ranking");
    // id + 2 means "ranking" was sent, id + 1 that the gate stopped it.
    EXPECT_EQ(next(), c.acts ? id + 2 : id + 1) << c.window;
  }
  activity->closeDialog();
  // A spectator's actions do nothing; steering still reaches the view,
  // which holds a player the war locks.
  state(R"({"x": 10, "y": 10, "gvg": {"id": "w", "side": -1}})");
  const int id = next();
  bridge().run("ranking");
  EXPECT_EQ(next(), id + 1);
  bridge().steer("down");
  EXPECT_EQ(intent(), P(0, 1));
  EXPECT_TRUE(activity->commands().moving);
  state(kPlayer);

  // A pad that goes while walking leaves no direction held.
  feed({"dpad.up"});
  EXPECT_EQ(intent(), P(0, -1));
  EXPECT_EQ(intentOfTheView(), -1);
  unplug();
  // rfind with position 0 tests the beginning only, so the notice may go on after this text.
  EXPECT_EQ(notice().rfind(
                "info:" + activity->t("pad.toast.disconnected", activity->t("pad.model.xbox")), 0),
            0u);
  EXPECT_EQ(intent(), P(0, 0));
  EXPECT_FALSE(activity->commands().moving);
  EXPECT_EQ(intentOfTheView(), 0);
}

TEST_F(Controller, APauseLetsGoOfThePad) {
  bridge().load();
  feed({"dpad.up"});
  EXPECT_EQ(intent(), std::make_pair(0, -1));
  activity->performPause();
  EXPECT_EQ(intent(), std::make_pair(0, 0));
  activity->performResume();
  // The button still held counts as a new press (past the debouncer's
  // 59 ms): walking resumes.
  advance(100);
  // "dpad.up" was not released in between. It counts as new because the pause cleared what the
  // bridge held; otherwise there would be no edge and the player would stand still.
  feed({"dpad.up"});
  EXPECT_EQ(intent(), std::make_pair(0, -1));
}

TEST_F(Controller, LeavingTheWorldLetsGoOfThePad) {
  bridge().load();
  feed({"dpad.up"});
  ASSERT_TRUE(bridge().input.device("dev1"));
  EXPECT_EQ(bridge().input.held(*bridge().input.device("dev1")),
            (std::set<std::string>{"dpad.up"}));
  activity->stopWorld();
  // The button is still down on the pad, yet the bridge no longer holds it, so the direction
  // cannot carry over into the next world.
  EXPECT_TRUE(bridge().input.held(*bridge().input.device("dev1")).empty());
  EXPECT_EQ(intent(), std::make_pair(0, 0));
  EXPECT_FALSE(activity->commands().moving);
}

TEST_F(Controller, LoadingMigratesTheOlderKeysOnce) {
  auto prefs = activity->preferences;
  const std::string old = "character.ana.42.gamepad.";
  // An old key is the device id, "/" and the control. The device id may contain "/" itself, so the
  // split is at the last one. The three other keys lack a separator, a device or a control, and
  // are skipped.
  prefs->edit()
      .putString(old + "usb:045e/02ea/raw:B1", "slot.3")
      .putString(old + "x", "bag")
      .putString(old + "/x", "bag")
      .putString(old + "x/", "bag")
      .commit();
  bridge().load();
  prefs->edit().commit();
  const std::string written = prefs->getString(kDoc, "");
  ASSERT_FALSE(written.empty());
  const PadModel::Config migrated = PadModel::fromJson(written);
  PadModel::Legacy legacy;
  legacy["usb:045e/02ea"]["raw:B1"] = "slot.3";
  EXPECT_EQ(migrated, PadModel::migrate(legacy)) << "the id keeps its own \"/\"";
  EXPECT_EQ(bridge().config, migrated);
  EXPECT_TRUE(prefs->contains(old + "usb:045e/02ea/raw:B1")) << "the old keys stay";

  // Later changes to the old keys are not read again.
  prefs->edit().putString(old + "dev/raw:B2", "bag").commit();
  // The first load wrote the new document, and its presence is what keeps the old keys from being
  // read again.
  bridge().load();
  EXPECT_EQ(bridge().config, migrated);
  EXPECT_EQ(prefs->getString(kDoc, ""), written);
}

// Defaults are not written back: the absence of the document goes on meaning that nothing was
// customised.
TEST_F(Controller, WithNothingStoredTheDefaultsLiveInMemory) {
  bridge().load();
  activity->preferences->edit().commit();
  EXPECT_TRUE(bridge().ready);
  EXPECT_EQ(bridge().config, PadModel::defaults());
  EXPECT_EQ(bridge().profileId, "p1");
  EXPECT_FALSE(activity->preferences->contains(kDoc));
}

TEST_F(Controller, AnUnreadableDocumentIsDroppedAndRecorded) {
  // One text that is no JSON and one that is JSON of the wrong shape; both end in the defaults,
  // with the stored document removed.
  for (const char* bad : {"not json", R"({"version": 2, "profiles": 7})"}) {
    activity->preferences->edit().putString(kDoc, bad).commit();
    EXPECT_NO_THROW(bridge().load()) << bad;
    activity->preferences->edit().commit();
    EXPECT_FALSE(activity->preferences->contains(kDoc)) << bad;
    EXPECT_EQ(bridge().config, PadModel::defaults()) << bad;
    EXPECT_TRUE(bridge().ready);
  }
  auto recorded = [this] {
    for (const JSONObject& f :
         FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
      if (f.optString("message") == "Invalid controller configuration JSON") return true;
    }
    return false;
  };
  // The record may reach the file after load() has returned, so the test waits for it.
  EXPECT_TRUE(waitFor(recorded, 5000));
  // The entry into the world goes on: the HUD build finishes its badges.
  activity->preferences->edit().putString(kDoc, "not json").commit();
  activity->commands().attachKeybinds();
  // The tooltip is set late enough to show that attachKeybinds() got past the bad document.
  EXPECT_EQ(activity->hud()->keybindControl("inventory")->tooltipText, "Mochila (I)");
}

TEST_F(Controller, ActionTexts) {
  struct Case {
    const char* action;
    std::string longText, shortText;
  } cases[] = {
      {"", activity->t("pad.pick.none"), activity->t("pad.none")},
      {"bag", activity->t("pad.bag"), activity->t("pad.short.bag")},
      {"spell.2", activity->t("pad.spell") + " 2 · Escudo", activity->t("pad.spell") + " 2"},
      {"spell.5", activity->t("pad.spell") + " 5", activity->t("pad.spell") + " 5"},
      {"slot.3", activity->t("pad.slot") + " 3", activity->t("pad.slot") + " 3"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(bridge().actionText(c.action), c.longText) << c.action;
    EXPECT_EQ(bridge().shortText(c.action), c.shortText) << c.action;
  }
  MainActivityProbe::hud(*activity).reset();
  // The name needs the HUD; without it the label falls back to the number.
  EXPECT_EQ(bridge().actionText("spell.2"), activity->t("pad.spell") + " 2");
}

TEST_F(Controller, BadgesFollowTheFirstTriggerWhileAPadIsKnown) {
  storeBindings({{"rb", "slot.3"}, {"lb", "spell.3"}});
  bridge().load();
  EXPECT_TRUE(NativeHudProbe::padBadgeTokens(*activity->hud()).empty()) << "no device known";
  EXPECT_FALSE(NativeHudProbe::controllerPresent(*activity->hud()));
  feed();
  // Held by reference, so it is used before the pad is unplugged below; the later checks ask the
  // HUD again.
  const auto& badges = NativeHudProbe::padBadgeTokens(*activity->hud());
  EXPECT_TRUE(NativeHudProbe::controllerPresent(*activity->hud()));
  const PadModel::Translator text = bridge().text();
  struct Case {
    const char* control;
    const char* trigger;
  } cases[] = {{"target", "south"}, {"inventory", "select"}, {"spell3", "lb"}, {"slot.3", "rb"}};
  for (const Case& c : cases) {
    ASSERT_TRUE(badges.count(c.control)) << c.control;
    EXPECT_EQ(badges.at(c.control), PadModel::glyph(c.trigger, "xbox", text)) << c.control;
  }
  // Action names must not turn up as controls, which would mean the translation between the two
  // was skipped.
  for (const char* none : {"attack", "bag", "cancel", "interact", "up", "spell.3"}) {
    EXPECT_FALSE(badges.count(none)) << none;
  }
  ASSERT_TRUE(NativeHudProbe::padBadgeViews(*activity->hud()).count("target"));
  EXPECT_EQ(NativeHudProbe::padBadgeViews(*activity->hud()).at("target")->getVisibility(),
            droid::View::VISIBLE);
  // The pad goes: no device is known, the badges go.
  unplug();
  EXPECT_TRUE(NativeHudProbe::padBadgeTokens(*activity->hud()).empty());
  EXPECT_TRUE(NativeHudProbe::padBadgeViews(*activity->hud()).empty());
  EXPECT_FALSE(NativeHudProbe::controllerPresent(*activity->hud()));
}

TEST_F(Controller, AFailingSnapshotIsRecordedOnce) {
  bridge().load();
  // Broken after loading, so the bridge counts as ready and fails at the lookup with each
  // snapshot. The feeds must still return normally.
  bridge().profileId = "gone";
  feed();
  feed({"south"});
  // Both snapshots failed at the profile lookup; the log folds the repeat.
  auto mine = [this] {
    std::vector<JSONObject> out;
    for (const JSONObject& f :
         FailureLog::read(droid::File(activity->getFilesDir(), FailureLog::FILE))) {
      if (f.optString("message") == "Controller profile in use not found: gone") out.push_back(f);
    }
    return out;
  };
  // The result is not checked here: on a timeout the assertions below show what was logged
  // instead.
  waitFor([&] { return !mine().empty() && mine().back().optInt("count", 1) == 2; }, 5000);
  const std::vector<JSONObject> logged = mine();
  ASSERT_EQ(logged.size(), 1u);
  // A record without "count" stands for one failure, hence the default of 1.
  EXPECT_EQ(logged[0].optInt("count", 1), 2);
  EXPECT_EQ(logged[0].optString("stage"), "game");
}

// A virtual pad of SDL read by the platform's controller service, whose
// snapshots the host hands to the activity as they change.
TEST_F(Controller, APressOfAVirtualPadReachesItsCommand) {
  testing_support::VirtualPad pad;
  ASSERT_TRUE(pad.ready()) << pad.error();
  auto poll = [this] {
    platform::pollControllers(
        [this](const droid::GameControllerState& s) { activity->onController(s); });
  };
  bridge().load();
  // Makes the service look for pads at once, so that the first poll already sees the virtual one.
  platform::detail::rescanControllersNow();
  poll();
  EXPECT_EQ(notice(), "info:" + activity->t("pad.toast.connected", activity->t("pad.model.xbox")));
  // "south" of the defaults is the target command.
  pad.set(SDL_CONTROLLER_BUTTON_A, true);
  poll();
  EXPECT_EQ(notice(), "error:" + activity->t("main.combat.no_monster"));
  // Released and polled once more, so the activity does not end the test with the button held.
  pad.set(SDL_CONTROLLER_BUTTON_A, false);
  poll();
}

}  // namespace
}  // namespace orvek
