/*
 * Checks how Protocol2 merges partial state updates into a game state, derives countdowns and
 * ticks from server times, and builds the world state on entry. Small tables of JSON text pin down
 * the single rules, and their results are compared as serialised text, so the order of rows and
 * fields counts too. The long-list tests feed the same pseudo-random deltas to applyRows and to
 * rowsByList, a slow reference written in this file, and compare the two. JSON objects and arrays
 * behave as shared handles here, and several tests rely on that to tell a reused row from a copied
 * one.
 */
#include "game/net/Protocol2.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "game/common/Json.h"
#include "game/net/GameTerrain.h"

namespace orvek {
namespace {

droid::JSONObject parse(const std::string& text) { return droid::JSONObject(text); }

// Turns the outcome of a delta into text for the tables. The state is passed by value but still
// shares its contents with the caller's object, so the caller can check afterwards whether a
// failed delta left traces in it.
std::string deltaFailure(droid::JSONObject state, const std::string& delta) {
  try {
    Protocol2::applyDelta(state, parse(delta));
  } catch (const droid::JSONException& e) {
    return e.what();
  }
  // Equals none of the expected messages, so a delta that is accepted by mistake shows up as a
  // mismatch.
  return "(applied)";
}

// Written exactly as toString() prints it, without spaces and in key order, because the tests
// compare a serialised state with this text directly.
const char* kBase = R"({"entities":[{"id":"a"},{"id":"b"}],"player":{"hp":1}})";

TEST(Protocol2Test, RowOperations) {
  // Each pair is a delta on kBase and the rows it must give. Removals run before upserts whichever
  // key comes first in the delta, so removing and upserting "a" moves it behind "b" in both
  // spellings. Two upserts of the new id "c" build one row. A plain array or null replaces the
  // list instead of editing it.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"entities":{"upsert":[{"id":"c","set":{"hp":5}}]}})",
       R"([{"id":"a"},{"id":"b"},{"id":"c","hp":5}])"},
      {R"({"entities":{"remove":["a"],"upsert":[{"id":"a"}]}})", R"([{"id":"b"},{"id":"a"}])"},
      {R"({"entities":{"upsert":[{"id":"a"}],"remove":["a"]}})", R"([{"id":"b"},{"id":"a"}])"},
      {R"({"entities":{"order":["b","a"]}})", R"([{"id":"b"},{"id":"a"}])"},
      {R"({"entities":{"upsert":[{"id":"c","unset":[]}]}})",
       R"([{"id":"a"},{"id":"b"},{"id":"c"}])"},
      {R"({"entities":{"upsert":[{"id":"c","set":{"x":1}},{"id":"c","set":{"y":2}}]}})",
       R"([{"id":"a"},{"id":"b"},{"id":"c","x":1,"y":2}])"},
      {R"({"entities":[{"id":9}]})", R"([{"id":9}])"},
      {R"({"entities":null})", "null"},
  };
  for (const auto& [delta, rows] : cases) {
    // A fresh state for each case, since applyDelta changes the object it is given.
    droid::JSONObject state = parse(kBase);
    Protocol2::applyDelta(state, parse(delta));
    // Read with opt because the last case leaves a JSON null there, not an array.
    EXPECT_EQ(state.opt("entities").toString(), rows) << delta;
  }
}

