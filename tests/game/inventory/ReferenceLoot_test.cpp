// The loot window as the real activity shows it beside the inventory: its
// pages and gold in both orientations, the pager, the quantity steps and the
// choice rules, the details button, the time left, the rarity pills and
// the coin row; and the golden screenshots at 1280 x 720 and 720 x 1280.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/view/text_view.h"
#include "game/diag/FailureLog.h"
#include "game/i18n/I18n.h"
#include "game/inventory/golden_shots.h"
#include "game/inventory/loot_fixture.h"
#include "game/itemcard/NativeItemCard.h"
#include "game/trade/NativeShop.h"
#include "game/ui/ReferenceWindow.h"

namespace orvek {
namespace {

class ReferenceLootTest : public test::LootTest {
 protected:
  bool enabled(const std::string& tag) {
    droid::View* v = view(tag);
    return v && v->isEnabled();
  }
  void click(const std::string& tag) {
    droid::View* v = view(tag);
    ASSERT_NE(v, nullptr) << tag;
    v->performClick();
    settle();
  }
  // The texts of the labels right of the view's left edge on its row.
  std::string coinText(const std::string& coinTag) {
    droid::View* coin = view(coinTag);
    if (!coin) return "<no coin>";
    int at[2] = {0, 0};
    coin->getLocationOnScreen(at);
    std::string best = "<none>";
    int bestX = std::numeric_limits<int>::max();
    for (droid::View* v : all(host->windows().back()->decor.get(), [](droid::View* x) {
           return dynamic_cast<droid::TextView*>(x) != nullptr;
         })) {
      int p[2] = {0, 0};
      v->getLocationOnScreen(p);
      const bool sameRow = std::abs((p[1] + v->getHeight() / 2) - (at[1] + coin->getHeight() / 2)) <
                           coin->getHeight();
      if (sameRow && p[0] >= at[0] + coin->getWidth() && p[0] < bestX) {
        bestX = p[0];
        best = text(v);
      }
    }
    return best;
  }
};

TEST_F(ReferenceLootTest, PortraitPutsTheGoldOnItsOwnRowLandscapeInItsBlock) {
  screen(720, 1280);
  lay({bag("b1", potions(5), 20050)});
  open("b1");
  // Two pages: the second holds only the gold row.
  ASSERT_NE(named(activity->t("main.shop.next")), nullptr);
  EXPECT_NE(view("loot.item.e5"), nullptr);
  EXPECT_EQ(view("loot.gold"), nullptr);
  named(activity->t("main.shop.next"))->performClick();
  settle();
  EXPECT_EQ(ReferenceLoot::pages[activity.get()], 1);
  EXPECT_EQ(view("loot.item.e1"), nullptr);
  EXPECT_NE(view("loot.gold"), nullptr);
  EXPECT_NE(view("loot.coin.gold"), nullptr);
  EXPECT_EQ(view("loot.coin.copper"), nullptr);
  EXPECT_TRUE(shows(activity->t("loot.gold")));
  EXPECT_TRUE(shows("2"));
  EXPECT_TRUE(shows("50"));
  EXPECT_NE(named(activity->t("loot.gold")), nullptr);
  // Landscape: one page of five rows and the gold block's first two slots.
  activity->closeDialog();
  advance(0);
  screen(1280, 720);
  open("b1");
  EXPECT_EQ(ReferenceLoot::pages[activity.get()], 0);
  EXPECT_EQ(named(activity->t("main.shop.next")), nullptr);
  EXPECT_EQ(named(activity->t("main.shop.previous")), nullptr);
  EXPECT_NE(view("loot.item.e5"), nullptr);
  EXPECT_EQ(coinText("loot.coin.gold"), "2");
  EXPECT_EQ(coinText("loot.coin.copper"), "50");
}

TEST_F(ReferenceLootTest, ThePageIsClampedAndThePagerDisabledAtItsEnds) {
  screen(720, 1280);
  lay({bag("b1", potions(3), 0)});
  open("b1");
  ReferenceLoot::pages[activity.get()] = 3;
  open("b1");
  EXPECT_EQ(ReferenceLoot::pages[activity.get()], 0);
  EXPECT_NE(view("loot.item.e1"), nullptr);
  // Twelve entries: three pages.
  lay({bag("b1", potions(12), 0)});
  open("b1");
  droid::View* prev = named(activity->t("main.shop.previous"));
  droid::View* next = named(activity->t("main.shop.next"));
  ASSERT_NE(prev, nullptr);
  ASSERT_NE(next, nullptr);
  EXPECT_FALSE(prev->isEnabled());
  EXPECT_TRUE(next->isEnabled());
  next->performClick();
  settle();
  EXPECT_TRUE(named(activity->t("main.shop.previous"))->isEnabled());
  EXPECT_TRUE(named(activity->t("main.shop.next"))->isEnabled());
  named(activity->t("main.shop.next"))->performClick();
  settle();
  EXPECT_EQ(ReferenceLoot::pages[activity.get()], 2);
  EXPECT_TRUE(named(activity->t("main.shop.previous"))->isEnabled());
  EXPECT_FALSE(named(activity->t("main.shop.next"))->isEnabled());
  EXPECT_NE(view("loot.item.e11"), nullptr);
}

TEST_F(ReferenceLootTest, StepsTypedTextAndTheCollectSelectedButton) {
  screen(720, 1280);
  std::vector<std::string> items = {entry("abc", "pocao_vida", 20, true),
                                    entry("one", "pocao_vida", 1, true),
                                    entry("e2", "pocao_vida", 1, false)};
  for (const std::string& more : potions(4)) items.push_back(more);
  lay({bag("b1", items, 0)});
  open("b1");
  droid::EditText* abc = field("abc");
  ASSERT_NE(abc, nullptr);
  EXPECT_EQ(abc->text.toString(), "20");
  EXPECT_EQ(field("e2"), nullptr);
  EXPECT_FALSE(enabled("loot.collectSelected"));
  // Steps: letters count as the stack's size.
  struct Step {
    std::string text;
    std::string tag;
    std::string result;
  };
  const std::vector<Step> steps = {{"abc", "loot.up.abc", "20"},
                                   {"abc", "loot.down.abc", "19"},
                                   {"1", "loot.down.abc", "1"},
                                   {"20", "loot.up.abc", "20"},
                                   {"2147483647", "loot.up.abc", "20"}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.text + " " + s.tag);
    abc->setText(s.text);
    click(s.tag);
    EXPECT_EQ(field("abc")->text.toString(), s.result);
  }
  // Checked: the typed quantity is chosen; a wrong one is not, and keeps the
  // button disabled while another row is checked.
  abc->setText("  12  ");
  click("loot.item.abc");
  ASSERT_EQ(activity->lootSelected.size(), 1u);
  EXPECT_EQ(activity->lootSelected.entries[0].second, 12);
  EXPECT_TRUE(enabled("loot.collectSelected"));
  const std::string range = activity->t("main.shop.quantity_range", "1", "20");
  for (const char* wrong : {"0", "21", "xy", ""}) {
    SCOPED_TRACE(wrong);
    abc->setError("");
    abc->setText(wrong);
    EXPECT_EQ(activity->lootSelected.size(), 0u);
    EXPECT_EQ(abc->getError(), range);
    EXPECT_FALSE(enabled("loot.collectSelected"));
  }
  click("loot.item.e2");
  ASSERT_EQ(activity->lootSelected.size(), 1u);
  EXPECT_EQ(activity->lootSelected.entries[0].first, "e2");
  EXPECT_EQ(activity->lootSelected.entries[0].second, 1);
  EXPECT_FALSE(enabled("loot.collectSelected"));
  // Another page and back: the field shows the stack again, still disabled.
  named(activity->t("main.shop.next"))->performClick();
  settle();
  EXPECT_FALSE(enabled("loot.collectSelected"));
  named(activity->t("main.shop.previous"))->performClick();
  settle();
  EXPECT_EQ(field("abc")->text.toString(), "20");
  EXPECT_EQ(field("abc")->getError(), "");
  EXPECT_FALSE(enabled("loot.collectSelected"));
  // Touching the wrong row again mends it.
  click("loot.item.abc");
  EXPECT_TRUE(enabled("loot.collectSelected"));
  // Unchecking keeps the order of the others.
  click("loot.item.e1");
  click("loot.item.abc");
  ASSERT_EQ(activity->lootSelected.size(), 2u);
  EXPECT_EQ(activity->lootSelected.entries[0].first, "e2");
  EXPECT_EQ(activity->lootSelected.entries[1].first, "e1");
}

// With the item card's art, to open the details.
class ReferenceLootDetailsTest : public ReferenceLootTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    store.putWorldArt({"item-tooltip-v2/stats", "item-tooltip-v2/types", "equipment"});
    ReferenceLootTest::configure(setup);
  }
};

