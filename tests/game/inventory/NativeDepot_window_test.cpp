// The depot window through the real activity: the bank interaction goes
// through renderShop, presses run the window's own views, and what the
// window sends is read back from the local world's log.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/system.h"
#include "droid/view/edit_text.h"
#include "droid/view/view_misc.h"
#include "game/core/main_activity_probe.h"
#include "game/diag/FailureLog.h"
#include "game/features/Shops.h"
#include "game/inventory/NativeDepot.h"
#include "game/inventory/golden_shots.h"
#include "game/inventory/loot_fixture.h"
#include "game/session/GameState.h"
#include "game/support/hostile.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek::test {
namespace {

using droid::JSONObject;

// Draws the bank's depot in a running activity and checks what it shows and sends. A test writes
// stored rows as JSON text, show() hangs them on a bank interaction in the activity's state, and
// Shops draws the window from that and from its own depot fields, such as path, page, marks and
// selection. A field set directly takes effect at the next drawing, so show() or redraw() comes
// before views are looked up by tag. Messages are read as the text added since a count taken with
// sent(). The tests at the end compare pictures and the window's box at two screen sizes.
class NativeDepotWindow : public LootTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"loot-ui-v1", "item-tooltip-v2/stats", "reference-ui-v3"});
    LootTest::configure(setup);
  }
  // The base must run first, since the activity is reached only after it. A search text left over
  // would hide rows, and a typed amount left over could end up in the detail panel's field.
  void SetUp() override {
    LootTest::SetUp();
    Shops& s = *MainActivityProbe::shops(*activity);
    s.depotSearch.clear();
    s.depotAmount.clear();
    s.depotAmountKey.clear();
  }

  // Joins the row as plain text without escaping, so the arguments must not hold quotes or
  // backslashes, and extra must start with its own comma. The picture follows from base: elmo
  // gives /game-assets/items/elmo.webp, so a base without a picture gives a row whose art is
  // missing.
  static std::string row(const std::string& id, const std::string& base, const std::string& name,
                         long long quantity, bool stackable, const std::string& extra = "") {
    return R"({"id": ")" + id + R"(", "baseId": ")" + base + R"(", "name": ")" + name +
           R"(", "quantity": )" + std::to_string(quantity) + R"(, "stackable": )" +
           (stackable ? "true" : "false") + R"(, "icon": "/game-assets/items/)" + base +
           R"(.webp", "rarity": "Comum")" + extra + "}";
  }
  // The bank interaction with the stored rows, drawn as the depot.
  void show(const std::vector<std::string>& rows) {
    std::string list;
    for (const std::string& r : rows) list += (list.empty() ? "" : ",") + r;
    // The used and limit counts are fixed at 3 and 50 whatever rows are passed, so a label that
    // reads 3 of 50 comes from these members and not from counting the list.
    interaction = JSONObject(R"({"role": "bank", "entityId": "npc-banco", "depotUsed": 3,
        "depotLimit": 50, "depot": [)" +
                             list + "]}");
    // The state and the fixture refer to the same JSON data: HostileNumbersOpenTheListAndTheDetail
    // writes into interaction after show(), then only redraws, and expects the window to show the
    // new value.
    activity->state().interaction = interaction;
    activity->state().depotChosen = true;
    MainActivityProbe::shops(*activity)->renderShop();
    settle();
  }
  void redraw() {
    MainActivityProbe::shops(*activity)->renderShop();
    settle();
  }
  // Calls the view's click directly and not through the host's dispatch as mouse() does. The
  // assertion for a missing tag leaves only this helper, so the test goes on after the failure.
  void press(const std::string& tag) {
    droid::View* v = view(tag);
    ASSERT_NE(v, nullptr) << tag;
    v->performClick();
    settle();
  }
  std::string label(const std::string& tag) {
    droid::View* v = view(tag);
    return v ? text(v) : "<none>";
  }
  droid::EditText* amount() { return dynamic_cast<droid::EditText*>(view("depot.quantity")); }
  bool covered() {
    droid::View* cover = view("depot.trade.disabled");
    return cover && cover->getVisibility() == droid::View::VISIBLE;
  }

  // A mouse event at a screen point, through the host's own dispatch.
  void mouse(int action, float x, float y) {
    const long long now = droid::SystemClock::uptimeMillis();
    droid::MotionEvent e = *droid::MotionEvent::obtain(now, now, action, x, y, 0);
    e.pointers[0].toolType = droid::MotionEvent::TOOL_TYPE_MOUSE;
    if (action != droid::MotionEvent::ACTION_UP) e.buttonState = droid::MotionEvent::BUTTON_PRIMARY;
    host->dispatchMotion(e);
  }
  // The centre of the shown view with the tag, on the screen.
  std::pair<float, float> centre(const std::string& tag) {
    droid::View* v = view(tag);
    // The point (-1, -1) stands for a view that is not shown; the drag test checks for a
    // coordinate of at least 0 before it presses there.
    if (!v) return {-1, -1};
    int at[2];
    v->getLocationOnScreen(at);
    return {static_cast<float>(at[0] + v->getWidth() / 2),
            static_cast<float>(at[1] + v->getHeight() / 2)};
  }
  // The texts of the requirement labels, in order.
  std::vector<std::string> requirements() {
    std::vector<std::string> out;
    // The labels share one tag, so the whole tree of the last window is searched; a lookup by tag
    // would give just one of them.
    for (droid::View* v : all(host->windows().back()->decor.get(), [](droid::View* x) {
           return x->getTag().toString() == "depot.requirement";
         })) {
      out.push_back(text(v));
    }
    return out;
  }

  JSONObject interaction{nullptr};
};