TEST(Protocol2Test, InvalidDeltasLeaveTheStateUnchanged) {
  // An order must name each row exactly once, so a short list, a repeated id and an unknown id all
  // fail. A set may not change the id to another one, and an unset must name a field the row has.
  // The last two cases put a valid change (the new row "c", hp 9) beside a failing one, to show
  // that nothing of a failed delta is kept.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"entities":{"order":["b"]}})", "Atualização parcial inválida."},
      {R"({"entities":{"order":["b","b"]}})", "Atualização parcial inválida."},
      {R"({"entities":{"order":["b","x"]}})", "Atualização parcial inválida."},
      {R"({"entities":{"remove":["x"]}})", "Atualização parcial inválida."},
      {R"({"entities":{"remove":[1]}})", "Atualização parcial inválida."},
      {R"({"entities":{"upsert":[{"id":"a","set":{"id":"z"}}]}})", "Atualização parcial inválida."},
      {R"({"entities":{"upsert":[{"id":"c","unset":["hp"]}]}})", "Atualização parcial inválida."},
      {R"({"entities":{"upsert":[{"id":"a","unset":["hp"]}]}})", "Atualização parcial inválida."},
      {R"({"entities":5})", "Atualização parcial inválida."},
      {R"({"events":{"upsert":[]}})", "Atualização parcial inválida."},
      {R"({"entities":{"upsert":[{"set":{}}]}})", "No value for id"},
      {R"({"entities":{"upsert":[{"id":"c"}]},"effects":{"remove":["q"]},"time":3})",
       "Atualização parcial inválida."},
      {R"({"player":{"hp":9,"inventory":{"remove":["q"]}}})", "Atualização parcial inválida."},
  };
  for (const auto& [delta, message] : cases) {
    droid::JSONObject state = parse(kBase);
    // A second handle on the row array, taken before the delta: it would reveal rows edited in
    // place even if the state still printed correctly.
    const droid::JSONArray before = state.optJSONArray("entities");
    EXPECT_EQ(deltaFailure(state, delta), message) << delta;
    EXPECT_EQ(state.toString(), kBase) << delta;
    EXPECT_EQ(before.toString(), R"([{"id":"a"},{"id":"b"}])");
  }
  // The id is the text "1" and the delta removes the integer 1. They are different keys, so the
  // removal finds no row.
  droid::JSONObject ids = parse(R"({"entities":[{"id":"1"}]})");
  EXPECT_EQ(deltaFailure(ids, R"({"entities":{"remove":[1]}})"), "Atualização parcial inválida.");
}

TEST(Protocol2Test, RowsAreReplacedNeverChanged) {
  droid::JSONObject state = parse(kBase);
  const droid::JSONArray oldRows = state.getJSONArray("entities");
  // Handles on the two old rows: "a" must stay as it was while the new list gets a changed copy,
  // and "b", which the delta doesn't touch, must be the very same object in both lists.
  const droid::JSONObject a = oldRows.getJSONObject(0);
  droid::JSONObject b = oldRows.getJSONObject(1);
  Protocol2::applyDelta(state, parse(R"({"entities":{"upsert":[{"id":"a","set":{"hp":4},
      "unset":[]}]}})"));
  const droid::JSONArray rows = state.getJSONArray("entities");
  EXPECT_EQ(rows.toString(), R"([{"id":"a","hp":4},{"id":"b"}])");
  EXPECT_EQ(oldRows.toString(), R"([{"id":"a"},{"id":"b"}])");
  EXPECT_EQ(a.toString(), R"({"id":"a"})");
  b.put("seen", droid::Obj(true));  // shared, not copied
  EXPECT_TRUE(rows.getJSONObject(1).has("seen"));

  // The same delta sets and unsets hp. The field is gone afterwards, so unset has the last word
  // over set.
  droid::JSONObject hp = parse(R"({"entities":[{"id":"a","hp":1}]})");
  Protocol2::applyDelta(hp, parse(R"({"entities":{"upsert":[{"id":"a","set":{"hp":4},
      "unset":["hp"]}]}})"));
  EXPECT_EQ(hp.getJSONArray("entities").toString(), R"([{"id":"a"}])");

  // Repeated ids collapse at the first place with the later row.
  droid::JSONObject twice = parse(R"({"entities":[{"id":"a","v":1},{"id":"b"},{"id":"a","v":2}]})");
  // Empty operations still pass the list through the row rules, which is what collapses the
  // repeated id.
  Protocol2::applyDelta(twice, parse(R"({"entities":{}})"));
  EXPECT_EQ(twice.getJSONArray("entities").toString(), R"([{"id":"a","v":2},{"id":"b"}])");
  // Text 7, integer 7 and double 7.0 are three rows.
  EXPECT_NE(Protocol2::key(droid::Obj("7")), Protocol2::key(droid::Obj(7)));
  // The key carries the kind of the id, and a double keeps its decimal part, which separates 7.0
  // from the integer 7.
  EXPECT_EQ(Protocol2::key(droid::Obj(7.0)), "n:7.0");
}

