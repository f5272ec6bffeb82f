// The game's integer reads of server rows: past the int range a number reads
// as its nearest end, never as its low 32 bits.
#include "game/common/Saturated.h"

#include <gtest/gtest.h>

#include <climits>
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

}  // namespace
}  // namespace orvek
