// The merchant shop window on the real UI host: its frame by merchant kind,
// the tabs, search, choosers and Back, and the list's categories, pages,
// selection and marks, in landscape (1280 x 720) and portrait (720 x 1280).
#include "game/features/RoyalShop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "droid/app/activity.h"
#include "game/common/Json.h"
#include "game/features/shop_fixture.h"
#include "game/i18n/I18n.h"
#include "game/ui/NativeGameplayWindows.h"

namespace orvek {
namespace {

using droid::JSONObject;

class RoyalShopTest : public test::ShopTest {
 protected:
  // The catalogue with `count` more swords "it0", "it1", ...
  void manySwords(int count) {
    JSONObject catalog(kCatalog);
    droid::JSONArray equipment = catalog.optJSONArray("equipment");
    for (int i = 0; i < count; ++i) {
      equipment.put(Json::obj("id", "it" + std::to_string(i), "name", "Blade " + std::to_string(i),
                              "slot", "weapon"));
    }
    activity->catalog = catalog;
  }
  static std::vector<std::string> swordIds(int count) {
    std::vector<std::string> ids;
    for (int i = 0; i < count; ++i) ids.push_back("it" + std::to_string(i));
    return ids;
  }
  void back() {
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
      host->dispatchKey(event);
    }
    settle();
  }
  droid::EditText* query() { return dynamic_cast<droid::EditText*>(view("shop.query")); }
  std::string caption(const std::string& tag) {
    auto* text = dynamic_cast<droid::TextView*>(view(tag));
    return text ? text->text.toString() : "";
  }
  // Clicks the option of the list dialog on top of the shop.
  void choose(const std::string& option) {
    const auto& windows = host->windows();
    ASSERT_FALSE(windows.empty());
    droid::View* chosen = nullptr;
    walk(host->decorOf(windows.back().get()), [&](droid::View* v) {
      if (auto* t = dynamic_cast<droid::TextView*>(v); t && t->text.toString() == option) {
        chosen = v;
      }
    });
    ASSERT_TRUE(chosen) << option;
    chosen->performClick();
    settle();
  }
};

TEST(RoyalShopCategory, BySlotElseUseOrConsume) {
  const struct {
    std::string row;
    std::string category;
  } cases[] = {
      {R"({"slot": "weapon"})", "weapons"},
      {R"({"slot": "body"})", "armor"},
      {R"({"slot": "head"})", "helmets"},
      {R"({"slot": "feet"})", "boots"},
      {R"({"slot": "hands"})", "gloves"},
      {R"({"slot": "ring"})", "rings"},
      {R"({"slot": "accessory"})", "amulets"},
      {R"({"slot": "shield"})", "misc"},
      {R"({"slot": "legs"})", "misc"},
      {R"({"slot": "legs", "use": 1})", "consumables"},
      {R"({"slot": "shield", "consume": {}})", "consumables"},
      {"{}", "misc"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RoyalShop::category(JSONObject(c.row)), c.category) << c.row;
  }
  EXPECT_TRUE(RoyalShop::inCategory(JSONObject(R"({"slot": "legs"})"), ""));
  EXPECT_FALSE(RoyalShop::inCategory(JSONObject(R"({"slot": "legs"})"), "armor"));
}

TEST_F(RoyalShopTest, AFoodMerchantSearchesWhereTheSellTabWouldBe) {
  for (const auto& [w, h, rect] : {std::tuple{1280, 720, std::vector<float>{814, 154, 326, 65}},
                                   std::tuple{720, 1280, std::vector<float>{523, 274, 376, 65}}}) {
    SCOPED_TRACE(w);
    activity->closeDialog();
    screen(w, h);
    activity->worldDocument = JSONObject(R"({"genesisSources": {"npc-other": {}}})");
    shops().shopSelling = true;
    open(merchant("npc-food", "food", {"pocao_vida"}));
    EXPECT_FALSE(shops().shopSelling);
    EXPECT_FALSE(view("shop.tab.sell"));
    EXPECT_TRUE(view("shop.tab.buy"));
    // Not a key of the world document's "genesisSources": no talk button.
    EXPECT_FALSE(view("shop.talk"));
    placedAt("shop.query", rect[0], rect[1], rect[2], rect[3]);
    EXPECT_TRUE(hasText("Mira"));
    EXPECT_FALSE(hasText(activity->t("main.shop.title")));
    // No category column at the food merchant.
    EXPECT_TRUE(tags("shop.category.").empty());
  }
}

TEST_F(RoyalShopTest, TheBuyTabTappedWhileOpenStillResets) {
  open(dealer());
  shops().shopMarks = {"espada"};
  shops().shopBulk = true;
  shops().shopSelected = "elmo";
  click("shop.tab.buy");
  EXPECT_TRUE(shops().shopMarks.empty());
  EXPECT_FALSE(shops().shopBulk);
  EXPECT_EQ(shops().shopPage, 0);
  EXPECT_EQ(shops().shopSelected, "");
  EXPECT_TRUE(view("shop.tab.buy")->isSelected());
  click("shop.tab.sell");
  EXPECT_TRUE(shops().shopSelling);
  EXPECT_EQ(tags("shop.item."), (std::vector<std::string>{"inv-1", "inv-2"}));
}

TEST_F(RoyalShopTest, TypingWaitsForEnterAndTheCrossEmptiesTheSearch) {
  open(merchant("npc-food", "food", {"pocao_vida", "espada"}));
  ASSERT_TRUE(query());
  query()->setText("sword");
  EXPECT_EQ(shops().shopQuery, "sword");
  EXPECT_EQ(tags("shop.item.").size(), 2u) << "typing alone changes nothing";
  EXPECT_EQ(query()->imeOptions, 3);
  EXPECT_FALSE(query()->editorActionListener(query(), 6, nullptr));
  EXPECT_TRUE(query()->editorActionListener(query(), 3, nullptr));
  settle();
  EXPECT_EQ(tags("shop.item."), std::vector<std::string>{"espada"});
  EXPECT_EQ(query()->text.toString(), "sword");
  click("shop.search.clear");
  EXPECT_EQ(shops().shopQuery, "");
  EXPECT_EQ(tags("shop.item.").size(), 2u);
}

TEST_F(RoyalShopTest, BackDeselectsThenCloses) {
  open(dealer());
  click("shop.item.elmo");
  EXPECT_EQ(shops().shopSelected, "elmo");
  back();
  EXPECT_EQ(shops().shopSelected, "");
  EXPECT_EQ(activity->windowKey, "shop");
  back();
  EXPECT_EQ(activity->windowKey, "");
}

TEST_F(RoyalShopTest, ClosingKeepsTabRunesQueryAndCategory) {
  open(dealer());
  click("shop.tab.sell");
  click("shop.category.weapons");
  shops().shopQuery = "s";
  shops().shopRuneCategory = true;
  click("shop.item.inv-1");
  click("shop.close");
  EXPECT_EQ(activity->windowKey, "");
  EXPECT_TRUE(shops().shopSelling);
  EXPECT_TRUE(shops().shopRuneCategory);
  EXPECT_EQ(shops().shopQuery, "s");
  EXPECT_EQ(shops().shopCategory, "weapons");
  EXPECT_EQ(shops().shopSelected, "");
}

TEST_F(RoyalShopTest, ChoosersCaptionTheirChoiceAndAlwaysReset) {
  open(dealer());
  EXPECT_EQ(caption("shop.filter.level"),
            activity->t("main.shop.filter.level", activity->t("main.shop.filter.all_levels")) +
                " \u25BE");
  click("shop.filter.level");
  // The levels of the rows shown: 1, 3, 5.
  choose("5");
  EXPECT_EQ(shops().shopFilter.level, 5);
  EXPECT_EQ(tags("shop.item."), (std::vector<std::string>{"varinha", "botas"}));
  EXPECT_EQ(caption("shop.filter.level"), activity->t("main.shop.filter.level", "5") + " \u25BE");
  // Choosing the option already chosen still returns to page 0 with nothing selected.
  click("shop.item.botas");
  click("shop.filter.level");
  choose("5");
  EXPECT_EQ(shops().shopSelected, "");
  EXPECT_EQ(shops().shopPage, 0);
  // The class list leaves out the administrative class.
  click("shop.filter.class");
  choose("Mage");
  EXPECT_EQ(shops().shopFilter.classId, "mago");
  click("shop.filter.type");
  choose(activity->t("royal.shop.type.wand"));
  EXPECT_EQ(tags("shop.item."), std::vector<std::string>{"varinha"});
  click("shop.filter.clear");
  EXPECT_FALSE(shops().shopFilter.active());
  EXPECT_EQ(tags("shop.item.").size(), 5u);
}

TEST_F(RoyalShopTest, AnEmptyListShowsItsTextAndOnePage) {
  for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
    activity->closeDialog();
    screen(w, h);
    open(merchant("npc-g", "", {}));
    EXPECT_TRUE(hasText(activity->t("main.shop.filter.empty")));
    EXPECT_TRUE(hasText(activity->t("main.shop.page", "1", "1")));
    EXPECT_FALSE(view("shop.previous"));
    EXPECT_FALSE(view("shop.next"));
    // The filter panel shows its clear button in either layout.
    EXPECT_TRUE(view("shop.filter.clear"));
  }
}

