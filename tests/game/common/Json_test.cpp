/*
 * Pins down what the Json helpers and the plaintext readers give for missing, mistyped, malformed
 * and null input. JSONObject and JSONArray act as handles: copying one shares its contents, and
 * one made from nullptr is empty, unlike a default one, which holds an object or list of length 0.
 * Several tests therefore write through a result and look at the source to tell sharing from
 * copying. Failures are compared by exception type and exact message, so a change of wording in
 * the helpers breaks them too.
 */
#include "game/common/Json.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "droid/lang/exceptions.h"
#include "droid/lang/unicode.h"
#include "game/common/PlainText.h"
#include "support/error_of.h"

namespace orvek {
namespace {

using droid::JSONArray;
using droid::JsonNull;
using droid::JSONObject;
using droid::Obj;

using ::test::failure;

TEST(GameJsonTest, ObjectAndArrayNeverGiveEmptyHandles) {
  JSONObject parent("{\"s\": \"x\", \"n\": null, \"o\": {\"a\": 1}, \"l\": [1]}");
  const std::string before = parent.toString();
  // One key is absent and the others hold a text, a JSON null and an array, so each is unusable as
  // an object. The second loop swaps "l" for "o", the wrong kind for an array.
  for (const char* key : {"missing", "s", "n", "l"}) {
    JSONObject child = Json::object(parent, key);
    ASSERT_TRUE(child) << key;
    EXPECT_EQ(child.length(), 0) << key;
    child.put("written", 1);
  }
  for (const char* key : {"missing", "s", "n", "o"}) {
    JSONArray child = Json::array(parent, key);
    ASSERT_TRUE(child) << key;
    EXPECT_EQ(child.length(), 0) << key;
    child.put(1);
  }
  EXPECT_EQ(parent.toString(), before);
  EXPECT_TRUE(Json::object(JSONObject(nullptr), "a"));
  EXPECT_TRUE(Json::array(JSONObject(nullptr), "a"));

  // A present child is shared with the parent.
  Json::object(parent, "o").put("b", 2);
  // The list starts as [1], so a length of 2 below means the write reached the parent's own array.
  Json::array(parent, "l").put(2);
  EXPECT_EQ(parent.getJSONObject("o").getInt("b"), 2);
  EXPECT_EQ(parent.getJSONArray("l").length(), 2);

  EXPECT_EQ(Json::text(JSONObject(nullptr), "s"), "");
}

TEST(GameJsonTest, ATextOfTheWrongKindReadsAsMissing) {
  // The text readers: Json::text keeps numbers and truth values (ids), the
  // shown texts only texts; neither ever reads a value as its JSON text.
  const JSONObject row(
      R"({"s": "x", "i": 7, "d": 2.5, "b": true, "n": null, "o": {"x": 1}, "l": ["a"]})");
  // Json::text must give the second column and all four plaintext readers the third. For "d" that
  // is "2.5" against an empty text, while an object or array reads as empty in both.
  const struct {
    const char* key;
    const char* text;
    const char* shown;
  } cases[] = {{"s", "x", "x"}, {"i", "7", ""}, {"d", "2.5", ""}, {"b", "true", ""},
               {"n", "", ""},   {"o", "", ""},  {"l", "", ""},    {"missing", "", ""}};
  for (const auto& c : cases) {
    EXPECT_EQ(Json::text(row, c.key), c.text) << c.key;
    EXPECT_EQ(plaintext::text(row, c.key), c.shown) << c.key;
    EXPECT_EQ(plaintext::name(row, c.key), c.shown) << c.key;
    EXPECT_EQ(plaintext::line(row, c.key), c.shown) << c.key;
    EXPECT_EQ(plaintext::paragraph(row, c.key), c.shown) << c.key;
  }
  EXPECT_EQ(plaintext::text(JSONObject(nullptr), "s"), "");
}

TEST(GameJsonTest, AMalformedTextShowsAsTheConnectionsRepairOfIt) {
  // A text read as it is given shows as the same text repaired the way the
  // game connection and the web replies repair it: each ill-formed part one
  // "\uFFFD", an overlong form never the character it spells.
  const std::pair<std::string, std::string> cases[] = {
      {"B\xC3\xAAn\xC3\xA7\xC3\xA3o\xC3", "B\u00EAn\u00E7\u00E3o\uFFFD"},
      {"\xE2\x82", "\uFFFD"},
      {"x\xF0\x9F\x98", "x\uFFFD"},
      {"\x80z", "\uFFFDz"},
      {"\xC0\xAF", "\uFFFD\uFFFD"},
      {"\xE0\x80\xAF", "\uFFFD\uFFFD\uFFFD"},
      {"\xF4\x90\x80\x80", "\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"\xE2\x82\xAC", "\u20AC"}};
  // Raw bytes, bytes repaired beforehand and bytes inside a record must all show alike, so
  // repairing twice changes nothing. The cut-off pair E2 82 is one ill-formed part and gives one
  // mark, but C0 can't begin a sequence, so C0 AF gives two.
  for (const auto& [given, shown] : cases) {
    const std::vector<uint8_t> bytes(given.begin(), given.end());
    const std::string repaired = droid::jstr::fromUtf8Bytes(bytes.data(), bytes.size());
    EXPECT_EQ(plaintext::shown(given, plaintext::kNameUnits), shown) << shown;
    EXPECT_EQ(plaintext::shown(repaired, plaintext::kNameUnits), shown) << shown;
    EXPECT_EQ(plaintext::name(Json::obj("n", given), "n"), shown) << shown;
  }
}

TEST(GameJsonTest, IsCutTellsWhetherATextIsShownAsAnotherWithoutMakingIt) {
  // Each text at 5 units against its own cut, and against texts that differ
  // from it in one place: a byte, the mark, a unit more or less.
  const std::string texts[] = {"",
                               "abc",
                               "abcde",
                               "abcdefgh",
                               "a\tb\u202Ec",
                               "p\u00E3o \u00E7\u00E9u!",
                               "\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80",
                               "x\xC3"};
  for (const std::string& text : texts) {
    // The result of cut is the reference: isCut has to accept exactly this text and refuse the
    // near misses built below.
    const std::string shown = plaintext::cut(text, 5);
    EXPECT_TRUE(plaintext::isCut(text, 5, shown)) << text;
    std::vector<std::string> others = {shown + "x", "x" + shown, text + "\u2026"};
    if (!shown.empty()) others.push_back(shown.substr(0, shown.size() - 1));
    // An empty text has no first byte to change. Elsewhere the swap between 'q' and 'r' guarantees
    // a different byte at the same length, so comparing lengths alone would not pass.
    if (!shown.empty()) {
      std::string changed = shown;
      changed[0] = changed[0] == 'q' ? 'r' : 'q';
      others.push_back(changed);
    }
    for (const std::string& other : others) {
      // A variant that happens to equal the real cut would rightly be accepted, so it is passed
      // over.
      if (other == shown) continue;
      EXPECT_FALSE(plaintext::isCut(text, 5, other)) << text << " as " << other;
    }
  }
}

TEST(GameJsonTest, ListKeepsOnlyObjects) {
  JSONArray a("[{\"id\": 1}, 1, null, [2], {\"id\": 2}, \"x\"]");
  auto objects = Json::list(a);
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects[0].getInt("id"), 1);
  EXPECT_EQ(objects[1].getInt("id"), 2);
  // The listed objects are the array's own, not copies, so the mark is visible through the array.
  objects[0].put("seen", true);
  EXPECT_TRUE(a.getJSONObject(0).getBoolean("seen"));
  EXPECT_TRUE(Json::list(JSONArray()).empty());
  EXPECT_EQ(failure<droid::NullPointerException>([] { Json::list(JSONArray(nullptr)); }),
            "JSONArray null");
}

TEST(GameJsonTest, FindComparesIdTextsExactly) {
  JSONArray a(R"([{"id": " 42"}, {"id": "042"}, {"id": 42, "n": 1}, {"id": "42", "n": 2}])");
  // " 42" and "042" are passed over because ids are neither trimmed nor compared as numbers. The
  // number 42 reads as the text "42" and comes first, so its n of 1 wins over the later 2.
  JSONObject found = Json::find(a, "42");
  EXPECT_EQ(found.getInt("n"), 1);
  found.put("hit", true);
  EXPECT_TRUE(a.getJSONObject(2).has("hit"));
  // A failed search gives a usable object of length 0 rather than a null handle, so a caller tells
  // it by its length.
  JSONObject none = Json::find(a, "7");
  ASSERT_TRUE(none);
  EXPECT_EQ(none.length(), 0);
  // A record without an id reads as having the empty id, so {"x": 1} matches before the record
  // whose id really is empty.
  EXPECT_EQ(Json::find(JSONArray(R"([{"id": 1}, {"x": 1}, {"id": ""}])"), "").getInt("x"), 1);
  EXPECT_EQ(failure<droid::NullPointerException>([] { Json::find(JSONArray(nullptr), "1"); }),
            "JSONArray null");
}

TEST(GameJsonTest, MergeKeepsTheTargetsOrder) {
  JSONObject target("{\"a\": 1, \"b\": 2}");
  JSONObject source("{\"b\": 3, \"c\": 4}");
  Json::merge(target, source);
  // "b" takes the value 3 but stays in its old place, and the new "c" goes to the end.
  EXPECT_EQ(target.toString(), R"({"a":1,"b":3,"c":4})");
  EXPECT_EQ(source.toString(), R"({"b":3,"c":4})");

  Json::merge(JSONObject(nullptr), JSONObject());  // nothing to put, no failure
  // A null target fails once there is something to put, unlike the empty source above.
  EXPECT_EQ(failure<droid::NullPointerException>([&] { Json::merge(JSONObject(nullptr), source); }),
            "JSONObject null");
  EXPECT_EQ(failure<droid::NullPointerException>([&] { Json::merge(target, JSONObject(nullptr)); }),
            "JSONObject null");
  EXPECT_EQ(failure<droid::NullPointerException>([] { Json::copy(JSONObject(nullptr)); }),
            "JSONObject null");
}

TEST(GameJsonTest, CopyIsShallow) {
  JSONObject source("{\"x\": {\"a\": 1}, \"y\": 2}");
  JSONObject copy = Json::copy(source);
  EXPECT_EQ(copy.toString(), source.toString());
  copy.put("z", 3);
  EXPECT_FALSE(source.has("z"));
  // Nested objects are shared between copy and source, so code that changes one must copy that
  // level as well.
  copy.getJSONObject("x").put("b", 2);
  EXPECT_EQ(source.getJSONObject("x").getInt("b"), 2);
}

TEST(GameJsonTest, ObjvBuildsObjects) {
  EXPECT_EQ(Json::objv({}).length(), 0);
  EXPECT_EQ(Json::obj().length(), 0);
  EXPECT_EQ(Json::objv({"a", 1, "a", 2}).toString(), R"({"a":2})");
  // An empty Obj removes a name put earlier, leaving just "b", whereas JsonNull is stored as a
  // null value.
  EXPECT_EQ(Json::objv({"a", 1, "b", 2, "a", Obj()}).toString(), R"({"b":2})");
  EXPECT_EQ(Json::objv({"a", 1, "b", JsonNull()}).toString(), R"({"a":1,"b":null})");
}

TEST(GameJsonTest, ObjvFailures) {
  using droid::IllegalArgumentException;
  using droid::IndexOutOfBoundsException;
  using droid::RuntimeException;
  EXPECT_EQ(failure<IndexOutOfBoundsException>([] { Json::objv({"a"}); }),
            "java.lang.ArrayIndexOutOfBoundsException: Index 1 out of bounds for length 1");
  EXPECT_EQ(failure<IndexOutOfBoundsException>([] { Json::obj("a", 1, "b"); }),
            "java.lang.ArrayIndexOutOfBoundsException: Index 3 out of bounds for length 3");
  // An empty name passes the text cast, so the missing value is what fails here. With a value
  // present, as in the try block below, the same name gets as far as the put and is refused there.
  EXPECT_EQ(failure<IndexOutOfBoundsException>([] { Json::objv({Obj()}); }),
            "java.lang.ArrayIndexOutOfBoundsException: Index 1 out of bounds for length 1");
  EXPECT_EQ(failure<RuntimeException>([] {
              Json::objv({5, "v"});
            }),
            "java.lang.ClassCastException: 5 cannot be cast to java.lang.String");
  // The list is also one short, yet the cast error is reported: a name is checked before its value
  // is fetched.
  EXPECT_EQ(failure<RuntimeException>([] { Json::objv({JsonNull()}); }),
            "java.lang.ClassCastException: null cannot be cast to java.lang.String");

  // Caught by hand because the cause matters as well as the message: the JSONException must travel
  // inside the IllegalArgumentException.
  try {
    Json::objv({Obj(), 1});
    FAIL() << "no exception";
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "org.json.JSONException: Names must be non-null");
    ASSERT_TRUE(e.getCause());
    EXPECT_THROW(std::rethrow_exception(e.getCause()), droid::JSONException);
  }
  try {
    Json::obj("x", std::numeric_limits<double>::infinity());
    FAIL() << "no exception";
  } catch (const IllegalArgumentException& e) {
    EXPECT_STREQ(e.what(), "org.json.JSONException: Forbidden numeric value: Infinity");
    EXPECT_TRUE(e.getCause());
  }
}

TEST(GameJsonTest, ObjArgumentTypes) {
  std::string name = "Bob";
  // The null array handle counts as no value, so "items" is left out while the empty "list" stays
  // as []. The float 0.1f is widened to double and prints its rounding error; 0.25 is exact and
  // prints as written.
  JSONObject payload =
      Json::obj("op", "buy", "name", name, "n", -1, "big", 5000000000LL, "f", 0.1f, "d", 0.25,
                "yes", true, "items", JSONArray(nullptr), "list", JSONArray(), "o", JSONObject());
  EXPECT_EQ(payload.toString(),
            R"({"op":"buy","name":"Bob","n":-1,"big":5000000000,"f":0.10000000149011612,)"
            R"("d":0.25,"yes":true,"list":[],"o":{}})");
  // An int argument is held as long long; std::get would throw for any other held type.
  EXPECT_EQ(std::get<long long>(payload.get("n")), -1);
  // The index depends on the order of the alternatives in Obj, so reordering them breaks this
  // check.
  EXPECT_EQ(payload.get("yes").index(), 2u);
}

}  // namespace
}  // namespace orvek
