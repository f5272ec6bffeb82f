#pragma once
// The numbers a hostile server sends where a count, a page, a time or a
// place belongs: both ends of the double and of the 64-bit integer, not a
// number, and a text.

#include <cmath>
#include <limits>
#include <string>
#include <variant>
#include <vector>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"

namespace orvek::test {

struct HostileValue {
  const char* name;
  droid::Obj value;
};

// Puts the value under the key; false for one the JSON values refuse (not a
// number: no reader is ever handed it, as the decoders refuse its frame).
inline bool put(droid::JSONObject object, const std::string& key, const droid::Obj& value) {
  try {
    object.put(key, value);
    return true;
  } catch (const droid::JSONException&) {
    return false;
  }
}

// The same at a dotted path of objects ("active.c0.stage"); a number in
// the path is the place in an array ("items.0.quantity").
inline bool putAt(droid::JSONObject object, const std::string& path, const droid::Obj& value) {
  droid::Obj at(object);
  std::string rest = path;
  for (size_t dot = rest.find('.'); dot != std::string::npos; dot = rest.find('.')) {
    const std::string step = rest.substr(0, dot);
    rest = rest.substr(dot + 1);
    at = at.index() == 7 ? std::get<7>(at).opt(std::stoi(step)) : std::get<6>(at).opt(step);
  }
  return put(std::get<6>(at), rest, value);
}

inline std::vector<HostileValue> hostileNumbers() {
  return {{"1e300", 1e300},
          {"-1e300", -1e300},
          {"2^63-1", std::numeric_limits<long long>::max()},
          {"-2^63", std::numeric_limits<long long>::min()},
          {"NaN", std::nan("")},
          {"text", std::string("muitos")}};
}

}  // namespace orvek::test