// The details show the entry as the bag holds it now: after part of it is
// taken they count what is left; an entry taken whole is shown no more.
TEST_F(ReferenceLootDetailsTest, TheDetailsCountWhatTheBagStillHolds) {
  const auto weighed = [](const std::string& id, int quantity) {
    return R"({"id": ")" + id + R"(", "baseId": "pocao_vida", "quantity": )" +
           std::to_string(quantity) +
           R"(, "weight": 0.5, "icon": "/game-assets/items/pocao_vida.webp",
               "name": "Poção de Vida"})";
  };
  const auto weight = [&]() -> std::string {
    const auto card = NativeItemCard::shown;
    droid::View* row =
        card ? card->holder->findViewWithTag(droid::Obj(std::string("item.weight"))) : nullptr;
    if (!row) return "<no card>";
    return text(find(row, [](droid::View* v) { return dynamic_cast<droid::TextView*>(v); }));
  };
  const I18n& i18n = *activity->i18n;
  lay({bag("b1", {weighed("e1", 2), weighed("e2", 1)}, 0)});
  open("b1");
  click("loot.details");
  EXPECT_EQ(weight(),
            i18n.tv("item.weight", {}) + ": " +
                i18n.tv("item.totalWeight", {i18n.number(0.5), "oz", i18n.number(1), "oz"}));
  // One of the two is taken: the bag comes again with the other.
  lay({bag("b1", {weighed("e1", 1), weighed("e2", 1)}, 0)});
  open("b1");
  EXPECT_EQ(activity->lootInspected.optInt("quantity", 0), 1);
  click("loot.details");
  EXPECT_EQ(weight(), i18n.tv("item.weight", {}) + ": " + i18n.number(0.5) + " oz");
  // Taken whole, the details turn to what the bag still holds.
  lay({bag("b1", {weighed("e2", 1)}, 0)});
  open("b1");
  EXPECT_EQ(activity->lootInspected.optString("id"), "e2");
  if (NativeItemCard::shown) NativeItemCard::shown->dismiss();
}

