#include "game/character/StaffTitle.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "droid/lang/exceptions.h"

namespace orvek {

int StaffTitle::group(const droid::JSONObject& actor) {
  const droid::Obj value = actor.opt("staffGroup");
  // Only a JSON integer counts: 2.0, "2" and true are not groups.
  if (const long long* number = std::get_if<long long>(&value)) {
    if (*number > 0 && *number < static_cast<long long>(TITLES.size()))
      return static_cast<int>(*number);
  }
  throw droid::IllegalStateException("Grupo de staff desconhecido: " + value.toString());
}

float StaffTitle::shift(long long now, bool animated, long long cycle) {
  if (!animated) return 0;
  return static_cast<float>(now % cycle) / static_cast<float>(cycle) * PERIOD;
}

int StaffTitle::flow(const std::vector<int>& colours, float period, float position) {
  // Every pixel column of a title asks for its colour: no fmod, no floor
  // per channel (the blend of two channels is never negative).
  const float p = position / period;
  float a = p - std::floor(p);
  // A value just below a whole number can round up to it; NaN stays NaN.
  if (!(a < 1)) a = 0;
  const int n = static_cast<int>(colours.size());
  if (n < 2) return n == 1 ? colours[0] : 0;
  const float c = static_cast<float>(n - 1) * a;
  const int i = std::min(static_cast<int>(c), n - 2);
  const float f = c - static_cast<float>(i);
  const int from = colours[static_cast<size_t>(i)], to = colours[static_cast<size_t>(i) + 1];
  int result = 0;
  for (int shiftBits : {16, 8, 0}) {
    const float x = static_cast<float>((from >> shiftBits) & 255);
    const float y = static_cast<float>((to >> shiftBits) & 255);
    result |= static_cast<int>(x + (y - x) * f + 0.5f) << shiftBits;
  }
  return result;
}

}  // namespace orvek
