// The battle list's rows, update, order and placement on the real activity:
// what a row takes from its entity, the portrait cache and its failures,
// the count, the sort orders and the panel's place on a 1280 x 720 HUD.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/bitmap.h"
#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "droid/view/view_group.h"
#include "game/core/MainActivity.h"
#include "game/diag/FailureLog.h"
#include "game/hud/NativeBattleList.h"
#include "game/hud/hud_fixture.h"
#include "game/i18n/I18n.h"
#include "game/support/failures.h"

namespace orvek {
namespace {

using droid::JSONObject;
using Row = NativeBattleList::Row;

// Feeds made-up snapshots to a battle list and checks the rows, the count text, the sort order and
// the layout that come out. The snapshot and monster helpers build the JSON, update() takes it in,
// and the tests read the row views back in the order they are shown. The panel starts folded and
// then makes no rows, so tests about rows unfold it first and call styles(). Sorting is held back
// for a short time after the last sort, which is why some tests reset the sort fields before an
// update.
class BattleListPanel : public test::HudFixture {
 protected:
  void SetUp() override {
    HudFixture::SetUp();
    activity->account = "orvek";
    activity->characterId = "c1";
    parent = std::make_shared<droid::FrameLayout>(activity.get());
    panel = make(1280, 720);
  }
  // Adds a panel for the given window size to the shared frame. The camera stays 1280 x 720
  // whatever the size, so what counts as in view does not change with it.
  std::shared_ptr<NativeBattleList> make(int w, int h) {
    auto made = std::make_shared<NativeBattleList>(activity.get(), NativeHudGeometry(w, h, 1.0f));
    // A 1280 x 720 world view showing tiles 0 to 39 by 0 to 22.
    made->camera = [] { return std::optional<NativeBattleList::Camera>({0, 0, 32, 1280, 720}); };
    parent->addView(made, std::make_shared<droid::FrameLayout::LayoutParams>(0, 0, -1));
    return made;
  }
  // `extra` is pasted in after the entities, so it has to begin with a comma. The player's x of
  // 12.5 makes distances that need rounding.
  static JSONObject snapshot(const std::string& entities, const std::string& extra = "") {
    return JSONObject(R"({"player": {"id": "c1", "x": 12.5, "y": 9, "floor": 7}, "entities": )" +
                      entities + extra + "}");
  }
  // The id serves as the name too. `more` goes in last, and tests rely on a repeated key taking
  // its later value: with "x": 60 there, the monster stands at 60 and not at 10.
  static std::string monster(const std::string& id, int hp, const std::string& more = "") {
    return R"({"id": ")" + id + R"(", "kind": "monster", "name": ")" + id +
           R"(", "x": 10, "y": 10, "floor": 7, "maxHp": 100, "hp": )" + std::to_string(hp) + more +
           "}";
  }
  // Reads the ids from the child views, so it gives the order on the screen and not the order of
  // the snapshot. It relies on each child of the list being a Row.
  std::vector<std::string> shown() {
    std::vector<std::string> ids;
    for (int i = 0; i < panel->rowsList->getChildCount(); ++i) {
      ids.push_back(static_cast<Row*>(panel->rowsList->getChildAt(i))->id);
    }
    return ids;
  }
  // Asked for again at each check, so that it gives the layout as the last update or placement
  // left it.
  const droid::FrameLayout::LayoutParams& params() {
    return *std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(panel->getLayoutParams());
  }
  int recorded(const std::string& text) { return test::recordedFailures(*activity, text); }

  std::shared_ptr<droid::FrameLayout> parent;
  std::shared_ptr<NativeBattleList> panel;
};

