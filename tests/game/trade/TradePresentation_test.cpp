/*
 * Checks the arithmetic and wording behind a trade: splitting an amount into coins and adding them
 * back, pricing a line, reading an entry's price and a typed quantity, weighing a purchase, and
 * writing money as text. The cases are mostly tables of input and expected result, run in a loop
 * that prints the failing input. Only the money text needs the activity fixture, since it takes
 * its words from the activity's i18n; the rest are static calls on plain values or parsed JSON.
 * Refusals come in two forms: a bad set of coin fields gives -1, while the other refused inputs
 * throw.
 */
#include "game/trade/TradePresentation.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "droid/lang/exceptions.h"
#include "game/core/activity_fixture.h"
#include "game/i18n/I18n.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using droid::JSONObject;

TEST(TradePresentation, CoinsSplitAmountsIntoBase100) {
  const struct {
    long long amount;
    // Dearest coin first, worth 1000000, 10000, 100 and 1. The first has no upper limit, the
    // others stay below 100: 123456789 is 123 × 1000000 + 45 × 10000 + 67 × 100 + 89.
    std::vector<long long> coins;
  } cases[] = {
      {0, {0, 0, 0, 0}},
      {99, {0, 0, 0, 99}},
      {100, {0, 0, 1, 0}},
      {1000000, {1, 0, 0, 0}},
      {123456789, {123, 45, 67, 89}},
      {LLONG_MAX, {9223372036854LL, 77, 58, 7}},
  };
  for (const auto& c : cases) EXPECT_EQ(TradePresentation::coins(c.amount), c.coins) << c.amount;
  EXPECT_EQ(::test::failure<droid::IllegalArgumentException>([] { TradePresentation::coins(-1); }),
            "Negative money");
}

TEST(TradePresentation, TotalOfCoinFields) {
  // The split of LLONG_MAX from the test above. One more copper, 8 for 7, passes the range by one
  // and must give -1, not wrap round to a negative total.
  const std::vector<std::string> largest{"9223372036854", "77", "58", "7"};
  std::vector<std::string> pastLargest = largest;
  pastLargest[3] = "8";
  const struct {
    // Blank fields count as 0, outer spaces are dropped, and a field may pass 99: "150" in the
    // third place is 150 × 100 = 15000. Signs, letters, inner spaces or any count of fields but
    // four give -1.
    std::vector<std::string> fields;
    long long total;
  } cases[] = {
      {{"", "", "", ""}, 0},
      {{" 1 ", "0", "0", "0"}, 1000000},
      {{"0", "0", "150", "0"}, 15000},
      {{"0", "0", "0", "123"}, 123},
      {{"", "", ""}, -1},
      {{"", "", "", "", ""}, -1},
      {{"1a", "", "", ""}, -1},
      {{"", "+1", "", ""}, -1},
      {{"", "", "-1", ""}, -1},
      {{"", "", "", "1 2"}, -1},
      {{"", "", "", "12345678901234567890"}, -1},
      {{"", "", "", "9999999999999999999"}, -1},
      {largest, LLONG_MAX},
      {pastLargest, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TradePresentation::total(c.fields), c.total)
        << c.fields.size() << " fields, first " << (c.fields.empty() ? "" : c.fields[0]);
  }
}

TEST(TradePresentation, LinePriceIsCheckedProduct) {
  EXPECT_EQ(TradePresentation::total(0, 1), 0);
  // The highest price an entry may carry times the largest int still fits in a long long, so a
  // valid price and quantity cannot overflow.
  EXPECT_EQ(TradePresentation::total(1000000000, 2147483647), 2147483647000000000LL);
  // A price may be 0 but not negative, and a quantity starts at 1.
  for (const auto& [price, quantity] :
       std::vector<std::pair<long long, long long>>{{5, 0}, {-1, 1}, {5, -3}}) {
    EXPECT_EQ(::test::failure<droid::IllegalArgumentException>(
                  [&] { TradePresentation::total(price, quantity); }),
              "Invalid trade amount");
  }
  // Each argument is valid alone, but 2^62 × 2 = 2^63 is one past LLONG_MAX, so this fails as
  // arithmetic and not as a bad argument.
  EXPECT_EQ(
      ::test::failure<droid::ArithmeticException>([] { TradePresentation::total(1LL << 62, 2); }),
      "long overflow");
}

TEST(TradePresentation, UnitPriceOfAnEntry) {
  const struct {
    const char* entry;
    // Picks the field to read, sellPrice or price. There is no falling back: selling an entry that
    // has only a price fails and names sellPrice.
    bool sell;
    // A price must be a JSON number, whole, from 0 to 1000000000. So 100.0 passes and 2.5 is
    // invalid, while "100" in quotes, null and true count as missing.
    long long price;  // -1: fails with `message`
    const char* message;
  } cases[] = {
      {R"({"price": 100})", false, 100, ""},
      {R"({"price": 100.0})", false, 100, ""},
      {R"({"price": 0})", false, 0, ""},
      {R"({"price": 1000000000})", false, 1000000000, ""},
      {R"({"price": 5, "sellPrice": 3.0})", true, 3, ""},
      {R"({"price": 1000000001})", false, -1, "Invalid trade price"},
      {R"({"price": 2.5})", false, -1, "Invalid trade price"},
      {R"({"price": -1})", false, -1, "Invalid trade price"},
      {R"({"price": 1e300})", false, -1, "Invalid trade price"},
      {R"({"price": "100"})", false, -1, "Missing trade price: price"},
      {R"({"price": null})", false, -1, "Missing trade price: price"},
      {R"({"price": true})", false, -1, "Missing trade price: price"},
      {R"({"price": 5})", true, -1, "Missing trade price: sellPrice"},
  };
  for (const auto& c : cases) {
    const JSONObject entry(c.entry);
    if (c.price >= 0) {
      EXPECT_EQ(TradePresentation::unit(entry, c.sell), c.price) << c.entry;
    } else {
      EXPECT_EQ(::test::failure<droid::IllegalArgumentException>(
                    [&] { TradePresentation::unit(entry, c.sell); }),
                c.message)
          << c.entry;
    }
  }
}

