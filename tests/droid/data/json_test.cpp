/*
 * Checks the JSON containers, reader and writer against exact texts, exact failure messages and
 * slower reference models. Most tests build a container by put calls or by reading text, then look
 * at it through the typed getters, the key order and the written text, so a fault in one stage
 * shows as a difference in the next. Randomized tests draw from fixed seeds, so a failing step
 * comes back on the next run. Several tests run the same checks on a second thread, because
 * reading and writing keep state from one call to the next. Kinds are compared by their number in
 * the value's variant, and these numbers are used throughout.
 */
#include "droid/data/json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "droid/data/json_impl.h"
#include "droid/lang/exceptions.h"
#include "droid/lang/numbers.h"
#include "support/error_of.h"

namespace droid {
namespace {

using ::test::failure;

template <class F>
std::string jsonFailure(F&& f) {
  // Fixes the expected type to JSONException, so callers compare only the message text. The
  // callable is forwarded, which lets temporary lambdas pass through without a copy.
  return failure<JSONException>(std::forward<F>(f));
}

double nan() { return std::numeric_limits<double>::quiet_NaN(); }
double inf() { return std::numeric_limits<double>::infinity(); }

// ---------------------------------------------------------------------------
// Values

TEST(JsonValueTest, KindsFollowTheConstructedType) {
  // The order of the variant's alternatives is a contract: 0 nothing, 1 null, 2 boolean, 3
  // integer, 4 floating point, 5 text, 6 object, 7 array. Tests further down use these numbers in
  // index() and std::get, so reordering the alternatives breaks them all.
  EXPECT_EQ(Obj().index(), 0u);
  EXPECT_EQ(Obj(JsonNull()).index(), 1u);
  EXPECT_EQ(Obj(true).index(), 2u);
  EXPECT_EQ(Obj(-1).index(), 3u);
  EXPECT_EQ(std::get<3>(Obj(-1)), -1);
  EXPECT_EQ(Obj(5LL).index(), 3u);
  EXPECT_EQ(Obj(0.5f).index(), 4u);
  // A string literal decays to a pointer, and the language prefers pointer to bool over a
  // conversion to std::string. Index 5 shows that the literal still lands as text and not as true.
  EXPECT_EQ(Obj("a").index(), 5u);
  EXPECT_EQ(Obj(std::string("a")).index(), 5u);
  EXPECT_EQ(Obj(JSONObject()).index(), 6u);
  EXPECT_EQ(Obj(JSONArray()).index(), 7u);
  // Empty handles give nothing.
  EXPECT_EQ(Obj(JSONObject(nullptr)).index(), 0u);
  EXPECT_EQ(Obj(JSONArray(nullptr)).index(), 0u);
  // Asking a value of another kind for its object gives an empty handle, which tests as false, and
  // does not throw.
  EXPECT_FALSE(Obj(5).asObject());
  JSONObject o;
  EXPECT_TRUE(Obj(o).asObject());
}

// Replacing a value keeps the key's place, while removing and putting it again moves it to the
// end. The keys b, a, c stay so after a is overwritten, and become b, c, a once a is removed and
// put back.
TEST(JsonValueTest, KeysKeepInsertionOrder) {
  JSONObject o;
  o.put("b", 1).put("a", 2).put("c", 3);
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"b", "a", "c"}));
  o.put("a", 9);
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"b", "a", "c"}));
  EXPECT_EQ(o.getInt("a"), 9);
  o.remove("a");
  o.put("a", 1);
  EXPECT_EQ(o.keys(), (std::vector<std::string>{"b", "c", "a"}));
  // An empty value given to put removes the key, but given to putOpt it leaves the present entry
  // alone. That is why b is gone below and c still holds 3.
  o.put("b", Obj());
  EXPECT_FALSE(o.has("b"));
  o.putOpt("c", Obj());
  EXPECT_TRUE(o.has("c"));
  EXPECT_EQ(o.toString(), R"({"c":3,"a":1})");
}

// Moves the key count back and forth over the point where lookups change from a plain scan to an
// index. The index has to be built, dropped and rebuilt without losing a key or keeping a stale
// place.
TEST(JsonValueTest, KeyIndexStaysRightAcrossElevenAndTwelveKeys) {
  JSONObject o;
  // Expects exactly the keys k0 to k(count-1), each holding its own number, and the next name to
  // be absent. It can't be used once a key in the middle is gone or holds another value, so the
  // later steps check by hand.
  auto check = [&](int count) {
    ASSERT_EQ(o.length(), count);
    for (int i = 0; i < count; ++i) {
      std::string key = "k" + std::to_string(i);
      ASSERT_TRUE(o.has(key)) << key << " of " << count;
      ASSERT_EQ(o.optInt(key, -1), i) << key;
    }
    EXPECT_FALSE(o.has("k" + std::to_string(count)));
  };
  for (int i = 0; i < 12; ++i) o.put("k" + std::to_string(i), i);
  check(12);
  // Down to 11 (no index), up to 12 again, then a removal in the middle.
  o.remove("k11");
  check(11);
  o.put("k11", 11);
  check(12);
  o.put("k12", 12);
  check(13);
  // Taking k3 out shifts each later member down by one place. An index that kept the old places
  // would now answer with a neighbour's value for k4 or miss k12 at the end.
  o.remove("k3");
  EXPECT_FALSE(o.has("k3"));
  EXPECT_EQ(o.optInt("k12", -1), 12);
  EXPECT_EQ(o.optInt("k4", -1), 4);
  o.put("k3", 3);
  EXPECT_EQ(o.keys().back(), "k3");
  // The order is now k0, k1, k2, k4, k5 and so on, so k5 sits at place 4. Overwriting it must
  // reach that member through the index and not add a second k5, which the length of 13 confirms.
  o.put("k5", 50);
  EXPECT_EQ(o.keys()[4], "k5");
  EXPECT_EQ(o.getInt("k5"), 50);
  EXPECT_EQ(o.length(), 13);
}

// Of 1000 keys the 334 whose number divides by 3 are removed, key0 and key999 among them, which
// leaves 666. With key0 gone, key1 comes first, and overwriting it changes neither its place nor
// the length.
TEST(JsonValueTest, LargeObjectsFindEveryKey) {
  JSONObject o;
  for (int i = 0; i < 1000; ++i) o.put("key" + std::to_string(i), i);
  for (int i = 0; i < 1000; i += 3) o.remove("key" + std::to_string(i));
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(o.optInt("key" + std::to_string(i), -1), i % 3 == 0 ? -1 : i) << i;
  }
  o.put("key1", -1);
  EXPECT_EQ(o.keys().front(), "key1");
  EXPECT_EQ(o.length(), 666);
}

TEST(JsonValueTest, KeyOrderAndLookupsMatchAPlainListUnderRandomEdits) {
  // A reference model: the keys in order, with their values.
  std::vector<std::pair<std::string, int>> model;
  JSONObject o;
  std::uint32_t seed = 7;
  // A linear congruential generator with a fixed start, so each run makes the same edits. The low
  // bits of such a generator repeat after short periods, so they are shifted away before the
  // modulo picks a key.
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int step = 0; step < 4000; ++step) {
    // First around the size where the key index starts, then beyond it.
    std::string key = "k" + std::to_string(next() % (step < 2000 ? 17 : 60));
    auto it = std::find_if(model.begin(), model.end(), [&](auto& e) { return e.first == key; });
    // About a third of the steps remove. The key may be absent, and then both the object and the
    // model must stay as they are. The iterator was found before either side changed, so it is
    // still valid for the erase.
    if (next() % 3 == 0) {
      o.remove(key);
      if (it != model.end()) model.erase(it);
    } else {
      int value = static_cast<int>(next() % 1000);
      o.put(key, value);
      if (it != model.end()) {
        it->second = value;
      } else {
        model.emplace_back(key, value);
      }
    }
    ASSERT_EQ(o.length(), static_cast<int>(model.size()));
    // Stored values lie in 0 to 999, so the fallback -1 can't be mistaken for one. Looking up the
    // whole model after each step ties a failure to the edit that caused it.
    for (const auto& [k, v] : model) ASSERT_EQ(o.optInt(k, -1), v) << step;
  }
  std::vector<std::string> keys;
  for (const auto& e : model) keys.push_back(e.first);
  EXPECT_EQ(o.keys(), keys);
}

// Each getter converts by the stored kind: integers wrap, floating values clamp, texts are parsed
// first, and what can't be converted gives the fallback. The fallback 7 differs from the converted
// results, so it shows which way was taken.
TEST(JsonValueTest, NumberCoercions) {
  JSONObject o;
  o.put("big", 3000000000LL)
      .put("dbl", 3.0E9)
      .put("text", "3e9")
      .put("abc", "abc")
      .put("t", true)
      .put("nan", "NaN")
      .put("neg", -2.7)
      .put("huge", 1e300);
  // A stored integer keeps its low 32 bits: 3000000000 - 4294967296 = -1294967296. The same amount
  // stored as a double clamps to 2147483647 on the next line.
  EXPECT_EQ(o.optInt("big", 7), -1294967296);
  EXPECT_EQ(o.optInt("dbl", 7), 2147483647);
  // The text is read as a floating value, 3e9, and then follows the clamping rule of a double, not
  // the wrapping rule of an integer.
  EXPECT_EQ(o.optInt("text", 7), 2147483647);
  EXPECT_EQ(o.optInt("abc", 7), 7);
  // A boolean is no number here, so the fallback comes back and not 1.
  EXPECT_EQ(o.optInt("t", 7), 7);
  // The text NaN does parse as a number, so the fallback is not used. The conversion of NaN to an
  // integer then gives 0.
  EXPECT_EQ(o.optInt("nan", 7), 0);
  // The fraction is cut toward zero, so -2.7 becomes -2 and not -3.
  EXPECT_EQ(o.optInt("neg", 7), -2);
  EXPECT_EQ(o.optInt("missing", 7), 7);
  EXPECT_EQ(o.optLong("big", 7), 3000000000LL);
  EXPECT_EQ(o.optLong("huge", 7), std::numeric_limits<long long>::max());
  EXPECT_EQ(o.optDouble("big"), 3.0E9);
  // Without a fallback, a text that is no number gives NaN, so callers have to test for it with
  // isnan and not by comparison.
  EXPECT_TRUE(std::isnan(o.optDouble("abc")));
  EXPECT_EQ(o.optDouble("abc", 1.5), 1.5);
  EXPECT_EQ(o.getDouble("text"), 3e9);
}

// Covers the conversions to text and boolean, and the difference between a stored null, the text
// "null" and a missing key.
TEST(JsonValueTest, TextAndBooleanCoercions) {
  JSONObject o;
  o.put("n", JsonNull())
      .put("d", 2.0)
      .put("i", 2)
      .put("T", "TRUE")
      .put("F", "False")
      .put("one", 1)
      .put("s", "null")
      .put("a", JSONArray().put(1).put("x"));
  EXPECT_EQ(o.optString("n"), "null");
  EXPECT_EQ(o.optString("missing", "fb"), "fb");
  EXPECT_EQ(o.optString("missing"), "");
  // Reading a double as text keeps the fraction, giving 2.0, while the writer puts the same whole
  // value out as 2. The two conversions are not interchangeable.
  EXPECT_EQ(o.optString("d"), "2.0");
  EXPECT_EQ(o.optString("i"), "2");
  EXPECT_EQ(o.optString("a"), R"([1,"x"])");
  // The words are matched without regard to case. Each fallback is the opposite of the expected
  // result, so a conversion that did not happen would fail the check.
  EXPECT_TRUE(o.optBoolean("T", false));
  EXPECT_FALSE(o.optBoolean("F", true));
  // The number 1 is not a boolean. Asking twice with opposite fallbacks proves that the fallback
  // comes back both times.
  EXPECT_TRUE(o.optBoolean("one", true));
  EXPECT_FALSE(o.optBoolean("one", false));
  // A missing key and a stored null both count as null, so only has() tells them apart. The four
  // letters "null" as a text are not null.
  EXPECT_TRUE(o.isNull("missing"));
  EXPECT_TRUE(o.isNull("n"));
  EXPECT_FALSE(o.isNull("s"));
  EXPECT_TRUE(o.has("n"));
  EXPECT_FALSE(o.optJSONObject("a"));
  EXPECT_TRUE(o.optJSONArray("a"));
  EXPECT_EQ(o.getString("n"), "null");
}

