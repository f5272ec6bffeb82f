/*
 * Feeds potion effects as JSON text through PotionText::of and checks the lines that come back. A
 * health or mana potion gives an optional amount line first and the exclamation last, and any
 * other effect gives an empty list. Each row stands alone, so rows can be added in any order.
 */
#include "game/labels/PotionText.h"

#include <gtest/gtest.h>

#include <string>

namespace orvek {
namespace {

TEST(PotionText, AmountLineThenExclamation) {
  struct Case {
    const char* effect;
    const char* amountText;  // "" when only the exclamation is shown
    int color;
  };
  // The amount is rounded before its sign is judged: 249.5 shows as +250, while 0.4 becomes 0 and
  // loses its line. 1e30 stops at the largest 64-bit value.
  const Case cases[] = {
      {R"({"fx":"potion","type":"health","amount":249.5})", "+250", PotionText::HEALTH},
      {R"({"fx":"potion","type":"mana","amount":40})", "+40", PotionText::MANA},
      {R"({"fx":"potion","type":"mana","amount":1234567})", "+1234567", PotionText::MANA},
      {R"({"fx":"potion","type":"health","amount":1e30})", "+9223372036854775807",
       PotionText::HEALTH},
      {R"({"fx":"potion","type":"health","amount":0.4})", "", 0},
      {R"({"fx":"potion","type":"health","amount":0})", "", 0},
      {R"({"fx":"potion","type":"health","amount":-3})", "", 0},
      {R"({"fx":"potion","type":"health","amount":-1e300})", "", 0},
      {R"({"fx":"potion","type":"health","amount":-1e30})", "", 0},
      {R"({"fx":"potion","type":"health"})", "", 0},
      {R"({"fx":"potion","type":"health","amount":"lots"})", "", 0},
  };
  for (const Case& c : cases) {
    const auto lines = PotionText::of(droid::JSONObject(c.effect));
    const bool withAmount = *c.amountText != '\0';
    // This must be an ASSERT: after a wrong count, lines[0] or lines.back() could read an empty
    // list.
    ASSERT_EQ(lines.size(), withAmount ? 2u : 1u) << c.effect;
    if (withAmount) {
      EXPECT_EQ(lines[0].text, c.amountText);
      EXPECT_EQ(lines[0].color, c.color);
      EXPECT_EQ(lines[0].lift, 0.0f);
    }
    EXPECT_EQ(lines.back().text, "Aaaah...");
    EXPECT_EQ(lines.back().color, 0xFE6500);
    EXPECT_FLOAT_EQ(lines.back().lift, 0.6f);
  }
}

TEST(PotionText, OtherEffectsGiveNothing) {
  // Both fx and type are matched with their case.
  for (const char* effect :
       {R"({"fx":"Potion","type":"health","amount":5})", R"({"fx":"potion","type":"Health"})",
        R"({"fx":"potion","type":"stamina","amount":5})", R"({"fx":"potion","amount":5})",
        R"({"fx":"","type":"mana"})", R"({})"}) {
    EXPECT_TRUE(PotionText::of(droid::JSONObject(effect)).empty()) << effect;
  }
}

}  // namespace
}  // namespace orvek
