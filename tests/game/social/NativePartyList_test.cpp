// The party list's model: the party read from the state, its numbers, texts
// and members in sight, and the band at the HUD's left edge it is put in.
#include "game/social/NativePartyList.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "game/common/PlainText.h"
#include "game/core/intake_fixture.h"
#include "game/i18n/I18n.h"

namespace orvek {
namespace {

using droid::JSONObject;
using Bounds = NativeHudGeometry::Bounds;

// The status is pasted in as it stands, so it may be any JSON value, not just an object. What
// parse throws goes through to the caller.
std::optional<NativePartyList::Party> parsed(const std::string& status) {
  return NativePartyList::parse(JSONObject(R"({"partyStatus": )" + status + "}"));
}

// One member's fields as the party reads them.
NativePartyList::Member member(const std::string& fields) {
  const auto party = parsed(R"({"members": [)" + fields + "]}");
  // A non-fatal check, since ASSERT can't be used in a function that returns a value. Without a
  // party, a default member is returned so that the calling test can go on.
  EXPECT_TRUE(party.has_value()) << fields;
  return party ? party->members.at(0) : NativePartyList::Member{};
}

TEST(PartyListModel, NoPartyAndInvalidMembers) {
  EXPECT_FALSE(NativePartyList::parse(JSONObject(R"({"player": {}})")));
  // An empty list, a missing one, one of the wrong type and a status that is no object all mean no
  // party, without an error.
  for (const char* status : {R"({"members": []})", R"({})", R"({"members": {}})", R"(7)"}) {
    EXPECT_FALSE(parsed(status)) << status;
  }
  // An entry that is no object is an error instead, even after a good one: the party is refused as
  // a whole, not shortened.
  for (const char* status : {R"({"members": [1]})", R"({"members": [{"id": "a"}, "b"]})"}) {
    try {
      parsed(status);
      // Reached only if parse did not throw, which is then the failure.
      ADD_FAILURE() << status;
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), "Invalid party member");
    }
  }
}

TEST(PartyListModel, TheListTakesTheFirstMembersWithNamesCut) {
  // One member, exactly as many as are shown, one more, and far more: the result has min(n, SHOWN)
  // members.
  for (const int n : {1, NativePartyList::SHOWN, NativePartyList::SHOWN + 1, 5000}) {
    std::string members;
    for (int i = 0; i < n; ++i) {
      // The first name has 3000 letters, far over the limit, and the others have three.
      members += std::string(i ? "," : "") + R"({"id": "m)" + std::to_string(i) +
                 R"(", "name": ")" + std::string(i == 0 ? 3000 : 3, 'n') + R"("})";
    }
    // A member past the shown ones may be anything.
    if (n > NativePartyList::SHOWN) members += ", 7";
    const auto party = parsed(R"({"members": [)" + members + "]}");
    ASSERT_TRUE(party) << n;
    EXPECT_EQ(party->members.size(), static_cast<size_t>(std::min(n, NativePartyList::SHOWN)));
    EXPECT_EQ(party->members[0].name,
              plaintext::cut(std::string(3000, 'n'), plaintext::kNameUnits));
    EXPECT_EQ(party->members.back().id,
              "m" + std::to_string(std::min(n, NativePartyList::SHOWN) - 1));
  }
}

