#pragma once
// The loot window's state that outlives one opening, per game activity: its
// page and the texts it marked invalid.

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace orvek {

class GameContext;

class ReferenceLoot {
 public:
  ReferenceLoot() = delete;

  using Texts = std::unordered_set<std::string>;

  static std::unordered_map<const GameContext*, int> pages;
  static std::unordered_map<const GameContext*, std::shared_ptr<Texts>> invalid;

  // Page 0 and a new empty set for the activity (whoever holds the old set
  // keeps it).
  static void reset(const GameContext* activity);
  // Removes the activity's entries; its onDestroy calls it.
  static void forget(const GameContext* activity);
};

}  // namespace orvek