// Puts the layout back as it was when the test leaves, whatever it changed.
class LayoutRestored {
 public:
  // Keeps the layout as text, because the objects that layout() hands out lead into the cached
  // data: a change made through them would change a kept object as well.
  explicit LayoutRestored(MainActivity* activity)
      : before_(ReferenceWindow::layout(activity).toString()) {}
  // Parses the text into a fresh cache. As a destructor it also runs when a fatal assertion
  // returns from the test early; the cache is static, so a changed layout would otherwise reach
  // later tests.
  ~LayoutRestored() { ReferenceWindow::layoutCache = JSONObject(before_); }
  LayoutRestored(const LayoutRestored&) = delete;
  LayoutRestored& operator=(const LayoutRestored&) = delete;

 private:
  std::string before_;
};

// Five ways to have nothing to list. The bag tab gives one message with or without a search; the
// depot tab tells apart a search without a match, an opened bag without contents and a depot
// without rows.
TEST_F(NativeDepotWindow, EmptyStatesAndTheLonePage) {
  struct Case {
    bool bag;
    std::string search;
    std::vector<std::string> path;
    std::string key;
  };
  const std::string bag = row("A", "mochila", "Bolsa", 1, false, R"(, "contents": [])");
  for (const Case& c : std::vector<Case>{{true, "", {}, "main.depot.nothing"},
                                         {true, "zz", {}, "main.depot.nothing"},
                                         {false, "zz", {}, "main.depot.not_found"},
                                         {false, "", {"A"}, "main.depot.empty_bag"},
                                         {false, "", {}, "main.depot.empty"}}) {
    player(R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1,
        "equipped": true}]})");
    Shops& s = *MainActivityProbe::shops(*activity);
    s.depotBagTab = c.bag;
    s.depotSearch = c.search;
    s.depotPath = c.path;
    // Only the last case stores no row. The others keep the empty bag, so the search for zz has a
    // row to hide and the path A names a bag that exists.
    show(c.path.empty() && c.key == "main.depot.empty" ? std::vector<std::string>{}
                                                       : std::vector<std::string>{bag});
    EXPECT_EQ(label("depot.empty"), activity->t(c.key)) << c.key;
    EXPECT_EQ(view("depot.pick.start"), nullptr) << c.key;
    EXPECT_FALSE(view("depot.previous")->isEnabled());
    EXPECT_FALSE(view("depot.next")->isEnabled());
    EXPECT_TRUE(shows(activity->t("main.shop.page", "1", "1"))) << c.key;
    activity->closeDialog();
    settle();
  }
}

