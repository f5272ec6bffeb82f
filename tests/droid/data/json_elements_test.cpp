// Arrays whose elements live in shared chunks: lists cut from other lists
// (runs shared, elements changed, removed and appended in between) read,
// write, compare and change exactly as plain lists of the same values, and a
// change of one list never shows in another that shares its chunks.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "droid/data/json.h"
#include "droid/data/json_build.h"

namespace {

using droid::JSONArray;
using droid::Obj;
using droid::detail::JsonBuild;

// An element: a number, a text long enough to live apart, or nothing
// (-1), so that padding shows.
Obj valueOf(long long v) {
  if (v < 0) return Obj();
  if (v % 3 == 0) return Obj("text number " + std::to_string(v) + " of the list");
  return Obj(v);
}

std::string textOf(const std::vector<long long>& model) {
  std::string out = "[";
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (i) out += ',';
    out += model[i] < 0                     ? "null"
           : valueOf(model[i]).index() == 5 ? "\"" + std::get<5>(valueOf(model[i])) + "\""
                                            : std::to_string(model[i]);
  }
  return out + "]";
}

void expectSame(const JSONArray& array, const std::vector<long long>& model, std::uint32_t& seed,
                const std::string& where) {
  ASSERT_EQ(array.length(), static_cast<int>(model.size())) << where;
  // In order (each next chunk found from the last), then at random places.
  for (std::size_t i = 0; i < model.size(); ++i) {
    ASSERT_TRUE(array.opt(static_cast<int>(i)).equals(valueOf(model[i]))) << where << " at " << i;
  }
  for (std::size_t k = 0; k < model.size() && k < 64; ++k) {
    seed = seed * 1664525u + 1013904223u;
    const std::size_t i = (seed >> 8) % model.size();
    ASSERT_TRUE(array.opt(static_cast<int>(i)).equals(valueOf(model[i]))) << where << " at " << i;
  }
  ASSERT_TRUE(array.opt(static_cast<int>(model.size())).index() == 0) << where;
  ASSERT_EQ(array.toString(), textOf(model)) << where;
}

// The same values put one by one (nothing may be put).
JSONArray plain(const std::vector<long long>& model) {
  JSONArray out;
  for (long long v : model) out.put(valueOf(v));
  return out;
}

// Lists cut from one another at random (runs up to `longestRun` long, or the
// whole rest of a list now and then with `wholeRuns`; the newest lists cut
// from most often when `fromNewest`, as deltas follow each other), changed,
// shortened and lengthened, each checked against a plain list of the same
// values.
void cutAndCompare(const std::vector<std::size_t>& sizes, std::size_t longestRun, bool wholeRuns,
                   int rounds, bool fromNewest) {
  std::uint32_t seed = 7;
  auto next = [&seed](std::uint32_t n) {
    seed = seed * 1664525u + 1013904223u;
    return (seed >> 8) % n;
  };
  long long fresh = 1;
  std::vector<JSONArray> arrays;
  std::vector<std::vector<long long>> models;
  for (std::size_t size : sizes) {
    std::vector<long long> model;
    for (std::size_t i = 0; i < size; ++i) model.push_back(fresh++);
    arrays.push_back(plain(model));
    models.push_back(model);
  }
  for (int round = 0; round < rounds; ++round) {
    const std::size_t pick = fromNewest && next(2) == 0
                                 ? arrays.size() - 1
                                 : next(static_cast<std::uint32_t>(arrays.size()));
    const std::vector<long long>& from = models[pick];
    const std::uint32_t op = next(6);
    if (op <= 2 || from.empty()) {
      // A new list from runs of an old one: some elements dropped, some
      // replaced, some appended, as a delta builds a row list.
      std::vector<long long> model;
      JSONArray made = JsonBuild::array(from.size());
      std::size_t at = 0;
      while (at < from.size()) {
        // With `wholeRuns`, now and then the rest of the list at once.
        const std::size_t run = wholeRuns && next(4) == 0 ? from.size()
                                : next(3) == 0            ? next(5)
                                               : next(static_cast<std::uint32_t>(longestRun));
        const std::size_t end = std::min(from.size(), at + run);
        JsonBuild::appendRange(made, arrays[pick], at, end);
        model.insert(model.end(), from.begin() + static_cast<long>(at),
                     from.begin() + static_cast<long>(end));
        at = end;
        if (at < from.size() && next(2) == 0) {
          model.push_back(fresh);
          JsonBuild::append(made, valueOf(fresh++));
        }
        ++at;  // dropped
      }
      for (std::uint32_t k = next(4); k > 0; --k) {
        model.push_back(fresh);
        JsonBuild::append(made, valueOf(fresh++));
      }
      arrays.push_back(made);
      models.push_back(model);
    } else if (op == 3) {
      // A change in place of a list that may share its chunks.
      const std::size_t i = next(static_cast<std::uint32_t>(from.size()) + 20);
      std::vector<long long>& model = models[pick];
      if (i >= model.size()) model.resize(i + 1, -1);
      model[i] = fresh;
      arrays[pick].put(static_cast<int>(i), valueOf(fresh++));
    } else if (op == 4) {
      const std::size_t i = next(static_cast<std::uint32_t>(from.size()));
      std::vector<long long>& model = models[pick];
      ASSERT_TRUE(arrays[pick].remove(static_cast<int>(i)).equals(valueOf(model[i])));
      model.erase(model.begin() + static_cast<long>(i));
    } else {
      models[pick].push_back(fresh);
      arrays[pick].put(valueOf(fresh++));
    }
    if (round % 25 == 0 || round == rounds - 1) {
      for (std::size_t a = 0; a < arrays.size(); ++a) {
        expectSame(arrays[a], models[a], seed,
                   "round " + std::to_string(round) + " list " + std::to_string(a));
      }
      // Equality follows the values, whatever the chunks.
      const std::size_t a = next(static_cast<std::uint32_t>(arrays.size()));
      EXPECT_TRUE(Obj(arrays[a]).equals(Obj(plain(models[a]))));
      EXPECT_TRUE(Obj(plain(models[a])).equals(Obj(arrays[a])));
    }
    if (arrays.size() > 24) {
      arrays.erase(arrays.begin() + 1);
      models.erase(models.begin() + 1);
    }
  }
}

