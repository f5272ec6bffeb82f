#include "game/net/Protocol2.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "droid/data/json_build.h"
#include "game/common/Json.h"
#include "game/net/GameTerrain.h"

namespace orvek {

namespace {

// The rows of one list by key, in list order. Lookups go through an
// open-addressed hash table of slot positions, each beside the upper half of
// its key's hash so that a probe rarely has to look at the slot itself; a
// delta costs one pass over the list plus its own operations. An erased row
// leaves a dead slot that the result skips; the table then points a
// re-inserted key at its new slot.
class RowIndex {
 public:
  // `capacity`: the most keys that will ever be stored.
  explicit RowIndex(size_t capacity) {
    size_t size = 16;
    while (size < capacity * 2) size <<= 1;
    table_.assign(size, 0);
    slots_.reserve(capacity);
  }

  // Stores the row: a present key keeps its place and takes the new row.
  void put(std::string key, droid::JSONObject row) {
    const size_t hash = std::hash<std::string_view>()(key);
    uint64_t& entry = probe(key, hash);
    if (entry != 0 && slots_[position(entry)].alive) {
      slots_[position(entry)].row = std::move(row);
      return;
    }
    slots_.push_back(Slot{std::move(key), std::move(row), true});
    entry = (hash & kTagMask) | static_cast<uint64_t>(slots_.size());
    ++live_;
  }

  // The row under the key, or an empty handle.
  droid::JSONObject find(const std::string& key) {
    const uint64_t entry = probe(key, std::hash<std::string_view>()(key));
    if (entry == 0 || !slots_[position(entry)].alive) return droid::JSONObject(nullptr);
    return slots_[position(entry)].row;
  }

  bool erase(const std::string& key) {
    const uint64_t entry = probe(key, std::hash<std::string_view>()(key));
    if (entry == 0 || !slots_[position(entry)].alive) return false;
    Slot& slot = slots_[position(entry)];
    slot.alive = false;
    slot.row = droid::JSONObject(nullptr);
    --live_;
    return true;
  }

  size_t size() const { return live_; }

  // The live rows in order, moved out: the index is spent afterwards.
  droid::JSONArray take() {
    droid::JSONArray out = droid::detail::JsonBuild::array(live_);
    for (Slot& slot : slots_) {
      if (slot.alive) droid::detail::JsonBuild::append(out, droid::Obj(std::move(slot.row)));
    }
    return out;
  }

 private:
  static constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;

  struct Slot {
    std::string key;
    droid::JSONObject row;
    bool alive;
  };

  static size_t position(uint64_t entry) { return static_cast<size_t>(entry & 0xFFFFFFFFu) - 1; }

  // The table entry of the key: its hash tag and slot position plus one, or
  // the free entry (0) where it would go.
  uint64_t& probe(const std::string& key, size_t hash) {
    const size_t mask = table_.size() - 1;
    const uint64_t tag = hash & kTagMask;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      uint64_t& entry = table_[at];
      if (entry == 0) return entry;
      if ((entry & kTagMask) == tag && slots_[position(entry)].key == key) return entry;
    }
  }

  std::vector<uint64_t> table_;
  std::vector<Slot> slots_;
  size_t live_ = 0;
};

// The JSON null that a list (or player key) holds after a delta sent null.
bool isArray(const droid::Obj& value) { return value.index() == 7; }
bool isObject(const droid::Obj& value) { return value.index() == 6; }

// The state's array under the name, or an empty handle.
droid::JSONArray arrayOf(const droid::JSONObject& parent, const std::string& name) {
  return parent.optJSONArray(name);
}

droid::JSONObject withField(const droid::JSONObject& entry, const char* name, double value) {
  droid::JSONObject copy = Json::copy(entry);
  copy.put(name, droid::Obj(value));
  return copy;
}

}  // namespace

droid::JSONException Protocol2::invalid() {
  return droid::JSONException("Atualização parcial inválida.");
}

bool Protocol2::present(const droid::Obj& value) { return value.index() > 1; }