TEST_F(NativeDepotWindow, AVanishedInnerBagGoesBackUp) {
  Shops& s = *MainActivityProbe::shops(*activity);
  // Bag A is stored but holds only x, so the step to B cannot be followed. The path is cut at that
  // step and not cleared: {A, B} becomes {A}, and the contents of A are listed.
  s.depotPath = {"A", "B"};
  show({row("A", "mochila", "Bolsa", 1, false,
            R"(, "contents": [{"id": "x", "name": "Espada", "container": "A", )"
            R"("icon": "/game-assets/items/espada_curta.webp"}])")});
  EXPECT_EQ(s.depotPath, (std::vector<std::string>{"A"}));
  EXPECT_NE(view("depot.item.x"), nullptr);
  EXPECT_TRUE(activity->state().depotChosen);
  EXPECT_EQ(activity->windowKey, "depot");
  s.depotPath = {"gone"};
  redraw();
  EXPECT_TRUE(s.depotPath.empty());
  EXPECT_NE(view("depot.item.A"), nullptr);
}

TEST_F(NativeDepotWindow, ABadRowCostsOnlyItselfInBothTabs) {
  // Between good rows: one whose picture the content lacks, one without an
  // id, one of wrongly typed members (still drawn); each bad one is left
  // out, the pages count only what is shown, and each kind is told once.
  const std::string missing = row("lost", "nada", "Nada", 1, false);
  // The id and the picture are usable here, which is enough for a cell; the name, quantity,
  // stackable flag and rarity are each of the wrong type.
  const std::string wrong = R"({"id": "w", "name": {"x": 1}, "quantity": "muitos",
      "stackable": "sim", "rarity": 7, "icon": "/game-assets/items/elmo.webp"})";
  player(R"({"inventory": [{"id": "mochila-1", "baseId": "mochila", "quantity": 1,
      "equipped": true}, {"id": "p1", "baseId": "pocao_vida", "quantity": 2},
      {"id": "p2", "baseId": "nada", "quantity": 1, "icon": "/game-assets/items/nada.webp"}]})");
  // Each tab is drawn twice with the same bad rows, so an entry made per drawing would show as a
  // count above 1 in the checks below.
  for (int round = 0; round < 2; ++round) {
    for (const bool bagTab : {false, true}) {
      SCOPED_TRACE(bagTab ? "bag" : "depot");
      MainActivityProbe::shops(*activity)->depotBagTab = bagTab;
      show({row("g1", "pocao_vida", "Poção", 3, true), missing,
            R"({"name": "Sem id", "icon": "/game-assets/items/elmo.webp"})", wrong,
            row("g2", "elmo", "Elmo", 1, false)});
      ASSERT_EQ(activity->windowKey, "depot");
      const std::vector<std::string> shown =
          bagTab ? std::vector<std::string>{"p1"} : std::vector<std::string>{"g1", "g2", "w"};
      for (const std::string& id : shown) EXPECT_NE(view("depot.item." + id), nullptr) << id;
      EXPECT_EQ(view("depot.item.lost"), nullptr);
      EXPECT_EQ(view("depot.item.p2"), nullptr);
      // A row without an id would leave nothing after the prefix, so this tag would exist if such
      // a row were drawn.
      EXPECT_EQ(view("depot.item."), nullptr);
      EXPECT_TRUE(shows(activity->t("main.shop.page", "1", "1")));
    }
  }
  // Once written, the log holds one entry per kind however often drawn.
  FailureLog::record(activity.get(), "game", droid::IllegalStateException("depot drawn"));
  // The counts below are read only once this later entry is found in the log.
  ASSERT_EQ(failuresWith("game", "depot drawn"), 1);
  EXPECT_EQ(recorded("game", "Missing item art: lost"), 1);
  EXPECT_EQ(recorded("game", "Missing item art: p2"), 1);
  EXPECT_EQ(recorded("game", "Item row without an id"), 1);
}

