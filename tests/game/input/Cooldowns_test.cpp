/*
 * Checks how the wait left on a skill, item or hotkey binding is worked out from the "cooldowns"
 * object of a player snapshot. A stored value is in seconds at the moment the snapshot arrived,
 * and the two times passed with it, in milliseconds, age it. The skill and binding readers choose
 * which keys to look up and then follow the same ageing and the same strictness about bad values.
 */
#include "game/input/Cooldowns.h"

#include <gtest/gtest.h>

#include <string>

#include "droid/lang/exceptions.h"

namespace orvek {
namespace {

// Takes the JSON text of the whole "cooldowns" value, so a test can store values of any kind in
// it.
droid::JSONObject player(const std::string& cooldowns) {
  return droid::JSONObject("{\"cooldowns\":" + cooldowns + "}");
}

TEST(Cooldowns, RemainingAgesTheSnapshotValue) {
  struct Case {
    const char* stored;
    long long elapsed;
    double left;
  };
  // 5 s after 2000 ms leaves 3, and after 6000 ms it stops at 0. A clock 700 ms behind the arrival
  // counts as no time passed, so the wait does not grow to 5.7. Negative and null values mean no
  // wait.
  const Case cases[] = {
      {"5", 2000, 3.0}, {"5", 6000, 0}, {"5", -700, 5.0}, {"2.5", 1000, 1.5},
      {"0", 0, 0},      {"-4", 0, 0},   {"null", 0, 0},
  };
  for (const Case& c : cases) {
    const auto p = player(std::string("{\"k\":") + c.stored + "}");
    EXPECT_DOUBLE_EQ(Cooldowns::remaining(p, "k", 10000, 10000 + c.elapsed), c.left)
        << c.stored << " after " << c.elapsed;
  }
  // No "cooldowns", one that is not an object, and an empty key all read as no wait instead of
  // throwing.
  EXPECT_EQ(Cooldowns::remaining(droid::JSONObject(), "k", 0, 0), 0);
  EXPECT_EQ(Cooldowns::remaining(droid::JSONObject("{\"cooldowns\":[1]}"), "k", 0, 0), 0);
  EXPECT_EQ(Cooldowns::remaining(player("{\"k\":5}"), "", 0, 0), 0);
}

TEST(Cooldowns, AValueThatIsNotANumberIsAnInconsistentSnapshot) {
  // Even "3" in quotes is refused: a string is not turned into a number.
  for (const char* bad : {"\"3\"", "true", "{}", "[]"}) {
    const auto p = player(std::string("{\"k\":") + bad + "}");
    try {
      Cooldowns::remaining(p, "k", 0, 0);
      ADD_FAILURE() << bad << " did not throw";
    } catch (const droid::IllegalArgumentException& e) {
      EXPECT_STREQ(e.what(), "Invalid cooldown snapshot: k") << bad;
    }
  }
  // The skill's own id has no entry here. The group's value is checked just as strictly, and the
  // message names the full "@group:" key.
  auto p = player("{\"@group:fire\":\"x\"}");
  const droid::JSONObject skill("{\"id\":\"bolt\",\"cooldownGroups\":{\"fire\":1}}");
  try {
    Cooldowns::skill(p, skill, 0, 0);
    ADD_FAILURE() << "a bad group value did not throw";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Invalid cooldown snapshot: @group:fire");
  }
}

TEST(Cooldowns, GroupsTakeTheLongestWait) {
  // The skill's own 1 s loses to the 4 s of its group "fire"; "ice" is not among its groups. A
  // group listed with value 0 still counts, but groups given as an array are not read, which
  // leaves 1.
  const auto p = player("{\"bolt\":1,\"@group:fire\":4,\"@group:ice\":2}");
  EXPECT_DOUBLE_EQ(
      Cooldowns::skill(p, droid::JSONObject("{\"id\":\"bolt\",\"cooldownGroups\":{\"fire\":0}}"), 0,
                       0),
      4.0);
  EXPECT_DOUBLE_EQ(
      Cooldowns::skill(p, droid::JSONObject("{\"id\":\"bolt\",\"cooldownGroups\":[\"fire\"]}"), 0,
                       0),
      1.0);
}

TEST(Cooldowns, BindingKeys) {
  const droid::JSONObject consumable("{\"id\":\"p1\",\"kind\":\"consumable\"}");
  const droid::JSONObject weapon("{\"id\":\"w1\",\"kind\":\"weapon\"}");
  const droid::JSONObject rune("{\"id\":\"r1\",\"kind\":\"rune\"}");
  const droid::JSONObject spellItem("{\"id\":\"r2\",\"kind\":\"scroll\",\"skillId\":\"heal\"}");
  const droid::JSONObject skill("{\"id\":\"bolt\"}");
  struct Case {
    const char* binding;
    const droid::JSONObject* item;
    const char* key;
  };
  // "i:" gives the text after the prefix, provided the item is a consumable, a rune or carries a
  // "skillId". "s:" gives the id of the object passed in, "bolt", and not the "other" in the
  // binding. An empty key means no wait.
  const Case cases[] = {
      {"i:", &consumable, ""},
      {"x:potion", &consumable, ""},
      {"i:potion", &consumable, "potion"},
      {"i:sword", &weapon, ""},
      {"i:stone", &rune, "stone"},
      {"i:scroll", &spellItem, "scroll"},
      {"s:other", &skill, "bolt"},
  };
  for (const Case& c : cases) EXPECT_EQ(Cooldowns::key(c.binding, *c.item), c.key) << c.binding;

  // 3 s less 1000 ms is 2. The group's 9 is left out because this consumable does not list
  // "drink".
  const auto p = player("{\"potion\":3,\"@group:drink\":9}");
  EXPECT_DOUBLE_EQ(Cooldowns::binding(p, "i:potion", consumable, 0, 1000), 2.0);
  // No key: the groups are not consulted.
  const droid::JSONObject grouped("{\"kind\":\"weapon\",\"cooldownGroups\":{\"drink\":1}}");
  EXPECT_EQ(Cooldowns::binding(p, "i:potion", grouped, 0, 0), 0);
}

}  // namespace
}  // namespace orvek
