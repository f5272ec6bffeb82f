// The hunts window on the real activity: its two shapes, the search, level
// and strength controls, the category tabs, the reputation line and the
// hunters button against the local world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/progress.h"
#include "droid/view/spinner.h"
#include "game/common/Json.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"
#include "game/input/local_world_session.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

class HuntsWindow : public test::HuntsTest {
 protected:
  std::vector<std::string> ids(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("c" + std::to_string(i));
    return out;
  }
  std::vector<droid::EditText*> fields() {
    std::vector<droid::EditText*> out;
    for (droid::View* v :
         all(root(), [](droid::View* v) { return dynamic_cast<droid::EditText*>(v) != nullptr; })) {
      out.push_back(static_cast<droid::EditText*>(v));
    }
    return out;
  }
  droid::Spinner* strengthBox() {
    return dynamic_cast<droid::Spinner*>(
        find(root(), [](droid::View* v) { return dynamic_cast<droid::Spinner*>(v) != nullptr; }));
  }
  std::vector<droid::ProgressBar*> bars() {
    std::vector<droid::ProgressBar*> out;
    for (droid::View* v : all(root(), [](droid::View* v) {
           return dynamic_cast<droid::ProgressBar*>(v) != nullptr;
         })) {
      out.push_back(static_cast<droid::ProgressBar*>(v));
    }
    return out;
  }
  static void type(droid::EditText* field, const std::string& text) {
    for (char c : text) field->onCharTyped(static_cast<char32_t>(c));
  }
};

TEST_F(HuntsWindow, LandscapeShowsOneTabRowAboveTheListBesideTheContract) {
  hunts().receive(full(species(ids(2))));
  droid::View* tab = view("hunt.tab.all");
  ASSERT_NE(tab, nullptr);
  droid::ViewGroup* row = tab->getParent();
  for (const std::string& key : NativeHunts::CATEGORIES) {
    EXPECT_EQ(view("hunt.tab." + key)->getParent(), row) << key;
  }
  // The tab row's column comes first in the content, above the main row,
  // which scrolls on its own: the commands under it stay in place.
  droid::ViewGroup* content = row->getParent()->getParent();
  droid::View* panel = hunts().list->getParent();
  droid::View* controls = panel->getParent();
  droid::ViewGroup* main = controls->getParent();
  droid::ViewGroup* scroller = main->getParent();
  ASSERT_EQ(scroller->getParent(), content);
  EXPECT_EQ(scroller->getTag().toString(), NativeGameplayWindows::SCROLLS_TAG);
  EXPECT_EQ(content->getChildAt(0), row->getParent());
  ASSERT_TRUE(hunts().actions);
  EXPECT_FALSE(within(scroller, hunts().actions.get()));
  EXPECT_TRUE(within(hunts().actions.get(), textView(root(), activity->t("hunt.accept"))));
  EXPECT_EQ(params(controls).width, 0);
  EXPECT_FLOAT_EQ(params(controls).weight, 0.9f);
  EXPECT_EQ(params(hunts().list.get()).height, activity->hu(204));
  EXPECT_EQ(params(hunts().pager.get()).height, activity->hu(46));
  ASSERT_EQ(hunts().contract->getParent(), main);
  EXPECT_FLOAT_EQ(params(hunts().contract.get()).weight, 1.25f);
  EXPECT_EQ(params(hunts().contract.get()).leftMargin, activity->hu(8));
  EXPECT_EQ(activity->openDialog ? activity->windowKey : "", "hunts");
}

// The contract's commands read whole inside the window, unscrolled, at
// every size, over a contract with rewards, titles and items.
TEST_F(HuntsWindow, TheCommandsStayWholeInViewAtEverySize) {
  const std::string offer = R"({"goal": 5, "xp": 60, "gold": 80, "points": 90,
      "titles": [{"en": "Rat Hunter"}], "items": [{"id": "pocao_vida", "quantity": 3}]})";
  const droid::JSONObject data = full(R"({"c0": {"difficulty": 1, "regions": ["A", "B"],
      "offers": [{"goal": 2}, )" + offer + R"(, {"goal": 10}, {"goal": 20}]},
      "c1": {"difficulty": 2, "offers": [{"goal": 8}]}})",
                                      R"("active": {"c0": {"stage": 2, "offer": )" + offer +
                                          R"(, "count": 1, "token": 77}}, "claimed": {"c0": 1})");
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{
           {1280, 720}, {1920, 1080}, {1024, 640}, {800, 600}, {720, 1280}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    screen(w, h);
    hunts().receive(data);
    // In portrait the contract shows in place of the list.
    hunts().listing = false;
    hunts().show();
    settle();
    droid::View* area = view(NativeGameplayWindows::CONTENT_TAG);
    ASSERT_TRUE(area);
    for (const char* key : {"hunt.accept", "hunt.cancel", "hunt.collect"}) {
      const std::string name = activity->t(key);
      droid::View* button = find(root(), [&](droid::View* v) {
        auto* b = dynamic_cast<droid::Button*>(v);
        return b && (b->text.toString() == name || b->contentDescription == name);
      });
      ASSERT_TRUE(button) << key;
      // Its box in the content area's coordinates, as drawn.
      int x = 0, y = 0;
      for (droid::View* v = button; v && v != area; v = v->getParent()) {
        x += v->getLeft() - (v->getParent() ? v->getParent()->getScrollX() : 0);
        y += v->getTop() - (v->getParent() ? v->getParent()->getScrollY() : 0);
      }
      EXPECT_GE(x, 0) << key;
      EXPECT_GE(y, 0) << key;
      EXPECT_LE(x + button->getWidth(), area->getWidth()) << key;
      EXPECT_LE(y + button->getHeight(), area->getHeight()) << key;
    }
    activity->closeDialog();
    settle();
  }
}