std::string Protocol2::key(const droid::Obj& id) {
  if (id.index() == 5) return "s:" + std::get<5>(id);
  return "n:" + id.toString();
}

double Protocol2::left(double deadline, double time) {
  if (std::isnan(deadline)) return 0;
  const double rest = deadline - time;
  return rest > 0 ? rest : 0;
}

droid::JSONArray Protocol2::applyRows(const droid::JSONArray& rows, const droid::Obj& operations) {
  if (isArray(operations)) return std::get<7>(operations);
  if (!isObject(operations) || !rows) throw invalid();
  const droid::JSONObject& ops = std::get<6>(operations);

  const int count = rows.length();
  const droid::JSONArray upserts = ops.optJSONArray("upsert");
  RowIndex index(static_cast<size_t>(count) + static_cast<size_t>(upserts ? upserts.length() : 0) +
                 1);
  for (int i = 0; i < count; ++i) {
    droid::JSONObject row = rows.getJSONObject(i);
    std::string rowKey = key(row.get("id"));
    index.put(std::move(rowKey), std::move(row));
  }

  if (droid::JSONArray remove = ops.optJSONArray("remove")) {
    const int n = remove.length();
    for (int i = 0; i < n; ++i) {
      if (!index.erase(key(remove.get(i)))) throw invalid();
    }
  }

  if (const droid::JSONArray& upsert = upserts) {
    const int n = upsert.length();
    for (int i = 0; i < n; ++i) {
      const droid::JSONObject entry = upsert.getJSONObject(i);
      const droid::JSONObject set = entry.optJSONObject("set");
      const droid::JSONArray unset = entry.optJSONArray("unset");
      const droid::Obj id = entry.get("id");
      std::string rowKey = key(id);
      const droid::JSONObject existing = index.find(rowKey);
      if (set && set.has("id")) throw invalid();
      droid::JSONObject row;
      if (existing) {
        row = Json::copy(existing);
        row.put("id", id);
      } else {
        row.put("id", id);
      }
      if (set) Json::merge(row, set);
      if (unset) {
        const int names = unset.length();
        for (int u = 0; u < names; ++u) {
          const std::string name = unset.getString(u);
          if (!existing || !existing.has(name)) throw invalid();
          row.remove(name);
        }
      }
      index.put(std::move(rowKey), std::move(row));
    }
  }

  if (droid::JSONArray order = ops.optJSONArray("order")) {
    const int n = order.length();
    if (static_cast<size_t>(n) != index.size()) throw invalid();
    std::unordered_set<std::string> placed;
    placed.reserve(static_cast<size_t>(n));
    droid::JSONArray out = droid::detail::JsonBuild::array(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
      std::string rowKey = key(order.get(i));
      droid::JSONObject row = index.find(rowKey);
      if (!row || !placed.insert(std::move(rowKey)).second) throw invalid();
      droid::detail::JsonBuild::append(out, droid::Obj(std::move(row)));
    }
    return out;
  }
  return index.take();
}

void Protocol2::applyDelta(droid::JSONObject state, const droid::JSONObject& delta) {
  droid::JSONObject player = Json::object(state, "player");
  const droid::JSONObject deltaPlayer = delta.optJSONObject("player");

  // Everything that can fail comes before the first change.
  std::vector<std::pair<const char*, droid::JSONArray>> lists;
  for (const char* name : ROW_LISTS) {
    const droid::Obj operations = delta.opt(name);
    if (!present(operations)) continue;
    lists.emplace_back(name, applyRows(arrayOf(state, name), operations));
  }
  droid::JSONArray inventory(nullptr);
  if (deltaPlayer) {
    const droid::Obj operations = deltaPlayer.opt("inventory");
    if (present(operations)) inventory = applyRows(arrayOf(player, "inventory"), operations);
  }

  if (deltaPlayer) {
    Json::merge(player, deltaPlayer);
    if (inventory) player.put("inventory", droid::Obj(inventory));
  }
  Json::merge(state, delta);
  state.put("player", droid::Obj(player));
  for (auto& [name, list] : lists) state.put(name, droid::Obj(list));
}