TEST(PartyListModel, MemberFields) {
  constexpr int64_t kTop = std::numeric_limits<int64_t>::max();
  struct Case {
    const char* fields;
    int64_t hp;
    double hpFraction;
    int64_t maxHp;
  } cases[] = {
      {R"({"hp": 99.2, "maxHp": 200})", 100, 99.2 / 200, 200},
      {R"({"hp": -0.5, "maxHp": 200})", 0, 0, 200},
      {R"({"hp": 1e300, "maxHp": 1e300})", kTop, 1, kTop},
      {R"({"hp": -1e300, "maxHp": 10})", std::numeric_limits<int64_t>::min(), 0, 10},
      {R"({"hp": "50", "maxHp": 100})", 0, 0, 100},
      {R"({"hp": 150, "maxHp": 100})", 150, 1, 100},
      {R"({"hp": 50, "maxHp": 0})", 50, 0, 0},
      {R"({"hp": 50, "maxHp": -4})", 50, 0, -4},
      {R"({"hp": 50})", 50, 0, 0},
      {R"({"hp": true, "maxHp": "100"})", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const NativePartyList::Member m = member(c.fields);
    EXPECT_EQ(m.hp, c.hp) << c.fields;
    EXPECT_DOUBLE_EQ(m.hpFraction, c.hpFraction) << c.fields;
    EXPECT_EQ(m.maxHp, c.maxHp) << c.fields;
  }

  const NativePartyList::Member given = member(
      R"({"id": 7, "name": "Ana", "leader": true, "eligible": false, "mp": 5, "maxMp": 20})");
  // A numeric id becomes its text, which is the form that members and entities are matched by.
  EXPECT_EQ(given.id, "7");
  EXPECT_EQ(given.name, "Ana");
  EXPECT_TRUE(given.leader);
  EXPECT_FALSE(given.eligible);
  EXPECT_EQ(given.mp, 5);
  EXPECT_DOUBLE_EQ(given.mpFraction, 0.25);
  // Only JSON booleans count.
  const NativePartyList::Member texts = member(R"({"leader": "true", "eligible": "false"})");
  EXPECT_FALSE(texts.leader);
  EXPECT_TRUE(texts.eligible);
  EXPECT_EQ(texts.name, "");
}

TEST(PartyListModel, SharedBlockAndWholeNumbers) {
  struct Case {
    const char* shared;
    bool isShared;
    bool active;
    std::optional<int64_t> bonus, min, max;
  } cases[] = {
      {R"({"active": true, "bonusPercent": 12.5, "minLevel": 5})", true, true, 13, {}, {}},
      {R"({"active": false, "bonusPercent": 10, "minLevel": 5, "maxLevel": 9})",
       true,
       false,
       {},
       5,
       9},
      {R"({"active": "true", "bonusPercent": 10})", true, false, {}, {}, {}},
      {R"({})", true, false, {}, {}, {}},
      {R"("yes")", false, false, {}, {}, {}},
  };
  for (const Case& c : cases) {
    const auto party =
        parsed(std::string(R"({"members": [{"id": "a"}], "shared": )") + c.shared + "}");
    ASSERT_TRUE(party) << c.shared;
    EXPECT_EQ(party->shared, c.isShared) << c.shared;
    EXPECT_EQ(party->active, c.active) << c.shared;
    EXPECT_EQ(party->bonusPercent, c.bonus) << c.shared;
    EXPECT_EQ(party->minLevel, c.min) << c.shared;
    EXPECT_EQ(party->maxLevel, c.max) << c.shared;
  }
  struct Whole {
    droid::Obj value;
    std::optional<int64_t> whole;
  } wholes[] = {{12.5, 13}, {-2.5, -2},        {-2.6, -3}, {7, 7}, {std::string("3"), {}},
                {true, {}}, {droid::Obj(), {}}};
  for (const Whole& w : wholes) {
    EXPECT_EQ(NativePartyList::whole(w.value), w.whole) << w.value.toString();
  }
}

TEST(PartyListModel, Heights) {
  // 4 units of padding, 23.5 for each row and 12 for the header: 4 + 70.5 + 12 = 86.5, and 4 +
  // 23.5 = 27.5 for one row without it.
  EXPECT_FLOAT_EQ(NativePartyList::height(3, true), 86.5f);
  EXPECT_FLOAT_EQ(NativePartyList::height(1, false), 27.5f);
}

TEST(PartyListModel, SightMatchesPlayersByTheirTextInByteOrder) {
  // Two members drop out: one whose entity is no player and one without an entity. The player "x"
  // is no member, and the 5 among the entities is passed over without an error.
  const JSONObject snapshot(R"({
    "partyStatus": {"members": [{"id": 7}, {"id": "b"}, {"id": "a"}, {"id": "Z"},
                                {"id": "\u00e9"}, {"id": "npc"}, {"id": "gone"}]},
    "entities": [{"id": "b", "kind": "player"}, {"id": 7, "kind": "player"},
                 {"id": "\u00e9", "kind": "player"}, {"id": "a", "kind": "player"},
                 {"id": "Z", "kind": "player"}, {"id": "npc", "kind": "npc"},
                 {"id": "x", "kind": "player"}, 5]})");
  const auto party = NativePartyList::parse(snapshot);
  ASSERT_TRUE(party);
  const std::set<std::string> seen = NativePartyList::sight(snapshot, *party);
  EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.end()),
            (std::vector<std::string>{"7", "Z", "a", "b", "\u00e9"}));
  // A state without entities leaves everyone out of sight and is no error.
  EXPECT_TRUE(NativePartyList::sight(JSONObject(R"({"partyStatus": {}})"), *party).empty());
}