TEST_F(NativeDepotWindow, HostileNumbersOpenTheListAndTheDetail) {
  // The table's values, and the texts a number reader takes for not a
  // number and for infinity.
  std::vector<HostileValue> values = hostileNumbers();
  values.push_back({"text NaN", std::string("NaN")});
  values.push_back({"text -Infinity", std::string("-Infinity")});
  for (const HostileValue& hostile : values) {
    for (const std::string key : {"quantity", "weight", "depotUsed", "depotLimit"}) {
      SCOPED_TRACE(std::string(hostile.name) + " as " + key);
      activity->closeDialog();
      settle();
      show({row("s", "pocao_vida", "Poção", 5, true, R"(, "weight": 0.5)")});
      const bool counts = key == "depotUsed" || key == "depotLimit";
      // The two counts are members of the interaction, the other two keys belong to its one stored
      // row. Where put() answers false there is no changed value to draw, and the pair is skipped.
      if (!put(counts ? interaction : interaction.getJSONArray("depot").getJSONObject(0), key,
               hostile.value)) {
        continue;
      }
      redraw();
      ASSERT_EQ(activity->windowKey, "depot");
      // The counts are shown as none to nine digits, the cells in use at
      // most the depot's cells.
      const auto count = [&](const char* name, long long given) {
        // The member under test is read back as a long, the other count keeps what show() gave it.
        // A used count of 9223372036854775807 is clamped to 999999999 and then held to the limit,
        // so the label reads 50 of 50; a limit of -1 would become 0, and the 3 used cells 0 with
        // it.
        const long long read = key == name ? interaction.optLong(name, 0) : given;
        return std::clamp<long long>(read, 0, 999999999);
      };
      const long long limit = count("depotLimit", 50);
      EXPECT_EQ(label("depot.space"),
                activity->t("main.shop.page",
                            activity->i18n->integer(std::min(count("depotUsed", 3), limit)),
                            activity->i18n->integer(limit)));
      press("depot.item.s");
      EXPECT_NE(amount(), nullptr);
      EXPECT_NE(view("depot.trade"), nullptr);
    }
  }
}

// A count label appears for a stackable entry or for a quantity above 1: s1 shows 1, s7 shows 7
// although it does not stack, and only the single helmet goes without. The quantity 0 of s0 is
// raised to 1 for display.
TEST_F(NativeDepotWindow, CountsOfStacksAndSingles) {
  show({row("s1", "pocao_vida", "Poção A", 1, true), row("s0", "pocao_vida", "Poção B", 0, true),
        row("n1", "elmo", "Elmo", 1, false), row("s7", "pocao_vida", "Poção C", 7, false)});
  EXPECT_EQ(label("depot.count.s1"), "\u00D71");
  EXPECT_EQ(label("depot.count.s0"), "\u00D71");
  EXPECT_EQ(label("depot.count.s7"), "\u00D77");
  EXPECT_EQ(view("depot.count.n1"), nullptr);
  EXPECT_EQ(label("depot.space"), activity->t("main.shop.page", "3", "50"));
}