droid::JSONArray Protocol2::timed(const droid::JSONArray& entries, double time) {
  droid::JSONArray out;
  const int n = entries.length();
  for (int i = 0; i < n; ++i) {
    const droid::JSONObject entry = entries.getJSONObject(i);
    out.put(droid::Obj(withField(entry, "remaining", left(entry.optDouble("expiresAt"), time))));
  }
  return out;
}

droid::JSONObject Protocol2::present(droid::JSONObject state) {
  double time = state.optDouble("time");
  if (std::isnan(time)) time = 0;
  droid::JSONObject player = state.getJSONObject("player");

  droid::JSONObject cooldowns;
  if (droid::JSONObject until = player.optJSONObject("cooldownUntil")) {
    for (const std::string& name : until.keys()) {
      cooldowns.put(name, droid::Obj(left(until.optDouble(name), time)));
    }
  }
  player.put("cooldowns", droid::Obj(cooldowns));

  double pvp = player.optDouble("pvpCombatUntil");
  if (std::isnan(pvp)) pvp = 0;
  player.put("pvpCombatIn", droid::Obj(left(pvp, time)));

  if (droid::JSONArray statuses = player.optJSONArray("statuses"); statuses && statuses.length()) {
    player.put("statuses", droid::Obj(timed(statuses, time)));
  }
  if (droid::JSONObject casting = player.optJSONObject("casting")) {
    player.put("casting",
               droid::Obj(withField(casting, "remaining", left(casting.optDouble("end"), time))));
  }
  if (droid::JSONObject combo = player.optJSONObject("combo")) {
    player.put("combo",
               droid::Obj(withField(combo, "expiresIn", left(combo.optDouble("expiresAt"), time))));
  }

  state.put("tick", droid::Obj(static_cast<long long>(std::floor(time / 0.02 + 0.5))));

  if (droid::JSONArray entities = state.optJSONArray("entities")) {
    const int n = entities.length();
    auto hasStatuses = [](const droid::JSONObject& entity) {
      if (!entity) return false;
      droid::JSONArray statuses = entity.optJSONArray("statuses");
      return statuses && statuses.length() > 0;
    };
    int first = -1;
    for (int i = 0; i < n && first < 0; ++i) {
      if (hasStatuses(entities.optJSONObject(i))) first = i;
    }
    if (first >= 0) {
      droid::JSONArray out;
      for (int i = 0; i < n; ++i) {
        const droid::JSONObject entity = entities.getJSONObject(i);
        if (hasStatuses(entity)) {
          droid::JSONObject copy = Json::copy(entity);
          copy.put("statuses", droid::Obj(timed(entity.optJSONArray("statuses"), time)));
          out.put(droid::Obj(copy));
        } else {
          out.put(droid::Obj(entity));
        }
      }
      state.put("entities", droid::Obj(out));
    }
  }

  if (droid::JSONArray invites = state.optJSONArray("partyInvites"); invites && invites.length()) {
    droid::JSONArray out;
    const int n = invites.length();
    for (int i = 0; i < n; ++i) {
      const droid::JSONObject invite = invites.getJSONObject(i);
      out.put(
          droid::Obj(withField(invite, "expiresIn", left(invite.optDouble("expiresAt"), time))));
    }
    state.put("partyInvites", droid::Obj(out));
  }
  return state;
}

droid::JSONObject Protocol2::received(const droid::JSONObject& reply) {
  try {
    const droid::JSONObject state = reply.getJSONObject("state");
    droid::JSONObject world = Json::copy(state);
    droid::JSONObject map = Json::copy(state.getJSONObject("map"));
    GameTerrain::current()->resolve(map);
    world.put("map", droid::Obj(map));
    world.put("player", droid::Obj(Json::copy(reply.getJSONObject("player"))));
    return present(world);
  } catch (const droid::JSONException& e) {
    throw droid::IllegalStateException(e.what(), std::current_exception());
  }
}

}  // namespace orvek