// The failure texts are compared in full, with the Java class name of the stored value, so
// changing a word or a class name in them breaks these checks.
TEST(JsonValueTest, GetFailures) {
  JSONObject o;
  o.put("hp", "x").put("big", JSONArray().put(std::string(500, 'z')));
  EXPECT_EQ(jsonFailure([&] { o.getInt("hp"); }),
            "Value x at hp of type java.lang.String cannot be converted to int");
  EXPECT_EQ(jsonFailure([&] { o.getInt("mp"); }), "No value for mp");
  EXPECT_EQ(jsonFailure([&] { o.getBoolean("hp"); }),
            "Value x at hp of type java.lang.String cannot be converted to boolean");
  EXPECT_EQ(jsonFailure([&] { o.getJSONObject("hp"); }),
            "Value x at hp of type java.lang.String cannot be converted to JSONObject");
  // A large value is quoted only in part.
  std::string big = jsonFailure([&] { o.getJSONObject("big"); });
  // The stored array holds 500 characters, so a message under 300 bytes must have been cut. The
  // three bytes searched for next are the UTF-8 form of the ellipsis, which has to stand right
  // where the quoted value ends.
  EXPECT_LT(big.size(), 300u);
  EXPECT_NE(big.find("\xE2\x80\xA6 at big of type org.json.JSONArray"), std::string::npos) << big;

  // One value of each remaining kind, each asked for as something it can't become, brings out its
  // class name. Integers report by size: 5 is an Integer, while 5000000000 does not fit 32 bits
  // and is a Long.
  JSONObject classes;
  classes.put("i", 5).put("l", 5000000000LL).put("d", 1.5).put("b", true).put("n", JsonNull());
  EXPECT_EQ(jsonFailure([&] { classes.getJSONArray("i"); }),
            "Value 5 at i of type java.lang.Integer cannot be converted to JSONArray");
  EXPECT_EQ(jsonFailure([&] { classes.getJSONArray("l"); }),
            "Value 5000000000 at l of type java.lang.Long cannot be converted to JSONArray");
  // The strict getter refuses a boolean where optInt would quietly give its fallback.
  EXPECT_EQ(jsonFailure([&] { classes.getInt("b"); }),
            "Value true at b of type java.lang.Boolean cannot be converted to int");
  EXPECT_EQ(jsonFailure([&] { classes.getLong("n"); }),
            "Value null at n of type org.json.JSONObject$1 cannot be converted to long");
  EXPECT_EQ(jsonFailure([&] { classes.getJSONObject("d"); }),
            "Value 1.5 at d of type java.lang.Double cannot be converted to JSONObject");
}

TEST(JsonValueTest, ArrayIndexing) {
  JSONArray a;
  a.put(1).put("x");
  EXPECT_EQ(jsonFailure([&] { a.get(3); }), "Index 3 out of range [0..2)");
  EXPECT_EQ(jsonFailure([&] { a.get(-1); }), "Index -1 out of range [0..2)");
  // Putting at place 4 of a two-element array fills places 2 and 3 with empty values, so the
  // length becomes 5. These gaps hold nothing, not a stored null, yet they are written as null.
  a.put(4, 7);
  EXPECT_EQ(a.length(), 5);
  EXPECT_EQ(a.opt(2).index(), 0u);
  // A gap inside the range has its own message, so it isn't reported as out of range. The optional
  // getters give their fallback for it.
  EXPECT_EQ(jsonFailure([&] { a.get(2); }), "Value at 2 is null.");
  EXPECT_EQ(jsonFailure([&] { a.getInt(2); }), "Value at 2 is null.");
  EXPECT_TRUE(a.isNull(2));
  // A place past the end counts as null without a failure, unlike get().
  EXPECT_TRUE(a.isNull(9));
  EXPECT_EQ(a.getInt(4), 7);
  EXPECT_EQ(jsonFailure([&] { a.getInt(1); }),
            "Value x at 1 of type java.lang.String cannot be converted to int");
  EXPECT_EQ(a.optString(2, "fb"), "fb");
  EXPECT_EQ(a.toString(), R"([1,"x",null,null,7])");
  // Removing hands back the element and closes the gap, so the length falls from 5 to 4. A place
  // past the end gives an empty value and changes nothing.
  EXPECT_EQ(a.remove(0).index(), 3u);
  EXPECT_EQ(a.remove(10).index(), 0u);
  EXPECT_EQ(a.length(), 4);
  JSONArray empty;
  // Places past the end are allowed for a put, but negative ones are not. The range is half open,
  // so for an empty array it reads [0..0).
  EXPECT_EQ(jsonFailure([&] { empty.put(-1, 1); }), "Index -1 out of range [0..0)");
}

// Numbers that JSON can't express are refused when stored, with the same wording for objects,
// arrays and accumulate. The container has to be unchanged after the failure.
TEST(JsonValueTest, ForbiddenNumbers) {
  JSONObject o;
  JSONArray a;
  EXPECT_EQ(jsonFailure([&] { o.put("x", nan()); }), "Forbidden numeric value: NaN");
  EXPECT_EQ(jsonFailure([&] { o.put("x", inf()); }), "Forbidden numeric value: Infinity");
  EXPECT_EQ(jsonFailure([&] { a.put(-inf()); }), "Forbidden numeric value: -Infinity");
  EXPECT_EQ(jsonFailure([&] { a.put(0, nan()); }), "Forbidden numeric value: NaN");
  // The number check of an array put comes before the empty-handle check.
  JSONArray none(nullptr);
  EXPECT_EQ(jsonFailure([&] { none.put(nan()); }), "Forbidden numeric value: NaN");
  o.put("k", 1);
  EXPECT_EQ(jsonFailure([&] { o.accumulate("k", nan()); }), "Forbidden numeric value: NaN");
  // Only k is left, still a plain 1: the refused puts added no x, and the refused accumulate did
  // not turn k into an array. The array also stays empty, so its put at place 0 made no room
  // before failing.
  EXPECT_EQ(o.toString(), R"({"k":1})");
  EXPECT_EQ(o.length(), 1);
  EXPECT_EQ(a.length(), 0);
}

// The first value under a key is stored plain, the second turns it into an array of both, and
// later ones are appended. The key keeps its place, here after first.
TEST(JsonValueTest, Accumulate) {
  JSONObject o;
  o.put("first", 0);
  o.accumulate("k", 1);
  EXPECT_EQ(o.toString(), R"({"first":0,"k":1})");
  o.accumulate("k", "two");
  EXPECT_EQ(o.toString(), R"({"first":0,"k":[1,"two"]})");
  o.accumulate("k", 3);
  EXPECT_EQ(o.toString(), R"({"first":0,"k":[1,"two",3]})");
}

TEST(JsonValueTest, EmptyHandlesFail) {
  JSONObject o(nullptr);
  JSONArray a(nullptr);
  EXPECT_FALSE(o);
  EXPECT_FALSE(a);
  // Works like jsonFailure, but for the exception that using an empty handle raises. The message
  // names the handle's type, which tells the two containers apart.
  auto npe = [](auto f) { return failure<NullPointerException>(f); };
  EXPECT_EQ(npe([&] { o.length(); }), "JSONObject null");
  EXPECT_EQ(npe([&] { o.toString(); }), "JSONObject null");
  EXPECT_EQ(npe([&] { o.toString(2); }), "JSONObject null");
  EXPECT_EQ(npe([&] { o.optInt("a", 1); }), "JSONObject null");
  // Putting an empty value means removal on a real object, but on an empty handle it still fails.
  // The handle is checked even when there is nothing to store.
  EXPECT_EQ(npe([&] { o.put("a", Obj()); }), "JSONObject null");
  EXPECT_EQ(npe([&] { o.remove("a"); }), "JSONObject null");
  EXPECT_EQ(npe([&] { a.length(); }), "JSONArray null");
  EXPECT_EQ(npe([&] { a.opt(0); }), "JSONArray null");
  EXPECT_EQ(npe([&] { a.toString(); }), "JSONArray null");
  EXPECT_EQ(npe([&] { a.put(1); }), "JSONArray null");
  o.putOpt("a", Obj());  // returns at once
}

// Equality follows kinds and is strict: integer 1 and double 1.0 differ. Arrays are compared by
// their elements, objects only by whether both handles lead to the same contents.
TEST(JsonValueTest, Equality) {
  EXPECT_FALSE(Obj(1).equals(Obj(1.0)));
  // Unlike the == operator, a NaN equals another one of either sign, and zero differs from
  // negative zero.
  EXPECT_TRUE(Obj(nan()).equals(Obj(-nan())));
  EXPECT_FALSE(Obj(0.0).equals(Obj(-0.0)));
  // The comparison is not symmetric here: a stored null equals an empty value, but an empty value
  // does not equal a stored null. Swapping the two sides in a caller can therefore change the
  // result.
  EXPECT_TRUE(Obj(JsonNull()).equals(Obj()));
  EXPECT_FALSE(Obj().equals(Obj(JsonNull())));
  EXPECT_TRUE(Obj("a").equals(Obj(std::string("a"))));
  JSONArray a1, a2;
  a1.put(1).put("a");
  a2.put(1).put("a");
  EXPECT_TRUE(Obj(a1).equals(Obj(a2)));
  // Appending an empty value still adds an element, so the arrays now have lengths 3 and 2 and
  // differ.
  a2.put(Obj());
  EXPECT_FALSE(Obj(a1).equals(Obj(a2)));
  JSONObject o1, o2;
  o1.put("a", 1);
  o2.put("a", 1);
  EXPECT_FALSE(Obj(o1).equals(Obj(o2)));
  EXPECT_TRUE(Obj(o1).equals(Obj(o1)));
}

// Storing a container keeps a handle to the same contents, not a snapshot. A change made through
// child later shows in parent, and also in a value taken out of parent earlier.
TEST(JsonValueTest, SharedContents) {
  JSONObject parent;
  JSONObject child;
  parent.put("child", child);
  child.put("late", 1);
  EXPECT_EQ(parent.toString(), R"({"child":{"late":1}})");
  Obj copy = parent.opt("child");
  child.put("later", 2);
  EXPECT_EQ(copy.toString(), R"({"late":1,"later":2})");
}