// The row rules written out over a plain list searched from the front, as
// the reference for the hashed row index on long lists.
droid::JSONArray rowsByList(const droid::JSONArray& rows, const droid::JSONObject& ops) {
  // Pairs of row key and row in list order; a key occurs once at most.
  std::vector<std::pair<std::string, droid::JSONObject>> list;
  // Position of a key or -1. Positions shift when a row is erased, so every operation searches
  // again instead of keeping an earlier result.
  auto at = [&list](const std::string& k) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (list[i].first == k) return static_cast<long>(i);
    }
    return -1L;
  };
  for (int i = 0; i < rows.length(); ++i) {
    const droid::JSONObject row = rows.getJSONObject(i);
    const std::string k = Protocol2::key(row.get("id"));
    if (long p = at(k); p >= 0) {
      // A repeated id overwrites the row at its first place: a(v1), b, a(v2) becomes a(v2), b.
      list[static_cast<size_t>(p)].second = row;
    } else {
      list.emplace_back(k, row);
    }
  }
  if (droid::JSONArray remove = ops.optJSONArray("remove")) {
    for (int i = 0; i < remove.length(); ++i) {
      const long p = at(Protocol2::key(remove.get(i)));
      if (p < 0) throw Protocol2::invalid();
      list.erase(list.begin() + p);
    }
  }
  if (droid::JSONArray upsert = ops.optJSONArray("upsert")) {
    for (int i = 0; i < upsert.length(); ++i) {
      const droid::JSONObject entry = upsert.getJSONObject(i);
      const std::string k = Protocol2::key(entry.get("id"));
      const long p = at(k);
      // An existing row is copied before the merge because the list still shares its rows with the
      // input; merging straight into it would change the input that applyRows gets next.
      droid::JSONObject row =
          p >= 0 ? Json::copy(list[static_cast<size_t>(p)].second) : droid::JSONObject();
      // The id goes in before the set fields, so a new row prints its id first, as the text
      // comparison expects. Entries with unset are not modelled here, and the random deltas
      // contain none.
      row.put("id", entry.get("id"));
      if (droid::JSONObject set = entry.optJSONObject("set")) Json::merge(row, set);
      if (p >= 0) {
        list[static_cast<size_t>(p)].second = row;
      } else {
        list.emplace_back(k, row);
      }
    }
  }
  droid::JSONArray out;
  if (droid::JSONArray order = ops.optJSONArray("order")) {
    // Together with the check for unknown ids below, this rejects an order that leaves rows out.
    if (static_cast<size_t>(order.length()) != list.size()) throw Protocol2::invalid();
    for (int i = 0; i < order.length(); ++i) {
      const long p = at(Protocol2::key(order.get(i)));
      if (p < 0) throw Protocol2::invalid();
      out.put(droid::Obj(list[static_cast<size_t>(p)].second));
    }
    return out;
  }
  for (const auto& [k, row] : list) out.put(droid::Obj(row));
  return out;
}

