#pragma once
// The party invitations that wait for the player's answer, read from the
// state's "partyInvites" (oldest first, as the world answers them): how
// many wait, and which of them a state brings that the one before did not.
// UI thread only.

#include <cstddef>
#include <string>
#include <vector>

#include "droid/data/json.h"

namespace orvek {

class PartyInvitations {
 public:
  // The most invitations read of one state; a longer list counts as this many.
  static constexpr size_t kRead = 99;

  // The invitations the state lists (object rows, at most kRead).
  static int count(const droid::JSONObject& state);
  // Takes in a presented state. Returns the inviters' names (cut to a
  // name's length) of the invitations it lists that were not waiting
  // before, in its order; a welcome only records what waits.
  std::vector<std::string> accept(const droid::JSONObject& state, bool welcome);

 private:
  // Each waiting invitation's "id" (its "name" without one).
  std::vector<std::string> waiting;
};

}  // namespace orvek