TEST_F(BattleListPanel, ARowTakesDistanceHealthThreatAndName) {
  // Set by hand, as no update runs in this test. A creature that targets the player c1 gets threat
  // 2, one that targets the party member p-2 gets 1, and the others 0; c1 is in the party as well,
  // but the higher value wins.
  panel->partyIds = {"c1", "p-2"};
  const JSONObject player(R"({"id": "c1", "x": 12.5, "y": 9})");
  // Distance: 2.5 tiles across and 1 down shows as 3, 9.5 across as 10, and an entity without a
  // place counts as 0. Health: 51 of 100 is 51 and 1 of 2 is 50, a maximum that is zero or missing
  // gives 0 without a division, and an NPC has -1, for no health at all.
  struct Case {
    const char* entity;
    std::string name;
    int distance, percent, threat;
  } cases[] = {
      {R"({"kind": "monster", "name": "Rato", "x": 10, "y": 10, "hp": 5, "maxHp": 0})", "Rato", 3,
       0, 0},
      {R"({"kind": "monster", "name": "Rato", "x": 10, "y": 10, "hp": 51, "maxHp": 100,
           "target": "c1"})",
       "Rato", 3, 51, 2},
      {R"({"kind": "player", "name": "Ana", "x": 12.5, "y": 20, "hp": 5, "target": "p-2"})", "Ana",
       11, 0, 1},
      {R"({"kind": "npc", "name": "Guia", "x": 3, "target": ""})", "Guia", 10, -1, 0},
      {R"({"kind": "monster", "name": "x", "gvgKind": "crystal", "hp": 1, "maxHp": 2})",
       activity->t("gvg.crystalMob"), 0, 50, 0},
      {R"({"kind": "monster", "gvgKind": "stone"})", activity->t("gvg.stoneMob"), 0, 0, 0},
      {R"({"kind": "monster", "gvgKind": "boss"})", activity->t("gvg.boss"), 0, 0, 0},
      // Named by the catalogue in the player's language, as the target card does.
      {R"({"kind": "monster", "name": "Rato", "typeId": "rato"})", "Rat", 0, 0, 0},
      {R"({"kind": "npc", "name": "Guia", "typeId": "npc-guia"})", "Guide", 0, -1, 0},
  };
  // Has to be in place before the rows are bound, as the last two cases take their names from it
  // by typeId. For them the catalogue's "Rat" wins over the entity's own "Rato".
  activity->catalog = JSONObject(R"({"monsters": [{"id": "rato", "name": "Rat"}],
                                     "npcs": [{"id": "npc-guia", "name": "Guide"}]})");
  for (const Case& c : cases) {
    Row row(panel.get());
    row.bind(JSONObject(c.entity), player, false);
    EXPECT_EQ(row.name, c.name) << c.entity;
    EXPECT_EQ(row.distance, c.distance) << c.entity;
    EXPECT_EQ(row.hpPercent, c.percent) << c.entity;
    EXPECT_EQ(row.threat, c.threat) << c.entity;
  }
  Row row(panel.get());
  row.bind(JSONObject(cases[1].entity), player, false);
  EXPECT_EQ(row.tooltipText, "Rato \u00B7 3 quadrados \u00B7 51%");
  // The same values again: nothing to sort; the selection alone re-sorts nothing.
  panel->resortNeeded = false;
  row.bind(JSONObject(cases[1].entity), player, false);
  row.bind(JSONObject(cases[1].entity), player, true);
  EXPECT_FALSE(panel->resortNeeded);
  EXPECT_TRUE(row.isSelected());

  // The limits belong to the lower colour: 51 is still green, 50 down to 26 is amber, and 25 down
  // to 0 is red.
  struct Bar {
    int percent;
    uint32_t colour;
  } bars[] = {
      {51, 0xFF68B656u}, {50, 0xFFE4AE40u}, {26, 0xFFE4AE40u}, {25, 0xFFDF514Eu}, {0, 0xFFDF514Eu}};
  for (const Bar& b : bars) {
    EXPECT_EQ(static_cast<uint32_t>(NativeBattleList::barColour(b.percent)), b.colour) << b.percent;
  }
}

TEST_F(BattleListPanel, NamesAreCutToTheirRoom) {
  Row row(panel.get());
  row.paint.setTextSize(20);
  EXPECT_EQ(row.fitted("Bruna", 1000), "Bruna");
  // Even with no room at all the ellipsis comes back, not an empty string.
  EXPECT_EQ(row.fitted("Bruna", 0), "\u2026");
  const std::string name = "ab\U0001F600cd";
  // Room for "ab" and the ellipsis with one pixel to spare, so the emoji cannot fit. It takes
  // several bytes, and the cut has to fall before the whole character and not inside it.
  const float room = row.paint.measureText("ab\u2026") + 1;
  const std::string cut = row.fitted(name, room);
  EXPECT_EQ(cut, "ab\u2026");
  // The width that has to fit includes the ellipsis, not just the letters that are kept.
  EXPECT_LE(row.paint.measureText(row.fitted("Bruna Montanhesa", 60)), 60);
}

