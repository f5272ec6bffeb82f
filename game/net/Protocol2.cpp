#include "game/net/Protocol2.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "droid/data/json_build.h"
#include "game/common/Json.h"
#include "game/common/Saturated.h"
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

// The row index kept with a row list that a delta produced, so that the next
// delta on that list finds its rows without a pass over the list. The table
// maps a key's hash to the row's ordinal: rows are numbered in list order
// when the index is made, rows appended later take the next numbers, and the
// ordinals of rows removed since (`gone`, ascending) are skipped, so a row's
// place is its ordinal less the gone ordinals below it. A probe hit is
// confirmed against the row's own id. A list with a repeated id gets no index.
// The main table is shared by the indexes that follow from one another;
// rows appended since it was made go into a small table of each index's own,
// folded into a new main table once it passes kExtraLimit, so that a delta
// copies no more than that small table. Once the gone ordinals pass a quarter
// of the list or the main table fills up, the index that follows is numbered
// afresh from the tables alone, without a pass over the rows.
class RowMemo final : public droid::detail::JsonMemo {
 public:
  // The index of the rows, or null when two rows share a key. Fails as the
  // rows' own reading does for a row that is no object or has no id.
  static std::unique_ptr<RowMemo> make(const droid::JSONArray& rows, size_t room) {
    const int count = rows.length();
    auto memo = std::make_unique<RowMemo>();
    auto table =
        std::make_shared<std::vector<uint64_t>>(tableSize(static_cast<size_t>(count) + room));
    memo->table_ = table;
    for (int i = 0; i < count; ++i) {
      const std::string rowKey = Protocol2::key(rows.getJSONObject(i).get("id"));
      const uint64_t hash = hashOf(rowKey);
      if (memo->find(rows, rowKey, hash) >= 0) return nullptr;
      insert(*table, hash, static_cast<uint32_t>(i));
    }
    memo->used_ = static_cast<size_t>(count);
    memo->next_ = static_cast<uint32_t>(count);
    return memo;
  }

  // The row's place in `rows` (the list this index belongs to), or -1.
  long find(const droid::JSONArray& rows, const std::string& rowKey, uint64_t hash) const {
    const long place = probe(*table_, rows, rowKey, hash);
    if (place >= 0 || extra_.empty()) return place;
    return probe(extra_, rows, rowKey, hash);
  }

  // The index of the list that `rows` becomes when the rows at the ascending
  // places `removed` leave it and `appended` rows are added at its end.
  std::unique_ptr<RowMemo> next(const std::vector<long>& removed,
                                const std::vector<uint64_t>& appended, size_t rows) const {
    // A removed place is the ordinal of the first live row at or after it.
    std::vector<uint32_t> ordinals;
    ordinals.reserve(removed.size());
    for (long place : removed) ordinals.push_back(ordinalAt(place));
    std::vector<uint32_t> merged;
    merged.reserve(gone_.size() + ordinals.size());
    std::merge(gone_.begin(), gone_.end(), ordinals.begin(), ordinals.end(),
               std::back_inserter(merged));
    const size_t used = used_ + appended.size();
    if (used * 2 > table_->size() || merged.size() > rows / 4 + 64) {
      return compacted(merged, appended, rows);
    }
    auto memo = std::make_unique<RowMemo>();
    memo->table_ = table_;
    memo->gone_ = std::move(merged);
    memo->used_ = used;
    memo->next_ = next_;
    if (extraUsed_ + appended.size() > kExtraLimit) {
      // The small table folds into a new main table.
      auto table = std::make_shared<std::vector<uint64_t>>(*table_);
      for (uint64_t entry : extra_) {
        if (entry != 0) place(*table, entry);
      }
      for (uint64_t hash : appended) insert(*table, hash, memo->next_++);
      memo->table_ = std::move(table);
      return memo;
    }
    memo->extraUsed_ = extraUsed_ + appended.size();
    if (memo->extraUsed_ * 2 > extra_.size()) {
      std::vector<uint64_t> grown(tableSize(memo->extraUsed_));
      for (uint64_t entry : extra_) {
        if (entry != 0) place(grown, entry);
      }
      memo->extra_ = std::move(grown);
    } else {
      memo->extra_ = extra_;
    }
    for (uint64_t hash : appended) insert(memo->extra_, hash, memo->next_++);
    return memo;
  }