// In portrait, in every language, the choosers and the clear button stand
// inside the frame, a chooser's gap (24) clear of its inner line (33 in
// from the board's edge), and the clear button is there with no filter set.
TEST_F(RoyalShopTest, InPortraitTheFilterRowStandsClearOfTheFrame) {
  for (const char* language : {"pt-BR", "en", "es"}) {
    activity->i18n->setLanguage(language);
    activity->closeDialog();
    screen(720, 1280);
    open(merchant("npc-seller", "seller", {"espada", "pocao_vida"}));
    const CartoonBoard board(activity.get(), 1024, 1536, 1672, 941);
    ASSERT_TRUE(board.portrait);
    for (const char* tag :
         {"shop.filter.level", "shop.filter.class", "shop.filter.type", "shop.filter.clear"}) {
      droid::View* chip = view(tag);
      ASSERT_TRUE(chip) << language << " " << tag;
      EXPECT_LE(chip->getRight(), board.px(1024 - 33 - 24)) << language << " " << tag;
    }
  }
}

TEST_F(RoyalShopTest, APickOpensTheDetailBesideCardsThatStayUnderThePointer) {
  screen(720, 1280);
  manySwords(25);
  open(merchant("npc-d", "seller", swordIds(25)));
  // The grid keeps the detail panel's room: page size 8 (2 x 4), cell
  // width 320 / 2, whether a row is picked or not.
  EXPECT_EQ(tags("shop.item.").size(), 8u);
  click("shop.next");
  click("shop.next");
  EXPECT_EQ(shops().shopPage, 2);
  placedAt("shop.item.it17", 231 + 160, 487, 149, 185);
  click("shop.item.it17");
  EXPECT_EQ(shops().shopSelected, "it17");
  EXPECT_EQ(shops().shopPage, 2) << "the pick keeps the page";
  EXPECT_EQ(tags("shop.item.").size(), 8u);
  placedAt("shop.item.it17", 231 + 160, 487, 149, 185);
  EXPECT_TRUE(view("shop.item.it17")->isSelected());
  // The next page takes the selection to its first row.
  click("shop.next");
  EXPECT_EQ(shops().shopSelected, "it24");
  EXPECT_EQ(shops().shopPage, 3);
  // A second tap deselects.
  click("shop.item.it24");
  EXPECT_EQ(shops().shopSelected, "");
  EXPECT_EQ(tags("shop.item.").size(), 1u) << "page 4 of 8: row 24";
  // Past the end of the rows it was given, the page selects nothing.
  shops().shopSelected = "it3";
  RoyalShop::move(&shops(), +1, {JSONObject(R"({"id": "it3"})")}, 8);
  EXPECT_EQ(shops().shopSelected, "");
}

