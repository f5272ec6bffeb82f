#pragma once
// Money: one signed 64-bit count of copper, split into ruby, gold, silver and
// copper coins of base 100 only where it is shown or typed. Every caller goes
// through these functions, so that coins, limits and messages agree.

#include <memory>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class I18n;

class TradePresentation {
 public:
  TradePresentation() = delete;

  // The coin names, most valuable first; "money." + name is a coin's word.
  static const std::vector<std::string> COINS;

  struct Load {
    long long load = 0;  // hundredths of a weight unit
    long long room = 0;  // free capacity, never negative
    bool unlimited = false;
  };

  // One count per name of COINS; the ruby count is unbounded, the rest 0..99.
  // IllegalArgumentException "Negative money" for amount < 0.
  static std::vector<long long> coins(long long amount);
  // The counts and coin words joined by blanks, zero coins left out; copper
  // stays for 0 and with keepCopper.
  static std::string coinText(long long amount, const std::shared_ptr<I18n>& i18n, bool keepCopper);
  // The amount typed into four coin fields (counts of 100 and more carry), or
  // -1 for a wrong field count, a field that is not 0 to 19 digits, or
  // overflow.
  static long long total(const std::vector<std::string>& fields);
  // unitPrice x quantity: IllegalArgumentException "Invalid trade amount" for
  // unitPrice < 0 or quantity <= 0, ArithmeticException "long overflow".
  static long long total(long long unitPrice, long long quantity);
  // The entry's "sellPrice" (sell) or "price": a whole number 0..1e9.
  static long long unit(const droid::JSONObject& entry, bool sell);
  // The typed quantity, 1..min(maximum, 2^31 - 1); the parser's
  // NumberFormatException for text that is not a number.
  static int quantity(const std::string& text, long long maximum);
  // The load that quantity items of that weight add, against the capacity's
  // "max", "used" and "unlimited". A weight that is not finite or is below 0
  // weighs nothing; a load too large is held at the largest long.
  static Load purchaseLoad(double weight, int quantity, const droid::JSONObject& capacity);
};

}  // namespace orvek