TEST(Protocol2Test, LongListsMatchThePlainListRules) {
  // Lists of 3,000 rows with repeated ids, text and number ids that look
  // alike, and deltas of random removals, upserts (new, existing, removed
  // and upserted again) and a reversed order.
  uint32_t seed = 5;
  // A linear congruential generator on wrapping 32-bit arithmetic. The fixed seed repeats the same
  // run every time, so a failing round can be reproduced. The low 8 bits are dropped because they
  // repeat with short periods.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Multiples of three become integers and the rest text: 12 gives the integer 4 and 4 gives the
  // text "4", which look alike but must stay two rows.
  auto id = [](uint32_t n) {
    return n % 3 == 0 ? droid::Obj(static_cast<long long>(n / 3)) : droid::Obj(std::to_string(n));
  };
  for (int round = 0; round < 20; ++round) {
    droid::JSONArray rows;
    for (int i = 0; i < 3000; ++i) {
      // 3,000 rows drawn from 2,500 possible ids guarantee at least 500 repeats; v records the
      // position and so shows which of the repeated rows was kept.
      rows.put(droid::Obj(Json::obj("id", id(next() % 2500), "v", i)));
    }
    droid::JSONArray remove, upsert;
    std::vector<std::string> removed;
    for (int i = 0; i < 40; ++i) {
      const droid::Obj victim = rows.getJSONObject(static_cast<int>(next() % 3000)).get("id");
      bool again = false;
      // The list holds repeated ids, so two positions can give the same key. Removing a key twice
      // in one delta is invalid and would throw, hence the second one is skipped.
      for (const std::string& k : removed) again = again || k == Protocol2::key(victim);
      if (again) continue;
      removed.push_back(Protocol2::key(victim));
      remove.put(victim);
      // Removed and upserted in one delta: the row must come back at the end with nothing but its
      // id and "back".
      if (i % 4 == 0) upsert.put(droid::Obj(Json::obj("id", victim, "set", Json::obj("back", 1))));
    }
    for (int i = 0; i < 60; ++i) {
      // Ids run up to 2,999 while the rows use those below 2,500, so this mixes changes of
      // existing rows with new ones.
      upsert.put(droid::Obj(Json::obj("id", id(next() % 3000), "set", Json::obj("hp", i))));
    }
    droid::JSONObject ops;
    ops.put("remove", droid::Obj(remove)).put("upsert", droid::Obj(upsert));
    const std::string expected = rowsByList(rows, ops).toString();
    ASSERT_EQ(Protocol2::applyRows(rows, droid::Obj(ops)).toString(), expected) << round;

    // The same list put in reverse order.
    const droid::JSONArray merged = Protocol2::applyRows(rows, droid::Obj(ops));
    droid::JSONArray order;
    // The merged list has no repeated ids any more, so its ids read backwards form a complete
    // order.
    for (int i = merged.length() - 1; i >= 0; --i) order.put(merged.getJSONObject(i).get("id"));
    droid::JSONObject reorder;
    reorder.put("order", droid::Obj(order));
    ASSERT_EQ(Protocol2::applyRows(merged, droid::Obj(reorder)).toString(),
              rowsByList(merged, reorder).toString());
  }
}

