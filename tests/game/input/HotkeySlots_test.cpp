// The hotkey slots of the real game activity and their per-character
// preference, and the choices a slot may be bound to.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/io.h"
#include "game/common/Json.h"
#include "game/diag/FailureLog.h"
#include "game/input/NativeBindingChoices.h"
#include "game/input/command_fixture.h"

namespace orvek {
namespace {

using droid::JSONObject;

// The tests drive the activity's slot commands and compare three things: the slots in memory, the
// text in the preferences, and what the player or the failure log is told. The fixture sets the
// account and character before any load, because the preference key is built from both. The
// choices a slot can take are tested separately on plain rows, without an activity.
class HotkeySlots : public test::CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    activity->account = "a1";
    activity->characterId = "c1";
  }
  std::string stored() { return activity->preferences->getString(kKey, "<none>"); }
  void store(const std::string& text) {
    activity->preferences->edit().putString(kKey, text).commit();
  }
  // Pads a short list with empty strings to eleven entries, so a case names only its leading
  // slots.
  static std::vector<std::string> eleven(std::vector<std::string> first) {
    first.resize(11);
    return first;
  }
  // Must match the account "a1" and character "c1" of SetUp; otherwise the tests would read a
  // preference the commands never touch.
  const std::string kKey = "character.a1.c1.slots";
};

TEST_F(HotkeySlots, LoadingReadsElevenAndDropsOldSkillBindingsOfTheHotbar) {
  // A leftover binding shows that loading replaces the slots even when nothing is stored.
  activity->commands().slots[4] = "i:old";
  activity->commands().loadSlots();
  EXPECT_EQ(activity->commands().slots, eleven({}));
  EXPECT_EQ(stored(), "<none>");  // nothing written

  struct Case {
    const char* stored;
    std::vector<std::string> slots;
    const char* after;  // the preference afterwards
  };
  // Twelve entries load as the first eleven, yet the stored text keeps its twelfth. A named
  // string, since the cases hold only pointers into it.
  const std::string twelve = R"(["1","2","3","4","5","6","7","8","9","10","11","12"])";
  // Only a dropped binding rewrites the preference. The first case keeps its spaces and three
  // entries; in the last, "s:fogo" at index 2 goes while "s:gelo" at index 8 stays, and the text
  // comes back compact with eleven entries.
  const std::vector<Case> cases = {
      {R"(["i:a", "", "i:b"])", eleven({"i:a", "", "i:b"}), R"(["i:a", "", "i:b"])"},
      {twelve.c_str(), {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11"}, twelve.c_str()},
      {R"(["i:a", "", "s:fogo", "", "", "", "", "", "s:gelo"])",
       eleven({"i:a", "", "", "", "", "", "", "", "s:gelo"}),
       R"(["i:a","","","","","","","","s:gelo","",""])"},
  };
  for (const Case& c : cases) {
    store(c.stored);
    activity->commands().loadSlots();
    EXPECT_EQ(activity->commands().slots, c.slots) << c.stored;
    EXPECT_EQ(stored(), c.after) << c.stored;
  }
}

// Unlike a missing preference, an unusable one is overwritten with eleven empty slots, and the
// player gets an error notice.
TEST_F(HotkeySlots, AStoredValueThatIsNoArrayIsRecordedAndReset) {
  store(R"({"slot": 1})");
  activity->commands().slots[0] = "i:x";
  activity->commands().loadSlots();
  EXPECT_EQ(activity->commands().slots, eleven({}));
  EXPECT_EQ(stored(), R"(["","","","","","","","","","",""])");
  EXPECT_EQ(notice(), error("main.error.saved_slots"));
  const droid::File log(droid::File(activity->getFilesDir()), FailureLog::FILE);
  std::vector<JSONObject> found;
  // Written by the failure log's writer thread.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls every 10 ms for up to 30 seconds. A read that throws counts as "not there yet", and each
  // pass scans the whole log, so a double entry found in one pass fails the count below.
  while (found.empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    try {
      for (const JSONObject& entry : FailureLog::read(log)) {
        if (entry.optString("message") == activity->t("main.error.saved_slots")) {
          found.push_back(entry);
        }
      }
    } catch (const std::exception&) {
    }
  }
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].optString("stage"), "game");
}

