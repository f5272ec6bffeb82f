// Merges an arbitrary delta into an arbitrary state (two JSON texts split at
// the first NUL byte). A delta either applies or fails leaving the state
// exactly as it was; a merged state presents without crashing; the delta
// applied again gives the same on the merged state as on a copy whose row lists
// are new arrays of the same rows.

#include <cstddef>
#include <cstdint>
#include <string>

#include "droid/data/json.h"
#include "droid/lang/exceptions.h"
#include "game/common/Json.h"
#include "game/net/Protocol2.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find('\0');
  if (split == std::string::npos) return 0;
  droid::JSONObject state(nullptr);
  droid::JSONObject delta(nullptr);
  try {
    state = droid::JSONObject(input.substr(0, split));
    delta = droid::JSONObject(input.substr(split + 1));
  } catch (const droid::JSONException&) {
    return 0;
  }
  const std::string before = state.toString();
  try {
    orvek::Protocol2::applyDelta(state, delta);
  } catch (const droid::JSONException&) {
    if (state.toString() != before) __builtin_trap();
    return 0;
  }
  // The same delta once more, on the merged state (whose row lists carry
  // their row index) and on a copy with new arrays of the same rows: the same outcome.
  {
    droid::JSONObject again = orvek::Json::copy(state);
    droid::JSONObject fresh = orvek::Json::copy(state);
    auto unindexed = [](droid::JSONObject holder, const char* name) {
      if (droid::JSONArray rows = holder.optJSONArray(name)) {
        droid::JSONArray copy;
        for (int i = 0; i < rows.length(); ++i) copy.put(rows.opt(i));
        holder.put(name, droid::Obj(copy));
      }
    };
    try {
      for (const char* name : orvek::Protocol2::ROW_LISTS) unindexed(fresh, name);
      if (droid::JSONObject player = state.optJSONObject("player")) {
        droid::JSONObject own = orvek::Json::copy(player);
        unindexed(own, "inventory");
        fresh.put("player", droid::Obj(own));
      }
    } catch (const droid::JSONException&) {
      return 0;  // a list holding a number that cannot be stored again (NaN)
    }
    std::string first, second;
    try {
      orvek::Protocol2::applyDelta(again, delta);
      first = again.toString();
    } catch (const droid::JSONException& e) {
      first = std::string("failed: ") + e.what();
    }
    try {
      orvek::Protocol2::applyDelta(fresh, delta);
      second = fresh.toString();
    } catch (const droid::JSONException& e) {
      second = std::string("failed: ") + e.what();
    }
    if (first != second) __builtin_trap();
  }
  try {
    droid::JSONObject copy = orvek::Json::copy(state);
    copy.put("player", droid::Obj(orvek::Json::copy(orvek::Json::object(state, "player"))));
    const std::string merged = state.toString();
    orvek::Protocol2::present(copy);
    if (state.toString() != merged) __builtin_trap();
  } catch (const droid::JSONException&) {
  }
  return 0;
}
