#pragma once
// The party window (window key "team"): the friends button first, then the
// members of the player's party with their health, the invitations received
// with their accept and decline buttons, an invite button per player in
// sight, the leave button while in a party and the PvP switch. The party
// actions close it (an invitation of a player keeps it open); while it is
// open it follows the states: one that changes what it shows (a player who
// joined, an invitation come or gone) builds it again, scrolled where it
// was. However many members, invitations and players a server lists, it
// shows the first few of each, names cut. UI thread only.
#include <string>

#include "droid/data/json.h"

namespace orvek {

class CommandContext;

class NativeTeam {
 public:
  NativeTeam() = delete;

  // Builds and opens the window from the snapshot of the moment.
  static void team(CommandContext* activity);
  // Builds the open party window again when the latest snapshot changes
  // what it shows; anything else is left alone.
  static void follow(CommandContext* activity);
  // A member's health value as the window shows it: cut toward zero and
  // saturated; a missing or non-numeric value is 0.
  static long long health(const droid::JSONObject& member, const std::string& key);

 private:
  // What the window shows, a line a thing, as it is kept in the window
  // shell's `partyShown`.
  static std::string picture(CommandContext* activity);
};

}  // namespace orvek