TEST_F(RoyalShopTest, InEveryShopKindAndShapeNoCardNorThePagingMovesWhenARowIsPicked) {
  struct Place {
    int left, top, width, height;
    bool operator==(const Place&) const = default;
  };
  const auto placeOf = [this](const std::string& tag) {
    droid::View* v = view(tag);
    const auto params =
        v ? std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams())
          : nullptr;
    return params ? Place{params->leftMargin, params->topMargin, params->width, params->height}
                  : Place{-1, -1, -1, -1};
  };
  manySwords(25);
  for (const std::string& service : {std::string("seller"), std::string("food")}) {
    for (const auto& [w, h] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
      SCOPED_TRACE(service + " " + std::to_string(w) + "x" + std::to_string(h));
      activity->closeDialog();
      shops().shopSelected.clear();
      shops().shopPage = 0;
      screen(w, h);
      open(merchant("npc-d", service, swordIds(25)));
      std::vector<std::string> shown = tags("shop.item.");
      ASSERT_GE(shown.size(), 3u);
      std::vector<Place> before;
      for (const std::string& id : shown) before.push_back(placeOf("shop.item." + id));
      const Place next = placeOf("shop.next");
      // The last card of the first row, where a wider grid would move it.
      click("shop.item." + shown[2]);
      EXPECT_EQ(shops().shopSelected, shown[2]);
      EXPECT_EQ(tags("shop.item."), shown);
      for (size_t i = 0; i < shown.size(); ++i)
        EXPECT_TRUE(placeOf("shop.item." + shown[i]) == before[i]) << shown[i];
      EXPECT_TRUE(placeOf("shop.next") == next);
      // Deselected, the cards stay where they are too.
      click("shop.item." + shown[2]);
      EXPECT_EQ(shops().shopSelected, "");
      EXPECT_TRUE(placeOf("shop.item." + shown[0]) == before[0]);
    }
  }
}

