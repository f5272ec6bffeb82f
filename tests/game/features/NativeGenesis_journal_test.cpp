// The journal window: its tabs and their order, the entries of each tab,
// pages and the pager, rows in both shapes, the tracked entry, the faction
// standing, the detail and its way back, and categories without a text.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "droid/lang/casemap.h"
#include "droid/view/buttons.h"
#include "droid/view/linear_layout.h"
#include "droid/view/text_view.h"
#include "game/features/NativeGenesis.h"
#include "game/features/genesis_fixture.h"
#include "game/i18n/I18n.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

// Feeds the journal window JSON made up in each test and reads the outcome back from the view
// tree. The input comes from section() and stories(); the fixture's journal() draws it, with an
// optional filter, selected entry and page after the section, in that order. What was drawn is
// then read through tabs(), cards() and card(), which search the live tree on each call and keep
// no state, so they are asked again after every redraw. A click is followed by settle() before the
// views are read. Captions are looked up through t() rather than written out, so the expectations
// follow the texts in use.
class GenesisJournal : public test::GenesisTest {
 protected:
  // A section of entries "e<i>" of the given categories, the finished ones
  // named in `done`, with the extra members.
  static std::string section(const std::vector<std::string>& categories,
                             const std::vector<int>& done = {}, const std::string& extra = "") {
    std::string out = R"({"entries": [)";
    // Id, title, location and body share the index, so a test can tell which entry it sees from
    // any of them: section({"story", "rumors"}, {1}) gives e0 unfinished and e1 completed, with
    // "Entry 1", "Place 1" and "Body 1".
    for (size_t i = 0; i < categories.size(); ++i) {
      const std::string id = "e" + std::to_string(i);
      // `done` holds positions in `categories`, not ids; a position past the end matches nothing.
      const bool finished = std::find(done.begin(), done.end(), static_cast<int>(i)) != done.end();
      // The category is pasted in unescaped, so a quote or backslash in it would break the JSON.
      out += std::string(i ? "," : "") + R"({"id": ")" + id + R"(", "category": ")" +
             categories[i] + R"(", "completed": )" + (finished ? "true" : "false") +
             R"(, "title": "Entry )" + std::to_string(i) + R"(", "location": "Place )" +
             std::to_string(i) + R"(", "body": "Body )" + std::to_string(i) + R"("})";
    }
    // `extra` is raw JSON members without a leading comma: "pinned": "e1" lands beside the entries
    // array, not inside it.
    return out + "]" + (extra.empty() ? "" : ", " + extra) + "}";
  }
  static std::vector<std::string> stories(int count) {
    // The count must not be negative: the cast would turn -1 into an enormous length.
    return std::vector<std::string>(static_cast<size_t>(count), "story");
  }

  // The journal's own column: the parent of its first tab row.
  droid::LinearLayout* content() {
    droid::TextView* all = textView(root(), activity->t("genesis.all"));
    // Two steps up, from the tab to its row and from the row to the column. Without the "all" tab
    // on screen this gives null, and tabRows() and tabs() then come back empty instead of
    // crashing.
    if (!all || !all->getParent() || !all->getParent()->getParent()) return nullptr;
    return dynamic_cast<droid::LinearLayout*>(all->getParent()->getParent());
  }
  // The rows of tabs, in order.
  std::vector<droid::LinearLayout*> tabRows() {
    std::vector<droid::LinearLayout*> rows;
    droid::LinearLayout* column = content();
    for (int i = 0; column && i < column->getChildCount(); ++i) {
      auto* row = dynamic_cast<droid::LinearLayout*>(column->getChildAt(i));
      if (!row || row->getOrientation() != droid::LinearLayout::HORIZONTAL) continue;
      // Rows of cards can be horizontal too; a tab row is told from them by starting with a
      // button.
      if (!dynamic_cast<droid::Button*>(row->getChildAt(0))) continue;
      // The pager row also starts with a button, so only its tag sets it apart. rfind with
      // position 0 is a test for the prefix.
      if (!row->getChildAt(0)->getTag().toString().empty() &&
          row->getChildAt(0)->getTag().toString().rfind("genesis.cards", 0) == 0) {
        continue;  // the pager
      }
      rows.push_back(row);
    }
    return rows;
  }
  // The captions of the tabs, a selected one marked with "*".
  std::vector<std::string> tabs() {
    std::vector<std::string> out;
    for (droid::LinearLayout* row : tabRows()) {
      for (int i = 0; i < row->getChildCount(); ++i) {
        // The views that fill up a short row are not buttons and are left out, so the list holds
        // captions alone. The star lets one comparison check both the order and the selection.
        if (auto* tab = dynamic_cast<droid::Button*>(row->getChildAt(i))) {
          out.push_back((tab->isSelected() ? "*" : "") + tab->text.toString());
        }
      }
    }
    return out;
  }
  // The ids of the cards shown, in order.
  std::vector<std::string> cards() {
    std::vector<std::string> out;
    for (droid::View* card : tagged("genesis.card.")) {
      // 13 is the length of "genesis.card."; what follows is the entry's id, which may be empty.
      // The final dot of the prefix keeps the pager's "genesis.cards." tags out.
      out.push_back(card->getTag().toString().substr(13));
    }
    return out;
  }
  // Null when the entry is not among the cards drawn, for instance because it is on another page.
  droid::View* card(const std::string& id) { return view("genesis.card." + id); }
  std::string t(const std::string& key) { return activity->t(key); }
};

