// The hunts window on the real activity: its two shapes, the search, level
// and strength controls, the category tabs, the reputation line and the
// hunters button against the local world.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/edit_text.h"
#include "droid/view/progress.h"
#include "droid/view/scroll_view.h"
#include "droid/view/spinner.h"
#include "droid/view/view_misc.h"
#include "game/common/Json.h"
#include "game/features/NativeHunts.h"
#include "game/features/hunts_fixture.h"
#include "game/i18n/I18n.h"
#include "game/input/local_world_session.h"
#include "game/support/text_fit.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

// Feeds the hunts window through receive() and reads the view tree it builds, next to the state
// that NativeHunts keeps: query, level, strength, category and page. The helpers look widgets up
// by type from the root and measure whether a view is really visible. The screen size has to be
// set before the build that should use it, and a mode written straight to the state shows after
// show(). Positions are measured after settle(). Views found before a rebuild belong to the old
// tree, so the tests look them up again.
class HuntsWindow : public test::HuntsTest {
 protected:
  // Ids count from zero, so ids(3) gives c0, c1 and c2.
  std::vector<std::string> ids(int count) {
    std::vector<std::string> out;
    for (int i = 0; i < count; ++i) out.push_back("c" + std::to_string(i));
    return out;
  }
  // The fields come in the order all() finds them, and the search test relies on it: the search is
  // at 0 and the level at 1. The predicate has already proved the type, so a static_cast is enough
  // for the result.
  std::vector<droid::EditText*> fields() {
    std::vector<droid::EditText*> out;
    for (droid::View* v :
         all(root(), [](droid::View* v) { return dynamic_cast<droid::EditText*>(v) != nullptr; })) {
      out.push_back(static_cast<droid::EditText*>(v));
    }
    return out;
  }
  // Null when the window has no strength box, so callers check the result before using it.
  droid::Spinner* strengthBox() {
    return dynamic_cast<droid::Spinner*>(
        find(root(), [](droid::View* v) { return dynamic_cast<droid::Spinner*>(v) != nullptr; }));
  }
  // Collects progress bars from the whole window, a contract's as well as the reputation's. A test
  // that expects a single bar therefore sends data without species.
  std::vector<droid::ProgressBar*> bars() {
    std::vector<droid::ProgressBar*> out;
    for (droid::View* v : all(root(), [](droid::View* v) {
           return dynamic_cast<droid::ProgressBar*>(v) != nullptr;
         })) {
      out.push_back(static_cast<droid::ProgressBar*>(v));
    }
    return out;
  }
  // The view lies whole inside each of its parents up to `area`, as
  // drawn: a part scrolled or laid out past a parent's edges is hidden.
  static bool inView(droid::View* view, droid::View* area) {
    // x and y hold the view's corner in the coordinates of the parent being checked. A step up
    // adds the child's offset and takes off the parent's scroll: a view at top 50 in a parent
    // scrolled by 60 lies at -10, so it is cut off.
    int x = 0, y = 0;
    for (droid::View* v = view; v != area; v = v->getParent()) {
      droid::ViewGroup* parent = v->getParent();
      // The root was passed without meeting the area, so the view does not lie inside it.
      if (!parent) return false;
      x += v->getLeft() - parent->getScrollX();
      y += v->getTop() - parent->getScrollY();
      if (x < 0 || y < 0 || x + view->getWidth() > parent->getWidth() ||
          y + view->getHeight() > parent->getHeight()) {
        return false;
      }
    }
    return true;
  }
  // Sends the text one character at a time, as typing does, so the field can refuse a character or
  // react to it. Each byte becomes one code point, which holds for plain ASCII alone.
  static void type(droid::EditText* field, const std::string& text) {
    for (char c : text) field->onCharTyped(static_cast<char32_t>(c));
  }
};