TEST_F(RoyalShopTest, NamesStayAbovePricesAndTheFiltersInsideTheirColumn) {
  JSONObject catalog(kCatalog);
  droid::JSONArray equipment = catalog.optJSONArray("equipment");
  const std::vector<std::pair<std::string, std::string>> named{
      {"n1", "Apprentice Wand"}, {"n2", "Health Potion"}, {"n3", "Wooden Shield"},
      {"n4", "Leather Boots"},   {"n5", "Iron Helmet"},   {"n6", "Short Sword"}};
  std::vector<std::string> ids;
  for (const auto& [id, name] : named) {
    equipment.put(Json::obj("id", id, "name", name, "slot", "weapon"));
    ids.push_back(id);
  }
  activity->catalog = catalog;
  const struct {
    int width, height;
    std::string role, selected;
  } cases[] = {
      {1280, 720, "seller", ""},   {1280, 720, "seller", "n4"}, {720, 1280, "seller", ""},
      {720, 1280, "seller", "n4"}, {1280, 720, "food", "n4"},   {720, 1280, "food", ""},
      {800, 600, "seller", ""},    {800, 600, "seller", "n4"},
  };
  for (const auto& c : cases) {
    const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) + " " +
                              c.role + " selected '" + c.selected + "'";
    activity->closeDialog();
    screen(c.width, c.height);
    open(merchant("npc-" + c.role, c.role, ids));
    if (!c.selected.empty()) click("shop.item." + c.selected);
    ASSERT_EQ(tags("shop.item.").size(), named.size()) << where;
    std::vector<float> sizes;
    for (const auto& [id, name] : named) {
      droid::View* tile = view("shop.item." + id);
      droid::View* price = view("shop.price." + id);
      ASSERT_TRUE(tile && price) << where << " " << id;
      droid::TextView* label = nullptr;
      walk(root(), [&](droid::View* v) {
        auto* t = dynamic_cast<droid::TextView*>(v);
        if (t && t != tile && t->text.toString() == name && v->getLeft() >= tile->getLeft() &&
            v->getRight() <= tile->getRight() && v->getTop() >= tile->getTop() &&
            v->getBottom() <= tile->getBottom()) {
          label = t;
        }
      });
      ASSERT_TRUE(label) << where << " " << name;
      ASSERT_TRUE(label->layout) << where << " " << name;
      // The whole name on at most two lines, inside its label, and the
      // label clear of the price row under it.
      const int lines = label->layout->getLineCount();
      EXPECT_LE(lines, 2) << where << " " << name;
      EXPECT_EQ(label->layout->getLineEnd(lines - 1), static_cast<int>(label->text.length()))
          << where << " " << name;
      EXPECT_LE(label->layout->getHeight(), label->getHeight()) << where << " " << name;
      EXPECT_LE(label->getBottom(), price->getTop()) << where << " " << name;
      sizes.push_back(label->effectiveTextSize());
    }
    // The page's names read in one size, the longest's ("Apprentice Wand"
    // shrinks where "Iron Helmet" would not).
    const auto [least, most] = std::minmax_element(sizes.begin(), sizes.end());
    EXPECT_LE(*most - *least, 0.5f) << where;
    if (c.role != "seller") continue;
    // The search field, the choosers and the clear button end where the
    // whole grid and the balance panel end.
    shops().shopFilter.level = 1;
    shops().renderShop();
    settle();
    const CartoonBoard board(activity.get(), 1024, 1536, 1672, 941);
    const int column = board.px(board.portrait ? 983 : 1606);
    int right = 0;
    for (const char* tag : {"shop.query", "shop.filter.level", "shop.filter.class",
                            "shop.filter.type", "shop.filter.clear"}) {
      ASSERT_TRUE(view(tag)) << where << " " << tag;
      right = std::max(right, view(tag)->getRight());
    }
    EXPECT_LE(right, column) << where;
    shops().shopFilter.clear();
  }
}

