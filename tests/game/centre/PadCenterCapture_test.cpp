// Binding on the real activity: captures fed by controller snapshots, their
// time-out, the question about displaced bindings, the picker of a control
// on the drawing, and a capture through the host from an SDL virtual pad.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "droid/view/view_misc.h"
#include "game/centre/centre_fixture.h"
#include "platform/controller.h"
#include "support/virtual_pad.h"

namespace orvek {
namespace {

using CentreBinding = test::CentreTest;
using Held = std::set<std::string>;

// The texts of the picker's options, each "kind control action".
std::vector<std::string> optionsOf(PadCenter& c) {
  std::vector<std::string> out;
  // Without an overlay, or with one whose rows are of another type, the result is an empty list,
  // so a comparison fails cleanly instead of reading through a null pointer.
  auto* rows = c.overlay ? dynamic_cast<OptionRows*>(c.overlay->rows.get()) : nullptr;
  if (!rows) return out;
  for (const OptionRows::Option& o : rows->options) {
    // Kind 0 unbinds the control, 1 binds the action, 2 goes with a combination with a modifier
    // and 3 with one direction of a stick. An option without an action ends in a space, as in "0
    // south ".
    out.push_back(std::to_string(o.kind) + " " + o.control + " " + o.action);
  }
  return out;
}

// The actions other than "move" that accept the control, as picker options.
std::vector<std::string> accepting(const std::string& control) {
  // Keeps the order of PadModel::actions(), which the picker must follow too, as the tests compare
  // whole lists. "move" is left out because the picker lists it for the whole d-pad or stick, as
  // in "1 dpad move".
  std::vector<std::string> out;
  for (const PadModel::Action& a : PadModel::actions()) {
    if (a.id != "move" && PadModel::accepts(a.id, control))
      out.push_back("1 " + control + " " + a.id);
  }
  return out;
}

TEST_F(CentreBinding, ACaptureTakesTheControlOrCombinationPressed) {
  // A control held at the start does not count, and nothing is taken until everything has been let
  // go. After that a modifier with a second control binds at once: "lb", then "lb" and "south",
  // gives "lb+south". A single control binds only on release, since a modifier might still become
  // a combination. Two plain buttons make no combination; once both are up, the first one pressed
  // is bound.
  const struct {
    const char* name;
    Held before;                  // held when the capture starts
    std::vector<Held> snapshots;  // then, in order
    const char* bound;            // "" while the capture goes on
  } cases[] = {
      {"held at the start", {"lb"}, {{"lb", "south"}, {"south"}, {}}, ""},
      {"held, then free", {"lb"}, {{"lb", "south"}, {"south"}, {}, {"south"}, {}}, "south"},
      {"modifier then button", {}, {{"lb"}, {"lb", "south"}}, "lb+south"},
      {"button then button", {}, {{"south"}, {"south", "east"}, {"south"}}, ""},
      {"released", {}, {{"south"}, {"south", "east"}, {"south"}, {}}, "south"},
      {"modifier alone", {}, {{"lb"}, {}}, "lb"},
      {"modifier then direction", {}, {{"lb"}, {"lb", "dpad.up"}}, "lb+dpad.up"},
      {"button then direction", {}, {{"south"}, {"south", "dpad.up"}}, ""},
  };
  for (const auto& k : cases) {
    PadCenter& c = open();
    // With no bindings left, no capture can displace one, so the question about replacing never
    // gets in the way.
    c.editing().bindings.clear();
    // Fed before the capture starts, so that these controls are already down when it begins.
    feed(k.before);
    c.startCapture("attack");
    ASSERT_TRUE(c.capture.active()) << k.name;
    EXPECT_TRUE(c.parts->bar->capturing) << k.name;
    EXPECT_EQ(c.parts->cancelButton->getVisibility(), droid::View::VISIBLE) << k.name;
    for (const Held& held : k.snapshots) feed(held);
    const std::vector<std::string> bound = bindingsOf(c, "attack");
    if (*k.bound) {
      EXPECT_FALSE(c.capture.active()) << k.name;
      EXPECT_EQ(bound, std::vector<std::string>{k.bound}) << k.name;
      EXPECT_EQ(hint(c),
                activity->t("pad.hint.captured", glyphText(c, k.bound), c.actionText("attack")))
          << k.name;
      EXPECT_FALSE(c.parts->bar->capturing) << k.name;
      EXPECT_EQ(c.parts->cancelButton->getVisibility(), droid::View::GONE) << k.name;
    } else {
      EXPECT_TRUE(c.capture.active()) << k.name;
      EXPECT_TRUE(bound.empty()) << k.name;
    }
    // Lets go of everything, so that a control still held in this case is not held at the start of
    // the next.
    feed();
    c.dismiss();
    settle();
  }
}

TEST_F(CentreBinding, ARawButtonNeverNavigatesButIsCaptured) {
  PadCenter& c = open(false);
  c.editing().bindings.clear();
  // Sends a snapshot in which only the raw button B16 is up or down, 100 ms after the previous
  // one.
  const auto raw = [&](bool down) {
    droid::SystemClock::advanceUptimeForTesting(100);
    activity->onController(pad_test::pad("dev1", {{"B16", "", false, down ? 1.0f : 0.0f}}));
  };
  // A full press with no capture running: it must neither focus anything nor show the focus.
  raw(false);
  raw(true);
  raw(false);
  EXPECT_EQ(c.style.focused, nullptr);
  EXPECT_FALSE(c.style.focusShown);
  c.startCapture("attack");
  raw(true);
  raw(false);
  // A raw button is bound under its own name with the prefix "raw:".
  EXPECT_EQ(bindingsOf(c, "attack"), std::vector<std::string>{"raw:B16"});
}

TEST_F(CentreBinding, MoveTakesOnlyAWholeDpadOrStick) {
  PadCenter& c = open();
  c.editing().bindings.clear();
  c.startCapture("move");
  feed({"south"});
  // A button is refused for "move", but the capture goes on and the hint says what is wanted.
  EXPECT_TRUE(c.capture.active());
  EXPECT_EQ(hint(c), activity->t("pad.hint.stickOnly"));
  EXPECT_FALSE(c.hintHeld) << "the sticks-only line is not held";
  feed();
  feed({"dpad.left"});
  // One direction is enough to choose the d-pad, which is bound as a whole and not as "dpad.left".
  EXPECT_EQ(bindingsOf(c, "move"), std::vector<std::string>{"dpad"});
  // The direction must be released first, or it would count as held at the start of the next
  // capture.
  feed();

  c.startCapture("move");
  // No buttons, only the stick pushed fully to one side. It is taken at once as the whole stick
  // "ls", without waiting for it to return.
  feed({}, 1.0f, 0);
  EXPECT_FALSE(c.capture.active());
  EXPECT_EQ(PadModel::actionOf(c.editing(), "ls"), "move");
}

TEST_F(CentreBinding, ACaptureEndsTenSecondsAfterItsLastEvent) {
  PadCenter& c = open();
  // Held from the start, so the later press of "south" cannot complete a binding and serves only
  // as an event.
  feed({"lb"});
  c.startCapture("attack");
  after(9500);
  EXPECT_TRUE(c.capture.active());
  feed({"lb", "south"});  // ignored, but an event, 9.6 s in
  after(9000);
  // 18.6 s after the start but only 9 s after the last event. Had the event not restarted the
  // wait, the capture would have ended at 10 s.
  EXPECT_TRUE(c.capture.active());
  EXPECT_NEAR(c.parts->bar->elapsed, 18.6f, 0.06f) << "the bar counts from the start";
  // Brings the time since the last event to 10.1 s, just past the limit.
  after(1100);
  EXPECT_FALSE(c.capture.active());
  EXPECT_FALSE(c.parts->bar->capturing);
  EXPECT_EQ(c.parts->cancelButton->getVisibility(), droid::View::GONE);
  EXPECT_EQ(hint(c), activity->t("pad.hint.mapping"));
}

TEST_F(CentreBinding, EscapeEndsOnlyTheCaptureWhileEastIsCaptured) {
  PadCenter& c = open();
  c.editing().bindings.clear();
  c.startCapture("heal");
  droid::KeyEvent escape(droid::KeyEvent::ACTION_DOWN, 111);
  // 111 is the Android key code for Escape. During a capture the key cancels only the capture; the
  // centre stays open and "heal" stays unbound.
  c.onKey(111, escape);
  EXPECT_FALSE(c.capture.active());
  EXPECT_TRUE(bridge().center) << "still open";
  c.startCapture("heal");
  // Inside a capture "east" is bound like any other button and does not close the centre.
  feed({"east"});
  feed();
  EXPECT_EQ(bindingsOf(c, "heal"), std::vector<std::string>{"east"});
  EXPECT_TRUE(bridge().center);
}

TEST_F(CentreBinding, ADisplacedBindingIsConfirmedFirst) {
  PadCenter& c = open();
  // Through a capture: the d-pad runs "move", its up direction would go.
  c.editing().bindings = {{"dpad", "move"}};
  c.startCapture("attack");
  feed({"dpad.up"});
  feed();
  ASSERT_TRUE(c.overlay);
  std::vector<PadButton*> options = buttonsOf(c);
  ASSERT_EQ(options.size(), 2u);
  EXPECT_EQ(options[0]->text, activity->t("pad.replace"));
  EXPECT_EQ(options[1]->text, activity->t("pad.keep"));
  // The two buttons share what is left of 400 after 48, so each is 176 wide.
  EXPECT_FLOAT_EQ(options[0]->frame().right - options[0]->frame().left, (400 - 48) / 2.0f);
  EXPECT_EQ(c.style.focused, options[0]);
  PadCenterParts::Block* body = nullptr;
  // Picks out the text of the question among the overlay's views, so that its wording can be
  // compared without the buttons.
  for (const auto& v : c.overlay->views) {
    if (auto* b = dynamic_cast<PadCenterParts::Block*>(v.get())) body = b;
  }
  ASSERT_TRUE(body);
  EXPECT_EQ(PadModel::plain(body->tokens),
            activity->t("pad.conflict.text", glyphText(c, "dpad"), c.actionText("move"),
                        c.actionText("attack")));

  // Keep changes nothing and drops the held hint.
  c.hintText("held");
  options[1]->activate();
  EXPECT_FALSE(c.overlay);
  EXPECT_FALSE(c.hintHeld);
  EXPECT_EQ(c.editing().bindings, (PadModel::Bindings{{"dpad", "move"}}));

  // Replace unbinds the d-pad.
  c.assign("dpad.up", "attack");
  // The buttons are fetched again because those in options belong to the question that has just
  // been closed.
  buttonsOf(c)[0]->activate();
  // Binding one direction takes the whole d-pad away from "move"; the other three directions are
  // left unbound.
  EXPECT_EQ(c.editing().bindings, (PadModel::Bindings{{"dpad.up", "attack"}}));

  // A whole over two of its directions names the first and takes both.
  c.editing().bindings = {{"ls.up", "zoomIn"}, {"ls.left", "heal"}, {"south", "attack"}};
  c.assign("ls", "move");
  ASSERT_TRUE(c.overlay);
  // This is a new question, so its text block has to be looked up again; body still points into
  // the old one.
  for (const auto& v : c.overlay->views) {
    if (auto* b = dynamic_cast<PadCenterParts::Block*>(v.get())) body = b;
  }
  // "ls.left" is named although "ls.up" is written before it in the list above, so the order
  // written there is not what counts.
  EXPECT_EQ(PadModel::plain(body->tokens), activity->t("pad.conflict.text", glyphText(c, "ls.left"),
                                                       c.actionText("heal"), c.actionText("move")));
  buttonsOf(c)[0]->activate();
  // Both directions of the stick are gone, while "south", which does not overlap with it, keeps
  // its action.
  EXPECT_EQ(c.editing().bindings, (PadModel::Bindings{{"ls", "move"}, {"south", "attack"}}));

  // The same binding again asks nothing.
  c.assign("south", "attack");
  EXPECT_FALSE(c.overlay);
  EXPECT_EQ(hint(c),
            activity->t("pad.hint.captured", glyphText(c, "south"), c.actionText("attack")));
}

TEST_F(CentreBinding, ThePickerOffersWhatTheControlCanDo) {
  PadCenter& c = open();
  c.editing().bindings = {{"south", "attack"}, {"rb+south", "heal"}, {"ls.left", "speed"}};
  // Gives the text of the option selected in the list. Valid only while a picker is open, as it
  // reads the overlay directly.
  const auto selectedOption = [&] {
    return optionsOf(c)[static_cast<size_t>(c.overlay->list->selected)];
  };

  c.componentPicked("south");
  ASSERT_TRUE(c.overlay);
  EXPECT_EQ(c.parts->pad->selected, "south");
  // Picking a control on the drawing clears the selection in the list of actions, so only one of
  // the two is selected.
  EXPECT_EQ(c.parts->actions->selected, -1);
  // The order is fixed: unbind, the four modifier combinations, then the accepted actions. The
  // current action, "attack", is preselected.
  std::vector<std::string> want = {"0 south ", "2 lb+south ", "2 rb+south ", "2 lt+south ",
                                   "2 rt+south "};
  for (const std::string& o : accepting("south")) want.push_back(o);
  EXPECT_EQ(optionsOf(c), want);
  EXPECT_EQ(selectedOption(), "1 south attack");
  EXPECT_EQ(c.style.focused, c.overlay->list.get());
  auto* rows = dynamic_cast<OptionRows*>(c.overlay->rows.get());
  ASSERT_TRUE(rows);
  // Row 2 is "rb+south", which already runs "heal" and shows it as a chip. Row 1, "lb+south", is
  // free and has none.
  EXPECT_EQ(PadModel::plain(rows->options[2].chipTokens), c.actionText("heal"));
  EXPECT_TRUE(rows->options[1].chipTokens.empty());

  c.picker("lb");
  // "lb" is a modifier itself and cannot be combined with itself, so three combinations remain
  // instead of four.
  want = {"0 lb ", "2 rb+lb ", "2 lt+lb ", "2 rt+lb "};
  for (const std::string& o : accepting("lb")) want.push_back(o);
  EXPECT_EQ(optionsOf(c), want);
  // "lb" has no action yet, so the option that unbinds is the one selected.
  EXPECT_EQ(selectedOption(), "0 lb ");

  c.picker("ls");
  // A whole stick can only run "move". After that come its four directions, and there are no
  // modifier combinations.
  EXPECT_EQ(optionsOf(c), (std::vector<std::string>{"0 ls ", "1 ls move", "3 ls.up ", "3 ls.down ",
                                                    "3 ls.left ", "3 ls.right "}));
  rows = dynamic_cast<OptionRows*>(c.overlay->rows.get());
  ASSERT_TRUE(rows);
  // Row 4 is "ls.left", after unbind, "move", up and down; its chip shows the "speed" bound at the
  // top.
  EXPECT_EQ(PadModel::plain(rows->options[4].chipTokens), c.actionText("speed"));
  // A direction goes on to its own picker.
  c.overlay->list->select(4);
  c.overlay->list->activate();
  EXPECT_EQ(optionsOf(c)[0], "0 ls.left ");
  EXPECT_EQ(selectedOption(), "1 ls.left speed");

  // An unbound d-pad direction preselects "move", which binds the whole d-pad.
  c.picker("dpad.left");
  // The second entry names "dpad" and not "dpad.left", because "move" always takes the whole
  // d-pad.
  want = {"0 dpad.left ",    "1 dpad move",     "2 lb+dpad.left ",
          "2 rb+dpad.left ", "2 lt+dpad.left ", "2 rt+dpad.left "};
  for (const std::string& o : accepting("dpad.left")) want.push_back(o);
  EXPECT_EQ(optionsOf(c), want);
  EXPECT_EQ(selectedOption(), "1 dpad move");
  // Activated without moving the selection, so it is the preselected "move" that gets bound.
  c.overlay->list->activate();
  EXPECT_FALSE(c.overlay);
  EXPECT_EQ(PadModel::actionOf(c.editing(), "dpad"), "move");
}

TEST_F(CentreBinding, TheNoneOptionUnbindsABoundControlOnly) {
  PadCenter& c = open();
  c.editing().bindings = {{"south", "attack"}};
  // A marker text: if the picker wrote a hint for the unbound "north", the comparison below would
  // fail.
  c.hintText("before");
  c.picker("north");
  c.overlay->list->select(0);
  c.overlay->list->activate();
  EXPECT_FALSE(c.overlay);
  EXPECT_EQ(hint(c), "before");
  c.picker("south");
  c.overlay->list->select(0);
  c.overlay->list->activate();
  EXPECT_TRUE(c.editing().bindings.empty());
  // Here there was a binding to remove, so the hint names the action that lost its control.
  EXPECT_EQ(hint(c), activity->t("pad.hint.removed", c.actionText("attack")));
}

// A virtual pad of SDL read by the platform's controller service, whose
// snapshots the host hands to the activity.
TEST_F(CentreBinding, AVirtualPadsPressIsCapturedThroughTheHost) {
  testing_support::VirtualPad pad;
  ASSERT_TRUE(pad.ready()) << pad.error();
  // Reads the pads once and hands the snapshots to the activity. Called after each change of the
  // virtual pad, so that press and release arrive as separate snapshots.
  const auto poll = [this] {
    platform::pollControllers(
        [this](const droid::GameControllerState& s) { activity->onController(s); });
  };
  PadCenter& c = open(false);
  c.editing().bindings.clear();
  // Makes the service look for pads now, so that the first poll can already deliver the new
  // virtual one.
  platform::detail::rescanControllersNow();
  poll();
  ASSERT_TRUE(c.liveDevice());
  // Starts the capture by tapping the row of "attack" instead of calling startCapture, so the path
  // from the list is covered too.
  c.parts->actionRows->tapped(c.parts->actionRows->rowOf("attack"), 10, 10);
  ASSERT_TRUE(c.capture.active());
  // SDL's A is the lower face button, which the centre calls "south". The binding is checked after
  // the release, as a single button is not taken before it.
  pad.set(SDL_CONTROLLER_BUTTON_A, true);
  poll();
  pad.set(SDL_CONTROLLER_BUTTON_A, false);
  poll();
  EXPECT_FALSE(c.capture.active());
  EXPECT_EQ(bindingsOf(c, "attack"), std::vector<std::string>{"south"});
}

}  // namespace
}  // namespace orvek
