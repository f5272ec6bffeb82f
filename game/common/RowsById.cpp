#include "game/common/RowsById.h"

#include <array>
#include <cmath>
#include <string>
#include <variant>

#include "droid/data/json_build.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"

namespace orvek {

namespace {

const std::string kId = "id", kKind = "kind", kHp = "hp", kMaxHp = "maxHp", kFloor = "floor",
                  kX = "x", kY = "y", kTypeId = "typeId", kGvgKind = "gvgKind";

// The fields read of a row, all found in one look at it.
enum Field {
  kIdAt,
  kKindAt,
  kHpAt,
  kFloorAt,
  kXAt,
  kYAt,
  kMaxHpAt,
  kTypeIdAt,
  kGvgKindAt,
  kFields
};

const droid::detail::JsonNames& names() {
  static const droid::detail::JsonNames fields{kId, kKind,  kHp,     kFloor,  kX,
                                               kY,  kMaxHp, kTypeId, kGvgKind};
  return fields;
}

// optDouble(key) of a row whose value of the key was looked up: a number
// as it is and none as NaN; any other value is read again by name.
double doubleOf(const droid::JSONObject& row, const std::string& key, const droid::Obj* value) {
  if (value == nullptr) return std::nan("");
  if (value->index() == 4) return std::get<4>(*value);
  if (value->index() == 3) return static_cast<double>(std::get<3>(*value));
  return row.optDouble(key);
}

// optString(key) the same way: a text as it is and none as "".
std::string textOf(const droid::JSONObject& row, const std::string& key, const droid::Obj* value) {
  if (value == nullptr) return std::string();
  if (value->index() == 5) return std::get<5>(*value);
  return row.optString(key);
}

EntityRead::Kind kindOf(const std::string& kind) {
  return kind == "player"    ? EntityRead::Kind::Player
         : kind == "monster" ? EntityRead::Kind::Monster
         : kind == "npc"     ? EntityRead::Kind::Npc
                             : EntityRead::Kind::Other;
}

// intOf(row, key, 0) from what optDouble(key) gave: the same for every value
// inside int's range and for none; the row is read again otherwise.
int intRead(const droid::JSONObject& row, const std::string& key, double read) {
  if (std::isnan(read)) return 0;
  if (read > -2147483648.0 && read < 2147483647.0) return static_cast<int>(read);
  return intOf(row, key, 0);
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
  std::string id;
  return of(row, id);
}

EntityRead EntityRead::of(const droid::JSONObject& row, std::string& id) {
  const droid::Obj* values[kFields];
  droid::detail::JsonBuild::peek(row, names(), values);
  id = textOf(row, kId, values[kIdAt]);
  EntityRead out;
  const droid::Obj* kindValue = values[kKindAt];
  if (kindValue != nullptr && kindValue->index() == 5) {
    out.kind = kindOf(std::get<5>(*kindValue));
  } else if (kindValue != nullptr) {
    out.kind = kindOf(row.optString(kKind));
  }
  out.alive = doubleOf(row, kHp, values[kHpAt]) > 0;
  const double floor = doubleOf(row, kFloor, values[kFloorAt]);
  out.floor = intRead(row, kFloor, floor);
  out.x = doubleOf(row, kX, values[kXAt]);
  out.y = doubleOf(row, kY, values[kYAt]);
  out.cellX = intRead(row, kX, out.x);
  out.cellY = intRead(row, kY, out.y);
  out.livingMonster =
      out.kind == Kind::Monster && out.alive && doubleOf(row, kMaxHp, values[kMaxHpAt]) > 0;
  if (out.livingMonster) {
    const bool narrow = std::isnan(floor) || (floor > -2147483648.0 && floor < 2147483647.0);
    out.floorLong = narrow ? out.floor : row.optLong(kFloor, 0);
    out.typeId = textOf(row, kTypeId, values[kTypeIdAt]);
    const droid::Obj* gvgKind = values[kGvgKindAt];
    if (const auto* text = gvgKind ? std::get_if<std::string>(gvgKind) : nullptr) {
      out.gvgKind = *text == "boss"   ? GvgKind::Boss
                    : *text == "mini" ? GvgKind::Mini
                    : text->empty()   ? GvgKind::None
                                      : GvgKind::Other;
    }
  }
  return out;
}

void releaseEntitiesThrough(std::weak_ptr<ReleaseThread> to) { tRelease = std::move(to); }

// The calling thread's kept states.
std::array<IndexedState, 2>& keptStates() {
  thread_local std::array<IndexedState, 2> kept;
  return kept;
}

bool entitiesKept(const droid::JSONObject& state) {
  if (!state) return false;
  for (const IndexedState& at : keptStates()) {
    if (at.state.identity() == state.identity()) return true;
  }
  return false;
}

const EntityRows& entitiesById(const droid::JSONObject& state) {
  std::array<IndexedState, 2>& kept = keptStates();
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
  slot.rows.assignWithIds(
      rows, [](const droid::JSONObject& row, std::string& id) { return EntityRead::of(row, id); });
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