TEST_F(ReferenceLootTest, AnIconTogglesItsRowAnEmptyBagDisablesTheButtons) {
  lay({bag("b1", {entry("e1", "pocao_vida", 1, false), entry("e2", "pocao_vida", 1, false)}, 0)});
  open("b1");
  droid::View* icon = named("Poção de Vida");
  ASSERT_NE(icon, nullptr);
  std::vector<droid::View*> icons = all(host->windows().back()->decor.get(), [](droid::View* v) {
    return v->contentDescription == "Poção de Vida";
  });
  ASSERT_EQ(icons.size(), 2u);
  icons[1]->performClick();
  settle();
  EXPECT_EQ(activity->lootInspected.optString("id"), "e2");
  ASSERT_EQ(activity->lootSelected.size(), 1u);
  EXPECT_EQ(activity->lootSelected.entries[0].first, "e2");
  EXPECT_TRUE(enabled("loot.collectSelected"));
  EXPECT_TRUE(enabled("loot.details"));
  // The gold box alone enables collecting, even with a gold of 0.
  lay({bag("b2", {}, 0)});
  open("b2");
  EXPECT_FALSE(enabled("loot.collectSelected"));
  EXPECT_FALSE(enabled("loot.details"));
  EXPECT_NE(view("loot.coin.copper"), nullptr);
  EXPECT_EQ(coinText("loot.coin.copper"), "0");
  click("loot.gold");
  EXPECT_TRUE(activity->lootGold);
  EXPECT_TRUE(enabled("loot.collectSelected"));
}