  static uint64_t hashOf(const std::string& rowKey) {
    // Mixed so that the slot (high half) and the tag (low half) differ.
    uint64_t h = std::hash<std::string_view>()(rowKey);
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return h;
  }

 private:
  static constexpr uint64_t kTagMask = 0xFFFFFFFF00000000ull;
  static constexpr size_t kExtraLimit = 1024;

  // The index of the new list numbered afresh from this one's tables, without
  // a pass over the rows: the live ordinals (none of `gone`) keep their order
  // and close up, the appended rows follow, and the table has room for a
  // quarter more rows.
  std::unique_ptr<RowMemo> compacted(const std::vector<uint32_t>& gone,
                                     const std::vector<uint64_t>& appended, size_t rows) const {
    constexpr uint32_t kGone = 0xFFFFFFFFu;
    std::vector<uint32_t> renumbered(next_);
    uint32_t live = 0;
    size_t g = 0;
    for (uint32_t ordinal = 0; ordinal < next_; ++ordinal) {
      if (g < gone.size() && gone[g] == ordinal) {
        renumbered[ordinal] = kGone;
        ++g;
      } else {
        renumbered[ordinal] = live++;
      }
    }
    auto memo = std::make_unique<RowMemo>();
    auto table = std::make_shared<std::vector<uint64_t>>(tableSize(rows + rows / 4 + 64));
    auto carry = [&](const std::vector<uint64_t>& from) {
      for (uint64_t entry : from) {
        if (entry == 0) continue;
        const uint32_t ordinal = renumbered[static_cast<uint32_t>(entry) - 1];
        if (ordinal != kGone) insert(*table, entry, ordinal);
      }
    };
    carry(*table_);
    carry(extra_);
    for (uint64_t hash : appended) insert(*table, hash, live++);
    memo->table_ = std::move(table);
    memo->used_ = live;
    memo->next_ = live;
    return memo;
  }

  // A power of two at least twice the capacity.
  static size_t tableSize(size_t capacity) {
    size_t n = 16;
    while (n < capacity * 2) n <<= 1;
    return n;
  }

  long probe(const std::vector<uint64_t>& table, const droid::JSONArray& rows,
             const std::string& rowKey, uint64_t hash) const {
    const size_t mask = table.size() - 1;
    const uint64_t tag = hash & kTagMask;
    for (size_t at = (hash >> 32) & mask;; at = (at + 1) & mask) {
      const uint64_t entry = table[at];
      if (entry == 0) return -1;
      if ((entry & kTagMask) != tag) continue;
      const uint32_t ordinal = static_cast<uint32_t>(entry) - 1;
      const auto below = std::lower_bound(gone_.begin(), gone_.end(), ordinal);
      if (below != gone_.end() && *below == ordinal) continue;
      const long place = static_cast<long>(ordinal) - static_cast<long>(below - gone_.begin());
      if (place >= rows.length()) continue;
      const droid::JSONObject row = rows.optJSONObject(static_cast<int>(place));
      if (row && Protocol2::key(row.opt("id")) == rowKey) return place;
    }
  }

  // Stores an entry (tag and ordinal plus one); its slot is its tag's bits.
  static void place(std::vector<uint64_t>& table, uint64_t entry) {
    const size_t mask = table.size() - 1;
    size_t at = (entry >> 32) & mask;
    while (table[at] != 0) at = (at + 1) & mask;
    table[at] = entry;
  }

