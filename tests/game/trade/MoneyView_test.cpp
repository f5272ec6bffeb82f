/*
 * Checks how a view that shows an amount of copper as coin rows splits, describes, measures, lays
 * out and refuses amounts. The fixture puts the coin pictures into a content store before the
 * activity is built, and a subclass can hold some back to make loading fail. A row is a picture
 * followed by its count, and the static helpers read it by that position. The sizing tests depend
 * on order: a measure fits the sizes, a repeat at the same width keeps them, and an unspecified
 * one gives the natural sizes that the limits derive from.
 */
#include "game/trade/MoneyView.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "droid/data/io.h"
#include "droid/graphics/drawable.h"
#include "droid/lang/exceptions.h"
#include "droid/view/image_view.h"
#include "droid/view/text_view.h"
#include "game/core/activity_fixture.h"
#include "game/support/content_store.h"
#include "game/ui/CartoonBoard.h"
#include "game/ui/CartoonSkin.h"

namespace orvek {
namespace {

// An unspecified measure spec of size zero packs to plain 0, so the view is asked for its natural
// size without a limit.
constexpr int kUnspecified = 0;
int atMost(int w) { return droid::MeasureSpec::makeMeasureSpec(w, droid::MeasureSpec::AT_MOST); }

// The money view on the real activity, with the coin pictures as the local
// world serves them (those named in `missing` left out).
class MoneyViewTest : public test::ActivityTest {
 protected:
  void configure(MainActivity::Setup& setup) override {
    const std::filesystem::path folder(ORVEK_SOURCE_DIR
                                       "/tests/server/world/generated/game-assets/"
                                       "item-tooltip-v2/currency");
    for (const auto& file : std::filesystem::directory_iterator(folder)) {
      const std::string name = file.path().filename().string();
      if (missing().count(name)) continue;
      store.put("/game-assets/item-tooltip-v2/currency/" + name,
                droid::Files::readAllBytes(droid::File(file.path().string())));
    }
    setup.updater = store.install();
  }
  // Bare file names, since configure compares them with the last part of each path. The call is
  // virtual, so a subclass changes the stored pictures by overriding this alone.
  virtual std::set<std::string> missing() const { return {}; }

  // The colour is cast because 0xFF112233 is above the largest int; the cast keeps the bits, and
  // the colour check uses the same one.
  std::shared_ptr<MoneyView> view(long long amount, int size = 15, float unit = 1.5f) {
    return std::make_shared<MoneyView>(activity.get(), amount, size, unit,
                                       static_cast<int>(0xFF112233u),
                                       activity->cartoon()->text(800));
  }
  // The casts here and in the next two helpers are unchecked: they hold while a row has its
  // picture at 0 and its count at 1, and while i is below the child count.
  static droid::ViewGroup* row(const MoneyView& v, int i) {
    return static_cast<droid::ViewGroup*>(v.getChildAt(i));
  }
  static droid::TextView* count(const MoneyView& v, int i) {
    return static_cast<droid::TextView*>(row(v, i)->getChildAt(1));
  }
  static droid::ImageView* picture(const MoneyView& v, int i) {
    return static_cast<droid::ImageView*>(row(v, i)->getChildAt(0));
  }
  // The width asked for in the layout params, not the measured one: it shows what the last fit
  // chose, and a test can plant a value there.
  static int side(const MoneyView& v, int i) { return picture(v, i)->getLayoutParams()->width; }
  static std::vector<std::string> counts(const MoneyView& v) {
    std::vector<std::string> out;
    for (int i = 0; i < v.getChildCount(); ++i) out.push_back(count(v, i)->text.toString());
    return out;
  }
  // The coin's word for a count of it.
  std::string word(const std::string& coin, long long count) {
    return activity->i18n->tp("money." + coin, static_cast<double>(count));
  }

