// The party invitations that wait, read from the state: how many, and which
// of them a state brings new.
#include "game/social/PartyInvitations.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/common/PlainText.h"

namespace orvek {
namespace {

using droid::JSONObject;

JSONObject invites(const std::string& array) {
  return JSONObject(R"({"partyInvites": )" + array + "}");
}

// One tracker lives through the whole table, so each row is judged against the row before it and
// the order matters. Bia counts as new again in the fifth row only because the fourth left that
// invitation out: an id is forgotten once a state no longer lists it.
TEST(PartyInvitations, EachNewInvitationArrivesOnceAndAWelcomeOnlyRecords) {
  const std::string bia = R"({"id": "p-c2", "name": "Bia"})";
  const std::string caio = R"({"id": "p-c3", "name": "Caio"})";
  using Names = std::vector<std::string>;
  const struct {
    const char* what;
    std::string array;
    bool welcome;
    Names arrived;
    // The count includes repeats: of the six entries 7, null, "x", Caio, Caio and Bia, the three
    // objects count, giving 3, while nothing arrives because both ids were in the state before.
    int count;
  } steps[] = {
      {"a welcome with one waiting", "[" + bia + "]", true, {}, 1},
      {"the same again", "[" + bia + "]", false, {}, 1},
      {"a second one", "[" + bia + "," + caio + "]", false, {"Caio"}, 2},
      {"the oldest answered", "[" + caio + "]", false, {}, 1},
      {"the one answered sent again", "[" + caio + "," + bia + "]", false, {"Bia"}, 2},
      {"rows that are no objects, and one listed twice",
       R"([7, null, "x", )" + caio + "," + caio + "," + bia + "]",
       false,
       {},
       3},
      {"none", "[]", false, {}, 0},
      {"no list at all", "null", false, {}, 0},
      {"one without an id is known by its name", R"([{"name": "Rui"}])", false, {"Rui"}, 1},
  };
  PartyInvitations tracker;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    const JSONObject state = invites(step.array);
    EXPECT_EQ(tracker.accept(state, step.welcome), step.arrived);
    // The count is read from the state alone, so it is 1 even for the welcome, where nothing is
    // announced.
    EXPECT_EQ(PartyInvitations::count(state), step.count);
  }
}

TEST(PartyInvitations, AFloodIsReadToItsBoundWithNamesCut) {
  const std::string longName(5000, 'N');
  std::string array = "[";
  for (int i = 0; i < 5000; ++i) {
    // Only the first of the 5000 names is overlong; the others carry their index, which shows
    // below which entries were kept.
    array += std::string(i ? "," : "") + R"({"id": "p)" + std::to_string(i) + R"(", "name": ")" +
             (i == 0 ? longName : "I" + std::to_string(i)) + "\"}";
  }
  const JSONObject state = invites(array + "]");
  EXPECT_EQ(PartyInvitations::count(state), static_cast<int>(PartyInvitations::kRead));
  PartyInvitations tracker;
  const std::vector<std::string> arrived = tracker.accept(state, false);
  // Stops here on a wrong size, since front() and back() need a list that is not empty.
  ASSERT_EQ(arrived.size(), PartyInvitations::kRead);
  EXPECT_EQ(arrived.front(), plaintext::cut(longName, plaintext::kNameUnits));
  // The last name kept is that of index kRead - 1, so the bound keeps the head of the list in its
  // order and drops the tail.
  EXPECT_EQ(arrived.back(), "I" + std::to_string(PartyInvitations::kRead - 1));
}

}  // namespace
}  // namespace orvek