TEST_F(BattleListPanel, ThePortraitCacheKeepsTheLast64AndFailuresStayInTheirRow) {
  auto bitmap = droid::Bitmap::createBitmap(4, 4, droid::Bitmap::ARGB_8888);
  // The 65th entry pushes out k0, the oldest, and leaves k1 to k64.
  for (int i = 0; i < 65; ++i) panel->portraitPut("k" + std::to_string(i), bitmap);
  EXPECT_EQ(panel->portraits.entries.size(), 64u);
  EXPECT_FALSE(panel->portraitGet("k0"));
  EXPECT_TRUE(panel->portraitGet("k1"));  // now the most recent
  // Reading k1 has made k2 the oldest, so k2 is the one to go. Without that read it would have
  // been k1.
  panel->portraitPut("k65", bitmap);
  EXPECT_TRUE(panel->portraitGet("k1"));
  EXPECT_FALSE(panel->portraitGet("k2"));

  // A monster without a definition and a player without a look: the rows,
  // the count and the order still come; each failure is recorded once.
  panel->portraitOf = [](const JSONObject& entity) -> std::shared_ptr<droid::Bitmap> {
    if (entity.optString("typeId") == "fantasma") {
      throw droid::IllegalStateException("No definition for monsters/fantasma");
    }
    return nullptr;
  };
  panel->collapsed = false;
  panel->styles();
  const JSONObject s =
      snapshot("[" + monster("m2", 80, R"(, "typeId": "fantasma")") + ", " +
               monster("m1", 10, R"(, "typeId": "rato")") +
               R"(, {"id": "p-9", "kind": "player", "name": "Ivo", "x": 10, "y": 10, "floor": 7,
            "hp": 5, "maxHp": 10, "wardrobe": {"character": "x"}}])");
  panel->order = 2;
  // The second pass with the same state would record the failure again if it were not remembered.
  // Order 2 sorts by percent, not by points: m1 has 10, p-9 has 5 of 10, which is 50, and m2 has
  // 80.
  for (int i = 0; i < 2; ++i) panel->update(s, nullptr);
  EXPECT_EQ(shown(), (std::vector<std::string>{"m1", "p-9", "m2"}));
  EXPECT_EQ(panel->countLabel->text.toString(), activity->t("battle.count", "3"));
  // The record can arrive after the update has returned, so the test waits for the first one and
  // then checks that there is exactly one.
  waitFor([&] { return recorded("fantasma") >= 1; }, 5000);
  EXPECT_EQ(recorded("fantasma"), 1);
}

TEST_F(BattleListPanel, APortraitThatFailedIsNotAskedForAgain) {
  // Rows of a kind without a drawing, resent state after state: its portrait
  // is asked for once, as the one that draws is; the rows still come.
  std::map<std::string, int> asked;
  auto bitmap = droid::Bitmap::createBitmap(4, 4, droid::Bitmap::ARGB_8888);
  panel->portraitOf = [&](const JSONObject& entity) -> std::shared_ptr<droid::Bitmap> {
    const std::string type = entity.optString("typeId");
    // Counted before the throw, so that failed requests are in the number too.
    ++asked[type];
    if (type == "fantasma") throw droid::IllegalStateException("No idle sprite");
    return bitmap;
  };
  panel->collapsed = false;
  panel->styles();
  // Five states with two such rows each give ten chances to ask, yet one request is expected. The
  // failure is therefore kept for the kind and not for the row, as m1 and m2 share it.
  for (int i = 0; i < 5; ++i) {
    panel->update(snapshot("[" + monster("m1", 80, R"(, "typeId": "fantasma")") + ", " +
                           monster("m2", 70, R"(, "typeId": "fantasma")") + ", " +
                           monster("m3", 10, R"(, "typeId": "rato")") + "]"),
                  nullptr);
  }
  EXPECT_EQ(shown().size(), 3u);
  EXPECT_EQ(asked["fantasma"], 1);
  EXPECT_EQ(asked["rato"], 1);
}