TEST(Protocol2Test, DeltaAfterDeltaMatchesThePlainListRules) {
  // A long list of distinct ids merged delta after delta, each result the
  // input of the next (the rows index carried from list to list), with
  // branches from older lists, a list changed in between, invalid deltas and
  // a reorder, against the plain list rules every time.
  uint32_t seed = 11;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Even numbers become integers and odd ones text with a prefix, so different numbers never give
  // the same key.
  auto id = [](uint32_t n) {
    return n % 2 == 0 ? droid::Obj(static_cast<long long>(n)) : droid::Obj("r" + std::to_string(n));
  };
  droid::JSONArray rows;
  for (uint32_t i = 0; i < 2000; ++i) rows.put(droid::Obj(Json::obj("id", id(i), "v", 0)));
  std::vector<droid::JSONArray> history;
  // The next unused id number; the first list takes 0 to 1999.
  uint32_t fresh = 2000;
  for (int round = 0; round < 60; ++round) {
    history.push_back(rows);
    // Every seventh round branches from an older list instead.
    droid::JSONArray from = round % 7 == 6 ? history[history.size() / 2] : rows;
    if (round % 11 == 5) {
      from = Protocol2::applyRows(from, droid::Obj(droid::JSONObject()));
      // The row is added behind the back of applyRows, to a list that applyRows itself returned.
      // The merge below must count this row although no delta brought it.
      from.put(droid::Obj(Json::obj("id", id(fresh++), "v", -1)));  // a change of the list
    }
    const int n = from.length();
    droid::JSONArray remove, upsert;
    std::vector<std::string> removed;
    for (int i = 0; i < 12 && n > 0; ++i) {
      const droid::Obj victim = from.getJSONObject(static_cast<int>(next() % n)).get("id");
      const std::string k = Protocol2::key(victim);
      if (std::find(removed.begin(), removed.end(), k) != removed.end()) continue;
      removed.push_back(k);
      remove.put(victim);
      if (i % 3 == 0) upsert.put(droid::Obj(Json::obj("id", victim, "set", Json::obj("back", i))));
    }
    for (int i = 0; i < 20; ++i) {
      // Even steps pick a row of the input list, which this delta may also have removed; it then
      // returns as a new row at the end. Odd steps add an unused id.
      const droid::Obj target =
          i % 2 == 0 ? from.getJSONObject(static_cast<int>(next() % n)).get("id") : id(fresh++);
      upsert.put(droid::Obj(Json::obj("id", target, "set", Json::obj("v", round, "i", i))));
      if (i % 5 == 0) {
        // A second upsert of the same id within one delta has to build on the row the first one
        // left, not on the row of the input list.
        upsert.put(droid::Obj(Json::obj("id", target, "set", Json::obj("again", true))));
      }
    }
    droid::JSONObject ops;
    ops.put("remove", droid::Obj(remove)).put("upsert", droid::Obj(upsert));
    const std::string expected = rowsByList(from, ops).toString();
    const std::string before = from.toString();

    // A delta that fails half way (a known row, then an unknown one).
    droid::JSONArray missing;
    // The first id exists and "none" matches no id made here, so the failure comes after one
    // removal has already been accepted. The valid merge that follows uses the same list and would
    // expose an index left half changed.
    missing.put(from.getJSONObject(0).get("id")).put(droid::Obj("none"));
    droid::JSONObject bad;
    bad.put("remove", droid::Obj(missing));
    EXPECT_THROW(Protocol2::applyRows(from, droid::Obj(bad)), droid::JSONException);

    const droid::JSONArray merged = Protocol2::applyRows(from, droid::Obj(ops));
    ASSERT_EQ(merged.toString(), expected) << round;
    // The input must survive both the failed and the successful merge, since it stays in the
    // history and may be branched from later.
    ASSERT_EQ(from.toString(), before) << round;
    // The same merge on an unindexed copy of the list.
    const droid::JSONArray copy(before);
    ASSERT_EQ(Protocol2::applyRows(copy, droid::Obj(ops)).toString(), expected) << round;
    rows = merged;
    if (round % 13 == 12) {
      droid::JSONArray order;
      for (int i = rows.length() - 1; i >= 0; --i) order.put(rows.getJSONObject(i).get("id"));
      droid::JSONObject reorder;
      reorder.put("order", droid::Obj(order));
      // The reversed list becomes the input of later rounds, so the index is also tried on rows
      // that have changed places.
      rows = Protocol2::applyRows(rows, droid::Obj(reorder));
    }
  }
}

TEST(Protocol2Test, ALongChainOfDeltasMatchesThePlainListRules) {
  // Deltas one after another on one list and nothing else, so that the rows
  // index that each result carries passes its limits again and again (the
  // removed rows a quarter of the list, its table full of appended rows) and
  // is numbered afresh from its own tables; rows removed, changed anywhere,
  // removed and upserted again, and new.
  uint32_t seed = 3;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  droid::JSONArray rows;
  for (int i = 0; i < 400; ++i) rows.put(droid::Obj(Json::obj("id", i, "v", 0)));
  int fresh = 400;
  for (int round = 0; round < 90; ++round) {
    // A round removes at most 20 rows and adds 20 unused ids, so the list never drops below its
    // first 400 rows. The modulo and the positions 0 to 19 are therefore in range.
    const int n = rows.length();
    droid::JSONArray remove, upsert;
    std::vector<std::string> removed;
    for (int i = 0; i < 20; ++i) {
      // Mostly the oldest rows, now and then one anywhere.
      const int at = i % 5 == 4 ? static_cast<int>(next() % n) : i;
      const droid::Obj victim = rows.getJSONObject(at).get("id");
      const std::string k = Protocol2::key(victim);
      if (std::find(removed.begin(), removed.end(), k) != removed.end()) continue;
      removed.push_back(k);
      remove.put(victim);
      if (i % 7 == 0) upsert.put(droid::Obj(Json::obj("id", victim, "set", Json::obj("back", i))));
    }
    for (int i = 0; i < 10; ++i) {
      // Chosen from the list before the removals, so a target may be a row that this delta takes
      // out; it then starts again without its old fields.
      const droid::Obj target = rows.getJSONObject(static_cast<int>(next() % n)).get("id");
      upsert.put(droid::Obj(Json::obj("id", target, "set", Json::obj("v", round))));
    }
    for (int i = 0; i < 20; ++i) {
      upsert.put(droid::Obj(Json::obj("id", fresh++, "set", Json::obj("v", round))));
    }
    droid::JSONObject ops;
    ops.put("remove", droid::Obj(remove)).put("upsert", droid::Obj(upsert));
    const std::string expected = rowsByList(rows, ops).toString();
    // The result replaces the input, which makes this one unbroken chain. A quarter of 400 rows is
    // 100 removals, at least five rounds' worth, so 90 rounds cross that limit repeatedly.
    rows = Protocol2::applyRows(rows, droid::Obj(ops));
    ASSERT_EQ(rows.toString(), expected) << round;
  }
}