TEST(JsonElementsTest, ListsCutFromListsMatchPlainListsUnderRandomEdits) {
  cutAndCompare({0u, 1u, 15u, 16u, 17u, 700u, 3000u}, 80, false, 400, false);
}

// Runs long enough to share whole subtrees, from lists three levels deep,
// and lists cut from lists cut before them over many generations.
TEST(JsonElementsTest, ListsSharingSubtreesMatchPlainListsUnderRandomEdits) {
  cutAndCompare({5u, 600u, 9000u, 40000u}, 6000, true, 160, true);
}

// A pass in order remembers where it was; a change made between two reads
// (its chunk copied away from the list sharing it, or an element taken out)
// shows in the next read of the list, and never in the other list.
TEST(JsonElementsTest, ReadsAfterAChangeSeeTheChange) {
  JSONArray base;
  for (int i = 0; i < 2000; ++i) base.put(Obj(i));
  for (const bool erasing : {false, true}) {
    // Cut with an element left out, so that chunks are not all full.
    JSONArray cut = JsonBuild::array(0);
    JsonBuild::appendRange(cut, base, 0, 100);
    JsonBuild::appendRange(cut, base, 101, 2000);
    long long sum = 0;
    for (int i = 0; i < cut.length(); ++i) sum += cut.getInt(i);
    ASSERT_EQ(sum, 1999 * 2000 / 2 - 100);
    const int at = 1950;
    ASSERT_EQ(cut.getInt(at), at + 1);
    if (erasing) {
      cut.remove(at);
      EXPECT_EQ(cut.getInt(at), at + 2);
      EXPECT_EQ(cut.length(), 1998);
    } else {
      cut.put(at, Obj(-5));
      EXPECT_EQ(cut.getInt(at), -5);
    }
    EXPECT_EQ(cut.getInt(at - 1), at);
    EXPECT_EQ(base.getInt(at + 1), at + 1);
    EXPECT_EQ(base.length(), 2000);
  }
}

TEST(JsonElementsTest, AppendingAListToItselfCopiesTheRunFirst) {
  JSONArray a;
  for (int i = 0; i < 40; ++i) a.put(Obj(i));
  JsonBuild::appendRange(a, a, 8, 40);
  ASSERT_EQ(a.length(), 72);
  for (int i = 0; i < 72; ++i) EXPECT_EQ(a.getInt(i), i < 40 ? i : i - 32) << i;
}

}  // namespace
