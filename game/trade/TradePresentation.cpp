/*
 * Converts between one amount in copper and the four coin counts a player reads or types, and
 * works out prices, quantities and loads for a trade. coins splits an amount and coinText words
 * the result, while the total over fields goes the other way. Input outside the limits is refused
 * by an exception, except that typed coin fields give -1 and purchaseLoad clamps its figures.
 */
#include "game/trade/TradePresentation.h"

#include <climits>
#include <cmath>

#include "droid/lang/exceptions.h"
#include "droid/lang/jregex.h"
#include "droid/lang/jstr.h"
#include "droid/lang/numbers.h"
#include "game/common/Saturated.h"
#include "game/i18n/I18n.h"

namespace orvek {

// The order carries meaning: coins fills the counts from the last name backwards, and typed fields
// are read in the same order.
const std::vector<std::string> TradePresentation::COINS{"ruby", "gold", "silver", "copper"};

std::vector<long long> TradePresentation::coins(long long amount) {
  if (amount < 0) throw droid::IllegalArgumentException("Negative money");
  std::vector<long long> result(COINS.size(), 0);
  // Peels off two digits at a time from copper upwards and leaves the rest to ruby: 1234567 gives
  // 67 copper, 45 silver, 23 gold and 1 ruby. Stopping at 1 also keeps the unsigned index from
  // wrapping below 0.
  for (size_t i = result.size() - 1; i >= 1; --i) {
    result[i] = amount % 100;
    amount /= 100;
  }
  result[0] = amount;
  return result;
}

std::string TradePresentation::coinText(long long amount, const std::shared_ptr<I18n>& i18n,
                                        bool keepCopper) {
  const std::vector<long long> counts = coins(amount);
  std::vector<std::string> parts;
  for (size_t i = 0; i < COINS.size(); ++i) {
    const bool copper = COINS[i] == "copper";
    // An amount of 100 shows silver alone, or silver and a zero copper with keepCopper. Amount 0
    // keeps copper so that the text is not empty.
    if (counts[i] == 0 && !(copper && (amount == 0 || keepCopper))) continue;
    // The coin's word agrees with its count: one copper, six coppers.
    parts.push_back(i18n->integer(counts[i]) + " " +
                    i18n->tpv("money." + COINS[i], static_cast<double>(counts[i]), {}));
  }
  return droid::jstr::join(" ", parts);
}

long long TradePresentation::total(const std::vector<std::string>& fields) {
  if (fields.size() != 4) return -1;
  long long acc = 0;
  for (const std::string& field : fields) {
    const std::string text = droid::jstr::trim(field);
    // Zero digits are allowed, so a blank field counts as 0.
    if (!droid::jstr::matches(text, "\\d{0,19}")) return -1;
    long long value = 0;
    if (!text.empty()) {
      try {
        value = droid::jstr::parseLong(text);
      } catch (const droid::NumberFormatException&) {
        return -1;
      }
    }
    // Each step shifts the sum by one coin before adding the next: 1, 2, 3, 4 grow through 1, 102
    // and 10203 to 1020304.
    if (__builtin_mul_overflow(acc, 100LL, &acc)) return -1;
    if (__builtin_add_overflow(acc, value, &acc)) return -1;
  }
  return acc;
}

long long TradePresentation::total(long long unitPrice, long long quantity) {
  if (unitPrice < 0 || quantity <= 0) {
    throw droid::IllegalArgumentException("Invalid trade amount");
  }
  long long product = 0;
  if (__builtin_mul_overflow(unitPrice, quantity, &product)) {
    throw droid::ArithmeticException("long overflow");
  }
  return product;
}

long long TradePresentation::unit(const droid::JSONObject& entry, bool sell) {
  const std::string key = sell ? "sellPrice" : "price";
  const droid::Obj value = entry ? entry.opt(key) : droid::Obj();
  double number = 0;
  // The number is picked by its position in the variant, so reordering the alternatives of
  // droid::Obj would break this. Any other alternative, or a null entry, counts as missing.
  if (value.index() == 3) {
    number = static_cast<double>(std::get<3>(value));
  } else if (value.index() == 4) {
    number = std::get<4>(value);
  } else {
    throw droid::IllegalArgumentException("Missing trade price: " + key);
  }
  // 2.0 passes and 2.5 does not. The upper limit also keeps the cast from double exact.
  if (!std::isfinite(number) || number < 0 || number != std::floor(number) || number > 1e9) {
    throw droid::IllegalArgumentException("Invalid trade price");
  }
  return value.index() == 3 ? std::get<3>(value) : static_cast<long long>(number);
}

int TradePresentation::quantity(const std::string& text, long long maximum) {
  const long long value = droid::jstr::parseLong(droid::jstr::trim(text));
  // The INT_MAX test must stay even for a larger maximum, as the cast below would otherwise change
  // the value.
  if (value < 1 || value > INT_MAX || value > maximum) {
    throw droid::IllegalArgumentException("Invalid trade quantity");
  }
  return static_cast<int>(value);
}

TradePresentation::Load TradePresentation::purchaseLoad(double weight, int quantity,
                                                        const droid::JSONObject& capacity) {
  Load result;
  // Adding 0.5 before the floor rounds to the nearest hundredth: 0.29 * 100 falls just under 29 in
  // binary and would otherwise become 28.
  const double hundredths =
      std::isfinite(weight) && weight >= 0 ? std::floor(weight * 100 + 0.5) : 0;
  const long long each = saturated<long long>(hundredths);
  if (__builtin_mul_overflow(each, static_cast<long long>(quantity), &result.load)) {
    result.load = LLONG_MAX;
  }
  if (result.load < 0) result.load = 0;
  if (capacity) {
    // The 128-bit difference cannot overflow, even for a negative "used". Using more than "max"
    // leaves a room of 0.
    const __int128 room =
        static_cast<__int128>(capacity.optLong("max", 0)) - capacity.optLong("used", 0);
    result.room = room < 0 ? 0 : room > LLONG_MAX ? LLONG_MAX : static_cast<long long>(room);
    result.unlimited = capacity.optBoolean("unlimited", false);
  }
  return result;
}

}  // namespace orvek