TEST_F(ReferenceLootTest, TheTimeLeftInMinutes) {
  struct Case {
    const char* bag;
    int64_t minutes;
  };
  const std::vector<Case> cases = {
      {R"({"expiresIn": 0})", 1},
      {R"({"expiresIn": 59.5})", 1},
      {R"({"expiresIn": 61})", 2},
      {R"({"expiresIn": 3600})", 60},
      {R"({})", 1},
      {R"({"expiresIn": "x"})", 1},
      {R"({"expiresIn": -50})", 1},
      {R"({"expiresIn": 86400})", 1440},
      {R"({"expiresIn": 86401})", 1440},
      {R"({"expiresIn": 1e300})", 1440},
      {R"({"expiresIn": 9223372036854775807})", 1440},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReferenceLoot::minutes(droid::JSONObject(c.bag)), c.minutes) << c.bag;
  }
  lay({bag("b1", potions(1), 0)});
  open("b1");
  EXPECT_TRUE(shows(activity->t("loot.expiry", "2")));
}

TEST_F(ReferenceLootTest, RarityPillsAndTheirTexts) {
  lay({bag("b1",
           {entry("r", "pocao_vida", 1, false, "Raro"), entry("c", "pocao_vida", 1, false, "Comum"),
            entry("x", "pocao_vida", 1, false, "Estranho")},
           0)});
  open("b1");
  const auto window = std::make_shared<ReferenceWindow>(activity.get(), "loot");
  struct Case {
    const char* rarity;
    const char* art;
  };
  const std::vector<Case> cases = {{"Raro", "pill-rare"},          {"\u00c9pico", "pill-type"},
                                   {"Lend\u00e1rio", "pill-tier"}, {"M\u00edtico", "pill-tier"},
                                   {"Divino", "pill-tier"},        {"Comum", "pill-common"},
                                   {"Rare", "pill-common"},        {"raro", "pill-common"}};
  for (const Case& c : cases) {
    EXPECT_EQ(ReferenceLoot::rarityArt(window.get(), c.rarity), c.art) << c.rarity;
  }
  // The pill texts; only "Raro" takes the rare colour; a rarity without a
  // text shows as it is and the window still opens.
  EXPECT_EQ(activity->windowKey, "loot");
  const auto labelled = [&](const std::string& wanted) -> droid::TextView* {
    for (droid::View* v : all(host->windows().back()->decor.get(),
                              [&](droid::View* x) { return text(x) == wanted; })) {
      return static_cast<droid::TextView*>(v);
    }
    return nullptr;
  };
  droid::TextView* rare = labelled(activity->t("item.rarity.Raro"));
  droid::TextView* common = labelled(activity->t("item.rarity.Comum"));
  ASSERT_NE(rare, nullptr);
  ASSERT_NE(common, nullptr);
  EXPECT_NE(labelled("Estranho"), nullptr);
  EXPECT_EQ(rare->getCurrentTextColor(), static_cast<int>(0xFFFFF6D8u));
  EXPECT_EQ(common->getCurrentTextColor(), static_cast<int>(0xFF2B1A10u));
}

