// Merges an arbitrary delta into an arbitrary state (two JSON texts split at
// the first NUL byte). A delta either applies or fails leaving the state
// exactly as it was; a merged state presents without crashing.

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