TEST(TradePresentation, TypedQuantity) {
  EXPECT_EQ(TradePresentation::quantity("5", 10), 5);
  EXPECT_EQ(TradePresentation::quantity(" +5 ", 10), 5);
  EXPECT_EQ(TradePresentation::quantity("10", 10), 10);
  EXPECT_EQ(TradePresentation::quantity("2147483647", LLONG_MAX), INT_MAX);
  // The range runs from 1 to the given maximum and never past INT_MAX: 2147483648 is refused even
  // when the maximum is LLONG_MAX.
  for (const auto& [text, maximum] : std::vector<std::pair<std::string, long long>>{
           {"0", 10}, {"-1", 10}, {"11", 10}, {"2147483648", LLONG_MAX}}) {
    EXPECT_EQ(::test::failure<droid::IllegalArgumentException>(
                  [&] { TradePresentation::quantity(text, maximum); }),
              "Invalid trade quantity")
        << text;
  }
  // Text that holds no number throws another type than a number out of range, so a caller can tell
  // the two apart.
  for (const std::string text : {"", "a", "  "}) {
    EXPECT_THROW(TradePresentation::quantity(text, 10), droid::NumberFormatException) << text;
  }
}

TEST(TradePresentation, PurchaseLoad) {
  const JSONObject over(R"({"max": 1000, "used": 1200})");
  const struct {
    double weight;
    int quantity;
    const char* capacity;
    // Load is in hundredths of the weight, rounded for one item before multiplying: 0.125 gives
    // 12.5, then 13, and 13 × 3 = 39. Room is max − used, at least 0. Both stop at LLONG_MAX, and
    // a NaN, negative or infinite weight loads nothing.
    long long load, room;
    bool unlimited;
  } cases[] = {
      {0.125, 3, R"({"max": 1000, "used": 1200})", 39, 0, false},
      {0, 7, R"({"max": 1000, "used": 200})", 0, 800, false},
      {1, 2, R"({})", 200, 0, false},
      {1, 2, R"({"unlimited": true})", 200, 0, true},
      {std::nan(""), 5, R"({})", 0, 0, false},
      {-1, 5, R"({})", 0, 0, false},
      {std::numeric_limits<double>::infinity(), 5, R"({})", 0, 0, false},
      {1e300, 1, R"({})", LLONG_MAX, 0, false},
      {1e16, 1000, R"({})", LLONG_MAX, 0, false},
      {1, 1, R"({"max": 9223372036854775807, "used": -9223372036854775807})", 100, LLONG_MAX,
       false},
  };
  for (const auto& c : cases) {
    const TradePresentation::Load load =
        TradePresentation::purchaseLoad(c.weight, c.quantity, JSONObject(c.capacity));
    EXPECT_EQ(load.load, c.load) << c.weight << " x " << c.quantity;
    EXPECT_EQ(load.room, c.room) << c.capacity;
    EXPECT_EQ(load.unlimited, c.unlimited) << c.capacity;
  }
}

class MoneyText : public test::ActivityTest {};

// Each coin's word agrees with its count: one copper, no coppers, six.
TEST_F(MoneyText, LeavesOutZeroCoinsButCopperWhereAsked) {
  const std::shared_ptr<I18n>& i18n = activity->i18n;
  i18n->setLanguage("pt-BR");
  const struct {
    long long amount;
    // Adds the copper part even when it is zero. An amount of 0 reads "0 cobres" without it, so
    // the text is never empty.
    bool keepCopper;
    std::string text;
  } cases[] = {
      {0, false, "0 cobres"},
      {1, false, "1 cobre"},
      {6, false, "6 cobres"},
      {1000000, false, "1 rubi"},
      {1000000, true, "1 rubi 0 cobres"},
      {10000, true, "1 ouro 0 cobres"},
      {1010001, false, "1 rubi 1 ouro 1 cobre"},
      {1000101, false, "1 rubi 1 prata 1 cobre"},
      {123456789, false, "123 rubis 45 ouros 67 pratas 89 cobres"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TradePresentation::coinText(c.amount, i18n, c.keepCopper), c.text) << c.amount;
  }
  // The count is formatted by i18n, so the expected text is built with the same call and does not
  // spell out the digit grouping.
  EXPECT_EQ(TradePresentation::coinText(2000000000LL * 1000000, i18n, false),
            i18n->integer(2000000000) + " rubis");
  i18n->setLanguage("es");
  EXPECT_EQ(TradePresentation::coinText(10102, i18n, false), "1 oro 1 plata 2 cobres");
  // The language is read at each call, and English gives only the ruby a plural form here: "2
  // rubies" but "2 copper".
  i18n->setLanguage("en");
  EXPECT_EQ(TradePresentation::coinText(2010102, i18n, false), "2 rubies 1 gold 1 silver 2 copper");
  i18n->setLanguage("pt-BR");
  EXPECT_EQ(::test::failure<droid::IllegalArgumentException>(
                [&] { TradePresentation::coinText(-5, i18n, true); }),
            "Negative money");
}

}  // namespace
}  // namespace orvek