TEST_F(ReferenceLootTest, TheCoinRowEndsAtTheRightEdge) {
  const auto window = std::make_shared<ReferenceWindow>(activity.get(), "loot");
  window->scale = 1;
  const droid::JSONObject style(R"({"size": 18, "weight": 700, "color": "#2B1A10"})");
  struct Case {
    int64_t amount;
    std::vector<std::string> counts;  // left to right
  };
  const std::vector<Case> cases = {{1020304, {"1", "2", "3", "4"}}, {0, {"0"}}, {10000, {"1"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.amount);
    window->root->removeAllViews();
    ReferenceLoot::coins(activity.get(), window.get(), c.amount, style, 100, 10, 300, 40);
    std::vector<std::string> counts;
    float rightmost = 0;
    // Icons and labels alternate from the right: label, icon, label, ...
    const int n = window->root->getChildCount();
    ASSERT_EQ(n, static_cast<int>(c.counts.size()) * 2);
    for (int i = n - 2; i >= 0; i -= 2) {
      counts.push_back(text(window->root->getChildAt(i)));
    }
    EXPECT_EQ(counts, c.counts);
    const auto& first = *std::static_pointer_cast<droid::FrameLayout::LayoutParams>(
        window->root->getChildAt(0)->getLayoutParams());
    rightmost = static_cast<float>(first.leftMargin + first.width);
    EXPECT_NEAR(rightmost, 400, 1);
  }
}

// A layout number the rows cannot do without (a page count of its own or a
// coordinate that reaches the pixel grid) is a layout error; a failed build
// is recorded and the window closes. So is a negative gold.
TEST_F(ReferenceLootTest, AFailedBuildIsRecordedAndTheWindowCloses) {
  screen(720, 1280);
  lay({bag("b1", potions(1), 0)});
  const droid::JSONObject rows = ReferenceWindow::o(
      ReferenceWindow::o(ReferenceWindow::o(ReferenceWindow::layout(activity.get()), "loot"),
                         "portrait"),
      "rows");
  const droid::JSONObject pill = ReferenceWindow::o(rows, "pill");
  struct Case {
    droid::JSONObject object;
    std::string key;
    bool removed;
    droid::Obj value;
  };
  const std::vector<Case> cases = {
      {rows, "perPage", true, droid::Obj(0)},   {rows, "perPage", false, droid::Obj(0)},
      {rows, "perPage", false, droid::Obj(-2)}, {rows, "step", true, droid::Obj(0)},
      {rows, "step", false, droid::Obj("x")},   {pill, "x", true, droid::Obj(0)},
      {pill, "y", true, droid::Obj(0)},         {pill, "h", true, droid::Obj(0)},
      {pill, "pad", true, droid::Obj(0)},
  };
  int seen = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + (c.removed ? " removed" : " " + c.value.toString()));
    const std::string message = "Reference UI layout is missing: " + c.key;
    const int before = recorded("game", message);
    const droid::Obj kept = c.object.opt(c.key);
    droid::JSONObject target = c.object;
    if (c.removed) {
      target.remove(c.key);
    } else {
      target.put(c.key, c.value);
    }
    open("b1");
    target.put(c.key, kept);
    EXPECT_EQ(activity->windowKey, "");
    EXPECT_GE(failuresWith("game", message, before + 1), before + 1);
    ++seen;
  }
  EXPECT_EQ(seen, static_cast<int>(cases.size()));
  // The layout as it was opens again.
  open("b1");
  EXPECT_EQ(activity->windowKey, "loot");
}

TEST_F(ReferenceLootTest, ABagOfNegativeGoldOpensWithItsRowsAndNoGold) {
  // One gold value below none costs the bag no window: it shows as none, in
  // both orientations, and every entry shows.
  for (const long long gold : {-5LL, std::numeric_limits<long long>::min()}) {
    for (const auto& [width, height] : {std::pair{720, 1280}, std::pair{1280, 720}}) {
      SCOPED_TRACE(std::to_string(gold) + " at " + std::to_string(width));
      activity->closeDialog();
      advance(0);
      screen(width, height);
      lay({bag("b1", potions(2), gold)});
      open("b1");
      ASSERT_EQ(activity->windowKey, "loot");
      EXPECT_NE(view("loot.item.e1"), nullptr);
      EXPECT_NE(view("loot.item.e2"), nullptr);
      // No gold row of its own in portrait; the landscape block counts none.
      if (width < height) {
        EXPECT_EQ(view("loot.gold"), nullptr);
      } else {
        EXPECT_EQ(coinText("loot.coin.copper"), "0");
      }
    }
  }
}

