// The merchant shop's detail panel and bulk sale on the real UI host: the
// quantity field and its steps, the totals and load labels, the maximum
// purchase, the stat grid, and the marking of rows with its confirm button.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "droid/app/activity.h"
#include "droid/graphics/drawable.h"
#include "game/common/Json.h"
#include "game/features/RoyalShop.h"
#include "game/features/shop_fixture.h"
#include "game/i18n/I18n.h"
#include "game/support/text_fit.h"
#include "game/trade/MoneyView.h"
#include "game/trade/TradePresentation.h"

namespace orvek {
namespace {

using droid::JSONObject;

// Plays the shop as a player would: the window cases open an interaction, click views by tag and
// type into the quantity field, then read texts, colours and enabled states back. The helpers
// supply the state behind it: player() writes the snapshot and offering() the catalogue, both
// before the window opens. When a snapshot changes under an open window, renderShop() and settle()
// run before the labels are read. The layout cases repeat this for several surfaces and languages,
// and gather what they find into one report. The sums of the maximum purchase and the bulk sale
// are also checked by calling RoyalShop directly.
class RoyalShopDetailTest : public test::ShopTest {
 protected:
  // Null when the tag has no view or a view of another kind. It is looked up anew on each call, so
  // no pointer is held across a click or a re-render.
  droid::EditText* quantity() { return dynamic_cast<droid::EditText*>(view("shop.quantity")); }
  std::string text(const std::string& tag) {
    auto* t = dynamic_cast<droid::TextView*>(view(tag));
    return t ? t->text.toString() : "<none>";
  }
  // Amounts are drawn as coins and not as one text, so their value is read from the accessible
  // name.
  std::string amount(const std::string& tag) {
    droid::View* v = view(tag);
    return v ? v->contentDescription : "<none>";
  }
  bool enabled(const std::string& tag) {
    droid::View* v = view(tag);
    // A missing view counts as disabled, so a false result alone does not show that the button
    // exists.
    return v && v->isEnabled();
  }
  void type(const std::string& value) {
    droid::EditText* field = quantity();
    // A fatal assertion leaves only this helper, which has to return void for it. The calling test
    // runs on.
    ASSERT_TRUE(field);
    // Replaces the whole text at once instead of adding to it, so typing "6" after "5" gives 6 and
    // not 56.
    field->setText(value);
    settle();
  }
  // The accessible name of a coin line of the amount, as the total shows it.
  std::string coins(long long value) {
    // Expected amounts are built by MoneyView itself, so a test names a number and does not depend
    // on how coins are worded.
    auto line = MoneyView::window(activity.get(), value, 10);
    return line->contentDescription;
  }
  void back() {
    // Sends a press and then a release, the two events that make up one stroke of the key.
    for (int action : {droid::KeyEvent::ACTION_DOWN, droid::KeyEvent::ACTION_UP}) {
      droid::KeyEvent event(action, droid::KeyEvent::KEYCODE_BACK);
      host->dispatchKey(event);
    }
    settle();
  }
  // A player with the gold and the capacity, carrying the stacks.
  void player(long long gold, const std::string& capacity, const std::string& inventory = "[]") {
    // Replaces the whole snapshot. Capacity and inventory are pasted in as they are, so both must
    // be valid JSON text, and "[]" is a player carrying nothing.
    activity->snapshot =
        JSONObject(R"({"player": {"id": "p1", "gold": )" + std::to_string(gold) +
                   R"(, "capacity": )" + capacity + R"(, "inventory": )" + inventory + "}}");
  }
  // The dealer selling one catalogue item "it" of the price and weight.
  JSONObject offering(long long price, const std::string& weight) {
    JSONObject catalog(kCatalog);
    // Nothing puts this array back into the catalogue, so the item added below gets there only
    // because the array is shared with it.
    droid::JSONArray items = catalog.optJSONArray("items");
    JSONObject item = Json::obj("id", "it", "name", "Thing");
    // An empty weight leaves the key out instead of storing 0, which gives the tests an item of no
    // stated weight.
    if (!weight.empty()) item.put("weight", std::stod(weight));
    items.put(item);
    // The price stands in the returned shop entry, the name and weight in the catalogue entry of
    // the same id. The catalogue is therefore in place before open() receives the interaction.
    activity->catalog = catalog;
    return droid::JSONObject(R"({"entityId": "npc-1", "role": "seller", "name": "Mira",
      "shop": [{"id": "it", "price": )" +
                             std::to_string(price) + "}]}");
  }
};

TEST_F(RoyalShopDetailTest, SellingAStackKeepsTheQuantityWithinIt) {
  player(0, R"({"used": 0, "max": 1000})",
         R"([{"id": "inv-5", "baseId": "pocao_vida", "name": "Potion", "quantity": 5}])");
  // The sale entry gives just an id and a price. The limit of 5 comes from the inventory stack
  // with the same id, and the total is quantity times 3.
  open(merchant("npc-1", "seller", {}, R"("sellItems": [{"id": "inv-5", "sellPrice": 3}])"));
  click("shop.tab.sell");
  click("shop.item.inv-5");
  ASSERT_TRUE(quantity());
  EXPECT_EQ(quantity()->text.toString(), "1");
  EXPECT_EQ(amount("shop.total"), coins(3));
  type("5");
  EXPECT_EQ(amount("shop.total"), coins(15));
  click("shop.plus");
  EXPECT_EQ(quantity()->text.toString(), "5") << "plus at the stack stays";
  // One more than the stack of 5: the total falls to 0 instead of showing 18, and the trade stays
  // disabled until the maximum brings the quantity back to 5.
  type("6");
  EXPECT_FALSE(enabled("shop.trade"));
  EXPECT_EQ(amount("shop.total"), coins(0));
  click("shop.max");
  EXPECT_EQ(quantity()->text.toString(), "5");
  EXPECT_TRUE(enabled("shop.trade"));
  // Selling leaves the load labels empty.
  EXPECT_EQ(text("shop.load"), "");
  EXPECT_EQ(text("shop.freeCap"), "");
}

TEST_F(RoyalShopDetailTest, TheTypedTextLivesPerRowAndTab) {
  open(dealer());
  click("shop.item.elmo");
  type("abc");
  // A re-render keeps the text, also when it is no quantity.
  shops().renderShop();
  settle();
  EXPECT_EQ(quantity()->text.toString(), "abc");
  EXPECT_FALSE(enabled("shop.trade"));
  EXPECT_EQ(text("shop.load"), "");
  // Both steps treat unreadable text as 1. Minus would go to 0 and is held at 1, while plus gives
  // 1 + 1 = 2.
  click("shop.minus");
  EXPECT_EQ(quantity()->text.toString(), "1");
  type("abc");
  click("shop.plus");
  EXPECT_EQ(quantity()->text.toString(), "2");
  // Another row starts again at 1, and so does the same id on the other tab.
  click("shop.item.botas");
  EXPECT_EQ(quantity()->text.toString(), "1");
  type("7");
  // The 7 has to outlast the closed window and a dealer of another id, so it can be kept neither
  // in the view nor under the merchant.
  click("shop.close");
  open(dealer("npc-other"));
  click("shop.item.botas");
  EXPECT_EQ(quantity()->text.toString(), "7") << "the window and the merchant changed";
}

TEST_F(RoyalShopDetailTest, TheSameIdOnTheOtherTabStartsAtOne) {
  // The sword on offer and an owned sword whose instance id is the same.
  player(0, R"({"used": 0, "max": 1000})",
         R"([{"id": "espada", "baseId": "espada", "name": "Sword", "quantity": 3}])");
  open(merchant("npc-1", "seller", {"espada"},
                R"("sellItems": [{"id": "espada", "sellPrice": 4}])"));
  click("shop.item.espada");
  type("2");
  click("shop.tab.sell");
  click("shop.item.espada");
  ASSERT_TRUE(quantity());
  EXPECT_EQ(quantity()->text.toString(), "1") << "the sale row of the same id";
  EXPECT_EQ(amount("shop.total"), coins(4));
  // By now 2 was typed on the buy tab and 3 on the sell tab. Reading 1 below shows that choosing
  // the other row drops the earlier text instead of storing one for each tab.
  type("3");
  // Back on the buy tab the offer starts again at 1 too.
  click("shop.tab.buy");
  click("shop.item.espada");
  ASSERT_TRUE(quantity());
  EXPECT_EQ(quantity()->text.toString(), "1");
}

TEST_F(RoyalShopDetailTest, TheQuantityStopsAtTheLargestInt) {
  player(0, R"({"used": 0, "max": 1000})");
  // With price 0 and no weight, neither gold nor load limits the purchase, which leaves the range
  // of the quantity itself to be tested.
  open(offering(0, ""));
  click("shop.item.it");
  type("2147483647");
  EXPECT_TRUE(enabled("shop.trade"));
  // One more than 2147483647 does not fit an int, so plus must leave the text alone rather than
  // wrap to a negative number.
  click("shop.plus");
  EXPECT_EQ(quantity()->text.toString(), "2147483647");
  type("2147483648");
  EXPECT_FALSE(enabled("shop.trade"));
  // Nothing typed, zero, and a number of twenty digits that is too large even for 64 bits.
  for (const char* invalid : {"", "0", "99999999999999999999"}) {
    type(invalid);
    EXPECT_FALSE(enabled("shop.trade")) << invalid;
  }
}

TEST_F(RoyalShopDetailTest, BuyMaximumByGoldRoomAndCap) {
  // Capacity counts hundredths of an ounce, weight whole ounces. With 300 of 1500 used, 1200 are
  // free, and at 250 a piece 4 fit. Gold works the same way: 1000 / 250 = 4, while 249 buys none.
  // Where gold and room allow more, or the item is free and weightless, the answer stops at 10000.
  // A load of 900 over a maximum of 100 gives 0 and not a negative count.
  const struct {
    long long gold;
    long long price;
    std::string weight;
    std::string capacity;
    long long maximum;
  } cases[] = {
      {1000, 250, "", R"({"used": 0, "max": 100})", 4},
      {1000000, 1, "", R"({"used": 0, "max": 100})", 10000},
      {0, 0, "2.5", R"({"used": 300, "max": 1500})", 4},
      {0, 0, "2.5", R"({"used": 0, "max": 1, "unlimited": true})", 10000},
      {0, 0, "", R"({"used": 0, "max": 0})", 10000},
      {249, 250, "", R"({"used": 0, "max": 100})", 0},
      {1000, 1, "1", R"({"used": 900, "max": 100})", 0},
  };
  for (const auto& c : cases) {
    player(c.gold, c.capacity);
    JSONObject row = Json::obj("id", "it");
    if (!c.weight.empty()) row.put("weight", std::stod(c.weight));
    // Gold and capacity are not arguments. They reach the function through the snapshot, so
    // player() has to run first for each case.
    EXPECT_EQ(RoyalShop::buyMaximum(&shops(), row, c.price), c.maximum)
        << c.gold << " " << c.price << " " << c.weight << " " << c.capacity;
  }
}

TEST_F(RoyalShopDetailTest, TheLoadLabelsDivideHundredthsAndWarnPastTheRoom) {
  // Brazilian Portuguese writes a decimal comma, hence "12,34" below. The language is set before
  // the window is built.
  activity->i18n->setLanguage("pt-BR");
  // 1500 - 266 leaves 1234 hundredths, exactly the 12.34 oz of one item. A quantity of 1 fills the
  // room without passing it, so the label keeps its normal colour.
  player(1000000, R"({"used": 266, "max": 1500})");
  open(offering(1, "12.34"));
  click("shop.item.it");
  EXPECT_EQ(text("shop.load"), activity->t("shop.total_weight") + " 12,34 oz");
  EXPECT_EQ(text("shop.freeCap"), activity->t("shop.free_capacity") + " 12,34 oz");
  // Both colours are taken from a board's palette, so a change of palette does not break the
  // comparison.
  const int ink = CartoonBoard(activity.get(), 1024, 1536, 1672, 941).palette.ink;
  const int bad = CartoonBoard(activity.get(), 1024, 1536, 1672, 941).palette.bad;
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("shop.load"))->getCurrentTextColor(), ink);
  // Two items weigh 24.68 oz against 12.34 free. The label changes colour, but the load does not
  // disable the trade.
  type("2");
  EXPECT_EQ(text("shop.load"), activity->t("shop.total_weight") + " 24,68 oz");
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("shop.load"))->getCurrentTextColor(), bad);
  EXPECT_TRUE(enabled("shop.trade")) << "the server decides";
  // Unlimited: no warning, and the free capacity is endless.
  player(1000000, R"({"used": 266, "max": 1500, "unlimited": true})");
  shops().renderShop();
  settle();
  EXPECT_EQ(text("shop.freeCap"), activity->t("shop.free_capacity") + " \u221E");
  EXPECT_EQ(dynamic_cast<droid::TextView*>(view("shop.load"))->getCurrentTextColor(), ink);
  // Over-encumbered: no room at all.
  player(1000000, R"({"used": 2000, "max": 1500})");
  shops().renderShop();
  settle();
  EXPECT_EQ(text("shop.freeCap"), activity->t("shop.free_capacity") + " 0 oz");
}

