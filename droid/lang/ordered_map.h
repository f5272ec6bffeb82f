#pragma once
// A small associative container that keeps its keys in the order in which
// they were first stored. Lookups are linear scans over one contiguous array:
// it is meant for collections of tens of entries, whose order is shown or sent.
// Keys compare with their own operator== (bytes for texts, the object pointed
// to for shared pointers). Not synchronised: each map belongs to one owner.

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

namespace droid {

template <class K, class V>
class LinkedHashMap {
 public:
  using Entry = std::pair<K, V>;

  // The entries in insertion order, first stored first. Callers may erase
  // through it (the others keep their order), but must keep the keys distinct.
  std::vector<Entry> entries;

  // Stores the value under the key. A present key keeps its place and its
  // stored key and gets the new value; a new key is appended at the end.
  void put(const K& key, V value) {
    if (Entry* entry = find(key)) {
      entry->second = std::move(value);
    } else {
      entries.emplace_back(key, std::move(value));
    }
  }

  // Erases the key's entry, if any; later entries move one place forward.
  void remove(const K& key) {
    auto it = std::find_if(entries.begin(), entries.end(),
                           [&key](const Entry& e) { return e.first == key; });
    if (it != entries.end()) entries.erase(it);
  }

  // A copy of the key's value, or a value-initialised V when the key is absent.
  V get(const K& key) const {
    const Entry* entry = find(key);
    return entry ? entry->second : V{};
  }

  bool containsKey(const K& key) const { return find(key) != nullptr; }

  size_t size() const { return entries.size(); }

  auto begin() { return entries.begin(); }
  auto end() { return entries.end(); }
  auto begin() const { return entries.begin(); }
  auto end() const { return entries.end(); }

 private:
  Entry* find(const K& key) {
    for (Entry& e : entries) {
      if (e.first == key) return &e;
    }
    return nullptr;
  }
  const Entry* find(const K& key) const {
    for (const Entry& e : entries) {
      if (e.first == key) return &e;
    }
    return nullptr;
  }
};

}  // namespace droid