TEST_F(GenesisJournal, NoEntriesShowTheAllTabAloneAndTheEmptyText) {
  journal(R"({"entries": []})");
  EXPECT_EQ(title(), droid::jstr::toUpperCase(t("genesis.journal")));
  // The other tabs come from the entries, from their categories or from one being finished, so
  // here nothing adds to the first tab.
  EXPECT_EQ(tabs(), std::vector<std::string>{"*" + t("genesis.all")});
  EXPECT_TRUE(hasText(root(), t("genesis.empty")));
  EXPECT_TRUE(cards().empty());
  EXPECT_EQ(view("genesis.cards.next"), nullptr);
}

TEST_F(GenesisJournal, TabsFollowTheFirstNamingAndAFinishedEntryIsUnderThreeTabs) {
  // e0 and e2 are stories and e1 is a finished rumor. Story comes before rumors because e0 names
  // it first, and the completed tab follows the categories. e1 is then found under all, rumors and
  // completed.
  const std::string journalSection = section({"story", "rumors", "story"}, {1});
  journal(journalSection);
  EXPECT_EQ(tabs(), (std::vector<std::string>{"*" + t("genesis.all"), t("genesis.story"),
                                              t("genesis.rumors"), t("genesis.completed")}));
  const struct {
    const char* filter;
    std::vector<std::string> cards;
    std::string selected;
  } cases[] = {{"", {"e0", "e1", "e2"}, t("genesis.all")},
               {"rumors", {"e1"}, t("genesis.rumors")},
               {"completed", {"e1"}, t("genesis.completed")},
               {"story", {"e0", "e2"}, t("genesis.story")}};
  for (const auto& c : cases) {
    // The filter is the category's key, not its caption; an empty one stands for the "all" tab.
    journal(journalSection, c.filter);
    EXPECT_EQ(cards(), c.cards) << c.filter;
    const std::vector<std::string> shown = tabs();
    // Counting the stars catches a second tab left selected, which the search for the expected one
    // below would miss.
    EXPECT_EQ(std::count_if(shown.begin(), shown.end(),
                            [](const std::string& s) { return s.rfind('*', 0) == 0; }),
              1)
        << c.filter;
    EXPECT_NE(std::find(shown.begin(), shown.end(), "*" + c.selected), shown.end()) << c.filter;
  }
  // A tab opens its entries from the first page.
  dynamic_cast<droid::Button*>(textView(root(), t("genesis.rumors")))->performClick();
  // The last case left the story tab open with e0 and e2, so finding e1 alone shows that the click
  // changed the filter.
  settle();
  EXPECT_EQ(cards(), std::vector<std::string>{"e1"});
}