TEST_F(HuntsWindow, LandscapeShowsOneTabRowAboveTheListBesideTheContract) {
  hunts().receive(full(species(ids(2))));
  droid::View* tab = view("hunt.tab.all");
  ASSERT_NE(tab, nullptr);
  droid::ViewGroup* row = tab->getParent();
  // In landscape the tabs all share one row; portrait splits them over two.
  for (const std::string& key : NativeHunts::CATEGORIES) {
    EXPECT_EQ(view("hunt.tab." + key)->getParent(), row) << key;
  }
  // The tab row's column comes first in the content, above the row of the
  // two areas, the list's and the contract's, each scrolling on its own:
  // the pager and the commands under them stay in place.
  droid::ViewGroup* content = row->getParent()->getParent();
  EXPECT_EQ(content->getChildAt(0), row->getParent());
  // The list's grandparent is the block of controls, and the scrolling area is two levels above
  // that. A wrapper added between them changes these steps.
  droid::View* controls = hunts().list->getParent()->getParent();
  droid::ViewGroup* listArea = controls->getParent()->getParent();
  droid::ViewGroup* contractArea = hunts().contract->getParent()->getParent();
  ASSERT_EQ(listArea->getParent(), contractArea->getParent());
  ASSERT_EQ(listArea->getParent()->getParent(), content);
  for (droid::ViewGroup* area : {listArea, contractArea}) {
    EXPECT_EQ(area->getTag().toString(), NativeGameplayWindows::SCROLLS_TAG);
  }
  // By these weights the list gets 0.9 parts of 2.15, about 42 percent of the width the two share,
  // and the contract the rest.
  EXPECT_FLOAT_EQ(params(listArea).weight, 0.9f);
  EXPECT_FLOAT_EQ(params(contractArea).weight, 1.25f);
  ASSERT_TRUE(hunts().actions);
  // Being siblings outside both scrolling areas is what keeps the pager and the commands in place
  // while the areas scroll.
  EXPECT_EQ(hunts().pager->getParent(), hunts().actions->getParent());
  EXPECT_FALSE(within(listArea, hunts().pager.get()));
  EXPECT_FALSE(within(contractArea, hunts().actions.get()));
  EXPECT_TRUE(within(hunts().actions.get(), textView(root(), activity->t("hunt.accept"))));
  EXPECT_EQ(params(hunts().list.get()).height, activity->hu(204));
  EXPECT_EQ(params(hunts().pager.get()).height, activity->hu(46));
  // The key counts only while a dialog is open, so a key left over from a closed window cannot
  // pass.
  EXPECT_EQ(activity->openDialog ? activity->windowKey : "", "hunts");
}

// The contract's commands and the pager read whole in view, unscrolled, at
// every size, over a contract with rewards, titles and items and a list of
// two pages; where the window has the room, the reward cards too.
TEST_F(HuntsWindow, TheCommandsStayWholeInViewAtEverySize) {
  // A page lists five creatures, so seven make the second page that the pager needs.
  catalogue(creatures(7));
  const std::string offer = R"({"goal": 5, "xp": 60, "gold": 80, "points": 90,
      "titles": [{"en": "Rat Hunter"}], "items": [{"id": "pocao_vida", "quantity": 3}]})";
  // c0 is written out by hand below with its offers, so it must not come a second time from
  // species().
  std::vector<std::string> others = ids(7);
  others.erase(others.begin());
  // substr(1) cuts the opening brace of the generated object, so its entries and closing brace
  // continue the object begun with c0. The active stage 2 carries the second of the four offers,
  // the one with all the rewards, and stage 1 is already claimed.
  const droid::JSONObject data = full(R"({"c0": {"difficulty": 1, "regions": ["A", "B"],
      "offers": [{"goal": 2}, )" + offer + R"(, {"goal": 10}, {"goal": 20}]}, )" +
                                          species(others).substr(1),
                                      R"("active": {"c0": {"stage": 2, "offer": )" + offer +
                                          R"(, "count": 1, "token": 77}}, "claimed": {"c0": 1})");
  // roomy marks the sizes where the reward cards must also be whole in view; at the others they
  // may need scrolling.
  const struct {
    int w, h;
    bool roomy;
  } sizes[] = {{1280, 720, true},  {1920, 1080, true}, {1280, 800, true},
               {1024, 640, false}, {800, 600, false},  {720, 1280, false}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
    screen(size.w, size.h);
    hunts().receive(data);
    // In portrait the contract shows in place of the list, then the list.
    for (const bool listing : {false, true}) {
      hunts().listing = listing;
      hunts().show();
      settle();
      droid::View* area = view(NativeGameplayWindows::CONTENT_TAG);
      ASSERT_TRUE(area);
      // A wide window holds both panes whatever listing says. In portrait the flag picks one of
      // them, and the other must be gone from the tree.
      const bool wide = size.w > size.h;
      ASSERT_EQ(within(root(), hunts().contract.get()), wide || !listing);
      ASSERT_EQ(within(root(), hunts().list.get()), wide || listing);
      std::vector<std::pair<std::string, droid::View*>> shown;
      if (wide || !listing) {
        for (const char* key : {"hunt.accept", "hunt.cancel", "hunt.collect"}) {
          const std::string name = activity->t(key);
          shown.emplace_back(key, find(root(), [&](droid::View* v) {
                               auto* b = dynamic_cast<droid::Button*>(v);
                               // A command counts by its text or by its description, so one that
                               // does not show its name as text is found too.
                               return b &&
                                      (b->text.toString() == name || b->contentDescription == name);
                             }));
        }
        // The reward cards, each the parent of its caption.
        for (const char* key : {"hunt.xp", "hunt.gold", "hunt.points"}) {
          // The search stays inside the contract because the window's rank line also names the
          // points.
          droid::View* caption = textView(hunts().contract.get(), activity->t(key));
          // A missing caption is added as null and not skipped, so the check below fails and names
          // its key.
          if (size.roomy) shown.emplace_back(key, caption ? caption->getParent() : nullptr);
        }
      }
      if (wide || listing) {
        for (const char* key : {"hunt.previous", "hunt.next"}) shown.emplace_back(key, view(key));
      }
      for (const auto& [key, v] : shown) {
        ASSERT_TRUE(v) << key;
        EXPECT_TRUE(inView(v, area)) << key;
      }
      // With both panes up at once a second pass would measure the same layout.
      if (wide) break;
    }
    activity->closeDialog();
    settle();
  }
}

