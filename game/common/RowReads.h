#pragma once
// What a receiver reads of each row of a state's row list, kept from one
// state to the next. A state shares the rows it does not change with the
// state before (the same row objects), so a row found again by identity
// keeps what was read of it, and only new rows are read. Each entry holds
// its row, so that no other row can take its identity while it is kept.
//
// A row is looked for where the rows before it were found (rows keep their
// order), then a few places around, then, once many rows in a row are not
// found there, in a table of the kept rows by identity. A list of as many
// rows as the one before, each the row at its place or a new one, is taken
// in place: only the new rows' entries are written. Elements that are no
// objects are left out, as `Json::list` does.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "droid/data/json.h"
#include "droid/data/json_build.h"

namespace orvek {

// One step of a walk over a new list of rows that looks each up in the list
// before, where the rows mostly stand in the same order: the place at the
// cursor, then the kNearCursor places either side of it, for which
// `matches(place)` holds. Found: the cursor moves past it and the misses
// start again. Not found: -1, a miss counted and, while the misses stay
// under kMissesBeforeIndex, the cursor stepped over the place the row would
// have had; past that the caller looks rows up by an index instead.
inline constexpr size_t kNearCursor = 4;
inline constexpr int kMissesBeforeIndex = 8;
template <class Matches>
long findNearCursor(size_t count, size_t& cursor, int& misses, Matches&& matches) {
  if (cursor < count && matches(cursor)) {
    misses = 0;
    return static_cast<long>(cursor++);
  }
  const size_t from = cursor > kNearCursor ? cursor - kNearCursor : 0;
  const size_t to = cursor + kNearCursor < count ? cursor + kNearCursor : count;
  for (size_t at = from; at < to; ++at) {
    if (matches(at)) {
      misses = 0;
      cursor = at + 1;
      return static_cast<long>(at);
    }
  }
  if (++misses < kMissesBeforeIndex) ++cursor;
  return -1;
}

template <class Value>
class RowReads {
 public:
  struct Entry {
    droid::JSONObject row{nullptr};
    Value value{};
    // Read anew for this list (not kept from the one before).
    bool fresh = true;
  };

  // Takes the object rows of `rows` in order; `read(row)` gives the value of
  // a row not kept from the list before. A null handle is an empty list.
  // True when each entry stands at the place of the entry before that it
  // keeps, or, read anew, of one for which `same(before, now)` holds of the
  // values (so that what follows from the values and their places alone,
  // such as an index of them, stays as it was).
  template <class Read, class Same>
  bool assign(const droid::JSONArray& rows, Read&& read, Same&& same) {
    table_.clear();
    if (assignInPlace(rows, read, same)) return unmoved_;
    assignMoved(rows, read);
    return false;
  }
  template <class Read>
  bool assign(const droid::JSONArray& rows, Read&& read) {
    return assign(rows, read, [](const Value&, const Value&) { return false; });
  }

  // Forgets every row (the next list is read whole).
  void clear() {
    entries_.clear();
    table_.clear();
  }

  const std::vector<Entry>& entries() const { return entries_; }
  size_t size() const { return entries_.size(); }

 private:
  // How many new rows ahead a row's block, then its members, are fetched.
  static constexpr size_t kFetchBlock = 8, kFetchMembers = 4;

  // The common case of a state: as many rows as before, each the row of the
  // entry at its place or a row the list before does not hold at any of
  // the places that changed. Those places are read again where they stand
  // and every other entry stays untouched. False (nothing changed) when
  // the list is not of that shape.
  template <class Read, class Same>
  bool assignInPlace(const droid::JSONArray& rows, Read& read, Same& same) {
    const size_t n = rows ? static_cast<size_t>(rows.length()) : 0;
    const size_t count = entries_.size();
    fresh_.clear();
    places_.clear();
    size_t at = 0;
    for (size_t i = 0; i < n; ++i) {
      const droid::JSONObject* row = droid::detail::JsonBuild::objectAt(rows, i);
      if (row == nullptr || !*row) continue;
      if (at == count) return false;
      if (entries_[at].row.identity() == row->identity()) {
        entries_[at].fresh = false;
      } else {
        // Past a quarter of the list changed, the walk that finds moved
        // rows costs less than the places' checks.
        if (fresh_.size() >= count / 4 + 1) return false;
        fresh_.push_back(static_cast<uint32_t>(at));
        places_.push_back(static_cast<uint32_t>(i));
      }
      ++at;
    }
    if (at != count) return false;
    // A row that stands at another changed place of the list before moved:
    // it is kept, by the walk.
    gone_.clear();
    for (const uint32_t k : fresh_) gone_.push_back(entries_[k].row.identity());
    std::sort(gone_.begin(), gone_.end());
    for (const uint32_t i : places_) {
      const droid::JSONObject* row = droid::detail::JsonBuild::objectAt(rows, i);
      if (std::binary_search(gone_.begin(), gone_.end(), row->identity())) return false;
    }
    unmoved_ = true;
    const size_t changed = fresh_.size();
    for (size_t j = 0; j < changed; ++j) {
      if (j + kFetchBlock < changed) {
        droid::detail::JsonBuild::prefetch(
            *droid::detail::JsonBuild::objectAt(rows, places_[j + kFetchBlock]), false);
      }
      if (j + kFetchMembers < changed) {
        droid::detail::JsonBuild::prefetch(
            *droid::detail::JsonBuild::objectAt(rows, places_[j + kFetchMembers]), true);
      }
      const droid::JSONObject& row = *droid::detail::JsonBuild::objectAt(rows, places_[j]);
      Entry& entry = entries_[fresh_[j]];
      Value value = read(row);
      unmoved_ = unmoved_ &&
                 same(static_cast<const Value&>(entry.value), static_cast<const Value&>(value));
      entry.row = row;
      entry.value = std::move(value);
      entry.fresh = true;
    }
    return true;
  }