// Only a screen whose fitted board would draw the dealer's smallest texts
// under the smallest size gives the dealer its whole height; elsewhere the
// board keeps its design's shape.
TEST_F(RoyalShopTest, OnlyASmallScreenLengthensTheDealersBoard) {
  manySwords(3);
  const struct {
    int width, height, boardHeight;
  } cases[] = {{800, 600, 600}, {1024, 640, 576}, {1280, 720, 720}, {720, 1280, 1080}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    activity->closeDialog();
    screen(c.width, c.height);
    open(merchant("npc-d", "seller", swordIds(3)));
    ASSERT_TRUE(root());
    EXPECT_EQ(root()->getHeight(), c.boardHeight);
    EXPECT_LE(view("shop.filter.type")->getBottom(), view("shop.item." + swordIds(3)[0])->getTop());
  }
}

// The greyed category still to come reads like the others: its name at
// the column's one size, never under 11 pixels, in the box every other name
// takes on its card.
TEST_F(RoyalShopTest, TheGreyedCategoryReadsAndStandsLikeTheOthers) {
  const auto boxOf = [](droid::View* v) {
    const auto p =
        std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams());
    return p ? std::tuple{p->leftMargin, p->width, p->height} : std::tuple{-1, -1, -1};
  };
  for (const char* language : I18n::CODES) {
    activity->i18n->setLanguage(language);
    for (const auto& [width, height] :
         {std::pair{1280, 720}, {1024, 640}, {800, 600}, {720, 1280}, {1920, 1080}}) {
      const std::string where =
          std::string(language) + " " + std::to_string(width) + "x" + std::to_string(height);
      activity->closeDialog();
      screen(width, height);
      open(merchant("npc-seller", "seller", {"espada", "pocao_vida"}));
      droid::TextView* soon = textView(root(), activity->t("character.pc.soon"));
      ASSERT_TRUE(soon) << where;
      std::vector<droid::TextView*> others;
      for (const std::string& key : RoyalShop::CATEGORIES) {
        if (key == RoyalShop::SOON) continue;
        if (droid::TextView* t = textView(root(), RoyalShop::categoryName(&shops(), key))) {
          others.push_back(t);
        }
      }
      ASSERT_GE(others.size(), 9u) << where;
      EXPECT_GE(soon->effectiveTextSize(), 11.0f) << where;
      for (droid::TextView* other : others) {
        EXPECT_EQ(soon->effectiveTextSize(), other->effectiveTextSize())
            << where << " " << other->text.toString();
        const auto [x, w, h] = boxOf(soon);
        const auto [otherX, otherW, otherH] = boxOf(other);
        EXPECT_EQ(std::pair(x, w), std::pair(otherX, otherW))
            << where << " " << other->text.toString();
        // Rounded at each card's own place: within a pixel of the others' height.
        EXPECT_LE(std::abs(h - otherH), 1) << where << " " << other->text.toString();
      }
    }
  }
  activity->i18n->setLanguage("en");
}