TEST_F(NativeDepotWindow, MarksTheSearchHidesAreDroppedFromTheDeposit) {
  player(R"({"inventory": [
      {"id": "mochila-1", "baseId": "mochila", "quantity": 1, "equipped": true},
      {"id": "p1", "baseId": "pocao_vida", "quantity": 4, "container": "mochila-1", "index": 0},
      {"id": "e1", "baseId": "espada_curta", "quantity": 1, "container": "mochila-1",
       "index": 1}]})");
  MainActivityProbe::shops(*activity)->depotBagTab = true;
  show({});
  press("depot.pick.start");
  press("depot.item.p1");
  press("depot.item.e1");
  EXPECT_EQ(MainActivityProbe::shops(*activity)->depotMarks,
            (std::vector<std::string>{"p1", "e1"}));
  auto* query = dynamic_cast<droid::EditText*>(view("depot.query"));
  ASSERT_NE(query, nullptr);
  // The text matches the potion and not the sword. Hiding e1 must also take its mark away, or the
  // confirm below would deposit an item that is no longer listed.
  query->setText("poção");
  press("depot.search");
  EXPECT_EQ(MainActivityProbe::shops(*activity)->depotMarks, (std::vector<std::string>{"p1"}));
  const int before = sent();
  press("depot.pick.confirm");
  EXPECT_EQ(
      sentSince(before),
      R"(depot {"entityId":"npc-banco","operation":"deposit","items":[{"itemId":"p1","quantity":4}]})");
  EXPECT_TRUE(MainActivityProbe::shops(*activity)->depotMarks.empty());
  EXPECT_FALSE(MainActivityProbe::shops(*activity)->depotMarking);
}

TEST_F(NativeDepotWindow, TappingTheSelectedCellAgainReturnsToItsListPage) {
  std::vector<std::string> rows;
  // More than two list pages of the widest layout.
  for (int i = 0; i < 120; ++i) {
    rows.push_back(row("r" + std::to_string(100 + i), "pocao_vida",
                       "Poção " + std::to_string(100 + i), 2, true));
  }
  show(rows);
  Shops& s = *MainActivityProbe::shops(*activity);
  s.depotPage = 1;
  redraw();
  // The first cell of page 1 of the list.
  const std::vector<JSONObject> entries = NativeDepot::entries(activity.get(), interaction, false);
  // An index of 0 would mean that the first page is still shown, and -1 that no listed cell is
  // drawn; the assertion after the loop rejects both.
  int index = -1;
  for (size_t i = 0; i < entries.size(); ++i) {
    if (view("depot.item." + entries[i].optString("id"))) {
      index = static_cast<int>(i);
      break;
    }
  }
  ASSERT_GT(index, 0);
  const std::string id = entries[static_cast<size_t>(index)].optString("id");
  // The detail panel opens with the pressed cell still in view, since the second press has to find
  // it. That press clears the selection, and the list is back on page 1 with the same cell, not on
  // page 0.
  press("depot.item." + id);
  EXPECT_EQ(s.depotSelected, id);
  EXPECT_NE(view("depot.name"), nullptr);
  press("depot.item." + id);
  EXPECT_TRUE(s.depotSelected.empty());
  EXPECT_EQ(s.depotPage, 1);
  EXPECT_NE(view("depot.item." + id), nullptr);
}

TEST_F(NativeDepotWindow, AMissingTabRowIsNamed) {
  JSONObject document = ReferenceWindow::layout(activity.get());
  const std::string before = document.toString();
  for (const char* kind : {"shop", "shop-list"}) {
    for (const char* variant : {"portrait", "landscape"}) {
      document.getJSONObject(kind).getJSONObject(variant).remove("tabs");
    }
  }
  // The exception comes out of renderShop() and leaves show() before it settles. The checks here
  // do not end the test, so the layout is put back afterwards even when one of them fails.
  try {
    show({row("A", "elmo", "Elmo", 1, false)});
    ADD_FAILURE() << "drawn without tabs";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Reference UI layout is missing: tabs");
  }
  ReferenceWindow::layoutCache = JSONObject(before);
}