TEST_F(BattleListPanel, ARowGivenToACreatureWithoutADrawingShowsNoPortrait) {
  // The row a drawn creature gave up is taken by the next one; one whose
  // portrait fails, or that has none, shows none, not the other's.
  auto bitmap = droid::Bitmap::createBitmap(4, 4, droid::Bitmap::ARGB_8888);
  panel->portraitOf = [&](const JSONObject& entity) -> std::shared_ptr<droid::Bitmap> {
    const std::string type = entity.optString("typeId");
    if (type == "fantasma") throw droid::IllegalStateException("No idle sprite");
    return type == "rato" ? bitmap : nullptr;
  };
  panel->collapsed = false;
  panel->styles();
  // The two ways to have no portrait: "fantasma" throws and "sombra" returns null.
  for (const char* type : {"fantasma", "sombra"}) {
    SCOPED_TRACE(type);
    panel->update(snapshot("[" + monster("m1", 10, R"(, "typeId": "rato")") + "]"), nullptr);
    ASSERT_EQ(shown(), (std::vector<std::string>{"m1"}));
    // Without a picture here first, its absence further down would prove nothing.
    ASSERT_NE(static_cast<Row*>(panel->rowsList->getChildAt(0))->drawableLeft, nullptr);
    // An empty state frees the row of m1, so that m2 can be given the same view with the old
    // picture still on it.
    panel->update(snapshot("[]"), nullptr);
    const std::string other = std::string(R"(, "typeId": ")") + type + "\"";
    panel->update(snapshot("[" + monster("m2", 10, other) + "]"), nullptr);
    ASSERT_EQ(shown(), (std::vector<std::string>{"m2"}));
    EXPECT_EQ(static_cast<Row*>(panel->rowsList->getChildAt(0))->drawableLeft, nullptr);
  }
}

TEST_F(BattleListPanel, CountsListsAndSorts) {
  // Collapsed: only the number.
  const std::string one = "[" + monster("m1", 10) + "]";
  panel->update(snapshot(one), nullptr);
  EXPECT_EQ(panel->countLabel->text.toString(), "1");
  EXPECT_EQ(panel->rowsList->getChildCount(), 0);
  panel->collapsed = false;
  // The fields are written directly here, so the look that depends on them has to be brought up to
  // date by hand.
  panel->styles();
  panel->update(snapshot(one), nullptr);
  EXPECT_EQ(panel->countLabel->text.toString(), activity->t("battle.one"));
  // With no kind let through, the unfolded panel still shows its count text, with 0 in it.
  panel->filters = 0;
  panel->styles();
  panel->update(snapshot(one), nullptr);
  EXPECT_EQ(panel->countLabel->text.toString(), activity->t("battle.count", "0"));
  EXPECT_EQ(panel->rowsList->getChildCount(), 0);
  panel->filters = 7;

  const std::string three =
      "[" + monster("a80", 80) + ", " + monster("b10", 10) +
      R"(, {"id": "n1", "kind": "npc", "name": "Guia", "x": 10, "y": 10, "floor": 7}])";
  // The NPC has no health and comes last both ways. Sorted plainly by its -1, it would lead the
  // list in order 2.
  struct Order {
    int order;
    std::vector<std::string> ids;
  } orders[] = {{2, {"b10", "a80", "n1"}}, {3, {"a80", "b10", "n1"}}};
  for (const Order& o : orders) {
    panel->order = o.order;
    // Makes the last sort look long past, so that the update sorts at once and does not queue it.
    panel->lastSortAt = 0;
    panel->resortNeeded = true;
    panel->update(snapshot(three), nullptr);
    EXPECT_EQ(shown(), o.ids) << o.order;
  }
  // Names that differ in letter case only go by id, under every order.
  const std::string twins = "[" + monster("m2", 50, R"(, "name": "RATO")") + ", " +
                            monster("m1", 50, R"(, "name": "rato")") + "]";
  // The snapshot lists m2 first, so m1 on top shows that the id decided and not the order of
  // arrival.
  for (int order = 0; order < 5; ++order) {
    panel->order = order;
    panel->lastSortAt = 0;
    panel->resortNeeded = true;
    panel->update(snapshot(twins), nullptr);
    EXPECT_EQ(shown(), (std::vector<std::string>{"m1", "m2"})) << order;
  }
  // Within 180 ms of a sort a change waits for the queued sort.
  panel->order = 2;
  panel->update(snapshot("[" + monster("m2", 50) + ", " + monster("m1", 50) + "]"), nullptr);
  // The health of m2 drops from 50 to 10, which should put it first, but the update before has
  // only just sorted. The rows keep their places until the sort runs.
  panel->update(snapshot("[" + monster("m2", 10) + ", " + monster("m1", 50) + "]"), nullptr);
  EXPECT_TRUE(panel->sortQueued);
  EXPECT_EQ(shown(), (std::vector<std::string>{"m1", "m2"}));
  // Runs the sort directly instead of waiting for the queued one.
  panel->sortRows();
  EXPECT_EQ(shown(), (std::vector<std::string>{"m2", "m1"}));

  // Party only with monsters alone: the party's players, nothing else.
  panel->partyOnly = true;
  panel->filters = 4;
  // The filter of 4 lets monsters through, yet m1 is left out and p-2 is shown: party only
  // overrides the kinds. p-3 is a player but not among the members.
  panel->update(snapshot(R"([{"id": "p-2", "kind": "player", "name": "Bia", "x": 10, "y": 10,
                             "floor": 7, "hp": 5, "maxHp": 10},
                            {"id": "p-3", "kind": "player", "name": "Cal", "x": 10, "y": 10,
                             "floor": 7, "hp": 5, "maxHp": 10}, )" +
                             monster("m1", 10) + "]",
                         R"(, "partyStatus": {"members": [{"id": "p-2"}]})"),
                nullptr);
  EXPECT_EQ(shown(), std::vector<std::string>{"p-2"});
  // Without a player the panel hides and keeps its rows.
  panel->update(JSONObject(R"({"entities": []})"), nullptr);
  EXPECT_EQ(panel->getVisibility(), droid::View::GONE);
  EXPECT_EQ(shown(), std::vector<std::string>{"p-2"});
}

