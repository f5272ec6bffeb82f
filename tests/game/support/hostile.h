#pragma once
// The numbers a hostile server sends where a count, a page, a time or a
// place belongs: both ends of the double and of the 64-bit integer, not a
// number, and a text.

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek::test {

struct HostileValue {
  const char* name;
  droid::Obj value;
};

inline std::vector<HostileValue> hostileNumbers() {
  return {{"1e300", 1e300},
          {"-1e300", -1e300},
          {"2^63-1", std::numeric_limits<long long>::max()},
          {"-2^63", std::numeric_limits<long long>::min()},
          {"NaN", std::nan("")},
          {"text", std::string("muitos")}};
}

}  // namespace orvek::test
