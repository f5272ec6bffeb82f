// Profiles, presets, the binding order and the editing operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/pad/PadModel.h"

namespace orvek {
namespace {

namespace pm = PadModel;
using Names = std::vector<std::string>;

// Each profile is bare except for its id, and the first id becomes the active one. An empty list
// leaves active as a new Config has it.
pm::Config withIds(const Names& ids) {
  pm::Config config;
  for (const std::string& id : ids) {
    pm::Profile p;
    p.id = id;
    config.profiles.push_back(p);
  }
  if (!ids.empty()) config.active = ids[0];
  return config;
}

// Ids come back in list order, so a comparison with the result also checks where profiles were
// added or removed.
Names ids(const pm::Config& config) {
  Names out;
  for (const pm::Profile& p : config.profiles) out.push_back(p.id);
  return out;
}

// Gives the Java class name and the message as one string, so one comparison checks both.
// "nothing" means f returned normally; an exception that is not a droid::Throwable passes through
// and fails the test.
template <class F>
std::string thrown(F&& f) {
  try {
    f();
  } catch (const droid::Throwable& e) {
    return std::string(e.javaName()) + ": " + e.what();
  }
  return "nothing";
}

// The next id is one above the highest "p" plus one to seven digits, and leading zeros do not
// count: "p0009" reads as 9 and gives "p10". Ids of another form, such as "P5" or "p2x", are
// passed over.
TEST(PadProfiles, NextIdsAreNewAndNeverInUse) {
  const struct {
    Names ids;
    const char* next;
  } cases[] = {
      {{}, "p1"},
      {{"p1", "p2", "p3"}, "p4"},
      {{"p3", "custom"}, "p4"},
      {{"p0009"}, "p10"},
      {{"p0009", "p3"}, "p10"},
      {{"p12345678"}, "p1"},
      {{"P5", "p", "p2x"}, "p1"},
      {{"p9999998"}, "p9999999"},
      {{"p9999999"}, "p10000000"},
      // Eight digits are not read back: the computed id is taken, so the
      // smallest free one.
      {{"p9999999", "p10000000"}, "p1"},
      {{"p1", "p9999999", "p10000000", "p3"}, "p2"},
  };
  for (const auto& c : cases) EXPECT_EQ(pm::nextId(withIds(c.ids)), c.next) << c.ids.size();

  // Copies of a profile past the seven digits stay readable.
  pm::Config config = withIds({"p9999999"});
  // The first copy becomes p10000000, which is not read back. The highest number stays 9999999, so
  // the next two copies compute the same taken id and fall back to p1 and then p2.
  for (int i = 0; i < 3; ++i) pm::duplicate(config, "p9999999", "copy");
  EXPECT_EQ(ids(config), (Names{"p9999999", "p10000000", "p1", "p2"}));
  EXPECT_NO_THROW(pm::fromJson(pm::toJson(config)));
}

TEST(PadProfiles, DefaultsAndPresets) {
  const pm::Config config = pm::defaults();
  EXPECT_EQ(ids(config), (Names{"p1", "p2", "p3", "p4"}));
  EXPECT_EQ(config.active, "p1");
  EXPECT_TRUE(config.calibration.empty());
  const char* presets[] = {"default", "combat", "explore", "custom"};
  const std::size_t sizes[] = {21, 20, 18, 21};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(config.profiles[i].preset, presets[i]);
    EXPECT_EQ(config.profiles[i].bindings.size(), sizes[i]) << presets[i];
    EXPECT_EQ(config.profiles[i].left, pm::Stick());
    EXPECT_EQ(config.profiles[i].trigger, 50);
    // Each pair in the preset tables has to pass accepts(), so an entry that gives a control an
    // action it cannot run fails here and is printed.
    for (const auto& [control, action] : config.profiles[i].bindings)
      EXPECT_TRUE(pm::accepts(action, control)) << control << " -> " << action;
  }
  // "custom" and unknown preset names both get the default table.
  EXPECT_EQ(config.profiles[3].bindings, pm::presetBindings("default"));
  EXPECT_EQ(pm::presetBindings("anything"), pm::presetBindings("default"));
  EXPECT_EQ(pm::actionOf(config.profiles[1], "lb+east"), "slot.1");
  // An unbound control yields an empty string, not an exception.
  EXPECT_EQ(pm::actionOf(config.profiles[2], "lb+east"), "");
  EXPECT_EQ(pm::actionOf(config.profiles[2], "rs.up"), "zoomIn");
  // current() refers to the element in the list, not to a copy, so a change made through it
  // reaches the config.
  EXPECT_EQ(&config.current(), &config.profiles[0]);
}

// The combinations fit 10000 + 200 x the first part's rank + the rest's rank: "rs+dpad.up" is
// 10000 + 200 x 41 + 20 = 18220. Unlisted names count as 100, so "a+b+c" is 10000 + 20000 + 100.
// The factor 200 keeps the second part from reaching into the first, and single controls sort
// before combinations.
TEST(PadProfiles, RanksOrderBindings) {
  const struct {
    const char* control;
    int rank;
  } cases[] = {{"south", 0},          {"home", 12},        {"dpad.up", 20},
               {"rs.right", 31},      {"ls", 40},          {"dpad", 42},
               {"raw:B3", 100},       {"lb+south", 10800}, {"select+north", 12203},
               {"rs+dpad.up", 18220}, {"a+b+c", 30100},    {"dpad.up+south", 14000},
               {"raw:B1+east", 30001}};
  for (const auto& c : cases) EXPECT_EQ(pm::rank(c.control), c.rank) << c.control;

  pm::Profile p;
  p.bindings = {{"lb+south", "attack"},
                {"east", "attack"},
                {"raw:B2", "attack"},
                {"raw:B10", "attack"},
                {"ls.up", "up"}};
  // Both raw names have rank 100, so the tie is broken by text, which puts "raw:B10" before
  // "raw:B2".
  EXPECT_EQ(pm::triggersOf(p, "attack"), (Names{"east", "raw:B10", "raw:B2", "lb+south"}));
  EXPECT_EQ(pm::triggersOf(p, "heal"), Names{});
}

TEST(PadProfiles, AssignDropsConflictsOrRefusesUnchanged) {
  pm::Profile p;
  p.bindings = {{"ls.up", "up"},
                {"ls.left", "left"},
                {"south", "attack"},
                {"dpad", "move"},
                {"rs.up", "zoomIn"}};
  // A whole stick or pad conflicts with bindings of its own directions, and a direction with its
  // bound whole. A control that already has the same action does not conflict with itself.
  EXPECT_EQ(pm::conflicts(p, "ls", "move"), (Names{"ls.left", "ls.up"}));
  EXPECT_EQ(pm::conflicts(p, "south", "attack"), Names{});
  EXPECT_EQ(pm::conflicts(p, "south", "heal"), Names{"south"});
  EXPECT_EQ(pm::conflicts(p, "dpad.up", "up"), Names{"dpad"});
  EXPECT_EQ(pm::conflicts(p, "rs.down", "zoomOut"), Names{});  // "rs" itself is unbound
  EXPECT_EQ(pm::conflicts(p, "lb+dpad.up", "up"), Names{});    // combinations: only themselves

  // "ls" pushes out ls.up and ls.left, and "dpad.up" pushes out "dpad"; the repeated "south"
  // changes nothing.
  pm::assign(p, "ls", "move");
  pm::assign(p, "dpad.up", "up");
  pm::assign(p, "south", "attack");
  pm::assign(p, "east", "attack");  // one action, several controls
  EXPECT_EQ(p.bindings, (pm::Bindings{{"dpad.up", "up"},
                                      {"east", "attack"},
                                      {"ls", "move"},
                                      {"rs.up", "zoomIn"},
                                      {"south", "attack"}}));

  // "ls" is bound to "move" here, so an assign() that dropped conflicts before checking the pair
  // would lose that binding and differ from this copy.
  const pm::Profile before = p;
  EXPECT_EQ(thrown([&] { pm::assign(p, "lb+lb", "attack"); }),
            "java.lang.IllegalArgumentException: Controller trigger lb+lb cannot run attack");
  EXPECT_EQ(thrown([&] { pm::assign(p, "ls", "attack"); }),
            "java.lang.IllegalArgumentException: Controller trigger ls cannot run attack");
  EXPECT_EQ(p, before);

  // Removing an action takes it off all its controls, here south and east. Unbinding a control
  // that has no binding, like "west", does nothing.
  pm::removeAction(p, "attack");
  pm::unbind(p, "ls");
  pm::unbind(p, "west");
  EXPECT_EQ(p.bindings, (pm::Bindings{{"dpad.up", "up"}, {"rs.up", "zoomIn"}}));
  // The argument may be a value of the map itself, with more entries after it.
  p.bindings["south"] = "zoomIn";
  // Erasing "rs.up" destroys the string passed in while "south" is still to be compared, so the
  // action has to outlive that entry.
  pm::removeAction(p, p.bindings.at("rs.up"));
  EXPECT_EQ(p.bindings, (pm::Bindings{{"dpad.up", "up"}}));
}

// The two restores must not touch each other's part: the mapping goes back to the preset's table
// and keeps name, dead zone and trigger, while the sensitivity goes back to its defaults and keeps
// the bindings.
TEST(PadProfiles, RestoreResetsMappingOrSensitivity) {
  const struct {
    const char* preset;
    const char* table;
  } cases[] = {
      {"custom", "default"}, {"", "default"}, {"combat", "combat"}, {"explore", "explore"}};
  for (const auto& [preset, table] : cases) {
    pm::Profile p;
    p.name = "mine";
    p.preset = preset;
    p.left.dead = 30;
    p.trigger = 70;
    p.bindings = {{"south", "pvp"}};
    pm::restoreMapping(p);
    EXPECT_EQ(p.bindings, pm::presetBindings(table)) << preset;
    EXPECT_EQ(p.left.dead, 30);
    EXPECT_EQ(p.name, "mine");
    pm::restoreSensitivity(p);
    EXPECT_EQ(p.left, pm::Stick());
    EXPECT_EQ(p.trigger, 50);
    EXPECT_EQ(p.bindings, pm::presetBindings(table));
  }
}

TEST(PadProfiles, CreateDuplicateRemove) {
  pm::Config config = pm::defaults();
  // The link and the unusual trigger value give the copy something to drop and something to keep:
  // settings are copied, but the controller link is not.
  pm::link(config, "p2", "D", "xbox");
  config.profiles[1].trigger = 70;
  // The reference points into the profile list, so it is read in full before create() adds another
  // element.
  const pm::Profile& copy = pm::duplicate(config, "p2", "Copy");
  EXPECT_EQ(copy.id, "p5");
  EXPECT_EQ(copy.name, "Copy");
  EXPECT_EQ(copy.device, "");
  EXPECT_EQ(copy.family, "");
  EXPECT_EQ(copy.bindings, config.profiles[1].bindings);
  EXPECT_EQ(copy.trigger, 70);
  EXPECT_EQ(copy.preset, "combat");
  EXPECT_EQ(&copy, &config.profiles.back());
  const pm::Profile& made = pm::create(config, "New");
  EXPECT_EQ(made.id, "p6");
  EXPECT_EQ(made.preset, "");
  EXPECT_EQ(made.bindings, pm::presetBindings("default"));
  EXPECT_EQ(config.active, "p1");

  // Removing the active profile makes the first remaining one active, while removing another
  // leaves active alone. An unknown id returns false.
  EXPECT_TRUE(pm::remove(config, "p1"));
  EXPECT_EQ(config.active, "p2");
  EXPECT_FALSE(pm::remove(config, "p1"));
  EXPECT_TRUE(pm::remove(config, config.profiles[2].id));  // an id of the list itself
  EXPECT_EQ(ids(config), (Names{"p2", "p3", "p5", "p6"}));
  EXPECT_EQ(config.active, "p2");

  pm::Config one = withIds({"p1"});
  // The last profile cannot be removed, so the list does not become empty this way.
  EXPECT_FALSE(pm::remove(one, "p1"));
  EXPECT_EQ(ids(one), Names{"p1"});
  pm::Config two = withIds({"p1", "p2"});
  // remove() changes active to "p2" while its argument refers to that same string; matching ids
  // after that change would hit the wrong profile.
  EXPECT_TRUE(pm::remove(two, two.active));  // the active id itself as the argument
  EXPECT_EQ(ids(two), Names{"p2"});
  EXPECT_EQ(two.active, "p2");

  EXPECT_EQ(thrown([&] { pm::duplicate(config, "p9", "x"); }),
            "java.lang.IllegalArgumentException: Controller profile not found: p9");
  // p1 was removed above, so active now names no profile. That is reported as a bad state, unlike
  // an unknown id passed as an argument.
  config.active = "p1";
  EXPECT_EQ(thrown([&] { config.current(); }),
            "java.lang.IllegalStateException: Controller profile in use not found: p1");
}

TEST(PadProfiles, LinksAndChoosesTheProfileOfAController) {
  pm::Config config = withIds({"p1", "p2", "p3"});
  config.profiles[0].device = "D";
  config.profiles[0].family = "xbox";
  config.profiles[2].device = "E";
  // A device belongs to one profile at a time, and so does a family: linking them to p2 clears
  // both on p1.
  pm::link(config, "p2", "D", "xbox");
  EXPECT_EQ(config.profiles[0].device, "");
  EXPECT_EQ(config.profiles[0].family, "");
  EXPECT_EQ(config.profiles[1].device, "D");
  EXPECT_EQ(config.profiles[1].family, "xbox");
  pm::link(config, "p1", "", "playstation");  // an empty device leaves the others' alone
  EXPECT_EQ(config.profiles[1].device, "D");
  EXPECT_EQ(config.profiles[2].device, "E");
  // The arguments may be fields of the profiles themselves.
  pm::link(config, "p3", config.profiles[1].device, config.profiles[0].family);
  // Linking clears the very fields passed as arguments, p2's device and p1's family, so their
  // values must be taken before the others are cleared.
  EXPECT_EQ(config.profiles[2].device, "D");
  EXPECT_EQ(config.profiles[2].family, "playstation");
  EXPECT_EQ(config.profiles[1].device, "");
  EXPECT_EQ(config.profiles[0].family, "");

  // Set directly because link() would take the family from the other profiles, and the lookup
  // needs several that share it.
  config.profiles[0].family = "playstation";
  config.profiles[1].family = "playstation";
  config.active = "p2";
  // The device decides first, then the first profile in the list with the family, even though the
  // active p2 shares it, and last the active profile.
  EXPECT_EQ(pm::profileFor(config, "D", "xbox"), "p3");
  EXPECT_EQ(pm::profileFor(config, "Z", "playstation"), "p1");
  EXPECT_EQ(pm::profileFor(config, "Z", "switch"), "p2");
  // Empty names match nothing; otherwise p1, whose device is empty, would be chosen before the
  // active p2.
  EXPECT_EQ(pm::profileFor(config, "", ""), "p2");

  pm::unlink(config, "p3");
  EXPECT_EQ(config.profiles[2].device, "");
  EXPECT_EQ(config.profiles[2].family, "");
  EXPECT_EQ(thrown([&] { pm::link(config, "p7", "D", ""); }),
            "java.lang.IllegalArgumentException: Controller profile not found: p7");
  EXPECT_EQ(thrown([&] { pm::unlink(config, "p7"); }),
            "java.lang.IllegalArgumentException: Controller profile not found: p7");
}

}  // namespace
}  // namespace orvek