// The contract's money reward shows as every window shows coins: none
// below none, at most nine digits.
TEST_F(HuntsWindow, TheMoneyRewardShowsAsCoinsShow) {
  catalogue(creatures(1));
  // gold is pasted into the JSON as it stands, so the cases cover a number, a negative, a string
  // and a value past the cap. 1e12 is held at 999999999, while -5 and the text both show as 0.
  const struct {
    const char* gold;
    long long shown;
  } cases[] = {{"80", 80}, {"-5", 0}, {"\"abc\"", 0}, {"1e12", 999999999}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.gold);
    const std::string offer = std::string(R"({"goal": 5, "xp": 60, "gold": )") + c.gold + "}";
    hunts().receive(full(
        R"({"c0": {"difficulty": 1, "offers": [)" + offer + "]}}",
        R"("active": {"c0": {"stage": 0, "offer": )" + offer + R"(, "count": 1, "token": 7}})"));
    hunts().show();
    settle();
    droid::View* caption = textView(hunts().contract.get(), activity->t("hunt.gold"));
    ASSERT_TRUE(caption);
    // The card holds its amount as the child at index 1, so the caption leads to it through their
    // parent.
    auto* amount = dynamic_cast<droid::TextView*>(caption->getParent()->getChildAt(1));
    ASSERT_TRUE(amount);
    EXPECT_EQ(amount->text.toString(), activity->i18n->integer(c.shown));
    activity->closeDialog();
    settle();
  }
}

// An area with more below shows its bar, at every size where one scrolls,
// and the wheel over it scrolls it.
TEST_F(HuntsWindow, AnAreaThatScrollsShowsItsBarAndTheWheelScrollsIt) {
  catalogue(creatures(7));
  const std::string offer = R"({"goal": 5, "xp": 60, "gold": 80, "points": 90,
      "titles": [{"en": "Rat Hunter"}, {"en": "Rat Slayer"}],
      "items": [{"id": "pocao_vida", "quantity": 3}]})";
  const droid::JSONObject data = full(R"({"c0": {"difficulty": 1, "regions": ["A", "B"],
      "offers": [)" + offer + R"(]}, "c1": {"difficulty": 2, "offers": [{"goal": 8}]}})");
  // Two landscape sizes and one portrait; the portrait one goes through both the list and the
  // contract.
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{800, 600}, {1024, 640}, {540, 720}}) {
    SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
    screen(w, h);
    hunts().receive(data);
    for (const bool listing : {true, false}) {
      hunts().listing = listing;
      hunts().show();
      settle();
      // Counts the areas that really scroll. Without it the checks in the loop would pass unseen
      // when nothing scrolls.
      int scrolling = 0;
      for (droid::ScrollView* area : allOf<droid::ScrollView>(root())) {
        if (area->getTag().toString() != NativeGameplayWindows::SCROLLS_TAG) continue;
        // A positive direction asks for content further down; an area that fits whole has nothing
        // to prove here.
        if (!area->canScrollVertically(1)) continue;
        ++scrolling;
        EXPECT_TRUE(area->verticalScrollBarEnabled);
        EXPECT_FALSE(area->isScrollbarFadingEnabled());
        int at[2] = {0, 0};
        area->getLocationInWindow(at);
        // The event is aimed at the middle of the area in window coordinates but given to the
        // root, so it has to find its way down to the area as a real wheel turn would.
        auto wheel =
            droid::MotionEvent::obtain(0, 0, droid::MotionEvent::ACTION_SCROLL,
                                       static_cast<float>(at[0] + area->getWidth() / 2),
                                       static_cast<float>(at[1] + area->getHeight() / 2), 0);
        // A negative vertical axis scrolls towards the end, so the offset must grow from 0.
        wheel->axisVScroll = -1;
        root()->dispatchGenericMotionEvent(*wheel);
        EXPECT_GT(area->getScrollY(), 0);
      }
      EXPECT_GT(scrolling, 0) << "listing " << listing;
      if (w > h) break;
    }
    activity->closeDialog();
    settle();
  }
}