// On a small screen the board draws its load labels at one fixed size: a
// typed quantity still updates them.
TEST_F(RoyalShopDetailTest, TheLoadLabelsFollowTheQuantityOnEveryScreen) {
  for (const auto& [width, height] : {std::pair{1280, 720}, {800, 600}, {720, 1280}}) {
    SCOPED_TRACE(testing::Message() << width << " x " << height);
    // The surface is resized before the window opens, so each pass lays the board out for its own
    // size.
    host->setSurfaceSize(width, height, 1.0f);
    player(1000000, R"({"used": 266, "max": 1500})");
    open(offering(1, "12.34"));
    click("shop.item.it");
    // Three times 12.34 is 37.02. Had the label kept its first text, it would still read 12.34.
    type("3");
    EXPECT_EQ(text("shop.load"), activity->t("shop.total_weight") + " 37.02 oz");
    activity->closeDialog();
    settle();
  }
}

// The captions, coins and counts of the price box keep a margin inside its
// border, buying and selling, in every language, at the sizes whose board
// keeps its design height and at 800 x 600, where the board is drawn small
// and its captions keep the smallest size: a quarter of their text size
// (four pixels at least) clear of its inner edge.
TEST_F(RoyalShopDetailTest, ThePriceBoxKeepsItsMargins) {
  // Findings are collected and checked once at the end, so a single run lists every size, language
  // and tab that breaks the margins.
  std::vector<std::string> found;
  for (const auto& [width, height] :
       {std::pair{1280, 720}, {1024, 640}, {800, 600}, {1280, 900}, {720, 1280}}) {
    for (const char* code : I18n::CODES) {
      for (const bool selling : {false, true}) {
        const std::string where = std::string(code) + " " + std::to_string(width) + "x" +
                                  std::to_string(height) + (selling ? " sell: " : " buy: ");
        host->setSurfaceSize(width, height, 1.0f);
        activity->changeLanguage(code);
        player(123456789, R"({"used": 266, "max": 1500})",
               R"([{"id": "inv-5", "baseId": "pocao_vida", "name": "Potion", "quantity": 5}])");
        JSONObject interaction = offering(98765, "1");
        // The same merchant also gets something to buy back, so one interaction serves both tabs
        // with the same price.
        interaction.put("sellItems", droid::JSONArray(R"([{"id": "inv-5", "sellPrice": 98765}])"));
        open(interaction);
        click(selling ? "shop.tab.sell" : "shop.tab.buy");
        click(selling ? "shop.item.inv-5" : "shop.item.it");
        droid::View* box = view("shop.prices");
        if (!box) {
          found.push_back(where + "no price box");
          continue;
        }
        int at[2] = {0, 0};
        box->getLocationOnScreen(at);
        // The inner edge lies one stroke inside the view's bounds. A background of another kind
        // counts as having no border.
        const auto skin = std::dynamic_pointer_cast<droid::GradientDrawable>(box->getBackground());
        const float border = skin ? static_cast<float>(skin->strokeWidth) : 0.0f;
        const float left = static_cast<float>(at[0]) + border;
        const float top = static_cast<float>(at[1]) + border;
        const float right = static_cast<float>(at[0] + box->getWidth()) - border;
        const float bottom = static_cast<float>(at[1] + box->getHeight()) - border;
        // The whole window is searched and views are matched by position, so a label drawn over
        // the box counts even if it is no child of it. Containers are passed over.
        ViewTree::walk(root(), [&](droid::View* v) {
          if (v == box || !test::text_fit::shown(v) || dynamic_cast<droid::ViewGroup*>(v)) return;
          int p[2] = {0, 0};
          v->getLocationOnScreen(p);
          float l = static_cast<float>(p[0]), t = static_cast<float>(p[1]);
          float r = l + static_cast<float>(v->getWidth()),
                b = t + static_cast<float>(v->getHeight());
          // What is not a label is measured by its full bounds. With size 16 its margin is 16 / 4
          // = 4, the smallest allowed.
          float size = 16;
          std::string what = "a coin";
          if (auto* label = dynamic_cast<droid::TextView*>(v)) {
            const test::text_fit::Box ink = test::text_fit::letters(label);
            // A label without visible letters draws nothing that could crowd the border.
            if (ink.empty()) return;
            // The letters are measured from the label's own corner. The right and bottom edges
            // must be worked out first, because the next lines move l and t, and the offset would
            // otherwise be added twice.
            r = l + ink.right;
            b = t + ink.bottom;
            l += ink.left;
            t += ink.top;
            size = label->effectiveTextSize();
            what = "\"" + label->text.toString() + "\"";
          }
          const float cx = (l + r) / 2, cy = (t + b) / 2;
          // A view belongs to the box when its centre lies inside. One that sticks out over the
          // edge is thus still checked, and a neighbour that merely touches the box is not.
          if (cx < left || cx > right || cy < top || cy > bottom) return;
          // What holds the whole box is what it stands on.
          if (l <= left && r >= right && t <= top && b >= bottom) return;
          // Letters of 24 px need 6 px at the sides, those of 12 px the least 4 instead of 3.
          // Above and below, half of that is enough.
          const float margin = std::max(4.0f, size / 4);
          if (l < left + margin || r > right - margin || t < top + margin / 2 ||
              b > bottom - margin / 2) {
            // A negative number in the report means that the view reaches past the inner edge on
            // that side.
            found.push_back(where + what + " " + std::to_string(static_cast<int>(l - left)) + "/" +
                            std::to_string(static_cast<int>(right - r)) + " px from the sides, " +
                            std::to_string(static_cast<int>(t - top)) + "/" +
                            std::to_string(static_cast<int>(bottom - b)) + " from top and bottom");
          }
        });
        activity->closeDialog();
        settle();
      }
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

// Every caption of the detail's buttons stands clear inside its button:
// half its size beyond the border on each side, and none drawn smaller than
// the steps' "+", at every size and in every language.
TEST_F(RoyalShopDetailTest, TheButtonCaptionsKeepTheirMargins) {
  std::vector<std::string> found;
  for (const auto& [width, height] : {std::pair{1280, 720}, {1024, 640}, {800, 600}, {720, 1280}}) {
    for (const char* code : I18n::CODES) {
      const std::string where =
          std::string(code) + " " + std::to_string(width) + "x" + std::to_string(height) + ": ";
      host->setSurfaceSize(width, height, 1.0f);
      activity->changeLanguage(code);
      player(123456789, R"({"used": 266, "max": 1500})");
      open(offering(98765, "1"));
      click("shop.item.it");
      // Built after the surface is resized, so that the border width is asked for the current
      // screen.
      const CartoonBoard board(activity.get(), 1024, 1536, 1672, 941);
      const int border = board.skin->u(4);
      auto* plus = dynamic_cast<droid::TextView*>(view("shop.plus"));
      // Stops the whole test, because the size of this caption is the measure for the other
      // buttons.
      ASSERT_TRUE(plus) << where;
      for (const char* tag : {"shop.minus", "shop.plus", "shop.max", "shop.trade"}) {
        auto* button = dynamic_cast<droid::TextView*>(view(tag));
        if (!button) {
          found.push_back(where + "no " + tag);
          continue;
        }
        const test::text_fit::Box ink = test::text_fit::letters(button);
        const float size = button->effectiveTextSize();
        // One pixel is taken off as tolerance: a border of 4 and letters of 20 px ask for 4 + 10 -
        // 1 = 13 px.
        const float margin = static_cast<float>(border) + size / 2 - 1;
        // The ink's right edge is measured from the button's left, so the width less that edge is
        // the space left over.
        const float right = static_cast<float>(button->getWidth()) - ink.right;
        // A button without any visible caption is reported too. A caption of the same size as the
        // plus passes.
        if (ink.empty() || ink.left < margin || right < margin ||
            size < plus->effectiveTextSize()) {
          found.push_back(where + tag + " \"" + button->text.toString() + "\" " +
                          std::to_string(static_cast<int>(ink.left)) + "/" +
                          std::to_string(static_cast<int>(right)) + " px from the sides at " +
                          std::to_string(static_cast<int>(size)) + " px");
        }
      }
      activity->closeDialog();
      settle();
    }
  }
  std::string report;
  for (const std::string& line : found) report += line + "\n";
  EXPECT_TRUE(found.empty()) << report;
}

TEST_F(RoyalShopDetailTest, SevenStatRowsFillTwoColumnsColumnFirst) {
  JSONObject catalog(kCatalog);
  droid::JSONArray equipment = catalog.optJSONArray("equipment");
  // Six stats and the weight are set, which gives the seven rows the grid has to hold.
  equipment.put(JSONObject(R"({"id": "forte", "name": "Strong", "slot": "weapon", "attack": 5,
    "defense": 4, "melee": 3, "health": 2, "distance": 1, "magicDefense": 7, "weight": 3})"));
  activity->catalog = catalog;
  open(merchant("npc-1", "seller", {"forte"}));
  click("shop.item.forte");
  std::vector<droid::View*> cells;
  // Stops at the first missing number, so the cells must be numbered from 0 without a gap.
  for (int i = 0;; ++i) {
    droid::View* cell = view("shop.stat." + std::to_string(i));
    if (!cell) break;
    cells.push_back(cell);
  }
  ASSERT_GE(cells.size(), 7u);
  // Rounded up, so an odd cell goes to the left column: with 7 cells, rows is 4, and 0 to 3 stand
  // left, 4 to 6 right.
  const size_t rows = (cells.size() + 1) / 2;
  const auto left = [](droid::View* v) {
    return std::dynamic_pointer_cast<droid::FrameLayout::LayoutParams>(v->getLayoutParams())
        ->leftMargin;
  };
  for (size_t i = 1; i < cells.size(); ++i) {
    // Compares two truths: a cell stands further right than the first one exactly when its index
    // has passed the left column.
    EXPECT_EQ(left(cells[i]) > left(cells[0]), i >= rows) << i;
  }
  // The weight is last.
  EXPECT_EQ(dynamic_cast<droid::TextView*>(cells.back())->text.toString(),
            activity->t("item.weight") + "  3 oz");
}

TEST_F(RoyalShopDetailTest, MarkedRowsSellInOneActionWithTheirTotal) {
  player(0, R"({"used": 0, "max": 1000})", R"([
    {"id": "a", "baseId": "pocao_vida", "name": "A", "quantity": 1},
    {"id": "b", "baseId": "pocao_vida", "name": "B", "quantity": 5},
    {"id": "c", "baseId": "pocao_vida", "name": "C", "quantity": 20}])");
  open(merchant("npc-1", "seller", {}, R"("sellItems": [{"id": "a", "sellPrice": 10},
    {"id": "b", "sellPrice": 3}, {"id": "c", "sellPrice": 1}])"));
  click("shop.tab.sell");
  // Each sale row tells how many the player holds; a single item has no count.
  EXPECT_EQ(text("shop.count.b"), "\u00D75");
  EXPECT_EQ(text("shop.count.c"), "\u00D720");
  EXPECT_FALSE(view("shop.count.a"));
  click("shop.pick");
  ASSERT_TRUE(view("shop.pick.confirm"));
  // With nothing marked the caption already shows zero pieces and zero coins, but there is nothing
  // to confirm.
  EXPECT_EQ(text("shop.pick.confirm"),
            activity->t("main.shop.sell_marked", "0",
                        TradePresentation::coinText(0, activity->i18n, true)));
  EXPECT_FALSE(enabled("shop.pick.confirm"));
  // While marking, a click on a row marks its whole stack instead of asking for a quantity: 1 x 10
  // + 5 x 3 + 20 x 1 = 45 coins.
  for (const char* id : {"c", "a", "b"}) click(std::string("shop.item.") + id);
  // Three stacks of 1, 5 and 20: the caption counts the 26 pieces.
  EXPECT_EQ(text("shop.pick.confirm"),
            activity->t("main.shop.sell_marked", "26",
                        TradePresentation::coinText(45, activity->i18n, true)));
  EXPECT_TRUE(enabled("shop.pick.confirm"));
  const RoyalShop::Sale sale =
      RoyalShop::sale({JSONObject(R"({"id": "a", "quantity": 1, "sellPrice": 10})"),
                       JSONObject(R"({"id": "b", "quantity": 5, "sellPrice": 3})")},
                      {"b", "a"});
  EXPECT_EQ(sale.lines.toString(), R"([{"itemId":"a","quantity":1},{"itemId":"b","quantity":5}])")
      << "in the order of the rows";
  // Back ends the marking and keeps the window.
  back();
  EXPECT_EQ(activity->windowKey, "shop");
  EXPECT_TRUE(view("shop.pick"));
  EXPECT_FALSE(shops().shopBulk);
  EXPECT_TRUE(shops().shopMarks.empty());
  // The confirm ends the marking at page 0 at once.
  click("shop.pick");
  click("shop.item.a");
  // Moved off the first page by hand, so that the return to 0 below can be seen.
  shops().shopPage = 1;
  click("shop.pick.confirm");
  EXPECT_FALSE(shops().shopBulk);
  EXPECT_EQ(shops().shopPage, 0);
  EXPECT_TRUE(view("shop.pick"));
}

TEST(RoyalShopSale, RowsWithoutQuantityOrPriceAndSumsPastTheLimitAreNotSold) {
  // Each row after the first fails for one reason: no quantity, a quantity of 0, no price, or a
  // price that is no number. The mark "gone" matches no row. What remains is 2 x 5 = 10.
  const std::vector<JSONObject> rows = {
      JSONObject(R"({"id": "ok", "quantity": 2, "sellPrice": 5})"),
      JSONObject(R"({"id": "none", "sellPrice": 5})"),
      JSONObject(R"({"id": "zero", "quantity": 0, "sellPrice": 5})"),
      JSONObject(R"({"id": "noprice", "quantity": 3})"),
      JSONObject(R"({"id": "badprice", "quantity": 3, "sellPrice": "x"})"),
  };
  const RoyalShop::Sale sale =
      RoyalShop::sale(rows, {"ok", "none", "zero", "noprice", "badprice", "gone"});
  EXPECT_EQ(sale.lines.toString(), R"([{"itemId":"ok","quantity":2}])");
  EXPECT_EQ(sale.pieces, 2) << "rows that are not sold are not counted";
  EXPECT_EQ(sale.total, 10);
  EXPECT_FALSE(sale.overflow);

  // Still below the 64-bit limit of about 9.22e18, so one such amount fits and two do not.
  const long long big = 9000000000000000000LL;
  // Each line alone comes to 9e18 and fits. It is adding the second to the first that passes the
  // limit, not a multiplication.
  const RoyalShop::Sale over = RoyalShop::sale(
      {JSONObject(R"({"id": "x", "quantity": 9000000000, "sellPrice": 1000000000})"),
       JSONObject(R"({"id": "y", "quantity": )" + std::to_string(big) + R"(, "sellPrice": 1})")},
      {"x", "y"});
  EXPECT_TRUE(over.overflow) << "9e18 + 9e18";
  // Price 0 keeps the total at 0, so the count alone goes past the limit. It also shows that a
  // price of 0 is sold, unlike a missing one.
  const RoyalShop::Sale many =
      RoyalShop::sale({JSONObject(R"({"id": "x", "quantity": )" + std::to_string(LLONG_MAX) +
                                  R"(, "sellPrice": 0})"),
                       JSONObject(R"({"id": "y", "quantity": 1, "sellPrice": 0})")},
                      {"x", "y"});
  EXPECT_EQ(many.pieces, LLONG_MAX) << "the count of pieces saturates";
  // A total that lands exactly on the largest value is still valid. A check that is off by one
  // would report it as overflow.
  const RoyalShop::Sale edge =
      RoyalShop::sale({JSONObject(R"({"id": "x", "quantity": )" + std::to_string(LLONG_MAX) +
                                  R"(, "sellPrice": 1})")},
                      {"x"});
  EXPECT_FALSE(edge.overflow);
  EXPECT_EQ(edge.total, LLONG_MAX);
}

}  // namespace
}  // namespace orvek
