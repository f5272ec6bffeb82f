#include "game/common/RowsById.h"

#include <array>

#include "game/common/Json.h"

namespace orvek {

namespace {

struct IndexedState {
  droid::JSONObject state{nullptr};
  int length = -1;
  const void* first = nullptr;
  const void* last = nullptr;
  RowsById<> rows;
  unsigned long long used = 0;
};

}  // namespace

const RowsById<>& entitiesById(const droid::JSONObject& state) {
  thread_local std::array<IndexedState, 2> kept;
  thread_local unsigned long long uses = 0;
  const droid::JSONArray rows = Json::array(state, "entities");
  const int length = rows.length();
  const void* first = length > 0 ? rows.optJSONObject(0).identity() : nullptr;
  const void* last = length > 0 ? rows.optJSONObject(length - 1).identity() : nullptr;
  for (IndexedState& at : kept) {
    if (at.state && at.state.identity() == state.identity() && at.length == length &&
        at.first == first && at.last == last) {
      at.used = ++uses;
      return at.rows;
    }
  }
  IndexedState& slot = kept[0].used <= kept[1].used ? kept[0] : kept[1];
  slot.rows.assign(rows);
  slot.state = state;
  slot.length = length;
  slot.first = first;
  slot.last = last;
  slot.used = ++uses;
  return slot.rows;
}

}  // namespace orvek