TEST(Protocol2Test, PlayerAndOtherKeys) {
  droid::JSONObject state = parse(R"({"time":1,"map":{"m":1},"player":{"hp":1,"mp":2,
      "inventory":[{"id":1,"n":1}]}})");
  const droid::JSONObject player = state.getJSONObject("player");
  // A player object is merged field by field: hp changes, while mp and the inventory stay.
  Protocol2::applyDelta(state, parse(R"({"player":{"hp":3}})"));
  EXPECT_EQ(state.getJSONObject("player").toString(),
            R"({"hp":3,"mp":2,"inventory":[{"id":1,"n":1}]})");
  // A null player leaves the present one alone, whereas null under another key such as "x" is
  // stored as a value.
  Protocol2::applyDelta(state, parse(R"({"player":null,"time":12.5,"map":{"m":2},"x":null})"));
  EXPECT_EQ(
      state.toString(),
      R"({"time":12.5,"map":{"m":2},"player":{"hp":3,"mp":2,"inventory":[{"id":1,"n":1}]},"x":null})");
  // The inventory inside the player follows the same row operations as the lists of the state.
  Protocol2::applyDelta(state, parse(R"({"player":{"inventory":{"upsert":[{"id":2}]},"mp":5}})"));
  EXPECT_EQ(state.getJSONObject("player").toString(),
            R"({"hp":3,"mp":5,"inventory":[{"id":1,"n":1},{"id":2}]})");
  droid::JSONObject bare;
  // A state without a player gets an empty one, even from a delta that doesn't mention it.
  Protocol2::applyDelta(bare, parse(R"({"entities":[]})"));
  EXPECT_EQ(bare.toString(), R"({"entities":[],"player":{}})");
}