TEST_F(NativeDepotWindow, TheDetailPanelTakesTheTypedAmount) {
  show({row("s50", "pocao_vida", "Poção", 50, true, R"(, "weight": 0.5)"),
        row("one", "elmo", "Elmo", 1, false),
        row("A", "mochila", "Bolsa", 1, false, R"(, "contents": [])")});
  Shops& s = *MainActivityProbe::shops(*activity);
  // A single item: the field holds 1 and takes no typing.
  press("depot.item.one");
  ASSERT_NE(amount(), nullptr);
  EXPECT_EQ(text(amount()), "1");
  EXPECT_FALSE(amount()->isEnabled());
  EXPECT_EQ(label("depot.total"), "\u00D71");
  press("depot.plus");
  EXPECT_EQ(text(amount()), "1");
  // A stack of 50: cleared, the button is covered; plus reads it as 1.
  press("depot.item.s50");
  EXPECT_EQ(text(amount()), "50");
  EXPECT_TRUE(amount()->isEnabled());
  amount()->setText("");
  EXPECT_EQ(label("depot.total"), "\u00D70");
  EXPECT_TRUE(covered());
  EXPECT_FALSE(view("depot.trade")->isEnabled());
  press("depot.plus");
  EXPECT_EQ(text(amount()), "2");
  EXPECT_FALSE(covered());
  // A typed amount above the stack stays as typed and only covers the button. The step corrects
  // it: 60 - 1 = 59 is still above 50, so the field becomes 50.
  amount()->setText("60");
  EXPECT_TRUE(covered());
  press("depot.minus");
  EXPECT_EQ(text(amount()), "50");
  // A huge text steps to the stack, never past it.
  amount()->setText("9223372036854775807");
  press("depot.plus");
  EXPECT_EQ(text(amount()), "50");
  // A typed 12 survives a new drawing; the weight row comes last.
  amount()->setText("12");
  // The typed text is held in depotAmount as well as in the field, so it outlasts the views. The
  // weight stays that of one piece, 0,5 and not 12 times as much.
  redraw();
  EXPECT_EQ(text(amount()), "12");
  EXPECT_EQ(s.depotAmount, "12");
  EXPECT_EQ(label("depot.stat.value.weight"), "0,5 oz");
  // The take leaves without a target cell.
  const int before = sent();
  press("depot.trade");
  EXPECT_EQ(sentSince(before),
            R"(depot {"entityId":"npc-banco","operation":"withdraw","entry":"s50","quantity":12})");
  // Enter in the field takes as the button does.
  ASSERT_TRUE(amount()->requestFocus());
  amount()->setText("5");
  const int typed = sent();
  // Both halves of the key press are sent, and exactly one message is expected from them. The
  // field needs the focus first, or the key would not reach it.
  for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
    droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_ENTER);
    host->dispatchKey(event);
  }
  EXPECT_EQ(sentSince(typed),
            R"(depot {"entityId":"npc-banco","operation":"withdraw","entry":"s50","quantity":5})");
  // Another entry starts from its own stack; a stored bag opens.
  press("depot.item.A");
  EXPECT_EQ(text(amount()), "1");
  EXPECT_EQ(view("depot.held"), nullptr);
  press("depot.open_bag");
  EXPECT_EQ(s.depotPath, (std::vector<std::string>{"A"}));
  EXPECT_EQ(label("depot.empty"), activity->t("main.depot.empty_bag"));
}

TEST_F(NativeDepotWindow, ARarityWithoutTextShowsItsOwnName) {
  // The first row is written out because row() always gives the rarity Comum. A rarity with a
  // translation shows that text, one without shows the raw name, and selecting c replaces what r
  // had shown.
  show({R"({"id": "r", "baseId": "elmo", "name": "Elmo", "rarity": "Estranho",
      "icon": "/game-assets/items/elmo.webp"})",
        row("c", "elmo", "Elmo comum", 1, false)});
  press("depot.item.r");
  EXPECT_TRUE(shows("Estranho"));
  press("depot.item.c");
  EXPECT_TRUE(shows(activity->t("item.rarity.Comum")));
  EXPECT_FALSE(shows("Estranho"));
}