TEST_F(ReferenceLootTest, ABadEntryCostsOnlyItself) {
  // Five good entries fill one portrait page; three bad ones among them (no
  // picture, no id, wrongly typed members that still draw) leave only
  // themselves out, so the five share the first page, each kind told once.
  screen(720, 1280);
  std::vector<std::string> items = potions(4);
  items.insert(items.begin() + 1, entry("lost", "nada", 1, false));
  items.insert(items.begin() + 2, R"({"baseId": "pocao_vida", "quantity": 1,
      "icon": "/game-assets/items/pocao_vida.webp", "name": "Poção de Vida"})");
  items.push_back(R"({"id": "w", "baseId": "pocao_vida", "quantity": "muitos", "rarity": 7,
      "stackable": "sim", "icon": "/game-assets/items/pocao_vida.webp", "name": {"x": 1}})");
  lay({bag("b1", items, 0)});
  for (int round = 0; round < 2; ++round) {
    open("b1");
    ASSERT_EQ(activity->windowKey, "loot");
    for (const char* id : {"e1", "e2", "e3", "e4", "w"}) {
      EXPECT_NE(view(std::string("loot.item.") + id), nullptr) << id;
    }
    EXPECT_EQ(view("loot.item.lost"), nullptr);
    EXPECT_EQ(view("loot.item."), nullptr);
    activity->closeDialog();
    settle();
  }
  FailureLog::record(activity.get(), "game", droid::IllegalStateException("loot drawn"));
  ASSERT_EQ(failuresWith("game", "loot drawn"), 1);
  EXPECT_EQ(recorded("game", "Missing item art: lost"), 1);
  EXPECT_EQ(recorded("game", "Item row without an id"), 1);
}

TEST_F(ReferenceLootTest, APillIsAsWideAsItsTextAndTheMargins) {
  const auto window = std::make_shared<ReferenceWindow>(activity.get(), "loot");
  const droid::JSONObject style(R"({"text": {"size": 14, "weight": 700, "color": "#2B1A10"}})");
  const float measured = window->measure("Raro", ReferenceWindow::o(style, "text"));
  const float width =
      NativeShop::pill(window.get(), "pill-rare", "Raro", style, 10, 20, 22, 8, 0xFF112233);
  EXPECT_FLOAT_EQ(width, measured + 16);
  ASSERT_EQ(window->root->getChildCount(), 2);
  const auto* label = dynamic_cast<droid::TextView*>(window->root->getChildAt(1));
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text.toString(), "Raro");
  EXPECT_EQ(label->getCurrentTextColor(), static_cast<int>(0xFF112233));
  for (droid::View* v : {window->root->getChildAt(0), window->root->getChildAt(1)}) {
    const auto& params =
        *std::static_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams());
    EXPECT_EQ(params.leftMargin, window->p(10));
    EXPECT_EQ(params.width, window->p(10 + width) - window->p(10));
  }
  // Without the style's text, or the layout's pill cuts, nothing is drawn.
  window->root->removeAllViews();
  try {
    NativeShop::pill(window.get(), "pill-rare", "Raro", droid::JSONObject(), 0, 0, 22, 8,
                     std::nullopt);
    ADD_FAILURE() << "no failure";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Reference UI layout is missing: text");
  }
  window->arts = droid::JSONObject();
  try {
    NativeShop::pill(window.get(), "pill-rare", "Raro", style, 0, 0, 22, 8, std::nullopt);
    ADD_FAILURE() << "no failure";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Reference UI layout is missing: pill");
  }
  EXPECT_EQ(window->root->getChildCount(), 0);
}

class ReferenceLootGolden : public test::GoldenShots<ReferenceLootTest> {};

TEST_F(ReferenceLootGolden, BesideTheInventory) {
  content->setBackgroundColor(static_cast<int>(0xFF3C6E47u));
  const std::vector<std::string> items = {entry("e1", "pocao_vida", 12, true, "Raro"),
                                          entry("e2", "pocao_vida", 1, false, "Comum"),
                                          entry("e3", "pocao_vida", 3, true, "\u00c9pico")};
  lay({bag("b1", items, 20050)});
  open("b1");
  click("loot.item.e1");
  EXPECT_TRUE(matches("loot_1280x720"));
  activity->closeDialog();
  advance(0);
  screen(720, 1280);
  open("b1");
  EXPECT_TRUE(matches("loot_720x1280"));
}

}  // namespace
}  // namespace orvek
