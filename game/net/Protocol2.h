#pragma once
// Keeps the client's copy of the game state exact: merges deltas into the
// last full state (row lists patched row by row), presents a state as the
// snapshot the windows read (remaining times beside the server's deadlines,
// and the tick), and builds the first presented world of a world entry.
//
// Sharing: only the state given to `applyDelta` or `present` and its "player"
// object change in place, at their top level. Changed rows and lists are new
// objects and arrays; untouched rows are shared, never changed. So anything a
// snapshot shares with the stored state stays as it was.

#include <array>
#include <string>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "game/common/RowReads.h"

namespace orvek {

class Protocol2 {
 public:
  Protocol2() = delete;

  // The state's row lists that deltas patch; the player's "inventory" too.
  static constexpr std::array<const char*, 4> ROW_LISTS = {"entities", "combatEvents", "events",
                                                           "effects"};

  // Merges the delta into the state in place; a delta that fails changes
  // nothing.
  static void applyDelta(droid::JSONObject state, const droid::JSONObject& delta);
  // The new array of one row list after the operations (or the operations
  // array itself). `rows` may be an empty handle.
  static droid::JSONArray applyRows(const droid::JSONArray& rows, const droid::Obj& operations);

  // Adds the remaining times and the tick to the state (in place) and
  // returns it. The caller owns the state's top level and its "player".
  static droid::JSONObject present(droid::JSONObject state);
  // The same, with what was read of the entity rows of the states before:
  // whether each row carries statuses, kept while it stays the same object,
  // so that the rows a state leaves unchanged are not read again.
  using StatusRows = RowReads<bool>;
  static droid::JSONObject present(droid::JSONObject state, StatusRows& statusRows);
  // The presented world of a world-entry reply.
  static droid::JSONObject received(const droid::JSONObject& reply);

  // Copies of the entries, each with "remaining" until its "expiresAt".
  static droid::JSONArray timed(const droid::JSONArray& entries, double time);
  // Time left until the deadline, never negative; 0 for NaN.
  static double left(double deadline, double time);
  // True when the value is neither nothing nor JSON null.
  static bool present(const droid::Obj& value);
  // The text that identifies a row by its id within its list.
  static std::string key(const droid::Obj& id);
  // The failure of a delta that breaks the row rules (returned, not thrown).
  static droid::JSONException invalid();

 private:
  static droid::JSONObject present(droid::JSONObject state, StatusRows* statusRows);
};

}  // namespace orvek
