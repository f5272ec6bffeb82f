// Reading many objects by a set of names made ready once: each value read
// is what `opt` gives for that name, for objects small enough to be walked
// and large enough to keep a key index, made by hand or read from text.

#include "droid/data/json_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "droid/data/json.h"

namespace {

using droid::JSONObject;
using droid::Obj;
using droid::detail::JsonBuild;
using droid::detail::JsonNames;

const std::string k15 = "fifteen_bytes__", k16 = "sixteen_bytes___", kLong = "a name far too long";

JSONObject withMembers(int count) {
  JSONObject o;
  for (int i = 0; i < count; ++i) o.put("m" + std::to_string(i), i);
  return o;
}

TEST(JsonBuildPeek, EachValueIsWhatOptGivesForItsName) {
  const std::vector<std::string> names = {"id", "hp", "", k15, k16, kLong, "absent", "m3"};
  const JsonNames ready{"id", "hp", "", k15, k16, kLong, "absent", "m3"};
  ASSERT_EQ(ready.size(), names.size());

  std::vector<std::pair<std::string, JSONObject>> cases;
  cases.emplace_back("small", JSONObject(R"({"id": "a", "hp": 3, "x": 1})"));
  cases.emplace_back("names of 15 and 16 bytes and a long one",
                     JSONObject(R"({"fifteen_bytes__": 1, "sixteen_bytes___": [2],
                                    "a name far too long": {"v": 3}, "": null, "id": 7})"));
  // Names that share their first bytes with the names asked for.
  cases.emplace_back("near names", JSONObject(R"({"i": 1, "idd": 2, "fifteen_bytes_": 3,
                                                  "sixteen_bytes__x": 4, "h": 5})"));
  JSONObject indexed = withMembers(24);
  indexed.put("id", "row-1").put(k16, 2.5).put(kLong, true).put("", "empty");
  cases.emplace_back("indexed", indexed);
  JSONObject shrunk = withMembers(20);
  shrunk.put("hp", 9);
  for (int i = 0; i < 12; ++i) shrunk.remove("m" + std::to_string(i));
  cases.emplace_back("indexed, then members removed", shrunk);
  cases.emplace_back("empty", JSONObject());

  for (const auto& [name, object] : cases) {
    SCOPED_TRACE(name);
    const Obj* values[8];
    JsonBuild::peek(object, ready, values);
    for (size_t k = 0; k < names.size(); ++k) {
      SCOPED_TRACE(names[k]);
      if (!object.has(names[k])) {
        EXPECT_EQ(values[k], nullptr);
        continue;
      }
      ASSERT_NE(values[k], nullptr);
      EXPECT_TRUE(values[k]->equals(object.opt(names[k])));
      EXPECT_EQ(values[k]->index(), object.opt(names[k]).index());
    }
  }

  const Obj* none[8];
  JsonBuild::peek(JSONObject(nullptr), ready, none);
  for (const Obj* value : none) EXPECT_EQ(value, nullptr);
}

}  // namespace