// Covers containers that reach themselves directly or through another one. Writing and comparing
// have to end with a failure and not exhaust the stack.
TEST(JsonValueTest, ContainerHoldingItselfFailsInsteadOfRecursing) {
  JSONArray self;
  self.put(1);
  self.put(self);
  // The two writers report the same fault differently: the compact one gives the text null, the
  // indented one throws. The same pair of outcomes appears again for NaN inside a container.
  EXPECT_EQ(self.toString(), "null");
  EXPECT_EQ(jsonFailure([&] { self.toString(2); }), "Valor contém a si mesmo");
  // An array compared with itself is equal even though it holds itself. Two separate arrays, each
  // [1, itself], can't be settled that way, so their comparison fails.
  EXPECT_TRUE(Obj(self).equals(Obj(self)));
  JSONArray other;
  other.put(1);
  other.put(other);
  EXPECT_EQ(jsonFailure([&] { Obj(self).equals(Obj(other)); }), "Valor contém a si mesmo");

  JSONObject a;
  JSONObject b;
  a.put("b", b);
  b.put("a", a);
  // The cycle runs through two objects here, so checking a container only against its direct
  // members would not find it.
  EXPECT_EQ(a.toString(), "null");
  EXPECT_EQ(jsonFailure([&] { a.toString(1); }), "Valor contém a si mesmo");
  EXPECT_EQ(Obj(a).toString(), "null");

  // A value shared twice without a cycle is written twice.
  JSONObject shared;
  shared.put("x", 1);
  JSONArray twice;
  // The same object stands twice side by side, not inside itself. Only containers still open on
  // the way down count as a cycle, so it has to be written both times.
  twice.put(shared).put(shared);
  EXPECT_EQ(twice.toString(), R"([{"x":1},{"x":1}])");

  // Break the cycles so that the contents are freed.
  self.remove(1);
  other.remove(1);
  // Removing one side is enough: a still holds b, but b no longer leads back, so the counts can
  // reach zero.
  b.remove("a");
}

// ---------------------------------------------------------------------------
// Reader

Obj read(const std::string& text) { return JSONTokener(text).nextValue(); }