TEST_F(BattleListPanel, AnIdOfSeveralRowsCountsOnceFoldedAndUnfolded) {
  // The view ends at tile 39, so 60 is outside it. This relies on the later "x" replacing the one
  // that the helper wrote.
  const std::string far = R"(, "x": 60)";  // off the view
  // Rows without an id share the empty one and count together as one: in the case that uses them,
  // a, c and the two nameless rows make 3.
  const std::string noId = R"({"kind": "monster", "hp": 5, "x": 10, "y": 10, "floor": 7})";
  // One row in view is enough for its id to count, whichever of the doubles it is. The player's
  // own id is left out even when a monster carries it, so the last case counts just "a".
  struct Case {
    const char* what;
    std::string rows;
    int count;
  } cases[] = {
      {"ids of one row each",
       monster("a", 10) + ", " + monster("b", 10) + ", " + monster("c", 10, far), 2},
      {"an id twice in view", monster("a", 10) + ", " + monster("a", 20) + ", " + monster("b", 10),
       2},
      {"an id twice, the first off the view",
       monster("a", 10, far) + ", " + monster("a", 20) + ", " + monster("b", 10), 2},
      {"an id twice, the second off the view",
       monster("a", 10) + ", " + monster("b", 10) + ", " + monster("a", 20, far), 2},
      {"an id twice, both off the view",
       monster("a", 10, far) + ", " + monster("a", 20, far) + ", " + monster("b", 10), 1},
      {"an id three times and rows without an id",
       monster("a", 10) + ", " + noId + ", " + monster("a", 0) + ", " + noId + ", " +
           monster("a", 30) + ", " + monster("c", 10),
       3},
      {"the player's own id among them",
       R"({"id": "c1", "kind": "player", "hp": 5, "x": 10,
           "y": 10, "floor": 7}, )" +
           monster("c1", 10) + ", " + monster("a", 10),
       1},
  };
  // A folded panel has no rows to count, so its number is found without them and has to agree with
  // the unfolded one.
  for (const bool folded : {true, false}) {
    panel->collapsed = folded;
    panel->styles();
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (folded ? ", folded" : ", unfolded"));
      panel->update(snapshot("[" + c.rows + "]"), nullptr);
      const std::string unfolded = c.count == 1
                                       ? activity->t("battle.one")
                                       : activity->t("battle.count", std::to_string(c.count));
      EXPECT_EQ(panel->countLabel->text.toString(), folded ? std::to_string(c.count) : unfolded);
      EXPECT_EQ(panel->rowsList->getChildCount(), folded ? 0 : c.count);
    }
  }
}