// The category column's names read at a readable size in every language
// and on either screen: one too long for its line at that size takes a
// second line, never a smaller size.
TEST_F(RoyalShopTest, CategoryNamesNeverReadBelowAReadableSize) {
  for (const char* language : {"pt-BR", "en", "es"}) {
    activity->i18n->setLanguage(language);
    for (const auto& [width, height] : {std::pair{1280, 720}, std::pair{720, 1280}}) {
      const std::string where =
          std::string(language) + " " + std::to_string(width) + "x" + std::to_string(height);
      activity->closeDialog();
      screen(width, height);
      open(merchant("npc-seller", "seller", {"espada", "pocao_vida"}));
      const int readable = NativeGameplayWindows::readable(activity.get());
      int names = 0;
      for (const std::string& key : RoyalShop::CATEGORIES) {
        if (key == RoyalShop::SOON) continue;
        const std::string name = RoyalShop::categoryName(&shops(), key);
        walk(root(), [&](droid::View* v) {
          auto* t = dynamic_cast<droid::TextView*>(v);
          if (!t || t->text.toString() != name || !t->layout) return;
          ++names;
          EXPECT_GE(t->effectiveTextSize(), static_cast<float>(readable)) << where << " " << name;
          const int lines = t->layout->getLineCount();
          EXPECT_EQ(t->layout->getLineEnd(lines - 1), static_cast<int>(t->text.length()))
              << where << " " << name;
        });
      }
      EXPECT_GE(names, 9) << where;
    }
  }
  activity->i18n->setLanguage("en");
}

TEST_F(RoyalShopTest, AMegabyteItemNameIsCutInTheListAndTheDetail) {
  JSONObject catalog(kCatalog);
  droid::JSONArray equipment = catalog.optJSONArray("equipment");
  const std::string huge(1 << 20, 'W');
  equipment.put(Json::obj("id", "huge", "name", huge, "slot", "weapon"));
  equipment.put(Json::obj("id", "fine", "name", "Short Sword", "slot", "weapon"));
  activity->catalog = catalog;
  for (const char* selected : {"", "huge"}) {
    activity->closeDialog();
    screen(1280, 720);
    open(merchant("npc-seller", "seller", {"huge", "fine"}));
    if (*selected) click(std::string("shop.item.") + selected);
    bool fine = false, cut = false;
    size_t longest = 0;
    walk(root(), [&](droid::View* v) {
      auto* t = dynamic_cast<droid::TextView*>(v);
      if (!t) return;
      const std::string text = t->text.toString();
      longest = std::max(longest, text.size());
      fine = fine || text == "Short Sword";
      cut = cut || text.starts_with("WWWW");
    });
    EXPECT_TRUE(fine) << selected;
    EXPECT_TRUE(cut) << selected;
    // The name's first line's worth and an ellipsis, never the megabyte.
    EXPECT_LE(longest, 200u) << selected;
  }
}