// Collects the forms accepted beyond strict JSON: other separators, unquoted and single-quoted
// texts, comments, missing elements and text after the value.
TEST(JsonReaderTest, LenientGrammar) {
  // Here = and => stand for the colon and ; for the comma. The arrow has to be taken as one sign,
  // or its second character would start the value 2.
  JSONObject o("{a = 1; b => 2}");
  EXPECT_EQ(o.length(), 2);
  EXPECT_EQ(o.getInt("b"), 2);
  EXPECT_EQ(JSONObject("{a: b}").getString("a"), "b");
  EXPECT_EQ(JSONObject("{'q': 'say \"hi\" \\' ok'}").getString("q"), "say \"hi\" ' ok");
  // A comment after # or // ends at a carriage return as well as at a line feed. If it ran on past
  // the \r, the member s would be lost. Comment signs inside a string are ordinary text.
  JSONObject comments(
      "# hash\n{ /* block */ \"a\" // line\n : [1, /* x */ 2] # tail\r, \"s\": \"/* a */\"}");
  EXPECT_EQ(comments.toString(), R"({"a":[1,2],"s":"\/* a *\/"})");
  // Each comma separates two elements, and a missing one becomes an empty value. So [1,,2] has 3
  // elements, [,] has 2 and [1,] has 2, while [] has none.
  EXPECT_EQ(JSONArray("[1,,2]").length(), 3);
  EXPECT_EQ(JSONArray("[1,,2]").opt(1).index(), 0u);
  EXPECT_EQ(JSONArray("[,]").length(), 2);
  EXPECT_EQ(JSONArray("[1,]").length(), 2);
  EXPECT_EQ(JSONArray("[]").length(), 0);
  EXPECT_EQ(JSONArray("[1;2]").length(), 2);
  // A repeated name takes the last value and keeps its first place, as a put over a present key
  // does.
  JSONObject repeated("{a: 1, b: 2, a: 3}");
  EXPECT_EQ(repeated.keys(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(repeated.getInt("a"), 3);
  // The constructor stops after the first value, so broken text behind it raises nothing.
  EXPECT_EQ(JSONObject("{} trailing [junk").length(), 0);
  // A byte order mark is skipped only at the start of the text. Inside a string the same three
  // bytes are content and have to stay.
  EXPECT_EQ(JSONObject("\xEF\xBB\xBF{\"a\":1}").getInt("a"), 1);
  EXPECT_EQ(JSONArray("[\"\xEF\xBB\xBF\"]").getString(0), "\xEF\xBB\xBF");
}

// The counts run from a handful of members to 200, so repeats are looked for both by a short scan
// and by whatever search larger objects use.
TEST(JsonReaderTest, RepeatedNamesInLargeObjects) {
  for (int count : {5, 13, 40, 200}) {
    std::string text = "{";
    for (int i = 0; i < count; ++i)
      text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ",";
    // Repeats of an early and a late name keep their first position.
    text += "\"k0\": \"first\", \"k" + std::to_string(count - 1) + "\": \"last\", \"end\": true}";
    JSONObject o(text);
    // With count 5 the text has k0 to k4, then k0 and k4 again, then end: eight names but six
    // members. The member end therefore sits at place 5, equal to count.
    ASSERT_EQ(o.length(), count + 1) << count;
    std::vector<std::string> keys = o.keys();
    EXPECT_EQ(keys[0], "k0");
    EXPECT_EQ(keys[static_cast<std::size_t>(count)], "end");
    EXPECT_EQ(o.getString("k0"), "first");
    EXPECT_EQ(o.getString("k" + std::to_string(count - 1)), "last");
    // Leaves out the first and the last number, which now hold texts from the repeats. The ones
    // between must still hold their own integers.
    for (int i = 1; i + 1 < count; ++i) ASSERT_EQ(o.getInt("k" + std::to_string(i)), i);
  }
  // Members of nested objects never mix with their parent's.
  JSONObject nested("{\"a\": {\"a\": 1, \"b\": [{\"a\": 2}]}, \"b\": 3}");
  // The inner a and b are resolved against their own object only. If names of an open parent were
  // searched too, the outer a or b would be overwritten or moved.
  EXPECT_EQ(nested.toString(), R"({"a":{"a":1,"b":[{"a":2}]},"b":3})");
}

TEST(JsonReaderTest, NamesThatArePrefixesOfOneAnotherStayApart) {
  // Every length a member holds inside and the first held apart, each name a
  // prefix of the next, read from text, put and looked up; the text is cut
  // at the name's end so that a name read past its end would show.
  const std::string all = "abcdefghijklmnopq";
  JSONObject put;
  std::string text = "{";
  for (std::size_t n = 0; n <= 16; ++n) {
    put.put(all.substr(0, n), static_cast<int>(n));
    if (n) text += ',';
    text += "\"" + all.substr(0, n) + "\":" + std::to_string(n);
  }
  text += "}";
  const JSONObject read(text);
  // The object built by put and the one read from text go through the same checks, so both ways of
  // storing a name have to agree on all 17 lengths, from the empty name to 16 bytes.
  for (const JSONObject& o : {put, read}) {
    ASSERT_EQ(o.length(), 17);
    const std::vector<std::string> keys = o.keys();
    for (std::size_t n = 0; n <= 16; ++n) {
      EXPECT_EQ(keys[n], all.substr(0, n));
      const std::string alone = all.substr(0, n);  // its own, exactly sized text
      EXPECT_EQ(o.getInt(alone), static_cast<int>(n)) << n;
    }
    // This name has the length of abc and differs in its last byte alone, so a comparison that
    // stops one byte early would find it.
    EXPECT_FALSE(o.has("abd"));
    EXPECT_EQ(o.toString(), read.toString());
  }
}

TEST(JsonReaderTest, NamesOfEveryLengthAndForm) {
  // Names stored inside the member (up to 15 bytes) and apart from it, with
  // and without escapes, with a NUL inside, read, looked up, copied, removed,
  // stored again and written back.
  const std::vector<std::pair<std::string, std::string>> names = {
      {"", ""},
      {"a", "a"},
      {"fifteen-bytes-x", "fifteen-bytes-x"},
      {"sixteen-bytes-xy", "sixteen-bytes-xy"},
      {"a name well past the inside room of a member",
       "a name well past the inside room of a member"},
      {"tab\\there", "tab\there"},
      {"nul\\u0000inside", std::string("nul\0inside", 10)},
      {"\\u00e7\\u00e3o-and-a-longer-tail", "\xC3\xA7\xC3\xA3o-and-a-longer-tail"},
      {"'single'", "'single'"},
  };
  // In each pair the first text is the name as it stands in the JSON source, with its escapes, and
  // the second is the name expected after decoding. The value is the pair's place in the list,
  // which links the two again below.
  std::string text = "{";
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (i) text += ',';
    text += "\"" + names[i].first + "\":" + std::to_string(i);
  }
  text += ",unquoted:\"w\"}";
  JSONObject o(text);
  ASSERT_EQ(o.length(), static_cast<int>(names.size()) + 1);
  std::vector<std::string> keys = o.keys();
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_EQ(keys[i], names[i].second) << i;
    EXPECT_EQ(o.getInt(names[i].second), static_cast<int>(i)) << i;
  }
  EXPECT_EQ(o.getString("unquoted"), "w");
  const std::string written = o.toString();
  // Reading the written text and writing it again gives the same text, so no name loses or gains
  // an escape on the way. The indented form must lead back to the same compact text.
  EXPECT_EQ(JSONObject(written).toString(), written);
  EXPECT_EQ(JSONObject(o.toString(2)).toString(), written);

  JSONObject copy;
  for (const std::string& k : o.keys()) copy.put(k, o.get(k));
  EXPECT_EQ(copy.toString(), written);
  for (const auto& [raw, name] : names) {
    // The removed value is an integer, kind 3. An absent name would give kind 0, so this also
    // proves that the name was found.
    EXPECT_TRUE(copy.remove(name).index() == 3) << raw;
    EXPECT_FALSE(copy.has(name)) << raw;
  }
  EXPECT_EQ(copy.toString(), R"({"unquoted":"w"})");
  // The names go in again after removal, now with texts as values. Each name serves as its own
  // value, so a mix-up between two members would show at once.
  for (const auto& [raw, name] : names) copy.put(name, Obj(name));
  for (const auto& [raw, name] : names) EXPECT_EQ(copy.getString(name), name) << raw;
}

TEST(JsonReaderTest, NamesLikeTheLastObjectsAtTheSameDepthReadAsWritten) {
  // Objects that repeat the names of the object before them at the same
  // depth, or nearly do: a name one byte longer or shorter, spaced, quoted
  // otherwise, escaped, repeated inside the object, of 13 to 16 bytes, at the
  // end of the text, and more than 32 in a row. Each reads as written, the
  // same when read first on a thread and after every other case, and a
  // failure stands where it stood.
  const std::string pad(20, ' ');
  // Three rows of 40 names, the middle one's last a repeat of its first.
  std::string wide = "[", wideRead = "[";
  for (int row = 0; row < 3; ++row) {
    wide += row ? ",{" : "{";
    wideRead += row ? ",{" : "{";
    for (int i = 0; i < 40; ++i) {
      // In the middle row the last round gives 39 % 39 = 0, so the row ends with n0 a second time
      // and has 39 different names, while the other rows have 40.
      const int name = row == 1 ? i % 39 : i;
      wide += (i ? ",\"n" : "\"n") + std::to_string(name) + "\":" + std::to_string(row * 100 + i);
      if (row == 1 && i == 39) continue;
      // The repeat's value, 100 + 39 = 139, is expected at n0's first place, and the last round
      // itself adds nothing to the expected text.
      const int value = row == 1 && i == 0 ? 139 : row * 100 + i;
      wideRead += (i ? ",\"n" : "\"n") + std::to_string(i) + "\":" + std::to_string(value);
    }
    wide += "}";
    wideRead += "}";
  }
  wide += "]";
  wideRead += "]";
  struct Case {
    std::string text;
    std::string read;  // the compact text, or the start of the failure
  };
  // The second text of each pair is what comes back, either in full or, for a failure, up to the
  // word before the quoted input. Texts with trailing blanks have bytes left after the last name,
  // while the others end right there, so both sides of a look ahead are covered.
  const std::vector<Case> cases = {
      {R"([{"ab":1,"cd":2},{"ab":3,"ce":4},{"ab":5,"cd":6},{"a":7,"cd":8},{"abc":9}])",
       R"([{"ab":1,"cd":2},{"ab":3,"ce":4},{"ab":5,"cd":6},{"a":7,"cd":8},{"abc":9}])"},
      {R"([{"a":1,"b":2},{"a":3,"b":4,"a":5},{"b":6,"a":7,"b":8},{"a":9,"b":10}])",
       R"([{"a":1,"b":2},{"a":5,"b":4},{"b":8,"a":7},{"a":9,"b":10}])"},
      {R"([{"ab":1},{"ab" :2},{ "ab":3},{'ab':4},{ab:5},{"ab"=6},{"ab"=>7},{"ab":>8},{"ab":9}])" +
           pad,
       R"([{"ab":1},{"ab":2},{"ab":3},{"ab":4},{"ab":5},{"ab":6},{"ab":7},{"ab":8},{"ab":9}])"},
      {R"([{"thirteen-char":1},{"thirteen-char":2},{"fourteen-chars":3},{"fourteen-chars":4}])" +
           pad,
       R"([{"thirteen-char":1},{"thirteen-char":2},{"fourteen-chars":3},{"fourteen-chars":4}])"},
      {R"([{"fifteen-bytes-x":1},{"fifteen-bytes-x":2},{"sixteen-bytes-xy":3},{"sixteen-bytes-xy":4}])",
       R"([{"fifteen-bytes-x":1},{"fifteen-bytes-x":2},{"sixteen-bytes-xy":3},{"sixteen-bytes-xy":4}])"},
      {R"([{"a\"b":1},{"a\"b":2},{"\u0061":3},{"a":4},{"\u0061":5},{"":6},{"":7},{"ç":8},{"ç":9}])" +
           pad,
       R"([{"a\"b":1},{"a\"b":2},{"a":3},{"a":4},{"a":5},{"":6},{"":7},{"ç":8},{"ç":9}])"},
      {R"({"p":{"q":{"r":1}},"s":[{"q":2},{"r":{"q":3}}],"t":{"q":{"r":4,"q":5}}})",
       R"({"p":{"q":{"r":1}},"s":[{"q":2},{"r":{"q":3}}],"t":{"q":{"r":4,"q":5}}})"},
      {R"([{"a":1},{"a":2}])", R"([{"a":1},{"a":2}])"},
      {wide, wideRead},
      {R"([{"ab":1},{"ab":})" + pad, "Expected literal value at character 16 of "},
      {R"([{"ab":1},{"ab":)", "End of input at character 16 of "},
      {R"([{"ab":1},{"ab"  1}])" + pad, "Expected ':' after ab at character 18 of "},
  };
  // Gives the compact text or the failure message, both as a string, so good and broken inputs can
  // share one table and one comparison.
  auto outcome = [](const std::string& text) {
    try {
      return Obj(JSONTokener(text).nextValue()).toString();
    } catch (const JSONException& e) {
      return std::string(e.what());
    }
  };
  auto check = [&](const char* when) {
    for (const Case& c : cases) {
      const std::string got = outcome(c.text);
      // An expected text ending in " of " marks a failure. Only that beginning is compared, as the
      // message goes on with the input.
      const bool failure = c.read.ends_with(" of ");
      EXPECT_EQ(failure ? got.substr(0, c.read.size()) : got, c.read) << when << ": " << c.text;
    }
  };
  // A new thread has read nothing yet, so its first case starts without anything remembered from
  // earlier objects. Each later pass starts with what the last case of the pass before it left, a
  // failure in the middle of an object.
  std::thread([&] { check("first on a thread"); }).join();
  check("after one another");
  check("after every case");
}

TEST(JsonReaderTest, ContainersMadeWithTheRoomOfTheOnesBeforeThemReadAsWritten) {
  // Objects and arrays are made with room for as many members or elements
  // as the last one at their depth had. Each case's second container has
  // the room its first one left: as many, fewer, more (past the room, a
  // repeat found after the members moved), repeats inside the room, names
  // and texts held apart, numbers at their ends, missing elements, and
  // failures inside a container made so. Every case reads as written the
  // same first on a thread and after the others.
  const std::string longName = "a name well past the inside room";
  const std::string longText = "a text longer than fifteen bytes";
  // Three rows of the same 20 names, n0 to n19, with values counted from 0, 100 and 200. The text
  // is already in the writer's own form, so it serves as input and as expected output.
  std::string twenty = "[";
  for (int row = 0; row < 3; ++row) {
    twenty += row ? ",{" : "{";
    for (int i = 0; i < 20; ++i) {
      twenty += (i ? ",\"n" : "\"n") + std::to_string(i) + "\":" + std::to_string(row * 100 + i);
    }
    twenty += "}";
  }
  twenty += "]";
  std::string deep;
  // Opens 511 containers, an array at each third level and objects between. The closing loop runs
  // backwards with the same test, so each bracket meets its partner. The depth stays just under
  // the limit of 512.
  for (int i = 0; i < 511; ++i) deep += i % 3 ? "{\"a\":" : "[";
  deep += "1";
  for (int i = 510; i >= 0; --i) deep += i % 3 ? "}" : "]";
  struct Case {
    std::string text;
    std::string read;  // the compact text, or the start of the failure
  };
  // Pairs of an input and its expected compact text. Where the two differ, a repeat was merged, a
  // missing element became null, or a number changed its form, as 1e308 to 1.0E308 and -0.0 to -0.
  const std::vector<Case> cases = {
      {R"([{"a":1,"b":2,"c":3},{"a":4,"b":5,"c":6}])",
       R"([{"a":1,"b":2,"c":3},{"a":4,"b":5,"c":6}])"},
      {R"([{"a":1,"b":2,"c":3},{"c":4},{}])", R"([{"a":1,"b":2,"c":3},{"c":4},{}])"},
      {R"([{"a":1},{"b":2,"a":3,"c":4,"a":"again","d":5}])",
       R"([{"a":1},{"b":2,"a":"again","c":4,"d":5}])"},
      {R"([{"a":1,"b":2,"c":3},{"a":1,"a":2,"b":3}])", R"([{"a":1,"b":2,"c":3},{"a":2,"b":3}])"},
      {"[{\"" + longName + "\":1,\"b\":2},{\"" + longName + "\":3,\"" + longName + "\":\"" +
           longText + "\"}]",
       "[{\"" + longName + "\":1,\"b\":2},{\"" + longName + "\":\"" + longText + "\"}]"},
      {"[{\"t\":\"" + longText + "\",\"o\":{\"x\":[1,2]}},{\"t\":\"" + longText +
           "!\",\"o\":{\"x\":[\"" + longText + "\"]}}]",
       "[{\"t\":\"" + longText + "\",\"o\":{\"x\":[1,2]}},{\"t\":\"" + longText +
           "!\",\"o\":{\"x\":[\"" + longText + "\"]}}]"},
      {R"([{"i":9223372036854775807,"j":-9223372036854775808,"d":1e308,"e":-0.0},)"
       R"({"i":123456789012345678,"j":0,"d":2.2250738585072014E-308,"e":0.1}])",
       R"([{"i":9223372036854775807,"j":-9223372036854775808,"d":1.0E308,"e":-0},)"
       R"({"i":123456789012345678,"j":0,"d":2.2250738585072014E-308,"e":0.1}])"},
      {R"([[1,2,3],[4],[],[5,6,7,8,9,10]])", R"([[1,2,3],[4],[],[5,6,7,8,9,10]])"},
      {R"([[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18],[1,2],[1,,3],[,]])",
       R"([[1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18],[1,2],[1,null,3],[null,null]])"},
      {"[[\"" + longText + "\",\"" + longText + "\"],[\"" + longText + "\"]]",
       "[[\"" + longText + "\",\"" + longText + "\"],[\"" + longText + "\"]]"},
      {twenty, twenty},
      {deep, deep},
      {"[{\"a\":\"" + longText + "\",\"b\":1},{\"a\":\"" + longText + "\",\"b\":}",
       "Expected literal value at character 92 of "},
      {"[{\"" + longName + "\":1},{\"" + longName + "\":[\"" + longText + "\",",
       "Unterminated array at character 112 of "},
      {"[[\"" + longText + "\",1],[\"" + longText + "\" 2]]",
       "Unterminated array at character 77 of "},
  };
  auto outcome = [](const std::string& text) {
    try {
      return Obj(JSONTokener(text).nextValue()).toString();
    } catch (const JSONException& e) {
      return std::string(e.what());
    }
  };
  // No container keeps room that it does not use: an object of a row's few
  // members holds them in a block of their number (unless it outgrew the
  // room it was made with), an array of up to a chunk's worth in one chunk
  // of their number.
  std::function<void(const Obj&, std::string&)> spare = [&](const Obj& v, std::string& where) {
    // Walks the whole tree and notes in where the first container found with room left over; an
    // empty where at the end means there was none. The lambda sits in a std::function because it
    // calls itself by name.
    if (v.index() == 6) {
      const JSONObject& o = std::get<6>(v);
      const JSONObject::Impl* d = detail::JsonAccess::get(o);
      // The reserved room may not exceed the number of members held. The check for an empty where
      // keeps the first finding from being overwritten by a parent's or sibling's.
      if (d->room > d->entries.size() && where.empty()) where = o.toString();
      for (const std::string& key : o.keys()) spare(o.opt(key), where);
    } else if (v.index() == 7) {
      const JSONArray& a = std::get<7>(v);
      const detail::JsonElements& values = detail::JsonAccess::get(a)->values;
      // Only an array held in a single chunk must fit exactly. One spread over several chunks is
      // not measured.
      if (values.chunkCount() == 1 && values.chunkRoom(0) != values.size() && where.empty()) {
        where = a.toString();
      }
      for (int i = 0; i < a.length(); ++i) spare(a.opt(i), where);
    }
  };
  auto check = [&](const char* when) {
    for (const Case& c : cases) {
      const std::string got = outcome(c.text);
      const bool failure = c.read.ends_with(" of ");
      EXPECT_EQ(failure ? got.substr(0, c.read.size()) : got, c.read)
          << when << ": " << c.text.substr(0, 120);
      // A broken text has no tree to walk, and reading it again below would throw out of the
      // check.
      if (failure) continue;
      std::string where;
      spare(JSONTokener(c.text).nextValue(), where);
      EXPECT_EQ(where.substr(0, 120), "") << when << ": room to spare in " << c.text.substr(0, 120);
    }
    // The rows of 20 members, kept in the room they were read with, find
    // every name through their key index.
    const JSONArray rows(twenty);
    // Value row * 100 + i names both the row and the member, so n7 of row 2 has to be 207. A row
    // that took its neighbour's members would be off by a hundred. The name n20 is one past the
    // last and must stay absent.
    for (int row = 0; row < rows.length(); ++row) {
      const JSONObject o = rows.getJSONObject(row);
      for (int i = 0; i < 20; ++i) {
        ASSERT_EQ(o.getInt("n" + std::to_string(i)), row * 100 + i) << when;
      }
      EXPECT_FALSE(o.has("n20")) << when;
    }
  };
  std::thread([&] { check("first on a thread"); }).join();
  check("after one another");
  check("after every case");
}

TEST(JsonReaderTest, ReadObjectsMatchTheSameObjectsBuiltByPut) {
  // Objects of 0 to 45 members (around the key index and the reader's own
  // scan limit) with names short, held apart and repeated, and values of
  // every kind, among them texts short enough to sit inside the string and
  // long ones: read from text, they equal the object built by put() in the
  // same order, also after growing past the room they were read with.
  const std::vector<std::string> pool = {"id",
                                         "x",
                                         "hp",
                                         "name",
                                         "k0",
                                         "k1",
                                         "fifteen-bytes-x",
                                         "sixteen-bytes-xy",
                                         "a name well past the inside room",
                                         "",
                                         "look",
                                         "effects",
                                         "title",
                                         "guild"};
  std::uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // Adds the JSON form of a random value to text and returns the same value ready made. One draw
  // feeds both sides, so the object read from text and the one built by put can't drift apart.
  auto value = [&](int depth, std::string& text) -> Obj {
    // With depth 1, as called below, all eight kinds can come up. A depth above 1 would leave out
    // the last two, the array and the object.
    switch (next() % (depth > 1 ? 6 : 8)) {
      case 0:
        text += "null";
        return Obj(JsonNull());
      case 1:
        text += "true";
        return Obj(true);
      case 2: {
        // The draw has 24 bits, so values run from -5000000 to 11777215. The cast has to come
        // before the subtraction, as the unsigned type would wrap below zero.
        const long long v = static_cast<long long>(next()) - 5000000;
        text += std::to_string(v);
        return Obj(v);
      }
      case 3:
        text += "2.5";
        return Obj(2.5);
      case 4: {
        std::string t = "s" + std::to_string(next() % 1000);
        text += "\"" + t + "\"";
        return Obj(t);
      }
      case 5: {
        // Gives 20 to 49 characters, too long to be held inside the string object, while the texts
        // of the case before have at most four.
        std::string t(20 + next() % 30, 'L');
        text += "\"" + t + "\"";
        return Obj(t);
      }
      case 6: {
        JSONArray a;
        a.put(std::string("in"));
        text += "[\"in\"]";
        return Obj(a);
      }
      default: {
        JSONObject o;
        o.put("inner", std::string("v"));
        text += "{\"inner\":\"v\"}";
        return Obj(o);
      }
    }
  };
  for (int round = 0; round < 300; ++round) {
    // The member count cycles through 0 to 45, so 300 rounds meet each count at least six times
    // with different contents.
    const int members = round % 46;
    JSONObject built;
    std::string text = "{";
    for (int i = 0; i < members; ++i) {
      // A quarter of the names come from the pool, the rest are m with a number from 0 to members.
      // With about as many names as members, repeats are frequent, and both sides must merge them
      // alike.
      const std::string key = next() % 4 == 0 ? pool[next() % pool.size()]
                                              : "m" + std::to_string(next() % (members + 1));
      if (i) text += ',';
      text += "\"" + key + "\":";
      // The value's text is added while the argument is evaluated, so the name and colon must
      // already stand in text at this point.
      built.put(key, value(1, text));
    }
    text += "}";
    JSONObject read(text);
    ASSERT_EQ(read.keys(), built.keys()) << text;
    ASSERT_EQ(read.toString(), built.toString()) << text;
    for (const std::string& key : built.keys()) {
      ASSERT_EQ(read.opt(key).toString(), built.opt(key).toString()) << key << " in " << text;
    }
    // Names that are nearly there: m99 lies beyond the highest number, 45, the second differs from
    // a pool name in its last byte, and the third is a pool name cut short.
    for (const char* absent : {"m99", "fifteen-bytes-y", "a name well past the inside"}) {
      ASSERT_FALSE(read.has(absent)) << text;
    }
    // Growing: new names go to the end, a present one keeps its place.
    for (int i = 0; i < 20; ++i) {
      // An object read from text has room for about its own members, so twenty more force it to
      // move them. Short and long texts alternate, so both ways of holding a text are moved.
      const std::string key = "grown" + std::to_string(i);
      read.put(key, std::string(i % 2 ? "short" : "a longer text than fits inside"));
      built.put(key, std::string(i % 2 ? "short" : "a longer text than fits inside"));
    }
    if (members > 0) {
      const std::string firstKey = built.keys().front();
      read.put(firstKey, std::string("again"));
      built.put(firstKey, std::string("again"));
      EXPECT_EQ(read.keys().front(), firstKey);
    }
    ASSERT_EQ(read.toString(), built.toString()) << text;
  }
}

TEST(JsonValueTest, EditsPastTheSixtyFourthMemberKeepEveryValue) {
  // Texts and names too long to sit inside, in an object of 70 members read
  // from text, edited around the 64th and let go: every value stays right
  // and nothing is left behind (the leak check sees a text not freed).
  std::string text = "{";
  std::vector<std::pair<std::string, std::string>> model;
  for (int i = 0; i < 70; ++i) {
    const std::string name =
        i % 3 ? "k" + std::to_string(i) : "a longer name, number " + std::to_string(i);
    // Even members and those from 60 on get a long text held outside the string object, the other
    // odd ones a single letter. Members with and without memory of their own therefore lie side by
    // side around the 64th.
    const std::string value =
        i % 2 && i < 60 ? "v" : "a text longer than fits inside, number " + std::to_string(i);
    if (i) text += ',';
    text += "\"" + name + "\":\"" + value + "\"";
    model.emplace_back(name, value);
  }
  text += "}";
  JSONObject o(text);
  // Places are removed from high to low, so each number still names the member that had it at the
  // start. The model drops the same place and ends with 65 entries.
  for (int at : {69, 64, 63, 30, 0}) {
    o.remove(model[static_cast<std::size_t>(at)].first);
    model.erase(model.begin() + at);
  }
  // With 0, 30, 63 and 64 gone, place 62 is the member first written as number 66. It held a long
  // text, which has to be freed when the new one takes its place.
  o.put(model[62].first, std::string("a replacement text longer than fits inside"));
  model[62].second = "a replacement text longer than fits inside";
  // The member already has a text, so it becomes an array of the old text and the new one. The
  // loop below skips place 5 because getString would no longer give the model's value.
  o.accumulate(model[5].first, std::string("another text longer than fits inside"));
  ASSERT_EQ(o.length(), static_cast<int>(model.size()));
  for (std::size_t i = 0; i < model.size(); ++i) {
    if (i == 5) continue;
    ASSERT_EQ(o.getString(model[i].first), model[i].second) << i;
  }
  EXPECT_EQ(o.getJSONArray(model[5].first).getString(1), "another text longer than fits inside");
}

// Handles are counted references to shared contents: a copy adds one, a move hands one over and
// leaves the source empty, and the last one to go frees the contents. Only the handles may be
// touched by several threads here; the contents are just read.
TEST(JsonValueTest, HandlesShareContentsAcrossCopiesAndThreads) {
  JSONObject read(R"({"a":"short","b":{"c":[1,2]},"d":"a text too long to sit inside"})");
  JSONObject copy = read;
  EXPECT_EQ(copy.identity(), read.identity());
  copy.put("e", 5);
  EXPECT_EQ(read.optInt("e", 0), 5);
  // After a move the old handle is empty and tests as false, while the contents keep their
  // address.
  JSONObject moved = std::move(copy);
  EXPECT_FALSE(copy);
  EXPECT_EQ(moved.identity(), read.identity());
  moved = moved;  // a handle given itself keeps its contents
  EXPECT_EQ(moved.getString("a"), "short");
  // The handle lets go of the outer object and takes the inner one. The outer contents stay alive
  // through read.
  moved = read.getJSONObject("b");
  EXPECT_EQ(moved.toString(), R"({"c":[1,2]})");
  {
    // A handle moved into one that shares its contents gives up its count (a
    // count left over would keep the contents forever), and a handle moved
    // into itself keeps its contents.
    JSONObject held(R"({"t":"a text too long to sit inside a string"})");
    JSONObject other = held;
    // Two handles, held and other, account for the count of 2. After the move a single one is
    // left, so the count has to be 1 and not still 2.
    EXPECT_EQ(held.identity()->shared.refs.load(), 2u);
    held = std::move(other);
    EXPECT_FALSE(other);
    EXPECT_EQ(held.identity()->shared.refs.load(), 1u);
    JSONObject& same = held;
    held = std::move(same);
    ASSERT_TRUE(held);
    EXPECT_EQ(held.getString("t"), "a text too long to sit inside a string");
  }
  // Copies made and dropped on several threads at once leave the contents
  // whole; the last handle frees them (a miscount shows as a leak or a
  // use after free under the sanitizers).
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    // Captured by value, so each thread owns a handle of its own for as long as it runs. The only
    // things shared between the threads are the contents and their count.
    threads.emplace_back([read] {
      for (int i = 0; i < 20000; ++i) {
        JSONObject c = read;
        Obj held = c.opt("b");
        // A wrong answer on a worker ends the whole process at once instead of being recorded as a
        // test failure.
        if (!held.asObject().has("c")) std::abort();
      }
    });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(read.toString(),
            R"({"a":"short","b":{"c":[1,2]},"d":"a text too long to sit inside","e":5})");
  JSONObject last = read.getJSONObject("b");
  // Dropping the parent releases its own hold on b, but last still has one. The inner object has
  // to outlive the object it was read in.
  read = JSONObject(nullptr);
  EXPECT_EQ(last.toString(), R"({"c":[1,2]})");
}

TEST(JsonReaderTest, Words) {
  struct Case {
    const char* text;
    std::size_t kind;
    std::string shown;
  };
  // Each row gives an unquoted word, the kind it becomes and its text form. A leading zero means
  // octal, so 010 is 8. But 08 has no octal reading and becomes the double 8.0, and -010 starts
  // with its sign and is decimal. An integer past the 64-bit range becomes a double, and a word
  // that fits nothing stays text.
  const Case cases[] = {
      {"42", 3, "42"},
      {"-7", 3, "-7"},
      {"+7", 3, "7"},
      {"0X1f", 3, "31"},
      {"0x1F", 3, "31"},
      {"010", 3, "8"},
      {"017", 3, "15"},
      {"-010", 3, "-10"},
      {"08", 4, "8.0"},
      {"1.0", 4, "1.0"},
      {"1E3", 4, "1000.0"},
      {"1e3", 4, "1000.0"},
      {"9223372036854775807", 3, "9223372036854775807"},
      {"-9223372036854775808", 3, "-9223372036854775808"},
      {"9223372036854775808", 4, "9.223372036854776E18"},
      {"TRUE", 2, "true"},
      {"False", 2, "false"},
      {"Null", 1, "null"},
      {"nulls", 5, "nulls"},
      {"12px", 5, "12px"},
      {"abc", 5, "abc"},
      {"0x", 5, "0x"},
      {"0.5", 4, "0.5"},
      {".5", 4, "0.5"},
      {"1e400", 4, "Infinity"},
      {"NaN", 4, "NaN"},
      {"-Infinity", 4, "-Infinity"},
      {"0", 3, "0"},
      {"-0", 3, "0"},
      {"-05", 3, "-5"},
      {"123456789012345678", 3, "123456789012345678"},
      {"-1234567890123456789", 3, "-1234567890123456789"},
      {"12a", 5, "12a"},
      {"1.5f", 4, "1.5"},
      {"0x1.8p1", 4, "3.0"},
      {"\xD9\xA3", 3, "3"},  // ARABIC-INDIC DIGIT THREE
      {"fal\xC5\xBF"
       "e",
       2, "false"},  // long s upper-cases to S
      {"\xC3\xA9t\xC3\xA9", 5, "\xC3\xA9t\xC3\xA9"},
  };
  for (const Case& c : cases) {
    Obj v = read(c.text);
    EXPECT_EQ(v.index(), c.kind) << c.text;
    EXPECT_EQ(v.toString(), c.shown) << c.text;
  }
  // An array accepts the bare word NaN when read from text, although put() refuses the same
  // number.
  EXPECT_TRUE(std::isnan(std::get<4>(JSONArray("[NaN]").get(0))));
}

// Covers the escapes and the joining of surrogate halves. A matching pair becomes one four-byte
// character, while a half on its own is kept as three bytes, so D83D turns into ED A0 BD.
TEST(JsonReaderTest, StringEscapes) {
  // An escape with no meaning of its own gives just the character after the backslash, so \q
  // becomes q.
  EXPECT_EQ(std::get<5>(read(R"("a\b\f\n\r\t\/\\\"\q")")), "a\b\f\n\r\t/\\\"q");
  EXPECT_EQ(std::get<5>(read(R"("\u00e9\u20AC")")), "\xC3\xA9\xE2\x82\xAC");
  EXPECT_EQ(std::get<5>(read(R"("\ud83d\ude00")")), "\xF0\x9F\x98\x80");
  // A high surrogate not followed by its low half stays a lone unit.
  EXPECT_EQ(std::get<5>(read(R"("\ud83dx")")), "\xED\xA0\xBDx");
  EXPECT_EQ(std::get<5>(read(R"("\ud83d\n")")), "\xED\xA0\xBD\n");
  // The first half meets another high half, not its partner. It stays alone, and the second high
  // half then has to pair with the low one.
  EXPECT_EQ(std::get<5>(read(R"("\ud83d\ud83d\ude00")")), "\xED\xA0\xBD\xF0\x9F\x98\x80");
  EXPECT_EQ(std::get<5>(read(R"("\ude00")")), "\xED\xB8\x80");
  EXPECT_EQ(std::get<5>(read(R"("\ud83d")")), "\xED\xA0\xBD");
  std::string zero = std::get<5>(read(R"("a\u0000b")"));
  // The length is given because a plain literal would end at the NUL and compare only the letter
  // a.
  EXPECT_EQ(zero, std::string("a\0b", 3));
  // Raw line feeds and control bytes are accepted inside a string as they stand.
  EXPECT_EQ(std::get<5>(read("'raw\nline\x01'")), "raw\nline\x01");
}

// Pins the wording and the position for each kind of broken text. Both are part of what callers
// see, so a change in how far the reader has moved when it fails breaks these checks.
TEST(JsonReaderTest, SyntaxErrors) {
  struct Case {
    const char* text;
    const char* message;
  };
  // Positions count from 0 and show where the reader stood. In {"a": 1,} it stops on the brace at
  // 8, which can't start a value. In [1 2] the unexpected 2 at 3 is already read, so the message
  // says 4.
  const Case cases[] = {
      {"", "End of input at character 0 of "},
      {"  /* c */ ", "End of input at character 10 of   /* c */ "},
      {R"({"a": 1,})", R"(Expected literal value at character 8 of {"a": 1,})"},
      {"[1 2]", "Unterminated array at character 4 of [1 2]"},
      {"[1", "Unterminated array at character 2 of [1"},
      {"{\"a\":1 \"b\"", "Unterminated object at character 8 of {\"a\":1 \"b\""},
      {"{\"a\" 1}", "Expected ':' after a at character 6 of {\"a\" 1}"},
      {"{1: 2}",
       "Names must be strings, but 1 is of type java.lang.Integer at character 2 of {1: 2}"},
      {"{null: 2}",
       "Names must be strings, but null is of type org.json.JSONObject$1 at character 5 of "
       "{null: 2}"},
      {"\"abc", "Unterminated string at character 4 of \"abc"},
      {"\"ab\\", "Unterminated escape sequence at character 4 of \"ab\\"},
      {"\"\\u12", "Unterminated escape sequence at character 3 of \"\\u12"},
      {"\"\\u12G4\"", "Invalid escape sequence: 12G4 at character 3 of \"\\u12G4\""},
      {"/* open", "Unterminated comment at character 2 of /* open"},
      {"]", "Expected literal value at character 0 of ]"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(jsonFailure([&] { read(c.text); }), c.message) << c.text;
  }
  // As an object's member the word NaN is refused while reading, though an array takes it.
  EXPECT_EQ(jsonFailure([] { JSONObject("{\"n\": NaN}"); }), "Forbidden numeric value: NaN");
}

// The text is well formed but holds another kind. The message then quotes the value and its class,
// with no position, as the reading itself did not fail.
TEST(JsonReaderTest, ConstructorsCheckTheKind) {
  EXPECT_EQ(jsonFailure([] { JSONObject("[1]"); }),
            "Value [1] of type org.json.JSONArray cannot be converted to JSONObject");
  EXPECT_EQ(jsonFailure([] { JSONObject("null"); }),
            "Value null of type org.json.JSONObject$1 cannot be converted to JSONObject");
  EXPECT_EQ(jsonFailure([] { JSONArray("{}"); }),
            "Value {} of type org.json.JSONObject cannot be converted to JSONArray");
}

TEST(JsonReaderTest, MessagesQuoteOnlyTheStartOfALongText) {
  std::string text = "[\"" + std::string(100000, 'x') + "\" 1]";
  std::string message = jsonFailure([&] { JSONArray a(text); });
  // The bracket, two quotes, 100000 letters, the blank and the 1 make 100005 characters read.
  // Searching backwards from place 0 tests that the message starts with this text.
  EXPECT_EQ(message.rfind("Unterminated array at character 100005 of [\"xxx", 0), 0u) << message;
  EXPECT_LT(message.size(), 300u);
  EXPECT_EQ(message.substr(message.size() - 3), "\xE2\x80\xA6");
  // The cut never splits a character.
  std::string wide = "[" + std::string(199, 'a');
  for (int i = 0; i < 100; ++i) wide += "\xC3\xA9";
  std::string m2 = jsonFailure([&] { JSONArray a(wide); });
  // The match has to begin four bytes before the end: one for the last a and three for the
  // ellipsis. Half of a two-byte character between them would push it further forward.
  EXPECT_EQ(m2.find("a\xE2\x80\xA6"), m2.size() - 4) << m2;
}

TEST(JsonReaderTest, NestingIsBounded) {
  std::string deep(100000, '[');
  // The limit is hit on the 513th bracket, so the reader gives up there and never recurses into
  // the other brackets.
  EXPECT_EQ(jsonFailure([&] {
              JSONArray a(deep);
            }).rfind("Aninhamento acima de 512 níveis at character 513 of", 0),
            0u);
  std::string objects;
  for (int i = 0; i < 600; ++i) objects += "{\"a\":";
  EXPECT_NE(jsonFailure([&] { JSONObject o(objects); }).find("Aninhamento acima de 512 níveis"),
            std::string::npos);
  // 512 levels still read.
  std::string ok = std::string(512, '[') + std::string(512, ']');
  // The deepest tree the reader accepts must also come through the writer.
  JSONArray a(ok);
  EXPECT_EQ(a.toString(), ok);
}

// Drives the tokener by hand. It carries its position from one value to the next, so several
// values can be read from one text.
TEST(JsonReaderTest, Tokener) {
  JSONTokener t("  {\"a\":1} [2] ");
  EXPECT_EQ(t.nextClean(), '{');
  // nextClean() has already taken the brace, so the position goes from 3 back to 2. Without that
  // step nextValue() would start inside the object.
  t.position -= 1;
  EXPECT_EQ(t.nextValue().toString(), R"({"a":1})");
  EXPECT_EQ(t.nextValue().toString(), "[2]");
  // At the end of the text nextClean() gives 0, and does so again on the next call. Only asking
  // for a value is a failure there.
  EXPECT_EQ(t.nextClean(), 0);
  EXPECT_EQ(t.nextClean(), 0);
  EXPECT_EQ(jsonFailure([&] { t.nextValue(); }),
            "End of input at character 14 of   {\"a\":1} [2] ");
  JSONTokener high("\xC3\xA9");
  // The result is the first byte as a value from 0 to 255, not a negative char and not the whole
  // two-byte character.
  EXPECT_EQ(high.nextClean(), 0xC3);
  JSONTokener bom("\xEF\xBB\xBF 5");
  EXPECT_EQ(bom.nextClean(), '5');
  JSONTokener bad("[1 2]");
  EXPECT_THROW(bad.nextValue(), JSONException);
  // After a failure the position stays at the place named in the message, so a caller can tell how
  // far the reader got.
  EXPECT_EQ(bad.position, 4u);
}

TEST(JsonReaderTest, NumberWordsAgreeWithTheStringLibrary) {
  // The reader's own paths for common number shapes must give exactly what
  // the string library's parsers give.
  std::uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // None of these characters ends an unquoted word, so the reader takes each generated word whole.
  // The draw below uses the array size less one, which leaves out the closing NUL.
  const char alphabet[] = "0123456789.eE+-xX";
  for (int i = 0; i < 20000; ++i) {
    std::string word;
    const int length = 1 + static_cast<int>(next() % 24);
    for (int k = 0; k < length; ++k) {
      // Mostly digits, with the other characters now and then.
      word += (next() % 4 != 0) ? static_cast<char>('0' + next() % 10)
                                : alphabet[next() % (sizeof alphabet - 1)];
    }
    Obj v = read(word);
    if (word.find('.') == std::string::npos) {
      std::string number = word;
      int radix = 10;
      // Repeats the reader's choice of radix: 0x or 0X means 16, another leading zero means 8, and
      // a lone 0 stays decimal. For example 017 is parsed as 17 in base 8, which gives 15. A sign
      // in front rules out both prefixes.
      if (word.size() > 1 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        number = word.substr(2);
        radix = 16;
      } else if (word.size() > 1 && word[0] == '0') {
        number = word.substr(1);
        radix = 8;
      }
      try {
        // An integer result settles the word. If the parser refuses it, through a stray character
        // or too many digits, the exception is dropped and the word is tried as a double below.
        long long expected = jstr::parseLong(number, radix);
        ASSERT_EQ(v.index(), 3u) << word;
        ASSERT_EQ(std::get<3>(v), expected) << word;
        continue;
      } catch (const NumberFormatException&) {
      }
    }
    double expected = 0;
    // The reference also says whether the word is a number at all. If not, the reader must have
    // kept it as text. The comparison uses equals(), which tells zero from negative zero.
    if (core::parseJavaDouble(word, expected)) {
      ASSERT_EQ(v.index(), 4u) << word;
      ASSERT_TRUE(Obj(expected).equals(v)) << word;
    } else {
      ASSERT_EQ(v.index(), 5u) << word;
    }
  }
}

TEST(JsonReaderTest, DecimalWordsAreCorrectlyRounded) {
  // Decimals of up to 15 digits and just beyond, with either sign, read as
  // the correctly rounded double (the C library's strtod) to the last bit.
  std::vector<std::string> words = {"0.0",
                                    "-0.0",
                                    "0.1",
                                    "-2.25",
                                    "007.50",
                                    "12345678901234.5",
                                    "123456789012345.6",
                                    "0.000000000000001",
                                    "0.0000000000000001",
                                    "999999999999999.9",
                                    "9007199254740993.0",
                                    "1.7976931348623157",
                                    "4.35"};
  std::uint32_t seed = 5;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  // One to nine digits on each side of the point make 2 to 18 in all, so the words fall on both
  // sides of the 15 digits that a double holds exactly.
  for (int i = 0; i < 20000; ++i) {
    std::string word = next() % 3 == 0 ? "-" : "";
    for (std::uint32_t k = 1 + next() % 9; k > 0; --k) word += static_cast<char>('0' + next() % 10);
    word += '.';
    for (std::uint32_t k = 1 + next() % 9; k > 0; --k) word += static_cast<char>('0' + next() % 10);
    words.push_back(word);
  }
  for (const std::string& word : words) {
    const Obj v = JSONArray("[" + word + "]").opt(0);
    ASSERT_EQ(v.index(), 4u) << word;
    const double expected = std::strtod(word.c_str(), nullptr);
    // Compares the bits, since == would take -0.0 for 0.0.
    ASSERT_EQ(std::memcmp(&std::get<4>(v), &expected, sizeof expected), 0)
        << word << " read as " << std::get<4>(v);
  }
}

// ---------------------------------------------------------------------------
// Writer

TEST(JsonWriterTest, Strings) {
  // The slash is escaped on writing even though JSON does not ask for it, so the expected texts
  // throughout contain \/.
  EXPECT_EQ(JSONObject::quote("a/b"), R"("a\/b")");
  EXPECT_EQ(JSONObject::quote("\t\n\x01\x1f\b\f\r\"\\"), R"("\t\n\u0001\u001f\b\f\r\"\\")");
  // Characters beyond ASCII leave as they are, and so does the byte 0x7F. Only bytes below 0x20,
  // the quote, the backslash, the slash and lone surrogates are changed.
  EXPECT_EQ(JSONObject::quote("\xC3\xA9\xE2\x80\xA8\x7f"), "\"\xC3\xA9\xE2\x80\xA8\x7f\"");
  EXPECT_EQ(JSONObject::quote(""), "\"\"");
  EXPECT_EQ(JSONObject::quote(std::string("a\0b", 3)), R"("a\u0000b")");
  // Lone surrogates held in the text leave as escapes.
  EXPECT_EQ(JSONObject::quote("x\xED\xA0\xBDy"), R"("x\ud83dy")");
  EXPECT_EQ(JSONObject::quote("\xED\xB8\x80"), R"("\ude00")");
  EXPECT_EQ(JSONObject::quote("\xED\x9F\xBF"), "\"\xED\x9F\xBF\"");  // U+D7FF is no surrogate
  // The start of a surrogate without its third byte is not one. It is copied unchanged, and the
  // writer must not read past the end to find out.
  EXPECT_EQ(JSONObject::quote("\xED\xA0"), "\"\xED\xA0\"");
  JSONObject keys;
  keys.put("k/\"", "v");
  EXPECT_EQ(keys.toString(), R"({"k\/\"":"v"})");
}