  static void insert(std::vector<uint64_t>& table, uint64_t hash, uint32_t ordinal) {
    place(table, (hash & kTagMask) | (static_cast<uint64_t>(ordinal) + 1));
  }

  // The ordinal of the row at the place: the place-th ordinal not gone. Below
  // gone_[j] lie gone_[j] - j live ordinals, a count that never falls, so
  // the answer is the place plus the gone ordinals before the first whose
  // count passes the place.
  uint32_t ordinalAt(long place) const {
    const auto p = static_cast<uint32_t>(place);
    size_t low = 0;
    size_t high = gone_.size();
    while (low < high) {
      const size_t mid = (low + high) / 2;
      if (gone_[mid] - static_cast<uint32_t>(mid) > p) {
        high = mid;
      } else {
        low = mid + 1;
      }
    }
    return p + static_cast<uint32_t>(low);
  }

  // Never changed once made: the indexes that follow share it.
  std::shared_ptr<const std::vector<uint64_t>> table_;
  std::vector<uint64_t> extra_;
  size_t extraUsed_ = 0;
  std::vector<uint32_t> gone_;
  uint32_t next_ = 0;
  size_t used_ = 0;
};

// What a delta did to each key it names: the row's place in the old list
// (-1 for none), whether it was removed, and its new row, if any (at the
// place, or appended as the delta's `slot`-th new row). Found by the rows'
// index hash of the key; the delta's own size bounds the table.
class TouchedRows {
 public:
  struct Row {
    std::string key;
    uint64_t hash;
    long place;
    bool removed;
    long slot = -1;
    droid::JSONObject row{nullptr};
  };

  explicit TouchedRows(size_t most) {
    size_t size = 16;
    while (size < most * 2) size <<= 1;
    table_.assign(size, 0);
    rows_.reserve(most);
  }

  Row* find(const std::string& key, uint64_t hash) {
    const size_t mask = table_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t entry = table_[at];
      if (entry == 0) return nullptr;
      Row& row = rows_[entry - 1];
      if (row.hash == hash && row.key == key) return &row;
    }
  }

  // A key not yet found; at most `most` of them.
  Row& add(std::string key, uint64_t hash, long place, bool removed) {
    const size_t mask = table_.size() - 1;
    size_t at = hash & mask;
    while (table_[at] != 0) at = (at + 1) & mask;
    rows_.push_back(Row{std::move(key), hash, place, removed});
    table_[at] = static_cast<uint32_t>(rows_.size());
    return rows_.back();
  }

  std::vector<Row>& rows() { return rows_; }

 private:
  std::vector<uint32_t> table_;
  std::vector<Row> rows_;
};

// The row an upsert leaves: the members of the row it replaces (if any) in
// their order with the id put anew, then the set members, less the unset
// names, each of which the replaced row must have.
droid::JSONObject upserted(const droid::JSONObject& existing, const droid::Obj& id,
                           const droid::JSONObject& set, const droid::JSONArray& unset) {
  if (set && set.has("id")) throw Protocol2::invalid();
  const size_t setCount = set ? static_cast<size_t>(set.length()) : 0;
  droid::JSONObject row(nullptr);
  // The values come from containers that hold them, so none fails the
  // number check.
  if (existing) {
    std::vector<std::string> names = existing.keys();
    row = droid::detail::JsonBuild::object(names.size() + setCount);
    for (std::string& name : names) {
      droid::Obj value = existing.get(name);
      droid::detail::JsonBuild::put(row, std::move(name), std::move(value));
    }
  } else {
    row = droid::detail::JsonBuild::object(1 + setCount);
  }
  droid::detail::JsonBuild::put(row, "id", droid::Obj(id));
  if (set) {
    for (std::string& name : set.keys()) {
      droid::Obj value = set.get(name);
      droid::detail::JsonBuild::put(row, std::move(name), std::move(value));
    }
  }
  if (unset) {
    const int names = unset.length();
    for (int u = 0; u < names; ++u) {
      const std::string name = unset.getString(u);
      if (!existing || !existing.has(name)) throw Protocol2::invalid();
      row.remove(name);
    }
  }
  return row;
}

