/*
 * Keeps the page and invalid texts in static maps keyed by the activity's address, which is never
 * dereferenced here; entries last until forget erases them.
 */
#include "game/itemcard/ReferenceLoot.h"

namespace orvek {

std::unordered_map<const GameContext*, int> ReferenceLoot::pages;
std::unordered_map<const GameContext*, std::shared_ptr<ReferenceLoot::Texts>>
    ReferenceLoot::invalid;

void ReferenceLoot::reset(const GameContext* activity) {
  pages[activity] = 0;
  invalid[activity] = std::make_shared<Texts>();
}

void ReferenceLoot::forget(const GameContext* activity) {
  pages.erase(activity);
  invalid.erase(activity);
}

}  // namespace orvek