TEST_F(HotkeySlots, BindingWritesAllElevenAndChecksTheIndex) {
  activity->commands().bindSlot(0, "i:pocao");
  activity->commands().bindSlot(10, "i:runa");
  EXPECT_EQ(stored(), R"(["i:pocao","","","","","","","","","","i:runa"])");
  // The nearest indexes outside the valid range 0 to 10.
  for (const int index : {-1, 11}) {
    EXPECT_THROW(activity->commands().bindSlot(index, "i:x"), droid::IllegalArgumentException)
        << index;
  }
  // Saving an empty binding clears the slot and closes the open window; slot 10 keeps its rune.
  activity->windowKey = "binding";
  activity->commands().saveSlot(0, "");
  EXPECT_EQ(activity->commands().slots[0], "");
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_EQ(stored(), R"(["","","","","","","","","","","i:runa"])");
}

// The two "pocao" rows merge into the first one: 3 + 5 = 8, with the id and bag of "p1".
// Equipment, material and the row of quantity 0 give no choice, and "runa", which has no baseId,
// takes its id instead.
TEST(NativeBindingChoices, OneChoicePerKindWithTheSummedQuantity) {
  const std::vector<JSONObject> rows = Json::list(droid::JSONArray(R"([
    {"id": "p1", "baseId": "pocao", "kind": "consumable", "quantity": 3, "bag": "a"},
    {"id": "s1", "kind": "equipment", "quantity": 1},
    {"id": "runa", "kind": "rune", "quantity": 2},
    {"id": "m1", "baseId": "pedra", "kind": "material", "quantity": 9},
    {"id": "p0", "baseId": "vazio", "kind": "consumable", "quantity": 0},
    {"id": "p2", "baseId": "pocao", "kind": "consumable", "quantity": 5, "bag": "b"}])"));
  const std::vector<JSONObject> choices = NativeBindingChoices::of(rows);
  ASSERT_EQ(choices.size(), 2u);
  EXPECT_EQ(choices[0].toString(),
            R"({"id":"p1","baseId":"pocao","kind":"consumable","quantity":8,"bag":"a"})");
  EXPECT_EQ(rows[0].optInt("quantity", 0), 3);  // the rows stay as they were
  EXPECT_EQ(choices[1].optString("baseId"), "runa");
  EXPECT_EQ(NativeBindingChoices::binding(choices[1]), "i:runa");
  // The fallback to the id belongs to of(); binding() refuses a record without a baseId.
  EXPECT_THROW(NativeBindingChoices::binding(Json::obj("id", "x")),
               droid::IllegalArgumentException);

  // A baseId that is present but empty is refused, not replaced by the id.
  EXPECT_THROW(NativeBindingChoices::of(Json::list(droid::JSONArray(
                   R"([{"id": "p", "baseId": "", "kind": "rune", "quantity": 1}])"))),
               droid::IllegalArgumentException);
  // The sum 2147483647 + 1 exceeds an int and must throw, not wrap to a negative quantity.
  EXPECT_THROW(NativeBindingChoices::of(Json::list(droid::JSONArray(
                   R"([{"id": "p", "kind": "rune", "quantity": 2147483647},
                       {"id": "p", "kind": "rune", "quantity": 1}])"))),
               droid::ArithmeticException);
}

TEST(NativeBindingChoices, Pages) {
  // Fifteen choices fill a page, so 16 needs a second and 31 a third; an empty list still has one
  // page.
  const std::pair<int, int> cases[] = {{0, 1}, {15, 1}, {16, 2}, {30, 2}, {31, 3}};
  for (const auto& [count, pages] : cases) EXPECT_EQ(NativeBindingChoices::pages(count), pages);
}

}  // namespace
}  // namespace orvek