// In portrait the list's heading and its search row keep the inner margin
// the window keeps in landscape: its frame's side and beyond it, in every
// language.
TEST_F(HuntsWindow, InPortraitTheControlsKeepTheWindowsInnerMargin) {
  hunts().receive(full(species(ids(2))));
  // Misses are gathered instead of asserted on the spot, so one run reports them for all languages
  // and sizes.
  std::vector<std::string> found;
  for (const auto& [w, h] : {std::pair{720, 1280}, {540, 720}}) {
    for (const char* code : I18n::CODES) {
      const std::string where =
          std::string(code) + " " + std::to_string(w) + "x" + std::to_string(h) + ": ";
      screen(w, h);
      activity->changeLanguage(code);
      hunts().listing = true;
      hunts().show();
      settle();
      droid::View* area = view(NativeGameplayWindows::CONTENT_TAG);
      ASSERT_TRUE(area && area->getParent()) << where;
      const droid::View* frame = area->getParent();
      int at[2] = {0, 0};
      frame->getLocationOnScreen(at);
      // The landscape window's side padding.
      const int margin = activity->hu(30);
      // left and right are edges inside the view, and both are turned into distances from the
      // frame's sides. With the frame at 10 and 700 wide, a view at 50 whose ink ends at 600
      // leaves 10 + 700 - 50 - 600 = 60 on the right.
      const auto check = [&](droid::View* v, float left, float right, const std::string& what) {
        int p[2] = {0, 0};
        v->getLocationOnScreen(p);
        const float l = static_cast<float>(p[0] - at[0]) + left;
        const float r = static_cast<float>(at[0] + frame->getWidth() - p[0]) - right;
        // One pixel of slack allows for rounding.
        if (l < static_cast<float>(margin) - 1 || r < static_cast<float>(margin) - 1) {
          found.push_back(where + what + " " + std::to_string(static_cast<int>(l)) + "/" +
                          std::to_string(static_cast<int>(r)) +
                          " px from the frame's sides, under " + std::to_string(margin));
        }
      };
      const std::string heading = activity->t("hunt.choose");
      // Both sides are put in capitals by the language's own rules, so the heading is found
      // whether or not the window draws it in capitals.
      auto* title = dynamic_cast<droid::TextView*>(find(root(), [&](droid::View* v) {
        auto* t = dynamic_cast<droid::TextView*>(v);
        return t && droid::jstr::toUpperCase(t->text.toString(), droid::Locale(code)) ==
                        droid::jstr::toUpperCase(heading, droid::Locale(code));
      }));
      if (!title) {
        found.push_back(where + "no heading");
      } else {
        // The heading is measured by its letters, since a text view can be wider than its text.
        // The fields below count with their full width.
        const test::text_fit::Box ink = test::text_fit::letters(title);
        check(title, ink.left, ink.right, "the heading");
      }
      for (droid::EditText* field : fields()) {
        check(field, 0, static_cast<float>(field->getWidth()),
              "the field " + field->hint.toString());
      }
      activity->closeDialog();
      settle();
    }
  }
  activity->changeLanguage("en");
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// Portrait keeps the list and the contract apart: listing picks the one in the tree, and a fresh
// catalogue starts with the list.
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

  // The contract mode: the contract's area, its commands and the footer only.
  hunts().listing = false;
  // Changing listing alone leaves the views as they are; show() builds the other mode.
  hunts().show();
  EXPECT_FALSE(within(root(), hunts().list.get()));
  EXPECT_EQ(view("hunt.tab.all"), nullptr);
  EXPECT_TRUE(fields().empty());
  droid::ViewGroup* main = hunts().contract->getParent();
  // The contract is alone in its column: no search, tabs or strength box above it.
  EXPECT_EQ(main->getChildCount(), 1);
  // The column's parent is the scrolling area, and the content lies one level above. The commands
  // are the content's own child at index 1, so they do not scroll with the contract.
  droid::ViewGroup* content = main->getParent()->getParent();
  ASSERT_EQ(content->getChildCount(), 3);
  EXPECT_EQ(content->getChildAt(1), hunts().actions.get());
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

  // A page other than 0 is set first, so that the return to the first page can be seen.
  hunts().page = 2;
  type(search, "Creature 1");
  EXPECT_EQ(hunts().query, "Creature 1");
  EXPECT_EQ(hunts().page, 0);
  // The query is matched as a part of the name, so 10 and 11 stay along with 1.
  EXPECT_EQ(entries(), (std::vector<std::string>{"c1", "c10", "c11"}));
  // Emptied so that the level alone decides the next lists.
  search->setText("");

  // Letters never reach the level; eight digits filter by the first seven.
  type(level, "a");
  EXPECT_EQ(level->text.toString(), "");
  EXPECT_EQ(hunts().level, 0);
  // The first seven digits, 0000003, read as 3; with the eighth it would be 33.
  type(level, "00000033");
  EXPECT_EQ(hunts().level, 3);
  EXPECT_EQ(entries(), (std::vector<std::string>{"c0", "c1", "c2"}));
  type(level, "9");
  EXPECT_EQ(hunts().level, 3) << "digits past the seventh do not count";

  // A rebuild writes the texts back and keeps the page.
  hunts().show();
  // The field is filled from the number and not from what was typed, so the leading zeros are
  // gone.
  EXPECT_EQ(fields()[1]->text.toString(), "3");
  // Level 0 means no level filter, and the rebuilt field shows it as empty and not as 0.
  hunts().level = 0;
  hunts().query = "Creature";
  hunts().page = 1;
  hunts().show();
  // show() has made new fields, so the earlier pointers must not be used any more.
  boxes = fields();
  EXPECT_EQ(boxes[0]->text.toString(), "Creature");
  EXPECT_EQ(boxes[1]->text.toString(), "");
  EXPECT_EQ(hunts().page, 1);
  // Pages count from 0 and hold five, so page 1 starts at the sixth creature, c5.
  EXPECT_EQ(entries(), (std::vector<std::string>{"c5", "c6", "c7", "c8", "c9"}));
}