  // Any other list: each row is looked for among the entries before (see
  // findKept), the kept entries are moved to their new places and the new
  // rows read.
  template <class Read>
  void assignMoved(const droid::JSONArray& rows, Read& read) {
    next_.clear();
    fresh_.clear();
    const size_t n = rows ? static_cast<size_t>(rows.length()) : 0;
    next_.reserve(n);
    size_t cursor = 0;
    int misses = 0;
    // First the rows kept are told from the new ones, by identity alone: a
    // kept row's own memory is not touched.
    for (size_t i = 0; i < n; ++i) {
      const droid::JSONObject* row = droid::detail::JsonBuild::objectAt(rows, i);
      if (row == nullptr || !*row) continue;
      Entry* kept = findKept(row->identity(), cursor, misses);
      if (kept != nullptr) {
        next_.push_back(Entry{std::move(kept->row), std::move(kept->value), false});
      } else {
        fresh_.push_back(static_cast<uint32_t>(next_.size()));
        next_.push_back(Entry{*row, Value{}, true});
      }
    }
    // Then the new rows are read, each fetched a few rows ahead: the rows of
    // a new state have not been near the cache since they were decoded.
    const size_t count = fresh_.size();
    for (size_t j = 0; j < count; ++j) {
      if (j + kFetchBlock < count) {
        droid::detail::JsonBuild::prefetch(next_[fresh_[j + kFetchBlock]].row, false);
      }
      if (j + kFetchMembers < count) {
        droid::detail::JsonBuild::prefetch(next_[fresh_[j + kFetchMembers]].row, true);
      }
      Entry& entry = next_[fresh_[j]];
      entry.value = read(static_cast<const droid::JSONObject&>(entry.row));
    }
    entries_.swap(next_);
    next_.clear();
  }

  static size_t hashOf(const void* identity) {
    auto bits = reinterpret_cast<uintptr_t>(identity);
    bits ^= bits >> 17;
    bits *= 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(bits ^ (bits >> 29));
  }

  // The kept entry of the identity, taken at most once; nullptr when the
  // list before had no such row.
  Entry* findKept(const droid::JSONObject::Impl* identity, size_t& cursor, int& misses) {
    const size_t count = entries_.size();
    if (table_.empty()) {
      const long at = findNearCursor(
          count, cursor, misses, [&](size_t k) { return entries_[k].row.identity() == identity; });
      if (at >= 0) return &entries_[static_cast<size_t>(at)];
      if (misses < kMissesBeforeIndex) return nullptr;
      buildTable();
    } else if (cursor < count && entries_[cursor].row.identity() == identity) {
      misses = 0;
      return &entries_[cursor++];
    }
    const size_t mask = table_.size() - 1;
    const size_t hash = hashOf(identity);
    const uint64_t tag = tagOf(hash);
    for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
      const uint64_t held = table_[slot];
      if (held == 0) return nullptr;
      // Only a slot of the same tag reaches its entry.
      if ((held & kTagMask) != tag) continue;
      const auto at = static_cast<uint32_t>(held);
      if (entries_[at - 1].row.identity() == identity) {
        cursor = at;
        return &entries_[at - 1];
      }
    }
  }

  void buildTable() {
    size_t size = 16;
    while (size < entries_.size() * 2) size <<= 1;
    table_.assign(size, 0);
    const size_t mask = size - 1;
    for (size_t at = 0; at < entries_.size(); ++at) {
      const auto* identity = entries_[at].row.identity();
      if (identity == nullptr) continue;
      const size_t hash = hashOf(identity);
      size_t slot = hash & mask;
      while (table_[slot] != 0) slot = (slot + 1) & mask;
      table_[slot] = tagOf(hash) | static_cast<uint32_t>(at + 1);
    }
  }

  // The upper half of a table slot: bits of the identity's hash that the
  // slot's place does not already tell, so that a row not kept (every row
  // of a full state) is told apart without reading the entries.
  static constexpr uint64_t kTagMask = ~uint64_t{0xFFFFFFFF};
  static uint64_t tagOf(size_t hash) { return (static_cast<uint64_t>(hash) >> 32) << 32; }

  std::vector<Entry> entries_, next_;
  // The places in next_ (or in entries_, in place) of the rows read anew,
  // and in place the rows' places in the list, while a list is taken.
  std::vector<uint32_t> fresh_, places_;
  // In place, the rows before at the places that changed, by identity.
  std::vector<const droid::JSONObject::Impl*> gone_;
  // In place, whether `same` held for every row read anew.
  bool unmoved_ = false;
  // The kept entries by identity, while a list is taken, each as its tag
  // and its position plus one; empty until it is needed.
  std::vector<uint64_t> table_;
};

}  // namespace orvek
