/*
 * Turns a combat event's JSON into the coloured numbers to show for it. of() takes one of three
 * routes, a critical breakdown, a list of damage portions or a single amount, and mana() then
 * appends the mana loss. Breakdowns must add up to the event's rounded amount; a mismatch throws
 * IllegalArgumentException, and no lines are returned.
 */
#include "game/art/DamageText.h"

#include <cmath>

#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

constexpr double kIntMax = 2147483647.0;

// Halves go up; NaN counts as 0 and the result stays within 32 bits.
int32_t rounded(double x) {
  if (std::isnan(x)) return 0;
  const double r = std::floor(x + 0.5);
  // The limits are tested before the cast, because converting an out-of-range double to an integer
  // is undefined.
  if (r >= kIntMax) return INT32_MAX;
  if (r <= -kIntMax - 1) return INT32_MIN;
  return static_cast<int32_t>(r);
}

// Being noreturn lets color() end on this call without a return value.
[[noreturn]] void invalid(const std::string& message) {
  throw droid::IllegalArgumentException(message);
}

}  // namespace

int32_t DamageText::color(const std::string& element) {
  if (element == "physical") return 0xffe5c4;
  if (element == "fire") return 0xff8033;
  if (element == "ice") return 0x73ccff;
  if (element == "lightning") return 0xbf8cff;
  if (element == "holy") return 0xffff59;
  if (element == "shadow") return 0xbf66ff;
  if (element == "poison") return 0x66ff33;
  invalid("Unknown damage element: " + element);
}

std::vector<DamageText::Line> DamageText::of(const droid::JSONObject& event) {
  std::vector<Line> lines;
  const bool reflection = Json::text(event, "skillId") == "reflection";
  // A critical breakdown takes precedence over damageParts and returns before the counter mark is
  // set.
  if (event.has("criticalBonusDamage")) {
    const int32_t total = rounded(event.optDouble("amount", 0));
    const int bonus = intOf(event, "criticalBonusDamage", -1);
    if (bonus > total || bonus < 0 || !event.optBoolean("critical", false)) {
      invalid("Invalid critical damage breakdown");
    }
    // A total of 50 with a bonus of 20 gives lines of 30 and 20. When the bonus is the whole
    // total, or is 0, only one of the two lines appears.
    if (bonus < total) lines.push_back({total - bonus, CRITICAL, 0});
    if (bonus != 0) lines.push_back({bonus, CRITICAL, 1});
    mana(lines, event);
    return lines;
  }
  if (event.has("damageParts")) {
    const droid::JSONArray parts = event.optJSONArray("damageParts");
    if (!parts || parts.length() == 0) invalid("Empty damage breakdown");
    long long sum = 0;
    for (int i = 0; i < parts.length(); ++i) {
      const droid::JSONObject part = parts.optJSONObject(i);
      if (!part) invalid("Invalid damage portion");
      // The NaN default makes a portion without an amount fail the finite test below.
      const double amount = part.optDouble("amount", std::nan(""));
      if (!std::isfinite(amount) || amount != std::floor(amount) || amount < 1 ||
          amount > kIntMax) {
        invalid("Invalid damage amount");
      }
      // Looked up even when the reflected colour replaces it, so an unknown element throws for
      // reflections too.
      const int32_t colour = color(Json::text(part, "element"));
      // Successive portions are spaced 0.45 apart: the third gets 0.9, or 1.8 in a reflection,
      // which starts at 0.9.
      const float offset = 0.45f * static_cast<float>(i);
      lines.push_back({static_cast<int32_t>(amount), reflection ? REFLECTED : colour, -1,
                       reflection ? 0.9f + offset : offset});
      sum += static_cast<long long>(amount);
    }
    // Portions of 12 and 8 match an amount of 20, and also 20.4, which rounds to 20. The wide sum
    // keeps many large portions from overflowing.
    if (sum != rounded(event.optDouble("amount", 0))) {
      invalid("Damage portions do not match HP loss");
    }
  } else {
    const double amount = event.optDouble("amount", std::nan(""));
    // NaN fails this comparison, so an event without an amount adds no damage line and its element
    // is not looked up.
    if (amount > 0) {
      if (reflection) {
        lines.push_back({rounded(amount), REFLECTED, -1, 0.9f});
      } else {
        lines.push_back({rounded(amount), color(Json::text(event, "element")), -1, 0});
      }
    }
  }
  // Only the first line is marked, however many portions there are. This comes before mana(), so a
  // mana line alone is not marked.
  if (reflection && !lines.empty()) lines.front().counter = true;
  mana(lines, event);
  return lines;
}

void DamageText::mana(std::vector<Line>& lines, const droid::JSONObject& event) {
  const double loss = event.optDouble("manaDamage", 0);
  if (!std::isfinite(loss) || loss < 0 || loss > kIntMax) invalid("Invalid mana loss");
  if (loss > 0) {
    // The offset continues from the lines already present: after two damage lines it is 0.9, and
    // with none it is 0.
    lines.push_back(
        {rounded(loss), MANA, -1, 0.45f * static_cast<float>(lines.size()), true, false});
  }
}

}  // namespace orvek
