// The hunt history window on the real activity: newest first, eight to a
// page, its pages and their clamp, its rows, and server texts that have no
// translation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/text_view.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"

namespace orvek {
namespace {

// Puts history arrays into the hunts data, opens the history window and reads its rows back as
// text. The helper rows gives each entry its own index as stage, so the stage numbers that shown
// parses from the window reveal both the order and the page cut. The helper row composes the line
// expected for one entry. The tests reach the window through showHistory, history or the button in
// the hunts window.
class HuntsHistory : public test::HuntsTest {
 protected:
  // `count` rows: row i is stage i of c0, accepted.
  static std::string rows(int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
      out += std::string(i ? "," : "") + R"({"id": "c0", "action": "accepted", "stage": )" +
             std::to_string(i) + "}";
    }
    return out + "]";
  }
  std::string row(int stage, const std::string& action = "hunt.accepted",
                  const std::string& name = "Creature 0") {
    return name + " \u00B7 " + activity->t("hunt.stage") + " " + std::to_string(stage) +
           " \u00B7 " + activity->t(action);
  }
  // The stages of the rows shown, in order.
  std::vector<int> shown() {
    std::vector<int> out;
    const std::string prefix = "Creature 0 \u00B7 " + activity->t("hunt.stage") + " ";
    for (droid::View* v :
         all(root(), [](droid::View* v) { return dynamic_cast<droid::TextView*>(v) != nullptr; })) {
      const std::string text = static_cast<droid::TextView*>(v)->text.toString();
      // stoi reads the digits after the prefix and stops at the separator, so a row ending in "7 ·
      // ..." gives 7. Rows of other creatures do not match the prefix and are skipped.
      if (text.rfind(prefix, 0) == 0) out.push_back(std::stoi(text.substr(prefix.size())));
    }
    return out;
  }
};

TEST_F(HuntsHistory, PagesOfEightNewestFirst) {
  struct Case {
    int rows, page;
    std::vector<int> shown;
    int stored;
    bool pager;
  };
  // Twenty rows make pages of 8, 8 and 4, so page 5 is pulled back to 2, which holds stages 3 to
  // 0, and page -3 becomes 0. The stored column is historyPage after drawing: the clamped page is
  // written back. The pager appears from the ninth row on.
  const Case cases[] = {
      {0, 0, {}, 0, false},
      {8, 0, {7, 6, 5, 4, 3, 2, 1, 0}, 0, false},
      {9, 0, {8, 7, 6, 5, 4, 3, 2, 1}, 0, true},
      {9, 1, {0}, 1, true},
      {20, 5, {3, 2, 1, 0}, 2, true},
      {20, -3, {19, 18, 17, 16, 15, 14, 13, 12}, 0, true},
  };
  for (const Case& c : cases) {
    hunts().receive(full(species({"c0"}), R"("history": )" + rows(c.rows)));
    // Set after receive and right before the window is drawn, so the clamp is applied to exactly
    // this value.
    hunts().historyPage = c.page;
    hunts().showHistory();
    EXPECT_EQ(activity->windowKey, "huntHistory");
    EXPECT_EQ(shown(), c.shown) << c.rows << "/" << c.page;
    EXPECT_EQ(hunts().historyPage, c.stored) << c.rows << "/" << c.page;
    EXPECT_EQ(view("hunt.history.next") != nullptr, c.pager) << c.rows << "/" << c.page;
    EXPECT_TRUE(hasText(root(), activity->t("hunt.title")));
  }
}

TEST_F(HuntsHistory, TheArrowsAndTheWayBack) {
  hunts().receive(full(species({"c0"}), R"("history": )" + rows(9)));
  // Nine rows have pages 0 and 1, so a mere clamp would turn 4 into 1. Ending on 0 shows that the
  // button resets the page.
  hunts().historyPage = 4;
  textView(root(), activity->t("hunt.history"))->performClick();
  settle();
  EXPECT_EQ(hunts().historyPage, 0) << "the history button starts on the first page";
  // The arrow reopens the window from its own click.
  button("hunt.history.next")->performClick();
  settle();
  EXPECT_EQ(hunts().historyPage, 1);
  EXPECT_EQ(shown(), std::vector<int>{0});
  // On the last page the arrow stays in place but is disabled.
  EXPECT_FALSE(button("hunt.history.next")->isEnabled());
  textView(root(), activity->t("hunt.title"))->performClick();
  settle();
  EXPECT_EQ(activity->windowKey, "hunts");
}

TEST_F(HuntsHistory, RowsNameTheCreatureStageAndAction) {
  // c1 is named "Wolf" here, so its row shows that the name is looked up in the catalogue by id.
  catalogue({creature("c0", "Creature 0", 1), creature("c1", "Wolf", 1)});
  hunts().receive(full(species({"c0", "c1"}), R"("history": [
      {"id": "c1", "stage": 3, "action": "claimed"},
      {"id": "ghost", "stage": 1, "action": "abandoned"},
      {"stage": 2, "action": "accepted"}])"));
  hunts().history();
  EXPECT_TRUE(hasText(root(), row(3, "hunt.claimed", "Wolf")));
  // An unknown creature has no name; a row without stage reads 0.
  EXPECT_TRUE(hasText(root(), row(1, "hunt.abandoned", "")));
  // This entry has no id at all: the name is left empty and its stage 2 is still shown.
  EXPECT_TRUE(hasText(root(), row(2, "hunt.accepted", "")));
}

TEST_F(HuntsHistory, UntranslatedServerTextsShowAsTheyCame) {
  droid::JSONObject data = full(species({"c0"}), R"("history": [
      {"id": "c0", "stage": 1, "action": "hunt-zapped"}, {"id": "c0", "stage": 2, "action": ""},
      {"id": "c0", "stage": 3, "action": "hunt-zapped"}])");
  // An empty rank leaves nothing before the separator in the heading, and the window still opens.
  data.put("rank", std::string());
  hunts().receive(data);
  EXPECT_EQ(activity->windowKey, "hunts");
  EXPECT_TRUE(hasText(root(), "  \u25C6  0 " + activity->t("hunt.points")));
  hunts().history();
  EXPECT_EQ(activity->windowKey, "huntHistory");
  const std::string stage = "Creature 0 \u00B7 " + activity->t("hunt.stage") + " ";
  EXPECT_TRUE(hasText(root(), stage + "1 \u00B7 hunt-zapped"));
  EXPECT_TRUE(hasText(root(), stage + "2 \u00B7 "));
  // The unknown action stands in two rows and the window is drawn twice, yet the log must hold a
  // single line for it.
  hunts().history();
  EXPECT_EQ(logged("Untranslated hunting text: \"hunt-zapped\""), 1);
}