TEST(Protocol2Test, Presenting) {
  droid::JSONObject state = parse(R"({"time":100,"player":{"cooldownUntil":{"fire":102.5,"ice":95,
      "odd":"x"},"statuses":[{"expiresAt":101}],"casting":{"end":100.5},"combo":{"expiresAt":"103"}},
      "entities":[{"id":1},{"id":2,"statuses":[{"expiresAt":90}]}],
      "partyInvites":[{"expiresAt":130}]})");
  droid::JSONObject first = state.getJSONArray("entities").getJSONObject(0);
  // The return value is ignored because present works on the object it is given.
  Protocol2::present(state);
  const droid::JSONObject player = state.getJSONObject("player");
  // Time left is the end minus the state's time of 100: 102.5 gives 2.5, 95 has passed and is held
  // at 0, and text that is no number gives 0.
  EXPECT_EQ(player.getJSONObject("cooldowns").toString(), R"({"fire":2.5,"ice":0,"odd":0})");
  EXPECT_EQ(player.getDouble("pvpCombatIn"), 0);
  // The tick is the time multiplied by 50.
  EXPECT_EQ(state.getLong("tick"), 5000);
  EXPECT_EQ(player.getJSONArray("statuses").getJSONObject(0).getDouble("remaining"), 1);
  EXPECT_EQ(player.getJSONObject("casting").getDouble("remaining"), 0.5);
  // The end is given as the text "103", which is read as a number here.
  EXPECT_EQ(player.getJSONObject("combo").getDouble("expiresIn"), 3);
  const droid::JSONArray entities = state.getJSONArray("entities");
  // An entity without statuses needs no countdown and stays the same object, so a mark on the old
  // handle appears in the list.
  first.put("seen", droid::Obj(true));
  EXPECT_TRUE(entities.getJSONObject(0).has("seen"));
  EXPECT_EQ(
      entities.getJSONObject(1).getJSONArray("statuses").getJSONObject(0).getDouble("remaining"),
      0);
  EXPECT_EQ(state.getJSONArray("partyInvites").getJSONObject(0).getDouble("expiresIn"), 30);

  // State text and expected tick. 12.345 times 50 is 617.25 and becomes 617, and a missing time
  // counts as 0. 2147483648 gives a tick far beyond 32 bits, which must not wrap.
  const std::vector<std::pair<std::string, long long>> ticks = {
      {R"({"time":12.345,"player":{}})", 617},
      {R"({"time":7.5,"player":{}})", 375},
      {R"({"player":{"pvpCombatUntil":4}})", 0},
      // A hostile server's times: held at the 64-bit range, text is no time.
      {R"({"time":1e300,"player":{}})", std::numeric_limits<long long>::max()},
      {R"({"time":-1e300,"player":{}})", std::numeric_limits<long long>::min()},
      {R"({"time":2147483648,"player":{}})", 107374182400},
      {R"({"time":"soon","player":{}})", 0}};
  for (const auto& [text, tick] : ticks) {
    droid::JSONObject s = Protocol2::present(parse(text));
    EXPECT_EQ(s.getLong("tick"), tick) << text;
    // The cooldowns object is there even when the player has no cooldownUntil, so readers find an
    // empty object.
    EXPECT_EQ(s.getJSONObject("player").getJSONObject("cooldowns").toString(), "{}");
  }
  // Without a time the clock stands at 0, so the whole 4 remain.
  EXPECT_EQ(Protocol2::present(parse(R"({"player":{"pvpCombatUntil":4}})"))
                .getJSONObject("player")
                .getDouble("pvpCombatIn"),
            4);
  // A state without a player is refused here, unlike in applyDelta, which adds one.
  EXPECT_THROW(Protocol2::present(parse(R"({"time":1})")), droid::JSONException);
  EXPECT_EQ(Protocol2::left(std::nan(""), 3), 0);
}

// A terrain that leaves a visible mark on the map it resolves, so the test can tell which map
// object was handed over. The map parameter is a shared handle, and the mark lands in the caller's
// map.
class MarkingTerrain final : public GameTerrain {
 public:
  bool atHand(const droid::JSONObject&) override { return true; }
  void resolve(droid::JSONObject map) override {
    if (map.has("terrain")) map.put("tiles", droid::Obj(1));
  }
};

TEST(Protocol2Test, WorldEntry) {
  GameTerrain::install(std::make_shared<MarkingTerrain>());
  // The reply has a player inside the state and another beside it; the outer one must end up in
  // the world.
  const droid::JSONObject reply =
      parse(R"({"state":{"time":1,"map":{"terrain":"t"},"player":{"old":1}},"player":{"hp":2}})");
  const droid::JSONObject world = Protocol2::received(reply);
  EXPECT_EQ(world.getJSONObject("map").toString(), R"({"terrain":"t","tiles":1})");
  EXPECT_EQ(world.getJSONObject("player").getInt("hp"), 2);
  EXPECT_EQ(world.getLong("tick"), 50);
  // The reply's own map has no tiles, so the terrain was resolved on a copy and the reply can
  // still be read as it was received.
  EXPECT_EQ(reply.getJSONObject("state").getJSONObject("map").toString(), R"({"terrain":"t"})");
  try {
    Protocol2::received(parse(R"({"state":{"map":{}}})"));
    ADD_FAILURE();
  } catch (const droid::IllegalStateException& e) {
    // The missing player comes out as an IllegalStateException that repeats the message of the
    // JSON error and carries a cause.
    EXPECT_STREQ(e.what(), "No value for player");
    EXPECT_TRUE(e.getCause());
  }
  // The installed terrain is shared by the whole process; clearing it keeps the marking one from
  // reaching other tests.
  GameTerrain::install(nullptr);
}

}  // namespace
}  // namespace orvek
