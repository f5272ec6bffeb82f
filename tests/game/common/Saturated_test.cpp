// The game's integer reads of server rows: past the int range a number reads
// as its nearest end, never as its low 32 bits.
#include "game/common/Saturated.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <vector>

namespace orvek {
namespace {

TEST(IntOf, ANumberPastTheIntRangeReadsAsItsNearestEnd) {
  struct Case {
    const char* value;
    int fallback;
    int read;
  };
  const std::vector<Case> cases = {
      {"9223372036854775807", 1, INT_MAX},  // 2^63 - 1 (as optInt: -1)
      {"-9223372036854775808", 1, INT_MIN},
      {"4294967297", 0, INT_MAX},  // 2^32 + 1 (as optInt: 1)
      {"2147483648", 0, INT_MAX},
      {"1e300", 0, INT_MAX},
      {"-1.0E300", 0, INT_MIN},
      {"2147483647", 0, INT_MAX},
      {"-7", 0, -7},
      {"3.9", 0, 3},
      {"\"12\"", 0, 12},
      {"\"x\"", 5, 5},
      {"null", 5, 5},
      {"{}", 5, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    const droid::JSONObject row(std::string(R"({"n":)") + c.value + "}");
    EXPECT_EQ(intOf(row, "n", c.fallback), c.read);
    const droid::JSONArray list(std::string("[") + c.value + "]");
    EXPECT_EQ(intOf(list, 0, c.fallback), c.read);
  }
  EXPECT_EQ(intOf(droid::JSONObject(R"({})"), "n", 4), 4);
  EXPECT_EQ(intOf(droid::JSONArray("[]"), 3, 4), 4);
}

// What the windows show of a server's counts and amounts (levels, balances,
// prices, weights, meters): never past nine digits, never below 0 where a
// count cannot be, not a number as 0.
TEST(Sane, ShownNumbersKeepToNineDigits) {
  struct Case {
    double value;
    long long count;
    double amount, signedAmount;
  };
  const double nan = std::nan("");
  const std::vector<Case> cases = {
      {9223372036854775807.0, 999999999, 999999999, 999999999},
      {1e300, 999999999, 999999999, 999999999},
      {-1e300, 0, 0, -999999999},
      {-9223372036854775808.0, 0, 0, -999999999},
      {-1, 0, 0, -1},
      {nan, 0, 0, 0},
      {0, 0, 0, 0},
      {42, 42, 42, 42},
      {999999999, 999999999, 999999999, 999999999},
      {1000000000, 999999999, 999999999, 999999999},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(sane::count(saturated<long long>(c.value)), c.count);
    EXPECT_EQ(sane::amount(c.value), c.amount);
    EXPECT_EQ(sane::signedAmount(c.value), c.signedAmount);
  }
  EXPECT_EQ(sane::count(LLONG_MAX), 999999999);
  EXPECT_EQ(sane::count(LLONG_MIN), 0);
  EXPECT_EQ(sane::used(LLONG_MAX, LLONG_MAX), 999999999);
  EXPECT_EQ(sane::seconds(LLONG_MAX), 86399);
}

// A row's coins as every window shows them; no row (no player yet) holds
// none, and a price is read as the coins are.
TEST(GoldOf, CoinsKeepToNineDigitsAndNoRowHoldsNone) {
  EXPECT_EQ(goldOf(droid::JSONObject(nullptr)), 0);
  EXPECT_EQ(coinsOf(droid::JSONObject(nullptr), "price"), 0);
  const droid::JSONObject row(R"({"gold": "1200", "price": 1e12, "balance": -3})");
  EXPECT_EQ(goldOf(row), 1200);
  EXPECT_EQ(coinsOf(row, "price"), 999999999);
  EXPECT_EQ(coinsOf(row, "balance"), 0);
}

}  // namespace
}  // namespace orvek