TEST(PartyListModel, Layout) {
  const float N3 = NativePartyList::height(3, true);
  const float N5 = NativePartyList::height(5, true);
  struct Case {
    const char* name;
    float viewport;
    std::vector<Bounds> controls;
    int count;
    float top, bottom, scale;
  } cases[] = {
      {"no control", 400, {}, 3, 8, 392, 1},
      {"controls elsewhere", 400, {{200, 0, 50, 400}}, 3, 8, 392, 1},
      {"two overlapping", 400, {{20, 40, 50, 20}, {20, 0, 50, 30}}, 3, 66, 392, 1},
      {"right edge at 10", 400, {{0, 0, 10, 300}}, 3, 8, 392, 1},
      {"left edge at 122", 400, {{122, 0, 40, 300}}, 3, 8, 392, 1},
      {"room below", 400, {{30, 20, 50, 20}}, 3, 46, 392, 1},
      {"first that fits", 400, {{30, 20, 50, 20}, {30, 140, 50, 20}}, 3, 46, 134, 1},
      {"largest in the middle", 200, {{30, 20, 50, 20}, {30, 120, 50, 70}}, 5, 46, 114, 68 / N5},
      {"largest at the end", 100, {{30, 20, 50, 20}}, 3, 46, 92, 46 / N3},
      {"a control past the margin", 100, {{30, 20, 50, 20}, {30, 95, 50, 20}}, 3, 46, 89, 43 / N3},
  };
  for (const Case& c : cases) {
    const NativePartyList::Placement p =
        NativePartyList::layout(c.viewport, c.controls, c.count, true);
    const float n = NativePartyList::height(c.count, true);
    EXPECT_FLOAT_EQ(p.top, c.top) << c.name;
    EXPECT_FLOAT_EQ(p.bottom, c.bottom) << c.name;
    EXPECT_FLOAT_EQ(p.scale, c.scale) << c.name;
    EXPECT_FLOAT_EQ(p.x, 10) << c.name;
    EXPECT_FLOAT_EQ(p.y, c.top) << c.name;
    EXPECT_FLOAT_EQ(p.width, 112 * c.scale) << c.name;
    // The height comes from a scale that was itself divided in float, so a small difference is
    // allowed.
    EXPECT_NEAR(p.height, n * c.scale, 1e-4) << c.name;
  }

  // Paired by index with the viewports: one of 16, which the two margins use up, and one of 400
  // with a control over its full height in the list's strip.
  const std::vector<std::vector<Bounds>> full = {{}, {{20, 0, 60, 400}}};
  const float viewports[] = {16, 400};
  for (int i = 0; i < 2; ++i) {
    try {
      NativePartyList::layout(viewports[i], full[i], 3, true);
      ADD_FAILURE() << viewports[i];
    } catch (const droid::IllegalStateException& e) {
      EXPECT_STREQ(e.what(), "HUD has no free band for the party list");
    }
  }
}

// The texts need the translation service of the real activity.
class PartyListTexts : public test::InWorldTest {
 protected:
  I18n& i18n() { return *activity->i18n; }
};

TEST_F(PartyListTexts, HeaderAndLabel) {
  struct Case {
    const char* shared;
    std::string header;
  } cases[] = {
      {R"({"active": true, "bonusPercent": 12.5, "minLevel": 5, "maxLevel": 1200})",
       activity->t("party.list.bonus", "13") + " \u00B7 " +
           activity->t("party.list.range", "5", i18n().integer(1200))},
      {R"({"active": false, "bonusPercent": 10, "minLevel": 5, "maxLevel": 9})",
       activity->t("party.list.range", "5", "9")},
      {R"({"active": true, "bonusPercent": 10})", activity->t("party.list.bonus", "10")},
      {R"({})", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases) {
    const std::string shared = c.shared ? std::string(", \"shared\": ") + c.shared : "";
    const auto party = parsed(R"({"members": [{"id": "a"}])" + shared + "}");
    ASSERT_TRUE(party);
    EXPECT_EQ(NativePartyList::header(*party, i18n()), c.header) << (c.shared ? c.shared : "-");
  }

  // The label shows the rounded numbers: an hp of 1499.5 reads 1500.
  const std::string base = activity->t("party.list.member", "Ana", i18n().integer(1500),
                                       i18n().integer(2000), "0", "40");
  struct Label {
    const char* flags;
    std::string text;
  } labels[] = {
      {R"("leader": false, "eligible": true)", base},
      {R"("leader": true)", base + ", " + activity->t("party.list.leader")},
      {R"("eligible": false)", base + ", " + activity->t("party.list.ineligible")},
      {R"("leader": true, "eligible": false)", base + ", " + activity->t("party.list.leader") +
                                                   ", " + activity->t("party.list.ineligible")},
  };
  for (const Label& l : labels) {
    const NativePartyList::Member m = member(
        std::string(R"({"name": "Ana", "hp": 1499.5, "maxHp": 2000, "mp": 0, "maxMp": 40, )") +
        l.flags + "}");
    EXPECT_EQ(NativePartyList::label(m, i18n()), l.text) << l.flags;
  }
}

}  // namespace
}  // namespace orvek
