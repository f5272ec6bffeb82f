/*
 * Checks the two forms an `originTitle` value can take: an object with two flags and three
 * bonuses, which `worn` reads when its second argument is true, and a plain boolean, which it
 * reads when that argument is false. The cases build small JSON actors and pass them straight to
 * the functions of `OriginTitle`. Refusals are compared by their full message, so a change in the
 * wording or in the quoted value fails them.
 */
#include "game/character/OriginTitle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "support/error_of.h"

namespace orvek {
namespace {

// The message of the IllegalStateException that `run` throws; "" when it
// throws none.
droid::JSONObject player(const std::string& title) {
  // The title is spliced in as raw JSON, so `true` or `null` becomes a bare value and not a
  // string; the argument must itself be valid JSON.
  return droid::JSONObject(R"({"id": "me", "originTitle": )" + title + "}");
}

// Three different amounts, one of them fractional, so a mixed-up key or a cut to whole numbers
// shows in the result.
const std::string kOwned =
    R"({"owned": true, "active": false, "bonus": {"attack": 10, "drop": 5, "experience": 12.5}})";

TEST(OriginTitleTest, TheStateIsValidatedWhole) {
  const droid::JSONObject owned = player(kOwned);
  EXPECT_TRUE(OriginTitle::owned(owned));
  EXPECT_FALSE(OriginTitle::active(owned));
  // The same nested object comes back, not a copy of it.
  EXPECT_EQ(OriginTitle::state(owned).identity(), owned.optJSONObject("originTitle").identity());
  std::vector<double> bonuses;
  for (const std::string& key : OriginTitle::BONUSES)
    bonuses.push_back(OriginTitle::bonus(owned, key));
  EXPECT_EQ(bonuses, (std::vector<double>{10, 5, 12.5}));
  // Owning the title is not enough: `worn` follows the active flag, which is false here.
  EXPECT_FALSE(OriginTitle::worn(owned, true));

  // Every operation on an invalid title fails with the whole value.
  for (const std::string& title : std::vector<std::string>{
           R"({"owned":false,"active":true,"bonus":{"attack":1,"drop":1,"experience":1}})",
           R"({"owned":true,"active":true,"bonus":{"attack":1,"drop":1,"experience":1,"luck":1}})",
           R"({"owned":true,"active":false,"bonus":{"attack":1,"drop":1}})",
           R"({"owned":true,"active":false,"bonus":{"attack":1,"drop":"5","experience":1}})",
           R"({"owned":true,"active":false,"bonus":{"attack":1,"luck":1,"experience":1}})",
           R"({"owned":1,"active":false,"bonus":{"attack":1,"drop":1,"experience":1}})",
           R"({"owned":true,"bonus":{"attack":1,"drop":1,"experience":1}})",
           R"({"owned":true,"active":false,"bonus":[1,2,3]})", R"(true)", R"(null)"}) {
    // The rows break one rule each: active without being owned, an extra, missing, mistyped or
    // misnamed bonus, a flag that is a number or absent, a bonus that is an array, and a title
    // that is no object.
    const droid::JSONObject invalid = player(title);
    // The message quotes the value as it is written back to text, so the rows above are compact
    // JSON, without spaces.
    const std::string expected = "Título Orvek Origin inválido: " + title;
    EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] { OriginTitle::state(invalid); }),
              expected);
    EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] { OriginTitle::active(invalid); }),
              expected);
    EXPECT_EQ(
        ::test::failure<droid::IllegalStateException>([&] { OriginTitle::worn(invalid, true); }),
        expected);
    EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] { OriginTitle::toggle(invalid); }),
              expected);
    // The first title is valid, so the refusal can only come from checking the second.
    EXPECT_EQ(
        ::test::failure<droid::IllegalStateException>([&] { OriginTitle::same(owned, invalid); }),
        expected);
  }
  // A missing title is refused with the same text as an explicit null.
  const droid::JSONObject none(R"({"id": "me"})");
  EXPECT_EQ(::test::failure<droid::IllegalStateException>([&] { OriginTitle::owned(none); }),
            "Título Orvek Origin inválido: null");
  EXPECT_EQ(
      ::test::failure<droid::IllegalStateException>([&] { OriginTitle::bonus(none, "drop"); }),
      "Título Orvek Origin inválido: null");
}

TEST(OriginTitleTest, AnotherActorShowsItsBoolean) {
  struct Row {
    const char* actor;
    bool worn;
    const char* refused;  // nullptr: taken
  };
  // An absent key means not worn, while an explicit null is refused; 1 does not pass for true.
  for (const Row& row : std::vector<Row>{
           {R"({"kind": "player"})", false, nullptr},
           {R"({"kind": "player", "originTitle": true})", true, nullptr},
           {R"({"kind": "player", "originTitle": false})", false, nullptr},
           {R"({"kind": "player", "originTitle": 1})", false, "Título Orvek Origin inválido: 1"},
           {R"({"kind": "player", "originTitle": null})", false,
            "Título Orvek Origin inválido: null"},
       }) {
    const droid::JSONObject actor(row.actor);
    if (row.refused) {
      EXPECT_EQ(
          ::test::failure<droid::IllegalStateException>([&] { OriginTitle::worn(actor, false); }),
          row.refused)
          << row.actor;
    } else {
      EXPECT_EQ(OriginTitle::worn(actor, false), row.worn) << row.actor;
    }
  }
}

TEST(OriginTitleTest, SameComparesFlagsAndBonusesAndToggleFlips) {
  const auto with = [](const char* owned, const char* active, const char* bonus) {
    return player(std::string(R"({"owned": )") + owned + R"(, "active": )" + active +
                  R"(, "bonus": )" + bonus + "}");
  };
  const char* base = R"({"attack": 1, "drop": 2, "experience": 3})";
  const droid::JSONObject first = with("true", "false", base);
  // 1 and 1.0 are the same number; the key order does not matter.
  EXPECT_TRUE(OriginTitle::same(
      first, with("true", "false", R"({"experience": 3.0, "attack": 1.0, "drop": 2})")));
  // 2 against 2.5 would look equal if the bonuses were compared as integers.
  EXPECT_FALSE(OriginTitle::same(first, with("true", "false", R"({"attack": 1, "drop": 2.5,
                                                           "experience": 3})")));
  EXPECT_FALSE(OriginTitle::same(first, with("true", "true", base)));
  EXPECT_FALSE(OriginTitle::same(first, with("false", "false", base)));

  // The result holds just the flipped flag, not the whole title.
  EXPECT_EQ(OriginTitle::toggle(first).toString(), R"({"active":true})");
  EXPECT_EQ(OriginTitle::toggle(with("true", "true", base)).toString(), R"({"active":false})");
  EXPECT_TRUE(OriginTitle::worn(with("true", "true", base), true));
}

}  // namespace
}  // namespace orvek
