#pragma once
// The arena master's window (window key "arena"): the arena's rules, the
// player's place in the queue, the current duel with a countdown that ticks
// once a second, and the button that joins or leaves the queue. Built anew
// on every render; the duel times count from when an interaction object
// was first rendered. UI thread only.
#include <cstdint>
#include <string>

#include "droid/data/json.h"

namespace orvek {

class CommandContext;
class Shops;

class NativeArena {
 public:
  NativeArena() = delete;

  // Opens the window for the interaction. One without "arena", or
  // registered without a "position", is IllegalStateException before a
  // view is built.
  static void render(CommandContext* activity, const droid::JSONObject& interaction);
  // An interaction the server pushed in its state while the arena window
  // is open: one of the same arena master goes through the shops' intake
  // and renders again; anything else changes nothing.
  static void pushed(Shops& shops, const droid::JSONObject& interaction);
  // The duel line of a duel object (an empty handle: no duel) counted from
  // `base`, elapsed-realtime milliseconds.
  static std::string duel(CommandContext* activity, const droid::JSONObject& duel, int64_t base);
  // What is left of `ms` counted from `base`, never below 0.
  static int64_t left(int64_t ms, int64_t base);

  // The interaction rendered last and when it was first rendered.
  static droid::JSONObject received;
  static int64_t receivedAt;
};

}  // namespace orvek
