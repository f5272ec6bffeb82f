#include "game/common/RowReads.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "game/common/Json.h"
#include "game/common/RowsById.h"
#include "game/common/Saturated.h"

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JSONObject;

JSONObject row(const std::string& id, int hp = 10) { return Json::obj("id", id, "hp", hp); }

JSONArray list(const std::vector<JSONObject>& rows) {
  JSONArray out;
  for (const JSONObject& r : rows) out.put(droid::Obj(r));
  return out;
}

// The ids read anew by one assign, and the values in list order.
struct Taken {
  std::vector<std::string> read;
  std::vector<std::string> values;
};

Taken take(RowReads<std::string>& memo, const JSONArray& rows) {
  Taken out;
  memo.assign(rows, [&out](const JSONObject& r) {
    out.read.push_back(r.optString("id"));
    return r.optString("id") + ":" + std::to_string(r.optInt("hp", 0));
  });
  for (const auto& entry : memo.entries()) out.values.push_back(entry.value);
  return out;
}

TEST(RowReads, OnlyRowsThatAreNewObjectsAreRead) {
  std::vector<JSONObject> rows;
  for (int i = 0; i < 40; ++i) rows.push_back(row("r" + std::to_string(i)));
  RowReads<std::string> memo;
  EXPECT_EQ(take(memo, list(rows)).read.size(), 40u);

  // The same objects again, in a new list: nothing is read.
  EXPECT_TRUE(take(memo, list(rows)).read.empty());

  // One row changed (a new object), one removed, one inserted, the order
  // of two swapped; a non-object element is left out.
  std::vector<JSONObject> next = rows;
  next[5] = row("r5", 3);
  next.erase(next.begin() + 10);
  next.insert(next.begin() + 20, row("new"));
  std::swap(next[30], next[31]);
  JSONArray mixed = list(next);
  mixed.put(droid::Obj(std::string("not a row")));
  const Taken taken = take(memo, mixed);
  EXPECT_EQ(taken.read, (std::vector<std::string>{"r5", "new"}));
  ASSERT_EQ(taken.values.size(), next.size());
  for (size_t i = 0; i < next.size(); ++i) {
    EXPECT_EQ(taken.values[i],
              next[i].optString("id") + ":" + std::to_string(next[i].optInt("hp", 0)));
  }
}

TEST(RowReads, ARowListedTwiceAndAShuffledListKeepTheirValues) {
  std::vector<JSONObject> rows;
  for (int i = 0; i < 100; ++i) rows.push_back(row("r" + std::to_string(i), i));
  RowReads<std::string> memo;
  take(memo, list(rows));

  // Reversed: once a few rows are not where the rows before them were, the
  // kept rows are found by identity (the first few are read again).
  std::vector<JSONObject> reversed(rows.rbegin(), rows.rend());
  reversed.push_back(rows[0]);  // the same object twice: the second is read
  const Taken taken = take(memo, list(reversed));
  EXPECT_LE(taken.read.size(), 9u);
  EXPECT_EQ(taken.read.back(), "r0");
  ASSERT_EQ(taken.values.size(), 101u);
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(taken.values[i], "r" + std::to_string(99 - i) + ":" + std::to_string(99 - i));
  }
  EXPECT_EQ(taken.values.back(), "r0:0");

  // An empty handle is an empty list; everything is read again after it.
  take(memo, JSONArray(nullptr));
  EXPECT_EQ(memo.size(), 0u);
  EXPECT_EQ(take(memo, list(rows)).read.size(), 100u);
}

