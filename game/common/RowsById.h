#pragma once
// The rows of a state's row list by their "id" text (as `optString` reads
// it), with what a receiver reads of each row, kept from one state to the
// next (see RowReads): a row the state before shared is not read again, and
// a lookup by id costs a probe instead of a walk over the list. A list whose
// rows all keep their places and ids keeps its index as it was. Where ids
// repeat, `find` gives the first row of the id and `next` the ones after it
// in list order.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "game/common/ReleaseThread.h"
#include "game/common/RowReads.h"

namespace orvek {

struct NoRowValue {};

template <class Value = NoRowValue>
class RowsById {
 public:
  struct Read {
    std::string id;
    size_t hash = 0;
    Value value{};
  };
  using Entry = typename RowReads<Read>::Entry;

  // Takes the rows; `read(row)` gives the value of a row read anew.
  template <class ReadValue>
  void assign(const droid::JSONArray& rows, ReadValue&& read) {
    const bool unmoved = memo_.assign(
        rows,
        [&read](const droid::JSONObject& row) {
          Read out;
          out.id = row.optString(kId);
          out.hash = std::hash<std::string_view>()(out.id);
          out.value = read(row);
          return out;
        },
        sameId);
    if (!unmoved) index();
  }
  void assign(const droid::JSONArray& rows) {
    assign(rows, [](const droid::JSONObject&) { return Value{}; });
  }
  // The same, where `read(row, id)` also sets the row's id, as
  // `optString("id")` reads it, in the same look at the row.
  template <class ReadValue>
  void assignWithIds(const droid::JSONArray& rows, ReadValue&& read) {
    const bool unmoved = memo_.assign(
        rows,
        [&read](const droid::JSONObject& row) {
          Read out;
          out.value = read(row, out.id);
          out.hash = std::hash<std::string_view>()(out.id);
          return out;
        },
        sameId);
    if (!unmoved) index();
  }
  void clear() {
    memo_.clear();
    table_.clear();
    same_.clear();
    tail_.clear();
  }

  // The first entry of the id, or nullptr.
  const Entry* find(std::string_view id) const {
    if (table_.empty()) return nullptr;
    const size_t hash = std::hash<std::string_view>()(id);
    const size_t mask = table_.size() - 1;
    const std::vector<Entry>& entries = memo_.entries();
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint32_t at = table_[slot];
      if (at == 0) return nullptr;
      const Entry& entry = entries[at - 1];
      if (entry.value.hash == hash && entry.value.id == id) return &entry;
    }
  }
  // The next entry of the same id after `entry` in list order, or nullptr.
  const Entry* next(const Entry* entry) const {
    const std::vector<Entry>& entries = memo_.entries();
    const uint32_t after = same_[static_cast<size_t>(entry - entries.data())];
    return after != 0 ? &entries[after - 1] : nullptr;
  }
  // The last entry of the id, or nullptr.
  const Entry* findLast(std::string_view id) const {
    const Entry* entry = find(id);
    if (entry == nullptr) return nullptr;
    return &memo_.entries()[tail_[static_cast<size_t>(entry - memo_.entries().data())] - 1];
  }
  // Whether the entry is the last of its id.
  bool last(const Entry* entry) const { return next(entry) == nullptr; }
  // Whether the entry is the only one of its id.
  bool only(const Entry* entry) const {
    const auto at = static_cast<size_t>(entry - memo_.entries().data());
    return tail_[at] == at + 1;
  }

  const std::vector<Entry>& entries() const { return memo_.entries(); }
  size_t size() const { return memo_.size(); }

 private:
  static inline const std::string kId = "id";

  // Where every entry keeps its place and its id, the index stays as it is.
  static bool sameId(const Read& before, const Read& now) {
    return before.hash == now.hash && before.id == now.id;
  }

  void index() {
    const std::vector<Entry>& entries = memo_.entries();
    size_t size = 16;
    while (size < entries.size() * 2) size <<= 1;
    table_.assign(size, 0);
    same_.assign(entries.size(), 0);
    tail_.assign(entries.size(), 0);
    const size_t mask = size - 1;
    for (size_t at = 0; at < entries.size(); ++at) {
      const Read& read = entries[at].value;
      size_t slot = read.hash & mask;
      bool repeated = false;
      while (table_[slot] != 0) {
        const Read& other = entries[table_[slot] - 1].value;
        if (other.hash == read.hash && other.id == read.id) {
          repeated = true;
          break;
        }
        slot = (slot + 1) & mask;
      }
      if (!repeated) {
        table_[slot] = static_cast<uint32_t>(at + 1);
        tail_[at] = static_cast<uint32_t>(at + 1);
        continue;
      }
      // A repeated id joins the chain of its first row, at its end.
      const uint32_t head = table_[slot];
      same_[tail_[head - 1] - 1] = static_cast<uint32_t>(at + 1);
      tail_[head - 1] = static_cast<uint32_t>(at + 1);
    }
  }

  RowReads<Read> memo_;
  // Positions (plus one) of the first entry of each id, open-addressed.
  std::vector<uint32_t> table_;
  // For each entry, the position (plus one) of the next entry of its id.
  std::vector<uint32_t> same_;
  // For the first entry of each id, the position (plus one) of its last.
  std::vector<uint32_t> tail_;
};

// What the receivers of a state read of an entity row, read once per row
// object for all of them (the battle list, the boss bar, the cells that
// block a step). Each field is what the named read of the row gives.
struct EntityRead {
  enum class Kind : uint8_t { Other, Player, Monster, Npc };
  // "kind": "player", "monster", "npc"; anything else is Other.
  Kind kind = Kind::Other;
  // optDouble("hp") above 0.
  bool alive = false;
  // A monster with "hp" and "maxHp" above 0; only these rows read the
  // fields marked as a living monster's.
  bool livingMonster = false;
  // intOf(row, "floor", 0), intOf(row, "x", 0), intOf(row, "y", 0).
  int floor = 0, cellX = 0, cellY = 0;
  // optDouble("x"), optDouble("y") (NaN when missing).
  double x = std::nan(""), y = std::nan("");
  // A living monster's optLong("floor", 0), optString("typeId") and
  // "gvgKind" (a text: "boss", "mini", another, or none).
  enum class GvgKind : uint8_t { None, Boss, Mini, Other };
  GvgKind gvgKind = GvgKind::None;
  long long floorLong = 0;
  std::string typeId;

  static EntityRead of(const droid::JSONObject& row);
  // The same, with the row's optString("id") in `id`.
  static EntityRead of(const droid::JSONObject& row, std::string& id);
};

using EntityRows = RowsById<EntityRead>;

// The "entities" rows of a state by id, with what is read of each row, for
// receivers that look up a few ids (the player's target, a party member)
// and for those that walk every row. The last two states asked for on a
// thread keep their index: a state asked for again costs a check of its
// list's length and first and last rows.
const EntityRows& entitiesById(const droid::JSONObject& state);

// The states that the calling thread's index stops keeping go to `to` while
// it lives, to be let go of there; else (and before the first call) they
// are let go of on the thread.
void releaseEntitiesThrough(std::weak_ptr<ReleaseThread> to);
// Whether the calling thread's index keeps the state (a handle of it).
bool entitiesKept(const droid::JSONObject& state);

}  // namespace orvek