// The quoting rules written out byte by byte, as the reference for the
// writer's word-at-a-time scan.
std::string quoteByTable(const std::string& s) {
  static const char* kHex = "0123456789abcdef";
  std::string out = "\"";
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Through unsigned char, since a plain char may be signed and bytes from 0x80 up would then
    // count as less than 0x20.
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const unsigned char b1 = i + 1 < s.size() ? static_cast<unsigned char>(s[i + 1]) : 0;
    const unsigned char b2 = i + 2 < s.size() ? static_cast<unsigned char>(s[i + 2]) : 0;
    // A surrogate in three-byte form starts with ED and has a second byte from A0 to BF. With 80
    // to 9F the same first byte begins an ordinary character, which must pass unchanged.
    if (c == 0xED && i + 2 < s.size() && b1 >= 0xA0 && b1 <= 0xBF && (b2 & 0xC0) == 0x80) {
      // Puts the unit together from its bits. For ED A0 BD the second byte gives 0x20 shifted to
      // 0x800 and the third gives 0x3D, which makes D83D.
      const unsigned unit = 0xD000u | ((b1 & 0x3Fu) << 6) | (b2 & 0x3Fu);
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(unit >> shift) & 0xF];
      // Two bytes here and one from the loop step pass over the whole surrogate.
      i += 2;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '/':
        out += "\\/";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 0xF];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  return out + "\"";
}