// A row list after the operations (no "order"), through the list's kept row
// index; the new list keeps the index that follows from it. Untouched rows
// are copied as handles, a delta's own work is in proportion to its rows.
// False (nothing changed) when the list has a repeated id, which the plain
// index below handles.
bool applyIndexed(const droid::JSONArray& rows, const droid::JSONObject& ops,
                  droid::JSONArray& result) {
  const auto* memo = dynamic_cast<const RowMemo*>(droid::detail::JsonBuild::memo(rows));
  if (!memo) {
    // The first delta on a list indexes it; the index stays with the list,
    // whose values it leaves as they are.
    const droid::JSONArray upserts = ops.optJSONArray("upsert");
    std::unique_ptr<RowMemo> made =
        RowMemo::make(rows, static_cast<size_t>(upserts ? upserts.length() : 0) + 64);
    if (!made) return false;
    memo = made.get();
    droid::JSONArray list = rows;
    droid::detail::JsonBuild::keep(list, std::move(made));
  }

  const droid::JSONArray remove = ops.optJSONArray("remove");
  const droid::JSONArray upsert = ops.optJSONArray("upsert");
  TouchedRows touched(static_cast<size_t>(remove ? remove.length() : 0) +
                      static_cast<size_t>(upsert ? upsert.length() : 0));
  std::vector<std::pair<droid::JSONObject, uint64_t>> appended;
  std::vector<long> removed;

  if (remove) {
    const int n = remove.length();
    for (int i = 0; i < n; ++i) {
      std::string rowKey = Protocol2::key(remove.get(i));
      const uint64_t hash = RowMemo::hashOf(rowKey);
      if (touched.find(rowKey, hash) != nullptr) throw Protocol2::invalid();
      const long place = memo->find(rows, rowKey, hash);
      if (place < 0) throw Protocol2::invalid();
      touched.add(std::move(rowKey), hash, place, true);
      removed.push_back(place);
    }
  }

  if (upsert) {
    const int n = upsert.length();
    for (int i = 0; i < n; ++i) {
      const droid::JSONObject entry = upsert.getJSONObject(i);
      const droid::JSONObject set = entry.optJSONObject("set");
      const droid::JSONArray unset = entry.optJSONArray("unset");
      const droid::Obj id = entry.get("id");
      std::string rowKey = Protocol2::key(id);
      const uint64_t hash = RowMemo::hashOf(rowKey);
      TouchedRows::Row* t = touched.find(rowKey, hash);
      droid::JSONObject existing(nullptr);
      if (t == nullptr) {
        const long place = memo->find(rows, rowKey, hash);
        if (place >= 0) existing = rows.getJSONObject(static_cast<int>(place));
        t = &touched.add(std::move(rowKey), hash, place, false);
      } else if (t->slot >= 0) {
        existing = appended[static_cast<size_t>(t->slot)].first;
      } else if (!t->removed) {
        existing = t->row ? t->row : rows.getJSONObject(static_cast<int>(t->place));
      }
      droid::JSONObject row = upserted(existing, id, set, unset);
      if (t->slot >= 0) {
        appended[static_cast<size_t>(t->slot)].first = std::move(row);
      } else if (t->place >= 0 && !t->removed) {
        t->row = std::move(row);
      } else {
        t->slot = static_cast<long>(appended.size());
        appended.emplace_back(std::move(row), hash);
      }
    }
  }

  // The new list: the old one's handles, less the removed rows, with the
  // replaced rows in their places, then the appended rows.
  std::sort(removed.begin(), removed.end());
  std::vector<std::pair<long, droid::JSONObject>> replaced;
  for (TouchedRows::Row& t : touched.rows()) {
    if (t.row) replaced.emplace_back(t.place, std::move(t.row));
  }
  std::sort(replaced.begin(), replaced.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  const long count = rows.length();
  const size_t total =
      static_cast<size_t>(count) - removed.size() + static_cast<size_t>(appended.size());
  droid::JSONArray out = droid::detail::JsonBuild::array(total);
  // Runs of untouched rows between the touched places go over in one copy.
  auto gone = removed.begin();
  auto change = replaced.begin();
  size_t from = 0;
  while (gone != removed.end() || change != replaced.end()) {
    const bool removal =
        change == replaced.end() || (gone != removed.end() && *gone < change->first);
    const size_t place = static_cast<size_t>(removal ? *gone : change->first);
    droid::detail::JsonBuild::appendRange(out, rows, from, place);
    if (removal) {
      ++gone;
    } else {
      droid::detail::JsonBuild::append(out, droid::Obj(std::move(change->second)));
      ++change;
    }
    from = place + 1;
  }
  droid::detail::JsonBuild::appendRange(out, rows, from, static_cast<size_t>(count));
  std::vector<uint64_t> hashes;
  hashes.reserve(appended.size());
  for (auto& [row, hash] : appended) {
    droid::detail::JsonBuild::append(out, droid::Obj(std::move(row)));
    hashes.push_back(hash);
  }
  droid::detail::JsonBuild::keep(out, memo->next(removed, hashes, total));
  result = std::move(out);
  return true;
}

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

  if (!ops.has("order")) {
    droid::JSONArray result(nullptr);
    if (applyIndexed(rows, ops, result)) return result;
  }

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
      droid::JSONObject row = upserted(index.find(rowKey), id, set, unset);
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
  return present(std::move(state), nullptr);
}

