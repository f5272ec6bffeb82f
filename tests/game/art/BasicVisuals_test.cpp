/*
 * Checks how a basic attack's kind, id and element are turned into the names of its projectile and
 * impact visuals, and which ids are refused. One table runs each case through both lookups, while
 * the refusal test compares whole messages through a helper that turns the exception into text.
 */
#include "game/art/BasicVisuals.h"

#include <gtest/gtest.h>

#include <string>

#include "droid/lang/exceptions.h"

namespace orvek {
namespace {

// Returns a marker when the id is accepted, so a missing refusal shows up as a readable mismatch.
// Exceptions of other types pass through and fail the test.
std::string failure(const std::string& id) {
  try {
    BasicVisuals::visual(id);
  } catch (const droid::IllegalArgumentException& e) {
    return e.what();
  }
  return "<no failure>";
}

TEST(BasicVisuals, ProjectilesAndImpacts) {
  struct Case {
    const char* kind;
    const char* id;
    const char* element;
    const char* projectile;
    const char* impact;
  };
  // A look named in a fourth field overrides both kind and element: stone gives a physical impact
  // even with fire. The native id names no such look, so slash and ice still decide.
  const Case cases[] = {
      {"slash", "$basic:a:b:c", "fire", "slash", "fire-impact"},
      {"slash", "$basic:a:b:c", "", "slash", "physical"},
      {"holy-slash", "$basic:a:b:c", "fire", "holy-slash", "fire-impact"},
      {"holy-slash", "$basic:a:b:c", "holy", "holy-slash", "paladin"},
      {"holy-slash", "$basic:a:b:c", "", "holy-slash", "paladin"},
      {"dagger", "$basic:a:b:c", "", "dagger", "poison"},
      {"death", "$basic:a:b:c", "shadow", "death", "death-impact"},
      {"dagger", "$basic:a:b:c:stone", "fire", "stone", "physical"},
      {"slash", "$basic:a:b:c:arcane-ray", "", "arcane-ray", "arcane-impact"},
      {"slash", "$basic::physical:physical:native:iron-fist-2", "ice", "slash", "ice-impact"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BasicVisuals::projectile(c.kind, c.id), c.projectile) << c.kind << " " << c.id;
    EXPECT_EQ(BasicVisuals::impact(c.kind, c.id, c.element), c.impact)
        << c.kind << " " << c.id << " " << c.element;
  }
}

TEST(BasicVisuals, RefusedIdsAndElements) {
  for (const char* id :
       {"$basic:a:b:c:bow", "$basic:a:b", "$basic:x:physical:physical:native:ok",
        "$basic::physical:physical:native:Iron", "$basic::physical:physical:native:a--b",
        "$basic::physical:physical:native:", "$basic:a:b:c:d:e:f"}) {
    EXPECT_EQ(failure(id), std::string("Unknown basic attack look: ") + id);
  }
  // A wrong prefix has its own message, separate from that of a malformed look.
  EXPECT_EQ(failure("$splash:a:b:c"), "Not a basic attack: $splash:a:b:c");
  EXPECT_EQ(failure("basic"), "Not a basic attack: basic");
  EXPECT_EQ(BasicVisuals::elementImpact(""), "physical");
  EXPECT_EQ(BasicVisuals::elementImpact("lightning"), "energy-impact");
  EXPECT_THROW(BasicVisuals::impact("slash", "$basic:a:b:c", "acid"),
               droid::IllegalArgumentException);
  EXPECT_TRUE(BasicVisuals::splash("$splash:fire"));
  EXPECT_FALSE(BasicVisuals::splash("$basic:fire"));
}

}  // namespace
}  // namespace orvek