TEST_F(RoyalShopTest, AnOfferOrSaleAtAPriceTheMoneyRulesRefuseCostsOnlyItsRow) {
  // One offer (and one sale) at each price the money rules refuse, beside
  // good ones: the shop opens with the good rows, the bad one left out.
  int merchants = 0;
  for (const char* price : {"-1", "9223372036854775807", "1e300", "2.5", "\"dez\""}) {
    SCOPED_TRACE(price);
    activity->closeDialog();
    screen(1280, 720);
    // Another merchant each time: each opens on its buy tab.
    JSONObject offer =
        merchant("npc-seller-" + std::to_string(++merchants), "seller", {"espada", "elmo"},
                 std::string(R"("sellItems": [{"id": "inv-1", "sellPrice": )") + price +
                     R"(}, {"id": "inv-2", "sellPrice": 1}])");
    offer.getJSONArray("shop").getJSONObject(0).put(
        "price", JSONObject(std::string(R"({"v": )") + price + "}").opt("v"));
    open(offer);
    ASSERT_EQ(activity->windowKey, "shop");
    EXPECT_EQ(view("shop.item.espada"), nullptr);
    EXPECT_NE(view("shop.item.elmo"), nullptr);
    EXPECT_NE(view("shop.price.elmo"), nullptr);
    click("shop.tab.sell");
    EXPECT_EQ(view("shop.item.inv-1"), nullptr);
    EXPECT_NE(view("shop.item.inv-2"), nullptr);
  }
}

TEST_F(RoyalShopTest, MarkingModeTogglesMarksAndNeverSelects) {
  open(dealer());
  click("shop.tab.sell");
  shops().shopBulk = true;
  click("shop.item.inv-2");
  click("shop.item.inv-1");
  EXPECT_EQ(shops().shopMarks, (std::vector<std::string>{"inv-2", "inv-1"}));
  EXPECT_TRUE(view("shop.item.inv-2")->isSelected());
  click("shop.item.inv-2");
  EXPECT_EQ(shops().shopMarks, std::vector<std::string>{"inv-1"});
  EXPECT_EQ(shops().shopSelected, "");
  // A search that hides a marked row drops its mark for good.
  shops().shopQuery = "potion";
  shops().renderShop();
  settle();
  EXPECT_TRUE(shops().shopMarks.empty());
}

TEST_F(RoyalShopTest, WithoutConsumablesTheirEntryGoesAndACarriedChoiceFallsBack) {
  shops().shopCategory = "consumables";
  open(dealer());
  EXPECT_EQ(shops().shopCategory, "");
  EXPECT_EQ(tags("shop.category."),
            (std::vector<std::string>{"", "weapons", "armor", "helmets", "boots", "gloves", "rings",
                                      "amulets", "misc"}));
  placedAt("shop.category.misc", 53, 245 + 9 * 55, 202, 48);
  // The sell tab always lists it.
  click("shop.tab.sell");
  EXPECT_EQ(tags("shop.category.").size(), 10u);
  click("shop.category.consumables");
  EXPECT_EQ(tags("shop.item."), std::vector<std::string>{"inv-2"});
  // Shields are "other", not armour.
  click("shop.tab.buy");
  click("shop.category.misc");
  EXPECT_EQ(tags("shop.item."), std::vector<std::string>{"escudo"});
}

TEST_F(RoyalShopTest, ThePotionMerchantsRunesListHoldsRunesAndTheirMaterial) {
  open(merchant("npc-p", "potions", {"pocao_vida", "runa_fogo", "po_runico"}));
  EXPECT_EQ(tags("shop.category."), (std::vector<std::string>{"potions", "runes"}));
  EXPECT_EQ(tags("shop.item."), std::vector<std::string>{"pocao_vida"});
  click("shop.category.runes");
  EXPECT_TRUE(shops().shopRuneCategory);
  EXPECT_EQ(tags("shop.item."), (std::vector<std::string>{"runa_fogo", "po_runico"}));
  EXPECT_TRUE(view("shop.category.runes")->isSelected());
  EXPECT_FALSE(view("shop.filter.level")) << "no filter panel";
}

}  // namespace
}  // namespace orvek
