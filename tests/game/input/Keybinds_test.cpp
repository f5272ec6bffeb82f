// The keybind table: chord texts, reserved chords, the stored table with its
// repair on load, rebinding and resetting.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "game/input/command_fixture.h"

namespace orvek {
namespace {

using Chord = PlayerCommands::KeyChord;

// The base fixture builds the activity. Fixing the account and character here makes the preference
// key predictable, which is why kStored can be a constant.
class Keybinds : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "ana";
    activity->characterId = "42";
  }
  static constexpr const char* kStored = "keybinds.ana.42";
  // The "-" default tells a table that was never written from an empty one stored as "{}".
  std::string stored() { return activity->preferences->getString(kStored, "-"); }
  // Plants a raw text as if an earlier session had saved it. The table in memory and the key it
  // was loaded under are cleared first, because the character is unchanged and useKeybinds() has
  // to read the preferences again.
  void store(const std::string& text) {
    activity->preferences->edit().putString(kStored, text).commit();
    activity->commands().keybinds = droid::JSONObject(nullptr);
    activity->commands().keybindsKey.clear();
    activity->commands().useKeybinds();
  }
};

// Modifiers come in the order Ctrl, Alt, Shift, then the key's own name. Key 70 reads "+", so with
// Shift the label is "Shift++". Code 143 lies between F12 (142) and Num 0 (144) and belongs to
// neither range, so it gets the numbered fallback "Tecla 143".
TEST_F(Keybinds, LabelsAndReservedChords) {
  struct Case {
    std::optional<Chord> chord;
    const char* label;
  } cases[] = {
      {Chord{70, false, false, true}, "Shift++"},
      {Chord{29, true, true, true}, "Ctrl+Alt+Shift+A"},
      {Chord{54, false, false, false}, "Z"},
      {Chord{7, false, false, false}, "0"},
      {Chord{16, false, false, false}, "9"},
      {Chord{62, true, false, false}, "Ctrl+Espaço"},
      {Chord{131, false, false, false}, "F1"},
      {Chord{142, false, false, false}, "F12"},
      {Chord{144, false, false, false}, "Num 0"},
      {Chord{153, false, false, false}, "Num 9"},
      {Chord{157, false, false, false}, "Num +"},
      {Chord{160, false, true, false}, "Alt+Num Enter"},
      {Chord{200, false, false, false}, "Tecla 200"},
      {Chord{143, false, false, false}, "Tecla 143"},
      {std::nullopt, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(activity->commands().keyLabel(c.chord), c.label);

  // Whether a chord is reserved depends on its modifiers: key 51 stays reserved with Shift but is
  // free with Ctrl.
  EXPECT_TRUE(PlayerCommands::reservedKey(Chord{51, false, false, true}));
  EXPECT_TRUE(PlayerCommands::reservedKey(Chord{111, false, false, false}));
  EXPECT_TRUE(PlayerCommands::reservedKey(Chord{160, false, false, false}));
  EXPECT_FALSE(PlayerCommands::reservedKey(Chord{51, true, false, false}));
  EXPECT_FALSE(PlayerCommands::reservedKey(Chord{66, false, true, false}));
  EXPECT_FALSE(PlayerCommands::reservedKey(Chord{33, false, false, false}));

  EXPECT_EQ(activity->key("slots"), "character.ana.42.slots");
}

TEST_F(Keybinds, TheTableAndItsDefaults) {
  const auto& controls = PlayerCommands::keyControls();
  // An ASSERT, because the lines below index into the list and must not run on a shorter one.
  ASSERT_EQ(controls.size(), 27u);
  EXPECT_EQ(controls.front().name, "spell1");
  EXPECT_EQ(controls[5].name, "target");
  EXPECT_EQ(controls.back().name, "zoomOut");
  activity->commands().useKeybinds();
  EXPECT_EQ(activity->commands().boundControl(Chord{62, false, false, false}), "target");
  EXPECT_EQ(activity->commands().boundControl(Chord{70, false, false, true}), "zoomIn");
  // Modifiers must match exactly: key 62 alone is "target", with Ctrl it belongs to no control,
  // which is reported as "".
  EXPECT_EQ(activity->commands().boundControl(Chord{62, true, false, false}), "");
  // The hint is not the label of the chord checked above: keyLabel() writes key 70 with Shift as
  // "Shift++", while the hint for zoomIn is "+".
  EXPECT_EQ(activity->commands().keyHint("zoomIn"), "+");
  EXPECT_EQ(activity->commands().keyHint("spell1"), "");
  EXPECT_TRUE(activity->commands().keybindChords("nothing").empty());
}

TEST_F(Keybinds, BindingTakesTheChordFromEveryOtherControl) {
  activity->commands().useKeybinds();
  activity->commands().setKeybind("target", Chord{8, false, false, false});
  activity->preferences->edit().commit();
  // Key 8 is a default of slot1, so taking it writes an explicit null there. A missing entry would
  // mean the defaults again. The text is compared whole, so the order counts too: the loser's null
  // is written before the new chord.
  EXPECT_EQ(stored(),
            R"({"slot1":null,"target":{"keyCode":8,"ctrl":false,"alt":false,"shift":false}})");
  EXPECT_EQ(activity->commands().boundControl(Chord{8, false, false, false}), "target");
  // A stored chord replaces the defaults instead of adding to them, so Space no longer reaches
  // "target".
  EXPECT_EQ(activity->commands().boundControl(Chord{62, false, false, false}), "");

  // Resetting "target" gives it Space back; "slot1" stays unbound.
  activity->commands().resetKeybind("target");
  // Resetting removes the entry rather than writing the default chord into it. The null of slot1
  // is an entry of its own and survives, although key 8 is free again.
  EXPECT_EQ(activity->commands().keybinds.toString(), R"({"slot1":null})");
  EXPECT_EQ(activity->commands().keyHint("target"), "Espaço");
  EXPECT_EQ(activity->commands().keyHint("slot1"), "");

  // A reset takes a default chord from its first other holder only.
  activity->commands().setKeybind("spell2", Chord{62, false, false, false});
  activity->commands().setKeybind("spell1", Chord{9, false, false, false});
  // Put into the table directly, since setKeybind() would take key 62 away from spell2 and leave a
  // single holder.
  activity->commands().keybinds.put("loot", droid::JSONObject(R"({"keyCode": 62})"));
  activity->commands().resetKeybind("target");
  EXPECT_TRUE(activity->commands().keybinds.isNull("spell2"));
  EXPECT_FALSE(activity->commands().keybinds.isNull("loot"));

  // A control without defaults is left unbound and unbinds nobody.
  const std::string before = activity->commands().keybinds.toString();
  // Added after the snapshot, so the texts match again only if the reset removes the entry
  // completely. A null left behind for spell3 would show up as a difference.
  activity->commands().keybinds.put("spell3", droid::JSONObject(R"({"keyCode": 40})"));
  activity->commands().resetKeybind("spell3");
  EXPECT_EQ(activity->commands().keybinds.toString(), before);
  EXPECT_EQ(activity->commands().keyHint("spell3"), "");
}

TEST_F(Keybinds, LoadingRepairsTheStoredTable) {
  // A default that collides with the player's own chord is unbound and saved.
  store(R"({"target":{"keyCode":8,"ctrl":false,"alt":false,"shift":false}})");
  activity->preferences->edit().commit();
  // The player's chord wins over the default. Here slot1 follows "target", because the repair adds
  // its null to a table that already has the player's entry.
  EXPECT_EQ(stored(),
            R"({"target":{"keyCode":8,"ctrl":false,"alt":false,"shift":false},"slot1":null})");
  EXPECT_EQ(activity->commands().boundControl(Chord{8, false, false, false}), "target");

  // Entries without a key code and names that are no controls are dropped
  // in memory only.
  store(R"({"inventory":{"ctrl":true},"nobody":null,"mail":5})");
  EXPECT_EQ(activity->commands().keybinds.toString(), "{}");
  // With its incomplete entry dropped, inventory falls back to its default, key 37.
  EXPECT_EQ(activity->commands().boundControl(Chord{37, false, false, false}), "inventory");
  EXPECT_EQ(stored(), R"({"inventory":{"ctrl":true},"nobody":null,"mail":5})");

  // A value that is no JSON object is recorded and replaced by the defaults.
  for (const char* bad : {"[1]", "not json"}) {
    // "[1]" is valid JSON but an array, "not json" does not parse; both take the same path. Unlike
    // the dropped entries above, this repair is written back.
    store(bad);
    activity->preferences->edit().commit();
    EXPECT_EQ(stored(), "{}") << bad;
    EXPECT_EQ(activity->commands().boundControl(Chord{62, false, false, false}), "target");
  }

  // Another character loads its own table.
  activity->characterId = "43";
  // Nothing is cleared by hand here, unlike in store(): the changed character id is enough to make
  // useKeybinds() switch tables.
  activity->commands().useKeybinds();
  EXPECT_EQ(activity->commands().keybindsKey, "keybinds.ana.43");
}

}  // namespace
}  // namespace orvek