TEST_F(NativeDepotWindow, ADropOnABagCellWithdrawsIntoThatCell) {
  show({row("one", "elmo", "Elmo", 1, false)});
  NativeInventory* inventory = beside();
  ASSERT_NE(inventory, nullptr);
  droid::View* cell = view("inventory.cell.5");
  ASSERT_NE(cell, nullptr);
  int at[2];
  cell->getLocationOnScreen(at);
  const float x = static_cast<float>(at[0] + cell->getWidth() / 2);
  const float y = static_cast<float>(at[1] + cell->getHeight() / 2);
  const int before = sent();
  // Called with a point on the screen, as at the end of a drag, and finds the cell under it: the
  // centre of cell 5 gives index 5. The dragging itself is covered by OnlyATopLevelEntryIsDragged.
  NativeDepot::withdraw(activity.get(), inventory, interaction,
                        NativeDepot::storedEntries(interaction, {})[0], x, y);
  settle();
  const std::string body = sentSince(before);
  EXPECT_NE(body.find(R"("operation":"withdraw","entry":"one","quantity":1,"to":{)"),
            std::string::npos)
      << body;
  EXPECT_NE(body.find(R"("index":5)"), std::string::npos) << body;
  // Nowhere near the inventory: nothing leaves.
  const int after = sent();
  NativeDepot::withdraw(activity.get(), inventory, interaction,
                        NativeDepot::storedEntries(interaction, {})[0], 1, 1);
  settle();
  EXPECT_EQ(sentSince(after), "");
}

TEST_F(NativeDepotWindow, RequirementLabelsStopAtTheFirstOfEightUnitsOrLess) {
  // The level, a class without a name and a training: the nameless class
  // gets 4 units (its text and 4), the training after it none.
  const std::string stored = row("s", "espada_curta", "Espada", 1, false,
                                 R"(, "requiredLevel": 2, "classes": [""], )"
                                 R"("requiredTraining": [{"skill": "melee", "level": 2}])");
  const std::string level = activity->t("item.requirement.level", 2);
  struct Case {
    double width;  // of the row, in design units; 0 keeps the layout's
    std::vector<std::string> labels;
  };
  // A label needs more than 8 units: a row of 8 shows none, a row of 9 the level. At the layout's
  // own width the level fits and the class gets 4 units, which ends the row, so the training is
  // left out although it has a text.
  for (const Case& c : std::vector<Case>{{8, {}}, {9, {level}}, {0, {level}}}) {
    // Made inside the loop so that each width starts from the original layout; the case with 0
    // relies on it.
    const LayoutRestored restore(activity.get());
    if (c.width > 0) {
      for (const char* variant : {"portrait", "landscape"}) {
        JSONObject R = ReferenceWindow::layout(activity.get())
                           .getJSONObject("shop")
                           .getJSONObject(variant)
                           .getJSONObject("detail")
                           .getJSONObject("requirements");
        const droid::JSONArray box = R.getJSONArray("rect");
        // Only the right edge moves, to the left edge plus the width: a row starting at 10 with
        // width 8 ends at 18. The change reaches the cached layout through R.
        R.put("rect", numbers({box.getDouble(0), box.getDouble(1), box.getDouble(0) + c.width,
                               box.getDouble(3)}));
      }
    }
    MainActivityProbe::shops(*activity)->depotSelected = "s";
    show({stored});
    // Without this check an empty label list would also pass when no detail panel was drawn at
    // all.
    ASSERT_NE(view("depot.name"), nullptr) << c.width;
    EXPECT_EQ(requirements(), c.labels) << c.width;
    activity->closeDialog();
    settle();
  }
}