TEST_F(HuntsWindow, PortraitShowsTheListOrTheContract) {
  screen(720, 1280);
  hunts().receive(full(species(ids(2))));
  droid::View* controls = hunts().list->getParent()->getParent();
  // Two tab rows inside the controls, between the search row and strength.
  droid::ViewGroup* first = view("hunt.tab.all")->getParent();
  EXPECT_EQ(view("hunt.tab.available")->getParent(), first);
  droid::ViewGroup* second = view("hunt.tab.active")->getParent();
  EXPECT_NE(second, first);
  EXPECT_EQ(view("hunt.tab.finished")->getParent(), second);
  EXPECT_TRUE(within(controls, first));
  EXPECT_EQ(params(hunts().list.get()).height, activity->hu(340));
  EXPECT_TRUE(hunts().listing);
  EXPECT_FALSE(within(root(), hunts().contract.get()));

  // The contract mode: the contract and the footer only.
  hunts().listing = false;
  hunts().show();
  EXPECT_FALSE(within(root(), hunts().list.get()));
  EXPECT_EQ(view("hunt.tab.all"), nullptr);
  EXPECT_TRUE(fields().empty());
  droid::ViewGroup* main = hunts().contract->getParent();
  EXPECT_EQ(main->getChildCount(), 1);
  EXPECT_EQ(main->getParent()->getChildCount(), 2) << "the main column and the footer";
  EXPECT_TRUE(hasText(root(), activity->t("hunt.history")));
}

TEST_F(HuntsWindow, TheSearchAndLevelFieldsRedrawTheListFromTheFirstPage) {
  catalogue(creatures(12));
  screen(720, 1280);
  hunts().receive(full(species(ids(12))));
  std::vector<droid::EditText*> boxes = fields();
  ASSERT_EQ(boxes.size(), 2u);
  droid::EditText* search = boxes[0];
  droid::EditText* level = boxes[1];
  EXPECT_EQ(level->contentDescription, activity->t("hunt.level"));

  hunts().page = 2;
  type(search, "Creature 1");
  EXPECT_EQ(hunts().query, "Creature 1");
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), (std::vector<std::string>{"c1", "c10", "c11"}));
  search->setText("");

  // Letters never reach the level; eight digits filter by the first seven.
  type(level, "a");
  EXPECT_EQ(level->text.toString(), "");
  EXPECT_EQ(hunts().level, 0);
  type(level, "00000033");
  EXPECT_EQ(hunts().level, 3);
  EXPECT_EQ(entries(), (std::vector<std::string>{"c0", "c1", "c2"}));
  type(level, "9");
  EXPECT_EQ(hunts().level, 3) << "digits past the seventh do not count";

  // A rebuild writes the texts back and keeps the page.
  hunts().show();
  EXPECT_EQ(fields()[1]->text.toString(), "3");
  hunts().level = 0;
  hunts().query = "Creature";
  hunts().page = 1;
  hunts().show();
  boxes = fields();
  EXPECT_EQ(boxes[0]->text.toString(), "Creature");
  EXPECT_EQ(boxes[1]->text.toString(), "");
  EXPECT_EQ(hunts().page, 1);
  EXPECT_EQ(entries(), (std::vector<std::string>{"c5", "c6", "c7", "c8", "c9"}));
}

