/*
 * Checks how a damage event in JSON becomes the lines of floating text shown for it. One event may
 * give several lines: the normal and bonus parts of a critical hit, one per element portion, and a
 * last one for lost mana. Parts worth zero give no line, and later lines get a larger offset so
 * that they don't overlap. Inconsistent events must be refused with an exact message, which
 * failure() hands back for comparison.
 */
#include "game/art/DamageText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/lang/exceptions.h"

namespace orvek {
namespace {

std::vector<DamageText::Line> of(const std::string& event) {
  return DamageText::of(droid::JSONObject(event));
}

// Returns the message of an IllegalArgumentException, or a marker no message equals, so an event
// that is wrongly accepted shows up as a mismatch. Other exception types pass through and fail the
// test.
std::string failure(const std::string& event) {
  try {
    of(event);
  } catch (const droid::IllegalArgumentException& e) {
    return e.what();
  }
  return "<no failure>";
}

TEST(DamageText, CriticalHitParts) {
  // The amount already includes the bonus: 30 with a bonus of 10 splits into 20 with readout 0 and
  // 10 with readout 1.
  auto lines = of(R"({"amount":30,"criticalBonusDamage":10,"critical":true})");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].amount, 20);
  EXPECT_EQ(lines[0].readout, 0);
  EXPECT_EQ(lines[1].amount, 10);
  EXPECT_EQ(lines[1].readout, 1);
  EXPECT_EQ(lines[0].color, 0xffffff);
  EXPECT_EQ(lines[1].color, 0xffffff);

  // When the bonus is the whole amount, the normal part is 0 and is left out; a bonus of 0 drops
  // the other line instead.
  lines = of(R"({"amount":30,"criticalBonusDamage":30,"critical":true})");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].readout, 1);
  lines = of(R"({"amount":30,"criticalBonusDamage":0,"critical":true})");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].readout, 0);

  // A bonus needs a critical hit and must lie between 0 and the amount.
  for (const char* bad : {R"({"amount":30,"criticalBonusDamage":10,"critical":false})",
                          R"({"amount":30,"criticalBonusDamage":31,"critical":true})",
                          R"({"amount":30,"criticalBonusDamage":-2,"critical":true})"}) {
    EXPECT_EQ(failure(bad), "Invalid critical damage breakdown") << bad;
  }
}

TEST(DamageText, ElementPortions) {
  const auto lines = of(
      R"({"amount":12,"damageParts":[{"amount":5,"element":"fire"},{"amount":7,"element":"ice"}]})");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].amount, 5);
  EXPECT_EQ(lines[0].color, 0xff8033);
  EXPECT_FLOAT_EQ(lines[0].offset, 0);
  EXPECT_EQ(lines[1].amount, 7);
  EXPECT_EQ(lines[1].color, 0x73ccff);
  EXPECT_FLOAT_EQ(lines[1].offset, 0.45f);
  EXPECT_FALSE(lines[0].counter);

  struct Case {
    const char* event;
    const char* message;
  };
  // Portions must be whole, positive, within int range and add up to the amount: 5 + 7 is 12, so
  // 11 is refused. An object in place of the array counts as empty.
  const Case cases[] = {
      {R"({"amount":11,"damageParts":[{"amount":5,"element":"fire"},{"amount":7,"element":"ice"}]})",
       "Damage portions do not match HP loss"},
      {R"({"amount":2.5,"damageParts":[{"amount":2.5,"element":"fire"}]})",
       "Invalid damage amount"},
      {R"({"amount":0,"damageParts":[{"amount":0,"element":"fire"}]})", "Invalid damage amount"},
      {R"({"amount":1,"damageParts":[{"amount":"lots","element":"fire"}]})",
       "Invalid damage amount"},
      {R"({"amount":1,"damageParts":[{"amount":3e9,"element":"fire"}]})", "Invalid damage amount"},
      {R"({"amount":1,"damageParts":[]})", "Empty damage breakdown"},
      {R"({"amount":1,"damageParts":{}})", "Empty damage breakdown"},
      {R"({"amount":1,"damageParts":[7]})", "Invalid damage portion"},
      {R"({"amount":1,"damageParts":[{"amount":1,"element":"acid"}]})",
       "Unknown damage element: acid"},
      {R"({"amount":3,"element":"acid"})", "Unknown damage element: acid"},
      {R"({"amount":3,"element":"fire","manaDamage":-1})", "Invalid mana loss"},
  };
  for (const Case& c : cases) EXPECT_EQ(failure(c.event), c.message) << c.event;
}

TEST(DamageText, PlainReflectedAndManaLines) {
  auto lines = of(R"({"amount":12.5,"element":"holy"})");
  ASSERT_EQ(lines.size(), 1u);
  // A plain amount may be fractional and its half rounds up, 12.5 to 13, whereas a portion of 2.5
  // is refused.
  EXPECT_EQ(lines[0].amount, 13);
  EXPECT_EQ(lines[0].color, 0xffff59);

  lines = of(R"({"amount":0,"element":"holy","manaDamage":3})");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_TRUE(lines[0].mana);
  // Without a health line before it, the mana line takes the first position.
  EXPECT_FLOAT_EQ(lines[0].offset, 0);

  lines = of(R"({"amount":8,"skillId":"reflection"})");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].amount, 8);
  EXPECT_EQ(lines[0].color, 0xb3a6cc);
  EXPECT_FLOAT_EQ(lines[0].offset, 0.9f);
  EXPECT_TRUE(lines[0].counter);

  lines = of(
      R"({"amount":12,"manaDamage":4.5,"damageParts":[{"amount":5,"element":"fire"},{"amount":7,"element":"ice"}]})");
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[2].amount, 5);
  EXPECT_EQ(lines[2].color, 0x4d94ff);
  // Third line, so two steps of 0.45.
  EXPECT_FLOAT_EQ(lines[2].offset, 0.9f);
  EXPECT_TRUE(lines[2].mana);
}

}  // namespace
}  // namespace orvek