TEST(JsonWriterTest, QuotingMatchesTheByteRulesOnGeneratedTexts) {
  // Texts of every length around the word and short-text boundaries, mixing
  // plain bytes with every byte that needs a look (and ones just beside
  // them: 0x1F/0x20, 0x7F, 0xEC/0xED/0xEE, surrogate tails).
  const unsigned char alphabet[] = {'a',  'Z',  ' ',  0x1F, 0x20, 0x00, 0x7F, '"',  '\\', '/',
                                    '\b', '\t', '\n', '\f', '\r', 0xC3, 0xA9, 0xEC, 0xED, 0xEE,
                                    0xA0, 0xBF, 0x9F, 0x80, 0xC0, 0xFF, '.',  '0',  '\''};
  std::uint32_t seed = 99;
  auto next = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return seed >> 8;
  };
  for (int round = 0; round < 20000; ++round) {
    // Lengths run from 0 to 40, so empty texts, very short ones and those of several words all
    // occur.
    const std::size_t length = next() % 41;
    std::string s;
    for (std::size_t i = 0; i < length; ++i) {
      // Mostly plain letters, so that long plain runs occur.
      s += next() % 3 == 0 ? static_cast<char>(alphabet[next() % sizeof alphabet])
                           : static_cast<char>('a' + next() % 26);
    }
    ASSERT_EQ(JSONObject::quote(s), quoteByTable(s)) << "round " << round;
    JSONArray a;
    a.put(s);
    ASSERT_EQ(a.toString(), "[" + quoteByTable(s) + "]");
  }
  // A long text grows the output many times over.
  std::string big;
  // The marked pieces grow from 3 bytes to 10: two each for the quote and the slash, six for the
  // control byte. Long plain stretches lie between them.
  for (int i = 0; i < 100000; ++i) big += (i % 97 == 0) ? "\"/\x01" : "plain text ";
  EXPECT_EQ(JSONObject::quote(big), quoteByTable(big));
}