TEST_F(HuntsWindow, StrengthOptionsAreBoundedAndTheFilterExact) {
  catalogue({creature("easy", "Easy", 1), creature("top", "Top", 1), creature("huge", "Huge", 1)});
  screen(720, 1280);
  hunts().receive(full(
      R"({"easy": {"difficulty": 1}, "top": {"difficulty": 100}, "huge": {"difficulty": 1000000000}})"));
  droid::Spinner* box = strengthBox();
  ASSERT_NE(box, nullptr);
  ASSERT_EQ(box->getAdapter()->getCount(), 101);
  EXPECT_EQ(box->getAdapter()->getItem(0), activity->t("hunt.strength"));
  EXPECT_EQ(box->getAdapter()->getItem(100), "\u25C6 100");
  EXPECT_EQ(logged("Hunting difficulty 1000000000 above the strength options"), 1);
  hunts().show();
  EXPECT_EQ(logged("Hunting difficulty 1000000000 above the strength options"), 1) << "once";

  // Choosing a strength shows the exact difficulty from the first page;
  // choosing it again does nothing.
  settle();
  box = strengthBox();
  hunts().page = 3;
  box->setSelection(100);
  settle();
  advance(0);
  EXPECT_EQ(hunts().strength, 100);
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"top"});
  hunts().page = 3;
  box->itemSelectedListener->onItemSelected(box, nullptr, 100, 100);
  EXPECT_EQ(hunts().page, 3);
  box->itemSelectedListener->onItemSelected(box, nullptr, 1, 1);
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"easy"});
}

TEST_F(HuntsWindow, ATabRestylesTheTabsInPlaceAndRedrawsTheList) {
  screen(720, 1280);
  hunts().receive(full(species(ids(3)), R"("active": {"c1": {"stage": 1}})"));
  droid::Dialog* window = activity->openDialog.get();
  hunts().page = 1;
  button("hunt.tab.active")->performClick();
  EXPECT_EQ(activity->openDialog.get(), window) << "not reopened";
  EXPECT_EQ(hunts().category, 2);
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"c1"});
  for (const std::string& key : NativeHunts::CATEGORIES) {
    EXPECT_EQ(button("hunt.tab." + key)->isSelected(), key == "active") << key;
  }
}

TEST_F(HuntsWindow, TheReputationBarRunsFromTheRankToTheNext) {
  struct Case {
    const char* extra;
    int max, progress;
  };
  const Case cases[] = {
      {R"("rankStart": 100, "nextRank": 250, "reputation": 160)", 150, 60},
      {R"("rankStart": 250, "nextRank": 250, "reputation": 260)", -1, -1},
      // Beyond any range: read saturated, the bar stays whole.
      {R"("rankStart": -9223372036854775808, "nextRank": 9223372036854775807,
          "reputation": 1e300)",
       2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    hunts().receive(full("{}", c.extra));
    std::vector<droid::ProgressBar*> found = bars();
    if (c.max < 0) {
      EXPECT_TRUE(found.empty()) << c.extra;
      continue;
    }
    ASSERT_EQ(found.size(), 1u) << c.extra;
    EXPECT_EQ(found[0]->getMax(), c.max) << c.extra;
    EXPECT_EQ(found[0]->getProgress(), c.progress) << c.extra;
  }
  // The rank line: the rank's name, the points, grouped.
  hunts().receive(full("{}", R"("points": 12345)"));
  EXPECT_TRUE(hasText(
      root(), activity->t("hunt.rank.novice") + "  \u25C6  12,345 " + activity->t("hunt.points")));
  // The rank is said of the player: a woman's in the feminine.
  const struct {
    const char* code;
    const char* sex;
    const char* line;
  } ranks[] = {
      {"pt-BR", "female", "Caçadora novata  \u25C6  12.345 pontos de caça"},
      {"pt-BR", "male", "Caçador novato  \u25C6  12.345 pontos de caça"},
      {"es", "female", "Cazadora novata  \u25C6  12.345 puntos de caza"},
  };
  for (const auto& r : ranks) {
    activity->i18n->setLanguage(r.code);
    snapshot(std::string(R"({"player": {"sex": ")") + r.sex + "\"}}");
    hunts().receive(full("{}", R"("points": 12345)"));
    EXPECT_TRUE(hasText(root(), r.line)) << r.code << " " << r.sex;
  }
  // One point is counted in the singular.
  hunts().receive(full("{}", R"("points": 1)"));
  EXPECT_TRUE(hasText(root(), "Cazadora novata  \u25C6  1 punto de caza"));
  activity->i18n->setLanguage("en");
}

TEST_F(HuntsWindow, TheHuntersButtonAsksForTheHuntersRanking) {
  test::WorldSession world;
  activity->socket = world.socket;
  hunts().receive(full(species(ids(1))));
  textView(root(), activity->t("hunt.hunters"))->performClick();
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  ASSERT_GT(id, 0);
  EXPECT_EQ(
      Json::object(world.action(id), "action").toString(),
      R"({"view":"ranking","mode":"hunters","type":"socialView","language":"en","terrainKey":""})");
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