TEST_F(NativeDepotWindow, OnlyATopLevelEntryIsDragged) {
  const std::string bag = row("A", "mochila", "Bolsa", 1, false,
                              R"(, "contents": [{"id": "x", "name": "Espada", "container": "A", )"
                              R"("quantity": 1, "icon": "/game-assets/items/espada_curta.webp"}])");
  struct Case {
    std::vector<std::string> path;
    std::string id;
    bool withdrawn;
  };
  // The first drag starts from a row of the depot itself, the second from x inside the opened bag
  // A. Both end on the same inventory cell, so the difference in what is sent comes from where the
  // entry is stored.
  for (const Case& c : std::vector<Case>{{{}, "one", true}, {{"A"}, "x", false}}) {
    MainActivityProbe::shops(*activity)->depotPath = c.path;
    show({row("one", "elmo", "Elmo", 1, false), bag});
    const auto [fromX, fromY] = centre("depot.item." + c.id);
    const auto [toX, toY] = centre("inventory.cell.5");
    ASSERT_GE(fromX, 0) << c.id;
    ASSERT_GE(toX, 0) << c.id;
    const int before = sent();
    mouse(droid::MotionEvent::ACTION_DOWN, fromX, fromY);
    // A short move first gives the drag the chance to begin near the cell, before the pointer
    // jumps to its target.
    mouse(droid::MotionEvent::ACTION_MOVE, fromX + 20, fromY + 20);
    mouse(droid::MotionEvent::ACTION_MOVE, toX, toY);
    mouse(droid::MotionEvent::ACTION_UP, toX, toY);
    settle();
    const std::string body = sentSince(before);
    if (c.withdrawn) {
      EXPECT_NE(body.find(R"("operation":"withdraw","entry":"one","quantity":1,"to":{)"),
                std::string::npos)
          << body;
      EXPECT_NE(body.find(R"("index":5)"), std::string::npos) << body;
    } else {
      EXPECT_EQ(body, "") << c.id;
    }
    activity->closeDialog();
    settle();
  }
}

class NativeDepotGolden : public GoldenShots<NativeDepotWindow> {
 protected:
  std::vector<std::string> stored() {
    return {row("p", "pocao_vida", "Poção de Vida", 5, true, R"(, "weight": 0.5)"),
            row("e", "espada_curta", "Espada Curta", 1, false,
                R"(, "weight": 3.5, "attack": 5, "requiredLevel": 1, "slot": "weapon")"),
            row("b", "mochila", "Mochila", 1, false, R"(, "contents": [], "slot": "bag")")};
  }
};

TEST_F(NativeDepotGolden, TheWindowKeepsItsPlaceAndSizeWhenTheDetailOpens) {
  player();
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}}) {
    screen(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    Shops& s = *MainActivityProbe::shops(*activity);
    s.depotSelected.clear();
    show(stored());
    // The window's root holds the tabs; its box on the screen.
    const auto box = [this] {
      droid::View* tab = view("depot.tab.depot");
      // An empty box stands for a window that was not found; the size check on the first box
      // catches it.
      if (!tab || !tab->getParent()) return std::vector<int>{};
      droid::View* root = tab->getParent();
      int at[2];
      root->getLocationOnScreen(at);
      return std::vector<int>{at[0], at[1], root->getWidth(), root->getHeight()};
    };
    const std::vector<int> list = box();
    ASSERT_EQ(list.size(), 4u) << size;
    s.depotSelected = "e";
    redraw();
    ASSERT_NE(view("depot.quantity"), nullptr) << size;
    EXPECT_EQ(box(), list) << size;
    activity->closeDialog();
    advance(0);
  }
}

TEST_F(NativeDepotGolden, TheListAndTheDetailPanel) {
  // With its full alpha byte the colour is above the largest int, hence the unsigned literal and
  // the cast. An opaque ground keeps what lies behind the window equal from run to run.
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  player();
  for (const auto& [width, height] : std::vector<std::pair<int, int>>{{1280, 720}, {720, 1280}}) {
    screen(width, height);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    Shops& s = *MainActivityProbe::shops(*activity);
    s.depotSelected.clear();
    show(stored());
    EXPECT_TRUE(matches("depot_list_" + size));
    s.depotSelected = "e";
    redraw();
    EXPECT_TRUE(matches("depot_detail_" + size));
    // A stored bag: its open button in the place of the held line.
    s.depotSelected = "b";
    redraw();
    EXPECT_TRUE(matches("depot_bag_" + size));
    activity->closeDialog();
    advance(0);
  }
}

}  // namespace
}  // namespace orvek::test