TEST_F(HuntsWindow, StrengthOptionsAreBoundedAndTheFilterExact) {
  catalogue({creature("easy", "Easy", 1), creature("top", "Top", 1), creature("huge", "Huge", 1)});
  screen(720, 1280);
  hunts().receive(full(
      R"({"easy": {"difficulty": 1}, "top": {"difficulty": 100}, "huge": {"difficulty": 1000000000}})"));
  droid::Spinner* box = strengthBox();
  ASSERT_NE(box, nullptr);
  // The heading that stands for no filter is at 0, followed by 1 to 100, so a position equals its
  // difficulty. The creature at 1000000000 adds no options of its own and is logged instead.
  ASSERT_EQ(box->getAdapter()->getCount(), 101);
  EXPECT_EQ(box->getAdapter()->getItem(0), activity->t("hunt.strength"));
  EXPECT_EQ(box->getAdapter()->getItem(100), "\u25C6 100");
  EXPECT_EQ(logged("Hunting difficulty 1000000000 above the strength options"), 1);
  hunts().show();
  EXPECT_EQ(logged("Hunting difficulty 1000000000 above the strength options"), 1) << "once";

  // Choosing a strength shows the exact difficulty from the first page;
  // choosing it again does nothing.
  settle();
  // The rebuild replaced the box, so it is looked up again. The page is set after that, or the
  // rebuild's own events could blur the check.
  box = strengthBox();
  hunts().page = 3;
  // The choice may reach the listener later than this call, so the window settles and pending work
  // runs before the state is read.
  box->setSelection(100);
  settle();
  advance(0);
  EXPECT_EQ(hunts().strength, 100);
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"top"});
  // Page 3 serves as a marker: had the repeated choice redrawn the list, it would be back at 0.
  hunts().page = 3;
  // The listener is called directly, so the repeat is sure to arrive even if the box would not
  // report an unchanged position.
  box->itemSelectedListener->onItemSelected(box, nullptr, 100, 100);
  EXPECT_EQ(hunts().page, 3);
  box->itemSelectedListener->onItemSelected(box, nullptr, 1, 1);
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"easy"});
}