TEST_F(BattleListPanel, Placement) {
  panel->update(snapshot("[]"), nullptr);
  EXPECT_EQ(panel->getVisibility(), droid::View::VISIBLE);
  // The tests give sizes in the HUD's units and px() turns them into pixels. Each part is
  // converted by itself before adding, as rounding the sum could be a pixel off.
  EXPECT_EQ(params().width, panel->px(54));
  EXPECT_EQ(params().height, panel->px(14) + 2 * panel->px(2));
  EXPECT_EQ(params().leftMargin, panel->px(25));
  EXPECT_EQ(params().topMargin, panel->px(87));

  // Just its visibility matters here: while the party list is shown the panel starts at 127 units,
  // and once it is gone at 6.
  NativePartyList::Overlay overlay(activity.get(), activity->i18n, panel->geometry, nullptr,
                                   nullptr, [](const std::string&) {});
  panel->collapsed = false;
  panel->styles();
  overlay.setVisibility(droid::View::VISIBLE);
  panel->update(snapshot("[]"), &overlay);
  EXPECT_EQ(params().leftMargin, panel->px(127));
  overlay.setVisibility(droid::View::GONE);
  panel->update(snapshot("[]"), &overlay);
  EXPECT_EQ(params().leftMargin, panel->px(6));
  EXPECT_EQ(params().width, panel->px(208));

  // Seven entities: four rows high, each between 14 and 33 units.
  std::string seven = "[";
  for (int i = 0; i < 7; ++i) seven += (i ? ", " : "") + monster("m" + std::to_string(i), 50);
  panel->update(snapshot(seven + "]"), nullptr);
  // The parts of the height that are not rows: the title bar, both borders, a strip of 18 units
  // and a line that is at least one pixel thick.
  const int chrome = panel->px(21) + 2 * panel->px(2);
  const int fixed = chrome + panel->px(18) + std::max(1, panel->px(0.6f));
  // The row height is worked back from the panel's height. The next check fails if the division
  // left a remainder, so the room has to be exactly four equal rows; the other three entities add
  // no height.
  const int rowH = (params().height - fixed) / 4;
  EXPECT_EQ(params().height, fixed + 4 * rowH);
  EXPECT_GE(rowH, panel->px(14));
  EXPECT_LE(rowH, panel->px(33));
  const auto& row = *std::dynamic_pointer_cast<droid::LinearLayout::LayoutParams>(
      panel->rows.front().second->getLayoutParams());
  // One unit of each slot is left as a gap between rows.
  EXPECT_EQ(row.height, rowH - panel->px(1));

  // The guild war's panels push the default place down.
  const int maxY = panel->px(panel->geometry.height) - params().height;
  panel->setGuildOffset(300, nullptr);
  EXPECT_EQ(params().topMargin, std::min(std::max(panel->px(87) + 300, panel->px(87) + 300), maxY));
  // A stored place: the far right touches the right edge at any width.
  panel->setGuildOffset(0, nullptr);
  panel->xFraction = 1;
  // The fraction is a share of the free space and not of the window: at 1 the left margin is the
  // window's width less the panel's own, so a change of width moves the left edge and not the
  // right.
  for (int width : {0, 2}) {
    panel->widthChoice = width;
    panel->position(nullptr);
    EXPECT_EQ(params().leftMargin + params().width, panel->px(panel->geometry.width)) << width;
  }
}

TEST_F(BattleListPanel, PortraitTopFollowsTheTargetCard) {
  auto tall = make(720, 1280);
  // The card's bottom at 174 units puts the panel at 177, three units below it.
  tall->targetBottom = [] { return std::optional<float>(174); };
  tall->update(snapshot("[]"), nullptr);
  const auto& p =
      *std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(tall->getLayoutParams());
  EXPECT_EQ(p.topMargin, tall->px(177));
  // Without a card the top falls back to the default 87. Placing the panel again is enough for
  // that, with no new state.
  tall->targetBottom = [] { return std::optional<float>(); };
  tall->position(nullptr);
  EXPECT_EQ(std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(tall->getLayoutParams())
                ->topMargin,
            tall->px(87));
}

}  // namespace
}  // namespace orvek