// Every byte that needs a look, and the plain ones beside each class, at
// every offset of texts up to two and a half blocks of 16 long: as a quoted
// text, as an element, and as a member's name and value (names up to 15 bytes
// are held inside their key and written from it).
TEST(JsonWriterTest, EveryLookedAtByteAtEveryOffset) {
  // The first mark is built by count because a literal holding just a NUL would give an empty
  // string.
  const std::string marks[] = {std::string(1, '\0'),
                               "\x1F",
                               "\x20",
                               "\"",
                               "\\",
                               "/",
                               "\b",
                               "\t",
                               "\n",
                               "\f",
                               "\r",
                               "\x7F",
                               "\xEC",
                               "\xEE",
                               "\xED",
                               "\xED\xA0\x80",
                               "\xED\xBF\xBF",
                               "\xED\x9F\xBF",
                               "\xC3\xA9",
                               "\xFF"};
  for (std::size_t length = 0; length <= 40; ++length) {
    // Place length is included, so the mark also stands right after the last letter, where a scan
    // over whole blocks hands over to the rest.
    for (std::size_t at = 0; at <= length; ++at) {
      for (const std::string& mark : marks) {
        std::string s;
        for (std::size_t k = 0; k < length; ++k) s += static_cast<char>('a' + k % 26);
        s.insert(at, mark);
        const std::string quoted = quoteByTable(s);
        ASSERT_EQ(JSONObject::quote(s), quoted) << "length " << length << " at " << at;
        JSONArray a;
        a.put(s);
        ASSERT_EQ(a.toString(), "[" + quoted + "]") << "length " << length << " at " << at;
        JSONObject o;
        // The same text serves as name and value, so the two writing paths are compared with one
        // reference. Names of up to 15 and of more bytes both occur.
        o.put(s, s);
        ASSERT_EQ(o.toString(), "{" + quoted + ":" + quoted + "}")
            << "length " << length << " at " << at;
        ASSERT_EQ(o.toString(1), "{\n " + quoted + ": " + quoted + "\n}")
            << "length " << length << " at " << at;
      }
    }
  }
}

// Lists of rows are written in order whatever their length around the
// places rows are fetched ahead by, also when rows, nested rows and plain
// values mix, and indented.
TEST(JsonWriterTest, ListsOfRowsOfEveryLength) {
  for (int n = 0; n <= 40; ++n) {
    JSONArray rows;
    std::string expected = "[";
    for (int k = 0; k < n; ++k) {
      if (k) expected += ",";
      // The places 5, 12, 19 and so on hold a plain integer, so code that expects each element to
      // be a row meets something else in the middle of the list.
      if (k % 7 == 5) {
        rows.put(k);
        expected += std::to_string(k);
        continue;
      }
      JSONObject row;
      row.put("i", k).put("sub", JSONArray().put(k).put(JSONObject().put("x", k)));
      rows.put(row);
      expected += R"({"i":)" + std::to_string(k) + R"(,"sub":[)" + std::to_string(k) + R"(,{"x":)" +
                  std::to_string(k) + "}]}";
    }
    expected += "]";
    ASSERT_EQ(rows.toString(), expected) << n;
    // The indented text is read and written compactly again, which checks its content without
    // spelling out the white space.
    ASSERT_EQ(JSONArray(rows.toString(2)).toString(), expected) << n;
  }
  JSONArray nine;
  for (int k = 0; k < 9; ++k) nine.put(JSONArray().put(k));
  std::string indented = "[";
  for (int k = 0; k < 9; ++k)
    indented += (k ? ",\n [\n  " : "\n [\n  ") + std::to_string(k) + "\n ]";
  // Here the white space is compared as well: each nested array starts on a line of its own, one
  // blank deeper per level.
  EXPECT_EQ(nine.toString(1), indented + "\n]");
}

TEST(JsonWriterTest, LoneSurrogatesReadBackTheSame) {
  // The last text has a low half before a high one. Its two escapes stand side by side after
  // writing, and the reader must not join them into one character.
  const std::string texts[] = {"\xED\xA0\xBD", "a\xED\xBF\xBF", "\xED\xB8\x80\xED\xA0\xBD"};
  for (const std::string& t : texts) {
    JSONArray a;
    a.put(t);
    EXPECT_EQ(JSONArray(a.toString()).getString(0), t);
  }
}