TEST(RowsById, FindsEachIdAndItsRepeatsInListOrder) {
  const JSONObject a = row("a", 1), b1 = row("b", 1), b2 = row("b", 2), b3 = row("b", 3);
  const JSONObject none = Json::obj("hp", 4);  // no id: the empty text
  RowsById<int> rows;
  rows.assign(list({b1, a, b2, none, b3}), [](const JSONObject& r) { return r.optInt("hp", 0); });
  ASSERT_NE(rows.find("a"), nullptr);
  EXPECT_EQ(rows.find("a")->row.identity(), a.identity());
  EXPECT_EQ(rows.find("a")->value.value, 1);
  EXPECT_TRUE(rows.last(rows.find("a")));
  std::vector<int> hps;
  for (const auto* r = rows.find("b"); r != nullptr; r = rows.next(r))
    hps.push_back(r->value.value);
  EXPECT_EQ(hps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(rows.findLast("b")->row.identity(), b3.identity());
  EXPECT_EQ(rows.find("")->row.identity(), none.identity());
  EXPECT_EQ(rows.find("c"), nullptr);
  EXPECT_EQ(rows.findLast("c"), nullptr);

  // A later list: a row gone is no longer found, a new one is.
  rows.assign(list({a, row("c")}), [](const JSONObject& r) { return r.optInt("hp", 0); });
  EXPECT_EQ(rows.find("b"), nullptr);
  EXPECT_NE(rows.find("c"), nullptr);
}

TEST(RowsById, ManyRowsOfOneIdStayLinear) {
  // A list of rows that all lack an id chains them in one pass.
  JSONArray rows;
  for (int i = 0; i < 20000; ++i) rows.put(droid::Obj(Json::obj("hp", i)));
  RowsById<> index;
  index.assign(rows);
  EXPECT_EQ(index.findLast("")->row.optInt("hp", 0), 19999);
}

// Each entry's first and last of its id, its next, whether it is the only
// one, its value, and a lookup of an id the list lacks, by place.
std::vector<std::string> layout(const RowsById<int>& rows) {
  std::vector<std::string> out;
  const auto place = [&rows](const RowsById<int>::Entry* entry) {
    return entry == nullptr ? std::string("-") : std::to_string(entry - rows.entries().data());
  };
  for (const auto& entry : rows.entries()) {
    const std::string& id = entry.value.id;
    out.push_back(id + " first " + place(rows.find(id)) + " last " + place(rows.findLast(id)) +
                  " next " + place(rows.next(&entry)) + (rows.only(&entry) ? " only" : "") +
                  " value " + std::to_string(entry.value.value));
  }
  out.push_back("absent " + place(rows.find("absent")));
  return out;
}

TEST(RowsById, AnIndexKeptFromListToListIsTheIndexMadeAnew) {
  const auto hp = [](const JSONObject& r) { return r.optInt("hp", 0); };
  std::vector<JSONObject> base;
  for (int i = 0; i < 40; ++i) base.push_back(row("r" + std::to_string(i), i));
  // Each change is made to the list before it; the kept index follows them
  // all in turn.
  struct Change {
    const char* what;
    std::function<void(std::vector<JSONObject>&)> apply;
    // The ids of the rows read anew, in list order.
    std::vector<std::string> read;
  };
  std::vector<std::string> evens;
  for (int i = 0; i < 40; i += 2) evens.push_back("t" + std::to_string(i));
  const std::vector<Change> changes = {
      {"the same rows", [](auto&) {}, {}},
      {"a row of the same id anew", [](auto& r) { r[3] = row("r3", 103); }, {"r3"}},
      {"two rows anew",
       [](auto& r) { r[0] = row("r0", 100), r[39] = row("r39", 139); },
       {"r0", "r39"}},
      {"an id changed", [](auto& r) { r[5] = row("s5", 105); }, {"s5"}},
      {"an id taken by a second row", [](auto& r) { r[7] = row("r9", 107); }, {"r9"}},
      {"the first row of a repeated id changed", [](auto& r) { r[7] = row("r7", 7); }, {"r7"}},
      {"a row without an id", [](auto& r) { r[8] = Json::obj("hp", 108); }, {""}},
      {"a second row without an id", [](auto& r) { r[20] = Json::obj("hp", 120); }, {""}},
      {"a row removed", [](auto& r) { r.erase(r.begin() + 11); }, {}},
      {"a row added", [](auto& r) { r.insert(r.begin() + 4, row("new", 200)); }, {"new"}},
      {"two rows swapped", [](auto& r) { std::swap(r[12], r[13]); }, {}},
      {"two rows swapped, one anew",
       [](auto& r) {
         std::swap(r[14], r[15]);
         r[14] = row(r[14].optString("id"), 214);
       },
       {"r15"}},
      {"a row listed twice", [](auto& r) { r[16] = r[17]; }, {"r17"}},
      {"most rows anew",
       [](auto& r) {
         for (size_t i = 0; i < r.size(); i += 2) r[i] = row("t" + std::to_string(i), 300);
       },
       evens},
      {"the last row gone and one added at the end",
       [](auto& r) {
         r.pop_back();
         r.push_back(row("end", 400));
       },
       {"end"}},
      {"the same rows again", [](auto&) {}, {}},
  };
  RowsById<int> kept;
  std::vector<JSONObject> rows = base;
  kept.assign(list(rows), hp);
  for (const Change& change : changes) {
    SCOPED_TRACE(change.what);
    change.apply(rows);
    std::vector<std::string> read;
    kept.assign(list(rows), [&read](const JSONObject& r) {
      read.push_back(r.optString("id"));
      return r.optInt("hp", 0);
    });
    RowsById<int> fresh;
    fresh.assign(list(rows), hp);
    EXPECT_EQ(layout(kept), layout(fresh));
    EXPECT_EQ(read, change.read);
  }
  // A list with an element that is no object, in place of a row and
  // beside the rows.
  JSONArray mixed = list(rows);
  mixed.put(droid::Obj(std::string("not a row")));
  kept.assign(mixed, hp);
  RowsById<int> fresh;
  fresh.assign(mixed, hp);
  EXPECT_EQ(layout(kept), layout(fresh));
  EXPECT_EQ(kept.size(), rows.size());
  JSONArray replaced;
  for (size_t i = 0; i < rows.size(); ++i) {
    replaced.put(i == 6 ? droid::Obj(std::string("not a row")) : droid::Obj(rows[i]));
  }
  kept.assign(replaced, hp);
  fresh.assign(replaced, hp);
  EXPECT_EQ(layout(kept), layout(fresh));
  EXPECT_EQ(kept.size(), rows.size() - 1);
}

TEST(EntitiesById, AStateAskedForAgainKeepsItsIndexAndANewStateGetsItsOwn) {
  JSONObject first = Json::obj("entities", list({row("m1"), row("m2")}));
  const EntityRows& index = entitiesById(first);
  EXPECT_NE(index.find("m2"), nullptr);
  EXPECT_EQ(&entitiesById(first), &index);

  // The next state shares one row and replaces the other.
  JSONObject second =
      Json::obj("entities", list({Json::array(first, "entities").optJSONObject(0), row("m3")}));
  const EntityRows& next = entitiesById(second);
  EXPECT_EQ(next.find("m2"), nullptr);
  EXPECT_NE(next.find("m3"), nullptr);
  // Both stay at hand, and a state whose list was replaced is indexed again.
  EXPECT_NE(entitiesById(first).find("m2"), nullptr);
  first.put("entities", droid::Obj(list({row("m4")})));
  EXPECT_NE(entitiesById(first).find("m4"), nullptr);
  EXPECT_EQ(entitiesById(JSONObject(nullptr)).size(), 0u);
}

TEST(EntitiesById, EachRowIsReadOnceAsEveryNamedReadOfItWouldRead) {
  // clang-format off
  const std::vector<std::string> rows = {
      R"({"id": "p1", "kind": "player", "hp": 5, "floor": 7, "x": 3, "y": -4})",
      R"({"id": "m1", "kind": "monster", "hp": 2, "maxHp": 9, "floor": 7, "x": 1.5, "y": 2.75,
          "typeId": "rat", "gvgKind": "boss"})",
      R"({"id": "m2", "kind": "monster", "hp": 2, "maxHp": 0, "floor": 7, "typeId": "rat"})",
      R"({"id": "m3", "kind": "monster", "hp": "3", "maxHp": "4", "floor": "6", "x": "8",
          "gvgKind": 5})",
      R"({"id": "m4", "kind": "monster", "hp": 1, "maxHp": 1, "floor": 4294967303,
          "x": 1e12, "y": -3e9, "gvgKind": "mini"})",
      R"({"id": "m5", "kind": "monster", "hp": 1, "maxHp": 1, "floor": 2.5e9, "gvgKind": "stone"})",
      R"({"id": "n1", "kind": "npc", "hp": 0, "floor": null, "x": true})",
      R"({"id": "o1", "kind": 3, "hp": -1, "y": "nan"})",
      R"({"kind": "pet"})",
      // Ids and kinds of other types, and values of JSON null.
      R"({"id": 42, "kind": null, "hp": null, "x": null, "y": false})",
      R"({"id": null, "kind": "monster", "hp": 1, "maxHp": 2, "typeId": 7, "gvgKind": null})",
      R"({"id": {"n": 1}, "kind": ["monster"], "hp": [1], "floor": {"f": 2}})",
      R"({"id": "m6", "kind": "monster", "hp": 1e300, "maxHp": "1", "floor": -2147483649,
          "x": 2147483647, "y": -2147483648.5, "typeId": "", "gvgKind": ""})",
      // Rows large enough to be looked up through their key index.
      R"({"id": "p2", "kind": "player", "hp": 3, "maxHp": 9, "floor": 7, "x": 4, "y": 5,
          "name": "n", "level": 2, "classId": "c", "direction": "S", "wardrobe": {},
          "pet": {"id": "pet-1", "kind": "pet"}, "staffGroup": "", "originTitle": "t",
          "characterId": "c2", "guild": null, "a long member name": 1})",
      R"({"id": "m7", "kind": "monster", "hp": 4, "maxHp": 9, "floor": 7, "x": 4, "y": 5,
          "typeId": "rat", "monsterId": "rat", "level": 2, "name": "Rato", "a": 1, "b": 2,
          "c": 3, "d": 4, "e": 5, "gvgKind": "mini"})",
      R"({"kind": "npc", "hp": 1, "m1": 1, "m2": 2, "m3": 3, "m4": 4, "m5": 5, "m6": 6,
          "m7": 7, "m8": 8, "m9": 9, "m10": 10, "m11": 11, "m12": 12, "m13": 13, "m14": 14})"};
  // clang-format on
  JSONArray list;
  for (const std::string& text : rows) list.put(droid::Obj(JSONObject(text)));
  // A row made by hand and grown past the key index, then changed.
  JSONObject grown = Json::obj("id", "m8", "kind", "monster", "hp", 2, "maxHp", 3);
  for (int i = 0; i < 20; ++i) grown.put("f" + std::to_string(i), i);
  grown.remove("f3");
  grown.put("floor", 6.75);
  list.put(droid::Obj(grown));
  const JSONObject state = Json::obj("entities", list);
  const EntityRows& index = entitiesById(state);
  ASSERT_EQ(index.size(), rows.size() + 1);
  for (const auto& entry : index.entries()) {
    const JSONObject& row = entry.row;
    const EntityRead& read = entry.value.value;
    SCOPED_TRACE(row.toString());
    const std::string kind = row.optString("kind");
    EXPECT_EQ(read.kind, kind == "player"    ? EntityRead::Kind::Player
                         : kind == "monster" ? EntityRead::Kind::Monster
                         : kind == "npc"     ? EntityRead::Kind::Npc
                                             : EntityRead::Kind::Other);
    EXPECT_EQ(entry.value.id, row.optString("id"));
    EXPECT_EQ(read.alive, row.optDouble("hp", 0) > 0);
    EXPECT_EQ(read.floor, intOf(row, "floor", 0));
    EXPECT_EQ(read.cellX, intOf(row, "x", 0));
    EXPECT_EQ(read.cellY, intOf(row, "y", 0));
    EXPECT_EQ(std::isnan(read.x), std::isnan(row.optDouble("x")));
    if (!std::isnan(read.x)) {
      EXPECT_EQ(read.x, row.optDouble("x"));
    }
    if (!std::isnan(read.y)) {
      EXPECT_EQ(read.y, row.optDouble("y"));
    }
    const bool living = kind == "monster" && row.optDouble("hp") > 0 && row.optDouble("maxHp") > 0;
    ASSERT_EQ(read.livingMonster, living);
    if (!living) continue;
    EXPECT_EQ(read.floorLong, row.optLong("floor", 0));
    EXPECT_EQ(read.typeId, row.optString("typeId"));
    const droid::Obj gvg = row.opt("gvgKind");
    const std::string* text = std::get_if<std::string>(&gvg);
    EXPECT_EQ(read.gvgKind, !text || text->empty() ? EntityRead::GvgKind::None
                            : *text == "boss"      ? EntityRead::GvgKind::Boss
                            : *text == "mini"      ? EntityRead::GvgKind::Mini
                                                   : EntityRead::GvgKind::Other);
  }
}

}  // namespace
}  // namespace orvek
