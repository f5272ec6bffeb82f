/*
 * Checks that the map walks its entries in the order their keys first arrived, through overwrites,
 * removals and lookups of absent keys. Two cases flatten the map into one string, so a single
 * comparison covers keys, values and order. Others read the entries vector directly, where index 0
 * is the eldest pair. The last case builds a cache on these rules, using remove followed by put to
 * move a key to the end.
 */
#include "droid/lang/ordered_map.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Map = droid::LinkedHashMap<std::string, int>;

std::string order(const Map& map) {
  std::string out;
  for (const auto& [key, value] : map) out += key + "=" + std::to_string(value) + " ";
  return out;
}

TEST(LinkedHashMap, KeepsFirstInsertionOrder) {
  Map map;
  map.put("a", 1);
  map.put("b", 2);
  map.put("c", 3);
  map.put("a", 9);
  EXPECT_EQ(order(map), "a=9 b=2 c=3 ");
  EXPECT_EQ(map.size(), 3u);
  EXPECT_EQ(map.get("a"), 9);
}

TEST(LinkedHashMap, RemoveKeepsTheOthersInOrder) {
  Map map;
  map.put("a", 1);
  map.put("b", 2);
  map.put("c", 3);
  map.remove("b");
  EXPECT_EQ(order(map), "a=1 c=3 ");
  map.remove("zz");
  EXPECT_EQ(order(map), "a=1 c=3 ");
  map.put("b", 2);
  map.remove("a");
  map.put("a", 4);
  // Both b and a were removed and stored again, so each went behind the keys then present.
  EXPECT_EQ(order(map), "c=3 b=2 a=4 ");
}

TEST(LinkedHashMap, GetOfAnAbsentKeyAddsNothing) {
  Map map;
  EXPECT_EQ(map.get("x"), 0);
  EXPECT_EQ(map.size(), 0u);
  droid::LinkedHashMap<std::string, std::string> texts;
  EXPECT_EQ(texts.get("x"), "");
  droid::LinkedHashMap<std::string, std::shared_ptr<int>> handles;
  EXPECT_EQ(handles.get("x"), nullptr);
  EXPECT_TRUE(handles.entries.empty());
}

TEST(LinkedHashMap, SharedPointerKeysCompareByIdentity) {
  auto first = std::make_shared<std::string>("view");
  auto second = std::make_shared<std::string>("view");
  droid::LinkedHashMap<std::shared_ptr<std::string>, std::string> map;
  map.put(first, "one");
  map.put(second, "two");
  map.put(first, "three");
  ASSERT_EQ(map.size(), 2u);
  EXPECT_EQ(map.get(first), "three");
  EXPECT_EQ(map.get(second), "two");
  EXPECT_EQ(map.entries[0].first, first);
}

TEST(LinkedHashMap, ValuesAreMovedIn) {
  droid::LinkedHashMap<std::string, std::unique_ptr<int>> map;
  map.put("a", std::make_unique<int>(1));
  map.put("a", std::make_unique<int>(2));
  ASSERT_EQ(map.size(), 1u);
  EXPECT_EQ(*map.entries[0].second, 2);
}

// A most-recently-used cache of at most 64 entries built from the map's
// operations: reading moves an entry to the end, storing evicts the eldest.
TEST(LinkedHashMap, BoundedRecentlyUsedCache) {
  droid::LinkedHashMap<std::string, std::shared_ptr<int>> cache;
  auto store = [&cache](const std::string& key, int value) {
    // An overwrite alone would leave a refreshed key at its old place and let it be evicted early,
    // so the key is removed first.
    cache.remove(key);
    cache.put(key, std::make_shared<int>(value));
    while (cache.size() >= 65) cache.entries.erase(cache.entries.begin());
  };
  auto read = [&cache](const std::string& key) {
    auto value = cache.get(key);
    if (value) {
      // The local copy keeps the int alive while no entry holds it.
      cache.remove(key);
      cache.put(key, value);
    }
    return value;
  };
  for (int i = 0; i < 64; ++i) store("k" + std::to_string(i), i);
  ASSERT_NE(read("k0"), nullptr);
  // Reading k0 moved it behind k63, so k1 is the eldest when this store brings the size to 65 and
  // drops the front entry.
  store("k64", 64);
  EXPECT_EQ(cache.size(), 64u);
  EXPECT_EQ(cache.get("k1"), nullptr);
  EXPECT_NE(cache.get("k0"), nullptr);
  EXPECT_EQ(cache.entries.back().first, "k64");
}

}  // namespace
