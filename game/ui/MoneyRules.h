#pragma once
// The money rules that the reference windows' money row splits an amount by.
// They live with trade, above the window kit; the activity implements them.

#include <vector>

namespace orvek {

class MoneyRules {
 public:
  virtual ~MoneyRules() = default;
  // One count per coin, most valuable first (ruby, gold, silver, copper);
  // IllegalArgumentException "Negative money" for amount < 0.
  virtual std::vector<long long> moneyCoins(long long amount) = 0;
};

}  // namespace orvek
