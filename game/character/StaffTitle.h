#pragma once
// The staff tags shown above player characters ("[Tutor]" up to "[GOD]"),
// the staff group of a player actor, and the colour flow that every title
// line takes its colours from: a repeating gradient, moved by time, sampled
// per font pixel column.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class StaffTitle {
 public:
  StaffTitle() = delete;

  // The tag of each staff group; groups 0 and 1 show none.
  static inline const std::array<std::optional<std::string>, 7> TITLES = {
      std::nullopt,    std::nullopt,          "[Tutor]", "[Senior Tutor]",
      "[Game Master]", "[Community Manager]", "[GOD]"};
  static inline const std::vector<int> FLOW = {0xFFE45C, 0xFF9A1F, 0xFF3FA4, 0xB45CFF, 0xFFE45C};
  // One gradient period in font pixels.
  static constexpr float PERIOD = 134.44444f;

  // The "staffGroup" of a player actor: a JSON integer from 1 to 6.
  // IllegalStateException "Grupo de staff desconhecido: " + the value's text
  // for anything else ("null" when it is missing). Allocates nothing when
  // the group is valid.
  static int group(const droid::JSONObject& actor);

  // The flow offset at a time: one period every 2600 ms; 0 when still.
  static float shift(long long now, bool animated) { return shift(now, animated, 2600); }
  // The same for a gradient that passes once every `cycle` ms.
  static float shift(long long now, bool animated, long long cycle);
  // The colour 0xRRGGBB at a position of the repeating gradient.
  static int flow(const std::vector<int>& colours, float period, float position);
  static int color(float position) { return flow(FLOW, PERIOD, position); }
};

}  // namespace orvek