TEST_F(HuntsHistory, AnUntranslatedTextIsCutBeforeAPairItWouldSplit) {
  // Texts whose 80th UTF-16 unit starts a surrogate pair, ends one, or is
  // plain: the line holds whole characters only.
  const std::string face = "\U0001F600";
  // The cut is at 80 UTF-16 units, and the face takes two. After 79 letters it would fill units 80
  // and 81, so it is dropped whole and 79 letters remain. After 78 it fills units 79 and 80 and is
  // kept, while the tail goes.
  const struct {
    std::string action;
    std::string shown;
  } cases[] = {
      {std::string(79, 'a') + face + "tail", std::string(79, 'a')},
      {std::string(78, 'b') + face + "tail", std::string(78, 'b') + face},
      {std::string(200, 'c'), std::string(80, 'c')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    droid::JSONObject data = full(species({"c0"}), R"("history": [])");
    // The entry is built as an object and put into the array that data holds, so the action needs
    // no escaping in JSON text.
    data.optJSONArray("history").put(Json::obj("id", "c0", "stage", 1, "action", c.action));
    hunts().receive(data);
    hunts().history();
    ASSERT_EQ(activity->windowKey, "huntHistory");
    EXPECT_TRUE(
        hasText(root(), "Creature 0 \u00B7 " + activity->t("hunt.stage") + " 1 \u00B7 " + c.shown));
  }
}

}  // namespace
}  // namespace orvek