TEST(JsonWriterTest, Numbers) {
  struct Case {
    double value;
    const char* text;
  };
  // Whole doubles lose their point, so 1.0 is written as 1, but negative zero keeps its sign. The
  // value 2^63 comes out as the largest 64-bit integer, 9223372036854775807, while 1.0E20, far
  // past that range, keeps the exponent form.
  const Case cases[] = {
      {-0.0, "-0"},
      {0.0, "0"},
      {100.0, "100"},
      {0.5, "0.5"},
      {1.0, "1"},
      {-2.0, "-2"},
      {1.0E15, "1000000000000000"},
      {1.0E21, "1.0E21"},
      {1.0E20, "1.0E20"},
      {9223372036854775808.0, "9223372036854775807"},
      {-9223372036854775808.0, "-9223372036854775808"},
      {1.5, "1.5"},
      {1.0E-5, "1.0E-5"},
      {-1e300, "-1.0E300"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(JSONObject::numberToString(c.value), c.text) << c.text;
  }
  EXPECT_EQ(jsonFailure([] { JSONObject::numberToString(nan()); }), "Forbidden numeric value: NaN");
  JSONArray ints;
  ints.put(std::numeric_limits<long long>::min()).put(true).put(JsonNull());
  EXPECT_EQ(ints.toString(), "[-9223372036854775808,true,null]");
}

// Numbers that are not whole take a short path for few decimals; the text
// must stay the platform's for every double, on both sides of the path's
// bounds (0.001, 10^7, 15 significant digits).
TEST(JsonWriterTest, FractionsAreThePlatformText) {
  std::vector<double> values = {0.1,
                                0.2,
                                0.30000000000000004,
                                1.0 / 3,
                                2.0 / 3,
                                0.001,
                                std::nextafter(0.001, 0.0),
                                std::nextafter(0.001, 1.0),
                                0.0015,
                                0.00099999999999,
                                9999999.5,
                                9999999.999999998,
                                std::nextafter(1e7, 0.0),
                                1e7 + 0.5,
                                123456.789012345,
                                12345.6789012345,
                                1234.56789012345,
                                0.123456789012345,
                                0.1234567890123456,
                                0.00123456789012345,
                                4.35,
                                812.5,
                                2.25,
                                1e-3 * 7,
                                5e-324,
                                1.7976931348623157e308 / 3,
                                4503599627370495.5,
                                1e15 + 0.5,
                                123456789012.345};
  std::uint64_t seed = 2024;
  auto next = [&seed] {
    // A 64-bit generator whose upper 53 bits are used, since the low ones repeat soonest.
    seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
    return seed >> 11;
  };
  for (int i = 0; i < 40000; ++i) {
    // A decimal of 1 to 17 digits with its point anywhere from 10^-6 to 10^9.
    const int digits = 1 + static_cast<int>(next() % 17);
    // Starts below 10^17 and loses one digit per division: for 3 digits fourteen divisions leave a
    // number below 1000. It may come out as zero, which the loop at the end passes over as a whole
    // value.
    std::uint64_t mantissa = next() % 100000000000000000ULL;
    for (int d = digits; d < 17; ++d) mantissa /= 10;
    values.push_back(static_cast<double>(mantissa) *
                     std::pow(10.0, -static_cast<int>(next() % 24)));
    // Any bit pattern between 10^-4 and 10^8.
    values.push_back(
        std::ldexp(1.0 + static_cast<double>(next() % (1ULL << 52)) / 4503599627370496.0,
                   static_cast<int>(next() % 40) - 14));
  }
  for (double v : values) {
    for (double x : {v, -v}) {
      if (x == std::trunc(x)) continue;  // whole values are written as integers
      // The reference is the conversion that optString's texts resemble, with the fraction written
      // out. Each value is tried with both signs, so the sign can't disturb the short path.
      ASSERT_EQ(JSONObject::numberToString(x), jstr::valueOf(x)) << jstr::valueOf(x);
    }
  }
}

TEST(JsonWriterTest, NaNInsideAContainer) {
  JSONArray a("[NaN]");
  // The compact writer gives up on the whole text, not just on the element, so the outer object
  // below also becomes null as a whole.
  EXPECT_EQ(a.toString(), "null");
  EXPECT_EQ(jsonFailure([&] { a.toString(2); }), "Forbidden numeric value: NaN");
  JSONObject o;
  o.put("a", a);
  EXPECT_EQ(o.toString(), "null");
  // An indent of 0 still selects the throwing writer, so toString(0) and toString() differ on
  // failure.
  EXPECT_EQ(jsonFailure([&] { o.toString(0); }), "Forbidden numeric value: NaN");
}

// Texts written one after another on a thread share a kept buffer: a long
// one, one that fails midway, then short ones must each come out whole and
// alone, also on a second thread at the same time.
TEST(JsonWriterTest, TextsInTurnComeOutWholeAndAlone) {
  JSONArray longList;
  std::string longText = "[";
  for (int i = 0; i < 60000; ++i) {
    longList.put(Obj("item " + std::to_string(i)));
    longText += (i ? ",\"item " : "\"item ") + std::to_string(i) + "\"";
  }
  longText += "]";
  JSONArray failing("[1,2,3,NaN]");
  // Only reads the two shared lists, so it can run on two threads at once without a lock.
  auto run = [&] {
    for (int round = 0; round < 3; ++round) {
      // The order matters: the long text leaves a large used buffer, the failing one stops after
      // 1,2,3, and the short ones after it would show any byte left from either.
      EXPECT_EQ(longList.toString(), longText);
      EXPECT_EQ(failing.toString(), "null");
      EXPECT_EQ(jsonFailure([&] { failing.toString(1); }), "Forbidden numeric value: NaN");
      EXPECT_EQ(JSONArray("[7]").toString(), "[7]");
      EXPECT_EQ(Obj(JSONObject("{\"a\":[true]}")).toString(), R"({"a":[true]})");
      EXPECT_EQ(JSONObject().toString(), "{}");
    }
  };
  std::thread other(run);
  run();
  // The other thread uses the lists and the lambda by reference, so it has to end before they go
  // out of scope.
  other.join();
}

TEST(JsonWriterTest, Indented) {
  JSONObject o;
  o.put("a", 1).put("b", JSONArray().put(true).put(JsonNull()));
  EXPECT_EQ(o.toString(), R"({"a":1,"b":[true,null]})");
  // Each level adds the indent once more, a name is followed by a colon and a blank, and the
  // closing bracket returns to its parent's column.
  EXPECT_EQ(o.toString(2), "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    null\n  ]\n}");
  JSONObject empties;
  empties.put("list", JSONArray()).put("map", JSONObject());
  // An empty container stays on one line as [] or {}, with no line break inside.
  EXPECT_EQ(empties.toString(1), "{\n \"list\": [],\n \"map\": {}\n}");
  EXPECT_EQ(JSONObject().toString(4), "{}");
  EXPECT_EQ(JSONArray().toString(4), "[]");
  EXPECT_EQ(JSONArray("[[1]]").toString(1), "[\n [\n  1\n ]\n]");
}

TEST(JsonWriterTest, RoundTrip) {
  const std::string text =
      R"({"id":42,"name":"Orc \"chief\"","pos":{"x":1.25,"y":-3},"tags":["a","b\/c"],)"
      R"("hp":0.1,"alive":true,"loot":null,"big":12345678901234,"e":"\u0001"})";
  JSONObject o(text);
  // The text is already in the writer's own form, with the slash and the control byte escaped and
  // no blanks, so it must come back byte for byte. This fixes the member order too.
  EXPECT_EQ(o.toString(), text);
  EXPECT_EQ(JSONObject(o.toString(3)).toString(), text);
}

// Inside a quiet scope a failure names the fault and its position but quotes
// no input; outside it (local files) the echo stays.
TEST(JsonQuietScopeTest, FailuresQuoteNoInput) {
  struct Case {
    std::string text, kind;
  };
  const std::vector<Case> cases = {
      {"{\"a\":\"SECRET", "Unterminated string at character "},
      {"{\"a\" \"SECRET\"}", "Expected ':' after … at character "},
      {"{\"a\":\"\\uSECRET\"}", "Invalid escape sequence: … at character "},
      {"[\"SECRET\"]", "Value … of type org.json.JSONArray cannot be converted to JSONObject"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // Checks first that the message does quote the marker word outside the scope. Otherwise a case
    // that never quoted anything would pass the quiet check without proving it.
    EXPECT_NE(jsonFailure([&] { JSONObject{c.text}; }).find("SECRET"), std::string::npos);
    std::string quiet;
    {
      // The quiet state lasts as long as this object, so the message has to be made before the
      // brace closes.
      JSONQuietScope scope;
      quiet = jsonFailure([&] { JSONObject{c.text}; });
    }
    EXPECT_EQ(quiet.find("SECRET"), std::string::npos) << quiet;
    // The message must still begin with the fault and, for syntax errors, its position. Only the
    // quoted input gives way to an ellipsis.
    EXPECT_EQ(quiet.rfind(c.kind, 0), 0u) << quiet;
  }
  JSONObject o;
  o.put("token", JSONArray("[\"SECRET\"]"));
  {
    JSONQuietScope outer;
    { JSONQuietScope inner; }
    // The inner scope has already ended, but the outer one still holds, so ending one scope must
    // not switch the echo back on. The member name token stays in the message; only the value is
    // hidden.
    EXPECT_EQ(jsonFailure([&] { o.getJSONObject("token"); }),
              "Value … at token of type org.json.JSONArray cannot be converted to JSONObject");
  }
  // With both scopes closed the value is quoted again.
  EXPECT_NE(jsonFailure([&] { o.getJSONObject("token"); }).find("SECRET"), std::string::npos);
}

TEST(JsonReadCut, TextValuesAreCutAsTheyAreReadAndNamesStayWhole) {
  const std::string ellipsis = "\u2026";
  const std::string emoji = "\U0001F600";  // two UTF-16 units
  std::string emojis;
  // Six of them make 12 units, so the text with one letter in front has 13 and must be cut to 8.
  for (int i = 0; i < 6; ++i) emojis += emoji;
  struct Case {
    const char* what;
    std::string json;  // the value as JSON text
    // The bound of 8 counts UTF-16 units after escapes are decoded, the ellipsis included. Nine
    // letters become seven and the ellipsis, and the letter with three emojis and the ellipsis
    // makes 1 + 6 + 1 = 8. An empty text marks the row whose value is a number.
    std::string kept;
  } cases[] = {
      {"at the bound", "\"" + std::string(8, 'a') + "\"", std::string(8, 'a')},
      {"a unit past it", "\"" + std::string(9, 'a') + "\"", std::string(7, 'a') + ellipsis},
      {"a megabyte", "\"" + std::string(1 << 20, 'a') + "\"", std::string(7, 'a') + ellipsis},
      {"pairs never split", "\"a" + emojis + "\"", "a" + emoji + emoji + emoji + ellipsis},
      {"pairs at the bound", "\"" + emoji + emoji + emoji + emoji + "\"",
       emoji + emoji + emoji + emoji},
      {"escaped", "\"" + std::string(4, 'b') + "\\n\\u00e9" + std::string(6, 'c') + "\"",
       "bbbb\n\u00e9c" + ellipsis},
      {"unquoted", std::string(12, 'w'), std::string(7, 'w') + ellipsis},
      {"a number stays", "12345678901234", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name(40, 'n');
    // The value stands as a member, as an element and inside a nested object, so the bound has to
    // reach each depth. The name has 40 letters, five times the bound, and must not be shortened.
    const JSONObject read = JSONObject::readCut(
        "{\"" + name + "\": " + c.json + ", \"list\": [" + c.json + ", {\"x\": " + c.json + "}]}",
        8);
    ASSERT_TRUE(read.has(name));
    const Obj top = read.opt(name);
    // A number is not cut even though its word has 14 digits. It stays an integer, so there is no
    // text to compare.
    if (c.kept.empty()) {
      EXPECT_EQ(top.index(), 3u);
      continue;
    }
    EXPECT_EQ(read.getString(name), c.kept);
    EXPECT_EQ(read.getJSONArray("list").getString(0), c.kept);
    EXPECT_EQ(read.getJSONArray("list").getJSONObject(1).getString("x"), c.kept);
  }
  // A name without quotes stays whole too.
  const JSONObject unquoted = JSONObject::readCut("{" + std::string(20, 'k') + ": 1}", 8);
  EXPECT_TRUE(unquoted.has(std::string(20, 'k')));
  // Without a bound, or read as ever, a text is whole.
  const std::string whole = "{\"a\": \"" + std::string(3000, 'z') + "\"}";
  // A bound of 0 means none, not an empty text.
  EXPECT_EQ(JSONObject::readCut(whole, 0).getString("a").size(), 3000u);
  EXPECT_EQ(JSONObject(whole).getString("a").size(), 3000u);
  // Reading with a bound makes the same check of the outer kind as the constructor.
  EXPECT_EQ(jsonFailure([] { JSONObject::readCut("[1]", 8); }),
            "Value [1] of type org.json.JSONArray cannot be converted to JSONObject");
}

}  // namespace
}  // namespace droid