TEST_F(GenesisJournal, EightEntriesFillOnePageAndTheNinthOpensASecond) {
  const struct {
    int entries;
    int page;
    std::vector<std::string> cards;
    bool pager;
  } cases[] = {
      {8, 0, {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"}, false},
      {8, 3, {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"}, false},
      {9, 0, {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"}, true},
      {9, 1, {"e8"}, true},
      {9, 5, {"e8"}, true},
      {9, -1, {"e0", "e1", "e2", "e3", "e4", "e5", "e6", "e7"}, true},
  };
  // Pages count from 0 and one out of range is brought to the nearest that exists: with 8 entries
  // page 3 becomes 0, and with 9 entries page 5 becomes 1 and page -1 becomes 0.
  for (const auto& c : cases) {
    journal(section(stories(c.entries)), "", "", c.page);
    EXPECT_EQ(cards(), c.cards) << c.entries << " at " << c.page;
    // The next button is expected on the last page as well, so its presence tells that there is
    // more than one page, not that another follows.
    EXPECT_EQ(view("genesis.cards.next") != nullptr, c.pager) << c.entries << " at " << c.page;
  }
  // The second page: one card, and its row completed with empty views.
  journal(section(stories(9)), "", "", 1);
  droid::View* last = card("e8");
  auto* row = dynamic_cast<droid::LinearLayout*>(last->getParent());
  // One card and three fillers. With width 0 and weight 1 each filler takes an equal share of the
  // row, so e8 keeps the width of a card in a full row instead of stretching across it.
  ASSERT_EQ(row->getChildCount(), 4);
  for (int i = 1; i < 4; ++i) {
    const droid::View* filler = row->getChildAt(i);
    EXPECT_EQ(params(filler).width, 0);
    EXPECT_EQ(params(filler).height, 0);
    EXPECT_EQ(params(filler).weight, 1.0f);
    // The fillers carry the gap between cards too; without it the lone card would come out wider
    // than those of a full row.
    EXPECT_EQ(params(filler).leftMargin, u(12));
  }
  // The pager moves between them.
  button("genesis.cards.previous")->performClick();
  settle();
  EXPECT_EQ(cards().front(), "e0");
  button("genesis.cards.next")->performClick();
  settle();
  EXPECT_EQ(cards(), std::vector<std::string>{"e8"});
}

TEST_F(GenesisJournal, RowsFollowTheShapeOfTheScreen) {
  // Wider than high: five tabs to a row, four cards.
  journal(section({"a1", "a2", "a3", "a4", "a5"}));
  // Five categories and the "all" tab make six, with no completed tab because nothing is finished:
  // five go in the first row, and the sixth shares the second with four fillers.
  std::vector<droid::LinearLayout*> rows = tabRows();
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0]->getChildCount(), 5);
  EXPECT_EQ(params(rows[0]).topMargin, u(8));
  EXPECT_EQ(params(rows[1]).topMargin, u(6));
  ASSERT_EQ(rows[1]->getChildCount(), 5);
  EXPECT_NE(dynamic_cast<droid::Button*>(rows[1]->getChildAt(0)), nullptr);
  // The gap belongs to the left of each tab but the first, so a row starts flush with the column.
  EXPECT_EQ(params(rows[1]->getChildAt(0)).leftMargin, 0);
  EXPECT_EQ(params(rows[0]->getChildAt(1)).leftMargin, u(8));
  for (int i = 1; i < 5; ++i) {
    const droid::View* filler = rows[1]->getChildAt(i);
    // A filler that were a button would also turn up in tabs() as an extra caption.
    EXPECT_EQ(dynamic_cast<const droid::Button*>(filler), nullptr);
    EXPECT_EQ(params(filler).width, 0);
    EXPECT_EQ(params(filler).weight, 1.0f);
    EXPECT_EQ(params(filler).leftMargin, u(8));
  }
  auto* cardRow = dynamic_cast<droid::LinearLayout*>(card("e0")->getParent());
  // A single entry still makes a row of four children, the card and three fillers.
  EXPECT_EQ(cardRow->getChildCount(), 4);

  // Higher than wide: three tabs, two cards.
  screen(720, 1280);
  // Two tabs, all and story, leave one filler in a row of three. The three cards split into e0
  // with e1, and e2 with a filler.
  journal(section({"story", "story", "story"}));
  rows = tabRows();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]->getChildCount(), 3);
  auto* first = dynamic_cast<droid::LinearLayout*>(card("e0")->getParent());
  auto* second = dynamic_cast<droid::LinearLayout*>(card("e2")->getParent());
  ASSERT_NE(first, second);
  EXPECT_EQ(first->getChildCount(), 2);
  EXPECT_EQ(card("e1")->getParent(), first);
  ASSERT_EQ(second->getChildCount(), 2);
  // The filler must not be a card's layout, or the row would seem to hold a fourth entry.
  EXPECT_EQ(dynamic_cast<const droid::LinearLayout*>(second->getChildAt(1)), nullptr);
  EXPECT_EQ(params(second).topMargin, u(12));
  EXPECT_EQ(params(first).topMargin, 0);
}

TEST_F(GenesisJournal, ACardOpensItsDetailAndBackReturnsToItsTabAndPage) {
  const std::string nine = section(stories(9));
  journal(nine, "story", "", 1);
  card("e8")->performClick();
  settle();
  // The detail takes the place of the list, so no card may remain beside it.
  EXPECT_TRUE(cards().empty());
  EXPECT_TRUE(hasText(root(), "Entry 8"));
  EXPECT_TRUE(hasText(root(), "Place 8"));
  EXPECT_TRUE(hasText(root(), "Body 8"));
  auto* back = dynamic_cast<droid::Button*>(textView(root(), t("genesis.back")));
  ASSERT_NE(back, nullptr);
  EXPECT_NE(dynamic_cast<CartoonSkin::Chevron*>(back->drawableLeft.get()), nullptr);
  back->performClick();
  settle();
  // Page 1 holds only e8; had the page been lost, e0 to e7 would be here.
  EXPECT_EQ(cards(), std::vector<std::string>{"e8"});
  // Every entry is a story, so the cards would be the same under the "all" tab; only the star
  // shows that the filter was kept.
  const std::vector<std::string> shown = tabs();
  EXPECT_NE(std::find(shown.begin(), shown.end(), "*" + t("genesis.story")), shown.end());

  // An entry without a location shows no location line; a selection that
  // names no entry shows the list.
  journal(R"({"entries": [{"id": "a", "title": "Alone", "body": "Text"}]})", "", "a");
  EXPECT_TRUE(hasText(root(), "Alone"));
  auto* track = textView(root(), t("genesis.track"));
  ASSERT_NE(track, nullptr);
  // Counting the children reveals an empty line left for the missing location, which a search for
  // its text could not.
  EXPECT_EQ(static_cast<droid::ViewGroup*>(track->getParent())->getChildCount(), 3);
  journal(R"({"entries": [{"id": "a", "title": "Alone"}]})", "", "gone");
  EXPECT_EQ(cards(), std::vector<std::string>{"a"});
}

TEST_F(GenesisJournal, ACardWithoutAnIdRebuildsTheList) {
  journal(R"({"entries": [{"id": "", "title": "Nameless"}, {"id": "b", "title": "Named"}]})");
  // With an empty id the tag is the bare prefix "genesis.card.".
  ASSERT_NE(card(""), nullptr);
  // An empty selection is also what a plain list is drawn with, so the click leads to the list
  // again and not to a detail.
  card("")->performClick();
  settle();
  EXPECT_EQ(cards(), (std::vector<std::string>{"", "b"}));
  EXPECT_EQ(textView(root(), t("genesis.back")), nullptr);
}

TEST_F(GenesisJournal, TheTrackedEntryHasTheStarTheGoldPanelAndTheUntrackButton) {
  const std::string tracked = section({"story", "story"}, {}, R"("pinned": "e1")");
  journal(tracked);
  EXPECT_TRUE(hasText(card("e1"), "★ Entry 1"));
  EXPECT_TRUE(hasText(card("e0"), "Entry 0"));
  const auto gold = activity->cartoon()->colors(CartoonSkin::Kind::Gold);
  auto* pinned = dynamic_cast<CartoonSkin::Chunky*>(card("e1")->getBackground().get());
  auto* plain = dynamic_cast<CartoonSkin::Chunky*>(card("e0")->getBackground().get());
  // Both casts have to succeed before the colors are read, so a failure stops the test here.
  ASSERT_TRUE(pinned && plain);
  EXPECT_EQ(pinned->colors, gold);
  EXPECT_NE(plain->colors, gold);
  const struct {
    const char* id;
    std::string button;
  } cases[] = {{"e1", t("genesis.untrack")}, {"e0", t("genesis.track")}};
  for (const auto& c : cases) {
    journal(tracked, "", c.id);
    EXPECT_TRUE(hasText(root(), c.button)) << c.id;
  }
}

TEST_F(GenesisJournal, TheStandingNamesEachFactionPresentWithItsSignedNumber) {
  const I18n& words = *activity->i18n;
  // The plus sign is text put before the number, while the digits come from the same formatter as
  // the expected negative numbers, so grouping is not spelled out here.
  const std::string quay = t("genesis.faction.quay") + " +";
  // A negative standing shows its own minus sign, never "+-".
  const std::string archive = t("genesis.faction.archive") + " ";
  const struct {
    const char* reputation;
    std::string line;
  } cases[] = {
      {R"({"quay": 1200, "archive": -3})",
       quay + words.integer(1200) + "   ·   " + archive + words.integer(-3)},
      {R"({"archive": -3})", archive + words.integer(-3)},
      {R"({"quay": 99999999999})", quay + words.integer(2147483647)},
  };
  // 1200 gets a plus and -3 brings its own minus. 99999999999 does not fit a 32-bit integer and is
  // shown as the largest one, 2147483647.
  for (const auto& c : cases) {
    // The entries stay empty throughout: the standing does not depend on having any.
    journal(R"({"entries": [], "reputation": )" + std::string(c.reputation) + "}");
    EXPECT_TRUE(hasText(root(), c.line)) << c.reputation;
  }
  journal(R"({"entries": []})");
  // Dropping the last two characters, the space and the plus, leaves the bare faction name, which
  // must be gone when no reputation is sent.
  EXPECT_FALSE(hasText(root(), quay.substr(0, quay.size() - 2)));
}

TEST_F(GenesisJournal, ACategoryWithoutATextShowsAsSentAndIsLoggedOnce) {
  const std::string odd = section({"mystery", "story"});
  journal(odd);
  // The second drawing is what would expose a log line written on every redraw.
  journal(odd);
  EXPECT_EQ(tabs(),
            (std::vector<std::string>{"*" + t("genesis.all"), "mystery", t("genesis.story")}));
  EXPECT_EQ(logged("Unknown journal category: \"mystery\""), 1);
}

}  // namespace
}  // namespace orvek