TEST_F(HuntsWindow, ATabRestylesTheTabsInPlaceAndRedrawsTheList) {
  screen(720, 1280);
  hunts().receive(full(species(ids(3)), R"("active": {"c1": {"stage": 1}})"));
  // Kept to compare identity after the click: a tab must leave the same dialog open.
  droid::Dialog* window = activity->openDialog.get();
  hunts().page = 1;
  button("hunt.tab.active")->performClick();
  EXPECT_EQ(activity->openDialog.get(), window) << "not reopened";
  // The category is the tab's index in CATEGORIES, where active is at 2.
  EXPECT_EQ(hunts().category, 2);
  EXPECT_EQ(hunts().page, 0);
  EXPECT_EQ(entries(), std::vector<std::string>{"c1"});
  for (const std::string& key : NativeHunts::CATEGORIES) {
    // Checks the other tabs too, so a tab that stays selected after the change is caught.
    EXPECT_EQ(button("hunt.tab." + key)->isSelected(), key == "active") << key;
  }
}

TEST_F(HuntsWindow, TheReputationBarRunsFromTheRankToTheNext) {
  // A max of -1 marks a case where no bar may be drawn.
  struct Case {
    const char* extra;
    int max, progress;
  };
  // The bar measures from the start of the rank: 250 - 100 gives a range of 150, and 160 - 100 a
  // progress of 60. With start and next both at 250 the range is empty, so there is no bar.
  const Case cases[] = {
      {R"("rankStart": 100, "nextRank": 250, "reputation": 160)", 150, 60},
      {R"("rankStart": 250, "nextRank": 250, "reputation": 260)", -1, -1},
      // Beyond any range: read saturated, the bar stays whole.
      {R"("rankStart": -9223372036854775808, "nextRank": 9223372036854775807,
          "reputation": 1e300)",
       2147483647, 2147483647},
  };
  for (const Case& c : cases) {
    // Without species there is no contract and so no bar of its own; the one found is the
    // reputation's.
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
    // The player's sex has to be in the snapshot before receive() builds the rank line from it.
    snapshot(std::string(R"({"player": {"sex": ")") + r.sex + "\"}}");
    hunts().receive(full("{}", R"("points": 12345)"));
    EXPECT_TRUE(hasText(root(), r.line)) << r.code << " " << r.sex;
  }
  // One point is counted in the singular.
  hunts().receive(full("{}", R"("points": 1)"));
  // Language and player are still those of the last row above, hence the Spanish feminine.
  EXPECT_TRUE(hasText(root(), "Cazadora novata  \u25C6  1 punto de caza"));
  activity->i18n->setLanguage("en");
}

TEST_F(HuntsWindow, TheHuntersButtonAsksForTheHuntersRanking) {
  test::WorldSession world;
  // The socket is attached without entering the world, which is enough for the button's request to
  // go out.
  activity->socket = world.socket;
  hunts().receive(full(species(ids(1))));
  textView(root(), activity->t("hunt.hunters"))->performClick();
  // The click does not return its command's id. A stop is sent right after it, and the id before
  // the stop's is the click's.
  const int id = activity->commands().actionAfter("stop", Json::obj(), droid::Runnable()) - 1;
  ASSERT_GT(id, 0);
  // The action is compared as text, so the order of its keys counts as well as the language and
  // the empty terrainKey sent along with it.
  EXPECT_EQ(
      Json::object(world.action(id), "action").toString(),
      R"({"view":"ranking","mode":"hunters","type":"socialView","language":"en","terrainKey":""})");
  activity->socket.reset();
}

}  // namespace
}  // namespace orvek
