#include "game/common/RowsById.h"

#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "game/common/Json.h"

namespace orvek {

namespace {

const std::string kKind = "kind", kHp = "hp", kMaxHp = "maxHp", kFloor = "floor", kX = "x",
                  kY = "y", kTypeId = "typeId", kGvgKind = "gvgKind";

// optInt(key, 0) from what optDouble(key) gave: the same for every value
// inside int's range and for none; the row is read again otherwise.
int intOf(const droid::JSONObject& row, const std::string& key, double read) {
  if (std::isnan(read)) return 0;
  if (read > -2147483648.0 && read < 2147483647.0) return static_cast<int>(read);
  return row.optInt(key, 0);
}

struct IndexedState {
  droid::JSONObject state{nullptr};
  int length = -1;
  const void* first = nullptr;
  const void* last = nullptr;
  EntityRows rows;
  unsigned long long used = 0;
};

// Where the calling thread's index lets go of the states it stops keeping.
thread_local std::weak_ptr<ReleaseThread> tRelease;

}  // namespace

EntityRead EntityRead::of(const droid::JSONObject& row) {
  EntityRead out;
  const std::string kind = row.optString(kKind);
  out.kind = kind == "player"    ? Kind::Player
             : kind == "monster" ? Kind::Monster
             : kind == "npc"     ? Kind::Npc
                                 : Kind::Other;
  out.alive = row.optDouble(kHp) > 0;
  const double floor = row.optDouble(kFloor);
  out.floor = intOf(row, kFloor, floor);
  out.x = row.optDouble(kX);
  out.y = row.optDouble(kY);
  out.cellX = intOf(row, kX, out.x);
  out.cellY = intOf(row, kY, out.y);
  out.livingMonster = out.kind == Kind::Monster && out.alive && row.optDouble(kMaxHp) > 0;
  if (out.livingMonster) {
    const bool narrow = std::isnan(floor) || (floor > -2147483648.0 && floor < 2147483647.0);
    out.floorLong = narrow ? out.floor : row.optLong(kFloor, 0);
    out.typeId = row.optString(kTypeId);
    const droid::Obj gvgKind = row.opt(kGvgKind);
    if (const auto* text = std::get_if<std::string>(&gvgKind)) {
      out.gvgKind = *text == "boss"   ? GvgKind::Boss
                    : *text == "mini" ? GvgKind::Mini
                    : text->empty()   ? GvgKind::None
                                      : GvgKind::Other;
    }
  }
  return out;
}

void releaseEntitiesThrough(std::weak_ptr<ReleaseThread> to) { tRelease = std::move(to); }

const EntityRows& entitiesById(const droid::JSONObject& state) {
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
  // The state let go of is held until its rows' entries are replaced.
  droid::JSONObject old = std::move(slot.state);
  slot.rows.assign(rows, EntityRead::of);
  slot.state = state;
  if (old) {
    if (const std::shared_ptr<ReleaseThread> to = tRelease.lock()) to->release(std::move(old));
  }
  slot.length = length;
  slot.first = first;
  slot.last = last;
  slot.used = ++uses;
  return slot.rows;
}

}  // namespace orvek