droid::JSONObject Protocol2::present(droid::JSONObject state, StatusRows& statusRows) {
  return present(std::move(state), &statusRows);
}

droid::JSONObject Protocol2::present(droid::JSONObject state, StatusRows* statusRows) {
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

  state.put("tick", droid::Obj(saturated<long long>(std::floor(time / 0.02 + 0.5))));

  if (droid::JSONArray entities = state.optJSONArray("entities")) {
    StatusRows local;
    StatusRows& rows = statusRows != nullptr ? *statusRows : local;
    static const droid::detail::JsonNames kStatuses{"statuses"};
    rows.assign(entities, [](const droid::JSONObject& entity) {
      // As optJSONArray("statuses") and its length, read in place.
      const droid::Obj* statuses;
      droid::detail::JsonBuild::peek(entity, kStatuses, &statuses);
      return statuses != nullptr && statuses->index() == 7 && std::get<7>(*statuses).length() > 0;
    });
    bool any = false;
    for (const auto& row : rows.entries()) any = any || row.value;
    if (any) {
      // Each row with statuses is copied with its remaining times; the runs
      // of rows between them are shared as they stand. The object rows are
      // the entries in order; any other element fails the state.
      const size_t n = static_cast<size_t>(entities.length());
      droid::JSONArray out = droid::detail::JsonBuild::array(n);
      size_t run = 0, entry = 0;
      for (size_t i = 0; i < n; ++i) {
        if (droid::detail::JsonBuild::objectAt(entities, i) == nullptr) {
          entities.getJSONObject(static_cast<int>(i));  // throws: the row is no object
        }
        if (!rows.entries()[entry++].value) continue;
        droid::detail::JsonBuild::appendRange(out, entities, run, i);
        const droid::JSONObject entity = entities.getJSONObject(static_cast<int>(i));
        droid::JSONObject copy = Json::copy(entity);
        copy.put("statuses", droid::Obj(timed(entity.optJSONArray("statuses"), time)));
        droid::detail::JsonBuild::append(out, droid::Obj(copy));
        run = i + 1;
      }
      droid::detail::JsonBuild::appendRange(out, entities, run, n);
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