  test::ContentStore store;
};

TEST_F(MoneyViewTest, ShowsNonZeroCoinsAndCopperWithTheirSpokenAmount) {
  // A ruby is 1,000,000 copper, a gold 10,000 and a silver 100, so 123,456,789 splits into 123,
  // 45, 67 and 89. A coin with a count of zero gets no row, except copper, so 0 and 1,000,000 both
  // end in a row reading 0.
  const struct {
    long long amount;
    std::vector<std::string> counts;
    std::string name;
  } cases[] = {
      {0, {"0"}, "0 " + word("copper", 0)},
      {1000000, {"1", "0"}, "1 " + word("ruby", 1) + ", 0 " + word("copper", 0)},
      // 1,010,001 is 1 ruby, 1 gold, 0 silver and 1 copper.
      {1010001,
       {"1", "1", "1"},
       "1 " + word("ruby", 1) + ", 1 " + word("gold", 1) + ", 1 " + word("copper", 1)},
      {1000101,
       {"1", "1", "1"},
       "1 " + word("ruby", 1) + ", 1 " + word("silver", 1) + ", 1 " + word("copper", 1)},
      {123456789,
       {"123", "45", "67", "89"},
       "123 " + word("ruby", 123) + ", 45 " + word("gold", 45) + ", 67 " + word("silver", 67) +
           ", 89 " + word("copper", 89)},
  };
  for (const auto& c : cases) {
    const auto v = view(c.amount);
    EXPECT_EQ(counts(*v), c.counts) << c.amount;
    EXPECT_EQ(v->contentDescription, c.name) << c.amount;
    for (int i = 0; i < v->getChildCount(); ++i) {
      EXPECT_NE(picture(*v, i)->getDrawable(), nullptr) << c.amount << " row " << i;
    }
  }
}

TEST_F(MoneyViewTest, NaturalMeasuresFollowTheUnit) {
  const auto v = view(1010001, 15, 1.5f);
  EXPECT_EQ(v->baseGap, 5);
  v->measure(kUnspecified, kUnspecified);
  EXPECT_EQ(v->gap, 5);
  int width = 0;
  for (int i = 0; i < v->getChildCount(); ++i) {
    EXPECT_EQ(side(*v, i), 27);
    // 15 times 1.5 is 22.5, which rounds up to 23.
    EXPECT_FLOAT_EQ(count(*v, i)->effectiveTextSize(), 23);
    EXPECT_EQ(count(*v, i)->getPaddingLeft(), 3);
    EXPECT_EQ(count(*v, i)->getCurrentTextColor(), static_cast<int>(0xFF112233u));
    width += row(*v, i)->getMeasuredWidth();
  }
  // Three rows have two gaps between them and none at the ends.
  EXPECT_EQ(v->getMeasuredWidth(), width + 2 * 5);
  // Room enough: nothing changes.
  v->measure(atMost(width * 3), kUnspecified);
  EXPECT_EQ(v->gap, 5);
  EXPECT_EQ(side(*v, 0), 27);
}

TEST_F(MoneyViewTest, ANarrowWidthShrinksEverythingButThePadding) {
  const auto v = view(1010001, 15, 1.5f);
  v->measure(kUnspecified, kUnspecified);
  const int natural = v->getMeasuredWidth();
  v->measure(atMost(natural / 2), kUnspecified);
  // The integer division drops a half, so for an odd natural width f is just under 0.5: the gap
  // then becomes 2 instead of 3 and the sides 13 instead of 14. The looser check around 13.5 holds
  // for both.
  const double f = static_cast<double>(natural / 2) / natural;
  EXPECT_EQ(v->gap, static_cast<int>(std::floor(5 * f + 0.5)));
  for (int i = 0; i < v->getChildCount(); ++i) {
    EXPECT_EQ(side(*v, i), static_cast<int>(std::floor(27 * f + 0.5)));
    EXPECT_NEAR(side(*v, i), 13.5, 1);
    EXPECT_NEAR(count(*v, i)->effectiveTextSize(), 11.25, 1);
    EXPECT_EQ(count(*v, i)->getPaddingLeft(), 3);
  }
  EXPECT_LE(v->getMeasuredWidth(), natural / 2);
  // One pixel: sides and text held at 1.
  v->measure(atMost(1), kUnspecified);
  EXPECT_EQ(v->gap, 0);
  EXPECT_EQ(side(*v, 0), 1);
  EXPECT_FLOAT_EQ(count(*v, 0)->effectiveTextSize(), 1);
  // UNSPECIFIED fits back to the natural sizes.
  v->measure(kUnspecified, kUnspecified);
  EXPECT_EQ(side(*v, 0), 27);
  EXPECT_EQ(v->getMeasuredWidth(), natural);
}

TEST_F(MoneyViewTest, FitsAgainOnlyForANewWidthOrAmount) {
  const auto v = view(1010001);
  v->measure(atMost(400), kUnspecified);
  // Touched by hand: a measure at the same width keeps it.
  picture(*v, 0)->getLayoutParams()->width = 99;
  v->measure(atMost(400), kUnspecified);
  EXPECT_EQ(side(*v, 0), 99);
  v->measure(atMost(401), kUnspecified);
  // A new width forces a fit, which overwrites the planted 99. Getting 27 and not less also means
  // that the natural rows fit into 401 pixels.
  EXPECT_EQ(side(*v, 0), 27);
  picture(*v, 0)->getLayoutParams()->width = 99;
  // One copper more keeps the same three coins, and the width stays 401, so the amount alone must
  // trigger the new fit.
  v->setAmount(1010002);
  v->measure(atMost(401), kUnspecified);
  EXPECT_EQ(side(*v, 0), 27);
}

TEST_F(MoneyViewTest, RowsSitSideBySideCentredVertically) {
  const auto v = view(1010001);
  v->measure(kUnspecified, kUnspecified);
  const int h = v->getMeasuredHeight();
  // Five spare pixels, an odd number, bring out the rounding: a row of the full height h gets top
  // 5 / 2 = 2 and bottom (2h + 5) / 2 = h + 2, so it keeps its height.
  v->layout(0, 0, v->getMeasuredWidth(), h + 5);
  int x = 0;
  for (int i = 0; i < v->getChildCount(); ++i) {
    const droid::View* r = row(*v, i);
    EXPECT_EQ(r->getLeft(), x);
    EXPECT_EQ(r->getTop(), (h + 5 - r->getMeasuredHeight()) / 2);
    EXPECT_EQ(r->getBottom(), (h + 5 + r->getMeasuredHeight()) / 2);
    x += r->getMeasuredWidth() + v->gap;
  }
}

TEST_F(MoneyViewTest, ANewAmountDecodesNoPictureAgain) {
  const auto v = view(1);
  const auto bitmapOf = [&] {
    auto drawable = std::dynamic_pointer_cast<droid::BitmapDrawable>(picture(*v, 0)->getDrawable());
    return drawable ? drawable->getBitmap() : nullptr;
  };
  const auto first = bitmapOf();
  ASSERT_NE(first, nullptr);
  // 1 and 2 are both copper alone, so row 0 shows the same coin before and after, and its bitmap
  // can be compared by identity.
  v->setAmount(2);
  EXPECT_EQ(bitmapOf(), first);
}

TEST_F(MoneyViewTest, NegativeMoneyLeavesTheOldAmount) {
  const auto v = view(1010001);
  const std::string name = v->contentDescription;
  try {
    v->setAmount(-1);
    // FAIL returns from the test, so the checks after the catch run only once the expected
    // exception was thrown.
    FAIL() << "no failure";
  } catch (const droid::IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "Negative money");
  }
  EXPECT_EQ(counts(*v), (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(v->contentDescription, name);
  EXPECT_THROW(view(-1), droid::IllegalArgumentException);
}

TEST_F(MoneyViewTest, WindowAndBoardStyles) {
  const std::shared_ptr<CartoonSkin> skin = activity->cartoon();
  const auto window = MoneyView::window(activity.get(), 5, 15);
  EXPECT_FLOAT_EQ(window->unit, skin->unit());
  EXPECT_EQ(window->colour, skin->palette.ink);
  EXPECT_EQ(window->typeface, skin->text(800));

  CartoonBoard board(activity.get(), 400, 600, 800, 400, 1600, 800);
  // The board style takes its unit and ink from the board, where the window style takes them from
  // the skin, and it also attaches the view to the board's root.
  const auto money = MoneyView::board(board, 5, 20, 10, 20, 100, 30, "shop.total");
  EXPECT_FLOAT_EQ(money->unit, board.scale);
  EXPECT_EQ(money->size, 20);
  EXPECT_EQ(money->colour, board.palette.ink);
  EXPECT_EQ(money->getTag().toString(), "shop.total");
  EXPECT_EQ(money->getParent(), board.root.get());
}

class MissingGoldArt : public MoneyViewTest {
 protected:
  std::set<std::string> missing() const override { return {"gold.webp"}; }
};

TEST_F(MissingGoldArt, FailsWithItsCauseAndLeavesTheOldAmount) {
  // 1,000,101 has no gold in it, so the view can be built without gold.webp; 10,000 is exactly one
  // gold and needs it. The failure has to come before the old rows or the description change.
  const auto v = view(1000101);
  const std::string name = v->contentDescription;
  try {
    v->setAmount(10000);
    FAIL() << "no failure";
  } catch (const droid::IllegalStateException& e) {
    EXPECT_STREQ(e.what(), "Currency art unavailable");
    EXPECT_NE(e.getCause(), nullptr);
  }
  EXPECT_EQ(counts(*v), (std::vector<std::string>{"1", "1", "1"}));
  EXPECT_EQ(v->contentDescription, name);
}

}  // namespace
}  // namespace orvek
